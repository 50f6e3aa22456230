#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velorn::cli {

enum class Format { tsv, csv, json };

// Writes rows of text fields to a stream through one buffer. TSV and CSV keep
// the bytes as they are; JSON turns them from Windows-1252 into UTF-8.
class TableWriter {
 public:
  // Only the first `freeTextColumns` columns may hold tabs or line breaks (a
  // name from the input); the others are the analysis' own texts.
  TableWriter(std::FILE* out, Format format, std::vector<std::string> columns,
              std::size_t freeTextColumns = 1);
  // Rows only, appended to `sink` instead of a stream (no header, no end):
  // rows formatted on another thread, written in order later. `continues`:
  // the table already has rows before these.
  TableWriter(std::string& sink, Format format, std::vector<std::string> columns, bool continues);
  ~TableWriter();
  // Writes what is buffered (the header, say) to the stream now.
  void flushNow();
  // `count` rows were written to the stream past this writer (they count
  // for the JSON end).
  void countRows(std::size_t count) { rows_ += count; }
  void row(std::initializer_list<std::string_view> fields);
  void row(const std::vector<std::string>& fields);
  // JSON only, set before the first row: `members` (JSON object members such
  // as "\"conditions\":{...}") end every row's object.
  void setJsonRowMembers(std::string members);
  // JSON only, set before the first row: the text of `column` holds lines
  // separated by LF and is written as an array of those lines.
  void setJsonLinesColumn(std::size_t column);
  // Writes the rows so far and stops: a JSON array stays unclosed, so that a
  // run stopped by bad input cannot be read as a complete result.
  void abandon();
  // Flushes everything; throws std::runtime_error if any write failed.
  void finish();

 private:
  template <class Fields>
  void writeRow(const Fields& fields);
  void field(std::string_view text, bool first);
  void flushIfFull();
  void flush();
  std::FILE* out_;
  std::string* sink_ = nullptr;
  Format format_;
  std::vector<std::string> columns_;
  std::size_t freeTextColumns_;
  std::string jsonRowMembers_;
  std::size_t jsonLinesColumn_ = static_cast<std::size_t>(-1);
  std::string buffer_;
  std::size_t rows_ = 0;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace velorn::cli
