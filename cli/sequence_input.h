#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input_chunks.h"
#include "cli/row_buffer.h"
#include "cli/table_writer.h"

namespace velorn::cli {

// One input to analyse and where it came from, for messages.
struct InputRecord {
  enum class Origin { argument, line, fasta };
  std::string_view name;  // the FASTA header without '>', else empty
  std::string_view text;  // as typed
  Origin origin = Origin::argument;
  std::size_t number = 0;  // 1-based: the argument, the line, or the header's line
  // "argument 2", "line 7", "record 'x' (line 12)".
  std::string where() const;
};

// Computes one row's fields from a record, or returns false with the reason
// (one sentence) in `error`.
using RowFunction =
    std::function<bool(const InputRecord&, std::vector<std::string>& fields, std::string& error)>;

// The loop every thermodynamics command shares: the arguments are the
// records when there are any, else the lines of the input, or its FASTA
// records (header, then its lines joined) when the input starts with '>'.
// Outside FASTA a line of nothing but blanks is no record. Rows from the arguments are
// all computed before the first is written, so a bad argument writes nothing.
// Input is streamed: the rows before a bad record are written, then the run
// stops with "velorn-calc: <where>: <reason>" on `err` and status 1 (a JSON
// array is left unclosed). Returns the exit status.
struct TableLayout {
  Format format = Format::tsv;
  std::vector<std::string> columns;
  std::string jsonRowMembers;  // see TableWriter::setJsonRowMembers
  std::size_t jsonLinesColumn = static_cast<std::size_t>(-1);
  std::size_t jsonLiteralColumn = static_cast<std::size_t>(-1);  // see setJsonLiteralColumn
  // Threads for rows read from the input; 1: one after the other in the
  // calling thread. The rows keep the input's order and bytes either way.
  unsigned threads = 1;
  // The input handed to a thread at a time.
  ChunkSize chunk;
  // Columns of figures, which must come out as numbers (never INF or NaN),
  // and of those the temperatures, never below absolute zero; empty fields
  // (no structure) pass. A row that breaks this stops the run as a bad
  // record does: extreme conditions can push a short duplex's Tm there.
  std::vector<std::size_t> figureColumns;
  std::vector<std::size_t> temperatureColumns;
  // TSV rows of records read from the input, optional: writes the row of a
  // record straight into the chunk's output `out` (reserve, then commit), as
  // TableWriter would write its fields, and returns true; or returns false,
  // `out` untouched, and the record goes through the row function and the
  // checks above (which it must leave to them: a bad record, a figure they
  // would refuse).
  std::function<bool(const InputRecord&, RowBuffer& out)> tsvRow;
};
int RunRows(const std::vector<std::string>& arguments, int inputFd, std::FILE* out, std::FILE* err,
            const TableLayout& layout, const RowFunction& compute);

}  // namespace velorn::cli
