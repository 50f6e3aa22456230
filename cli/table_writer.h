#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velorn::cli {

enum class Format { tsv, csv, json };

// The text of a table: its header, its rows and its end, appended to a
// string, so rows can also be formatted apart from the stream they go to.
class RowFormatter {
 public:
  // Only the first `freeTextColumns` columns may hold tabs or line breaks (a
  // name from the input); the others are the analysis' own texts.
  RowFormatter(Format format, std::vector<std::string> columns, std::size_t freeTextColumns = 1);
  void header(std::string& out) const;
  // `first`: the first row of the table (JSON puts commas between rows).
  void row(std::string& out, std::initializer_list<std::string_view> fields, bool first) const;
  void end(std::string& out, std::size_t rows) const;
  Format format() const { return format_; }

 private:
  void field(std::string& out, std::string_view text, bool first) const;
  Format format_;
  std::vector<std::string> columns_;
  std::size_t freeTextColumns_;
};

// Writes rows of text fields to a stream through one buffer. TSV and CSV keep
// the bytes as they are; JSON turns them from Windows-1252 into UTF-8.
class TableWriter {
 public:
  TableWriter(std::FILE* out, Format format, std::vector<std::string> columns,
              std::size_t freeTextColumns = 1);
  ~TableWriter();
  void row(std::initializer_list<std::string_view> fields);
  // Flushes everything; throws std::runtime_error if any write failed.
  void finish();

 private:
  void flushIfFull();
  void flush();
  std::FILE* out_;
  RowFormatter formatter_;
  std::string buffer_;
  std::size_t rows_ = 0;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace velorn::cli
