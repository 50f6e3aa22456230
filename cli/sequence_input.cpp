#include "cli/sequence_input.h"

#include <memory>
#include <stdexcept>

#include "cli/line_reader.h"

namespace velorn::cli {
namespace {

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

void report(std::FILE* err, const std::string& text) {
  std::fprintf(err, "velorn-calc: %s\n", text.c_str());
}

std::unique_ptr<TableWriter> makeTable(std::FILE* out, const TableSpec& spec) {
  auto table = std::make_unique<TableWriter>(out, spec.format, spec.columns);
  if (!spec.jsonRowMembers.empty()) table->setJsonRowMembers(spec.jsonRowMembers);
  table->setJsonLinesColumn(spec.jsonLinesColumn);
  return table;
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

int RunRows(const std::vector<std::string>& arguments, int inputFd, std::FILE* out, std::FILE* err,
            const TableSpec& spec, const RowFunction& compute) {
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
      table = makeTable(out, spec);
      for (const std::vector<std::string>& row : rows) table->row(row);
      table->finish();
      return 0;
    }
    table = makeTable(out, spec);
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
    report(err, e.what());
    return 1;
  }
}

}  // namespace velorn::cli
