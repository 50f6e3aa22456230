#include "cli/sequence_input.h"
#include "cli/table_writer.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "cli/parallel_rows.h"
#include "core/thermo/corrections.h"

namespace velorn::cli {
namespace {

// The rows a thread formats before they go on to the chunk's output.
constexpr std::size_t kRowBlock = 1 << 15;

bool isBlank(std::string_view line) {
  // Most lines start with a letter: no search for them.
  if (!line.empty() && static_cast<unsigned char>(line.front()) > ' ') return false;
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

void setUp(TableWriter& table, const TableLayout& layout) {
  if (!layout.jsonRowMembers.empty()) table.setJsonRowMembers(layout.jsonRowMembers);
  table.setJsonLinesColumn(layout.jsonLinesColumn);
  table.setJsonLiteralColumn(layout.jsonLiteralColumn);
}

std::unique_ptr<TableWriter> makeTable(std::FILE* out, const TableLayout& layout) {
  auto table = std::make_unique<TableWriter>(out, layout.format, layout.columns);
  setUp(*table, layout);
  return table;
}

// A bad record stops the run; the rows before it are written first.
struct StoppedAt : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The records of one chunk of input lines, or of FASTA records, with the
// numbers of their lines, as ForEachRecord gives them.
template <class Visit>
void forEachRecordIn(std::span<char> chunk, bool fasta, std::size_t firstLine, Visit&& visit) {
  InputRecord record;
  std::size_t lineNumber = firstLine - 1;
  if (!fasta) {
    record.origin = InputRecord::Origin::line;
    ForEachLine(chunk, [&](std::span<char> line) {
      ++lineNumber;
      const std::string_view text(line.data(), line.size());
      if (isBlank(text)) return;
      record.number = lineNumber;
      record.text = text;
      visit(record);
    });
    return;
  }
  record.origin = InputRecord::Origin::fasta;
  ForEachRecord(chunk, firstLine,
                [&](std::string_view name, std::span<char> sequence, std::size_t header) {
                  record.name = name;
                  record.text = std::string_view(sequence.data(), sequence.size());
                  record.number = header;
                  visit(record);
                });
}

// Why a row's figures cannot be printed, or empty.
std::string unprintable(const TableLayout& layout, const std::vector<std::string>& fields) {
  for (std::size_t column : layout.figureColumns) {
    const std::string& text = fields[column];
    // Every figure ends in a digit; INF, NaN and their signs do not.
    if (!text.empty() && (text.back() < '0' || text.back() > '9')) {
      return "the " + layout.columns[column] + " is " + text + " under these conditions";
    }
  }
  for (std::size_t column : layout.temperatureColumns) {
    const std::string& text = fields[column];
    if (text.size() > 1 && text.front() == '-' &&
        std::strtod(text.c_str(), nullptr) < -units::kZeroCelsius) {
      return "the " + layout.columns[column] + " comes out below absolute zero (" + text +
             " degrees C) under these conditions";
    }
  }
  return {};
}

// The row function, and the figures checked.
RowFunction checkedRows(const TableLayout& layout, const RowFunction& compute) {
  if (layout.figureColumns.empty() && layout.temperatureColumns.empty()) return compute;
  return [&layout, &compute](const InputRecord& record, std::vector<std::string>& fields,
                             std::string& error) {
    if (!compute(record, fields, error)) return false;
    error = unprintable(layout, fields);
    return error.empty();
  };
}

}  // namespace

std::string InputRecord::where() const {
  switch (origin) {
    case Origin::argument:
      return "argument " + std::to_string(number);
    case Origin::line:
      return "line " + std::to_string(number);
    case Origin::fasta:
      break;
  }
  return "record '" + std::string(name) + "' (line " + std::to_string(number) + ")";
}

namespace {

// The rows of the input, one chunk of lines or FASTA records at a time, on
// the layout's threads (the calling thread alone for one): the same bytes
// and the same stop at a bad record whatever the threads.
int runInputRows(int inputFd, std::FILE* out, std::FILE* err, const TableLayout& layout,
                 const RowFunction& compute) {
  std::unique_ptr<TableWriter> table;
  try {
    ChunkReader reader(inputFd, layout.chunk);
    // The first read comes before the header row, so that an input that
    // cannot be read (a directory) gives its error alone.
    const bool fasta = reader.peek() == '>';
    table = makeTable(out, layout);
    table->flushNow();  // the header, before rows written past the table
    auto makeWork = [&layout, &compute, fasta]() -> ChunkWork {
      auto fields = std::make_shared<std::vector<std::string>>();
      auto text = std::make_shared<std::string>();
      return [&layout, &compute, fasta, fields, text](std::span<char> chunk,
                                                      const ChunkPlace& place, RowBuffer& buffer) {
        text->clear();
        TableWriter rows(*text, layout.format, layout.columns, !place.first);
        setUp(rows, layout);
        std::size_t count = 0;
        try {
          const bool inPlace = layout.format == Format::tsv && layout.tsvRow;
          const auto one = [&](const InputRecord& record) {
            if (inPlace) {
              // A row of the writer's goes into the output at once, after
              // the rows written in place, so that the order holds.
              if (!layout.tsvRow(record, buffer)) {
                std::string error;
                if (!compute(record, *fields, error))
                  throw StoppedAt(record.where() + ": " + error);
                rows.row(*fields);
                buffer.append(rows.rowBytes());
                rows.rowBytes().clear();
              }
              ++count;
              buffer.flushIfFull();
              return;
            }
            std::string error;
            if (!compute(record, *fields, error)) throw StoppedAt(record.where() + ": " + error);
            rows.row(*fields);
            ++count;
            // Whole rows go on to the chunk's output a block at a time: the
            // text in between stays small and warm in this core's cache
            // instead of growing to the chunk's whole output on every thread.
            if (std::string& bytes = rows.rowBytes(); bytes.size() >= kRowBlock) {
              buffer.append(bytes);
              bytes.clear();
            }
          };
          forEachRecordIn(chunk, fasta, place.firstLine, one);
        } catch (...) {
          rows.finish();
          buffer.append(*text);
          throw;
        }
        rows.finish();
        buffer.append(*text);
        return count;
      };
    };
    RunSettings settings;
    settings.threads = layout.threads;
    settings.separatorBytes = TableWriter::SeparatorBytes(layout.format);
    const std::size_t count = RunChunks(reader, fasta, settings, out, makeWork);
    table->countRows(count);
    table->finish();
    return 0;
  } catch (const std::exception& e) {
    if (table) table->abandon();
    Report(err, FailureText(e));
    return 1;
  }
}

}  // namespace

int RunRows(const std::vector<std::string>& arguments, int inputFd, std::FILE* out, std::FILE* err,
            const TableLayout& layout, const RowFunction& rowOf) {
  const RowFunction compute = checkedRows(layout, rowOf);
  if (arguments.empty()) return runInputRows(inputFd, out, err, layout, compute);
  try {
    std::vector<std::string> fields;
    std::string error;
    std::vector<std::vector<std::string>> rows;
    InputRecord record;
    for (const std::string& argument : arguments) {
      ++record.number;
      record.text = argument;
      if (!compute(record, fields, error)) {
        Report(err, record.where() + ": " + error);
        return 1;
      }
      rows.push_back(fields);
    }
    const std::unique_ptr<TableWriter> table = makeTable(out, layout);
    for (const std::vector<std::string>& row : rows) table->row(row);
    table->finish();
    return 0;
  } catch (const std::exception& e) {
    Report(err, FailureText(e));
    return 1;
  }
}

}  // namespace velorn::cli
