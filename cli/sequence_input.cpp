#include "cli/sequence_input.h"
#include "cli/table_writer.h"

#include <memory>
#include <stdexcept>

#include "cli/line_reader.h"
#include "cli/parallel_rows.h"

namespace velorn::cli {
namespace {

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

void report(std::FILE* err, const std::string& text) {
  std::fprintf(err, "velorn-calc: %s\n", text.c_str());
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

bool ForEachRecord(const std::vector<std::string>& arguments, int fd,
                   const std::function<bool(const InputRecord&)>& visit) {
  InputRecord record;
  if (!arguments.empty()) {
    for (const std::string& argument : arguments) {
      ++record.number;
      record.text = argument;
      if (!visit(record)) return false;
    }
    return true;
  }
  LineReader reader(fd);
  std::string_view line;
  std::size_t lineNumber = 0;
  if (reader.peek() != '>') {
    record.origin = InputRecord::Origin::line;
    while (reader.next(line)) {
      ++lineNumber;
      if (isBlank(line)) continue;
      record.number = lineNumber;
      record.text = line;
      if (!visit(record)) return false;
    }
    return true;
  }
  record.origin = InputRecord::Origin::fasta;
  std::string name, sequence;
  bool open = false;
  while (reader.next(line)) {
    ++lineNumber;
    if (!line.empty() && line.front() == '>') {
      if (open) {
        record.name = name;
        record.text = sequence;
        if (!visit(record)) return false;
      }
      name.assign(line.substr(1));
      sequence.clear();
      record.number = lineNumber;
      open = true;
    } else {
      sequence.append(line);
    }
  }
  if (open) {
    record.name = name;
    record.text = sequence;
    return visit(record);
  }
  return true;
}

namespace {

// The input's rows computed on several threads, written in input order: the
// same bytes and the same stop at a bad record as one thread gives.
int runRowsOnThreads(int inputFd, std::FILE* out, std::FILE* err, const TableLayout& layout,
                     const RowFunction& compute) {
  std::unique_ptr<TableWriter> table;
  try {
    ChunkReader reader(inputFd);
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
        std::string error, where;
        try {
          forEachRecordIn(chunk, fasta, place.firstLine, [&](const InputRecord& record) {
            if (!compute(record, *fields, error)) {
              where = record.where();
              throw StoppedAt(where + ": " + error);
            }
            rows.row(*fields);
            ++count;
          });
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
    const std::size_t count = RunChunks(reader, fasta, layout.threads, out, makeWork);
    table->countRows(count);
    table->finish();
    return 0;
  } catch (const std::exception& e) {
    if (table) table->abandon();
    report(err, FailureText(e));
    return 1;
  }
}

}  // namespace

int RunRows(const std::vector<std::string>& arguments, int inputFd, std::FILE* out, std::FILE* err,
            const TableLayout& layout, const RowFunction& compute) {
  std::vector<std::string> fields;
  std::string error, where;
  std::unique_ptr<TableWriter> table;
  try {
    if (!arguments.empty()) {
      std::vector<std::vector<std::string>> rows;
      const bool good = ForEachRecord(arguments, -1, [&](const InputRecord& record) {
        if (!compute(record, fields, error)) {
          where = record.where();
          return false;
        }
        rows.push_back(fields);
        return true;
      });
      if (!good) {
        report(err, where + ": " + error);
        return 1;
      }
      table = makeTable(out, layout);
      for (const std::vector<std::string>& row : rows) table->row(row);
      table->finish();
      return 0;
    }
    if (layout.threads > 1) return runRowsOnThreads(inputFd, out, err, layout, compute);
    table = makeTable(out, layout);
    const bool good = ForEachRecord(arguments, inputFd, [&](const InputRecord& record) {
      if (!compute(record, fields, error)) {
        where = record.where();
        return false;
      }
      table->row(fields);
      return true;
    });
    if (!good) {
      table->abandon();
      report(err, where + ": " + error);
      return 1;
    }
    table->finish();
    return 0;
  } catch (const std::exception& e) {
    if (table) table->abandon();
    report(err, FailureText(e));
    return 1;
  }
}

}  // namespace velorn::cli
