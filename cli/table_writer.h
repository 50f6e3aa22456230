#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velorn::cli {

enum class Format { tsv, csv, json };

// "cannot write the output", with the system's text for errorNumber (such as
// "File too large" past the file-size limit) when it is not 0.
std::string OutputErrorText(int errorNumber);

// Writes rows of text fields to a stream through one buffer. TSV and CSV keep
// the bytes as they are; JSON turns them from Windows-1252 into UTF-8.
class TableWriter {
 public:
  // In TSV, a tab or line break inside any field is written as a blank.
  TableWriter(std::FILE* out, Format format, std::vector<std::string> columns);
  ~TableWriter();
  void row(std::initializer_list<std::string_view> fields);
  // Flushes everything; throws std::runtime_error with OutputErrorText if any
  // write failed.
  void finish();

 private:
  void field(std::string_view text, bool first);
  void flushIfFull();
  void flush();
  std::FILE* out_;
  Format format_;
  std::vector<std::string> columns_;
  std::string buffer_;
  std::size_t rows_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  int error_ = 0;  // errno of the first failed write
};

}  // namespace velorn::cli
