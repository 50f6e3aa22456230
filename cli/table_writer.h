#pragma once

#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/csv.h"

namespace velorn::cli {

enum class Format { tsv, csv, json };

// "cannot write the output", with the system's text for errorNumber (such as
// "File too large" past the file-size limit) when it is not 0.
std::string OutputErrorText(int errorNumber);
// The message of a failure that ends a command; running out of memory reads
// as the window says it, not as the exception's class name.
std::string FailureText(const std::exception& failure);
// Writes "velorn-calc: <text>" and a line end to `err`: every command's one
// line of error.
void Report(std::FILE* err, std::string_view text);

// Writes rows of text fields to a stream through one buffer. TSV and CSV keep
// the bytes as they are; JSON turns them from Windows-1252 into UTF-8. CSV
// fields go through AppendCsvField (core/csv.h): the columns that hold what a
// user typed (name, seq, seq1, seq2, seq_iupac, rev) are guarded against
// spreadsheet formulas, figures never ("-10.16" stays a number).
class TableWriter {
 public:
  // In TSV, a tab or line break inside any field is written as a blank.
  TableWriter(std::FILE* out, Format format, std::vector<std::string> columns);
  // Rows only, appended to `sink` instead of a stream (no header, no end):
  // rows formatted on another thread, written in order later. `continues`:
  // the table already has rows before these.
  TableWriter(std::string& sink, Format format, std::vector<std::string> columns, bool continues);
  ~TableWriter();
  // Writes what is buffered (the header, say) to the stream now.
  void flushNow();
  // The bytes of `format` that come before a row when rows came before it
  // (JSON's comma), which a writer of rows on another thread writes for
  // every chunk that continues the table.
  static std::size_t SeparatorBytes(Format format) { return format == Format::json ? 1 : 0; }
  // `count` rows were written to the stream past this writer (they count
  // for the JSON end).
  void countRows(std::size_t count) { rows_ += count; }
  void row(std::initializer_list<std::string_view> fields);
  void row(const std::vector<std::string>& fields);
  // TSV rows written in place by the caller: it appends one whole row (its
  // line end included, no tab or line break inside a field) to rowBytes(),
  // then calls wroteRow().
  std::string& rowBytes() { return buffer_; }
  void wroteRow() {
    ++rows_;
    flushIfFull();
  }
  // JSON only, set before the first row: `members` (JSON object members such
  // as "\"conditions\":{...}") end every row's object.
  void setJsonRowMembers(std::string members);
  // JSON only, set before the first row: the text of `column` holds lines
  // separated by LF and is written as an array of those lines.
  void setJsonLinesColumn(std::size_t column);
  // JSON only, set before the first row: the text of `column` (true, false)
  // is written as a JSON literal, not as a string.
  void setJsonLiteralColumn(std::size_t column);
  // Writes the rows so far and stops: a JSON array stays unclosed, so that a
  // run stopped by bad input cannot be read as a complete result.
  void abandon();
  // Flushes everything; throws std::runtime_error with OutputErrorText if any
  // write failed.
  void finish();

 private:
  template <class Fields>
  void writeRow(const Fields& fields);
  void field(std::string_view text, bool first, CsvField kind);
  void flushIfFull() {
    if (buffer_.size() >= flushAt_) flush();
  }
  void flush();
  static constexpr std::size_t kFlushAt = 1 << 16;
  std::FILE* out_;
  std::string* sink_ = nullptr;
  // A stream's buffer is written out past kFlushAt bytes; a sink's rows stay
  // in it to the end.
  std::size_t flushAt_ = kFlushAt;
  Format format_;
  std::vector<std::string> columns_;
  std::vector<bool> textColumns_;  // CSV: guarded against formulas
  std::string jsonRowMembers_;
  std::size_t jsonLinesColumn_ = static_cast<std::size_t>(-1);
  std::size_t jsonLiteralColumn_ = static_cast<std::size_t>(-1);
  std::string buffer_;
  std::size_t rows_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  int error_ = 0;  // errno of the first failed write
};

}  // namespace velorn::cli
