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
  ~TableWriter();
  void row(std::initializer_list<std::string_view> fields);
  // Flushes everything; throws std::runtime_error if any write failed.
  void finish();

 private:
  void field(std::string_view text, bool first);
  void flushIfFull();
  void flush();
  std::FILE* out_;
  Format format_;
  std::vector<std::string> columns_;
  std::size_t freeTextColumns_;
  std::string buffer_;
  std::size_t rows_ = 0;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace velorn::cli
