#include "cli/table_writer.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/cp1252.h"
#include "core/csv.h"
#include "core/errors.h"

namespace velorn::cli {
namespace {

void appendJsonString(std::string& out, std::string_view bytes) {
  out.push_back('"');
  std::string utf8;
  AppendCp1252AsUtf8(utf8, bytes);
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// An array of the LF-separated lines of `text`; the empty text gives [].
void appendJsonLines(std::string& out, std::string_view text) {
  out.push_back('[');
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (start > 0) out.push_back(',');
    appendJsonString(out, text.substr(start, end - start));
    start = end + 1;
  }
  out.push_back(']');
}

// The columns whose fields hold what a user typed, as CsvField::text: names
// and sequences (and the reverse of a typed sequence). Every other column
// holds figures.
std::vector<bool> textColumns(const std::vector<std::string>& columns) {
  static const char* const kText[] = {"name", "seq", "seq1", "seq2", "seq_iupac", "rev"};
  std::vector<bool> text;
  for (const std::string& column : columns) {
    bool typed = false;
    for (const char* name : kText) typed |= column == name;
    text.push_back(typed);
  }
  return text;
}

}  // namespace

std::string FailureText(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return std::string(kNotEnoughMemory);
  return failure.what();
}

void Report(std::FILE* err, std::string_view text) {
  std::fprintf(err, "velorn-calc: %.*s\n", static_cast<int>(text.size()), text.data());
}

std::string OutputErrorText(int errorNumber) {
  std::string text = "cannot write the output";
  if (errorNumber != 0) text += std::string(": ") + std::strerror(errorNumber);
  return text;
}

TableWriter::TableWriter(std::FILE* out, Format format, std::vector<std::string> columns)
    : out_(out),
      format_(format),
      columns_(std::move(columns)),
      textColumns_(textColumns(columns_)) {
  buffer_.reserve(kFlushAt + 4096);
  if (format_ == Format::json) {
    buffer_ += "[";
    return;
  }
  bool first = true;
  for (const std::string& c : columns_) {
    field(c, first, CsvField::figure);
    first = false;
  }
  buffer_.push_back('\n');
}

TableWriter::TableWriter(std::string& sink, Format format, std::vector<std::string> columns,
                         bool continues)
    : out_(nullptr),
      sink_(&sink),
      format_(format),
      columns_(std::move(columns)),
      textColumns_(textColumns(columns_)),
      rows_(continues ? 1 : 0) {
  flushAt_ = static_cast<std::size_t>(-1);
  // The rows go straight into the sink's own storage, which a caller keeps
  // from chunk to chunk: no buffer of its own to allocate each time.
  buffer_.swap(sink);
}

void TableWriter::flushNow() {
  flush();
}

TableWriter::~TableWriter() {
  if (!finished_) {
    try {
      finish();
    } catch (...) {
      // The caller that wanted to know has called finish() itself.
    }
  }
}

void TableWriter::field(std::string_view text, bool first, CsvField kind) {
  if (format_ == Format::tsv) {
    if (!first) buffer_.push_back('\t');
    // A tab or line break inside a field would shift the columns.
    const std::size_t at = buffer_.size();
    buffer_.append(text);
    bool control = false;  // one pass with no branch, then mend the rare field
    for (char c : text) control |= static_cast<unsigned char>(c) <= '\r';
    if (control) {
      for (std::size_t i = at; i < buffer_.size(); ++i) {
        char& c = buffer_[i];
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      }
    }
    return;
  }
  if (!first) buffer_.push_back(',');
  AppendCsvField(buffer_, text, kind);
}

void TableWriter::row(std::initializer_list<std::string_view> fields) {
  writeRow(fields);
}

void TableWriter::row(const std::vector<std::string>& fields) {
  writeRow(fields);
}

void TableWriter::setJsonRowMembers(std::string members) {
  jsonRowMembers_ = std::move(members);
}

void TableWriter::setJsonLinesColumn(std::size_t column) {
  jsonLinesColumn_ = column;
}

void TableWriter::setJsonLiteralColumn(std::size_t column) {
  jsonLiteralColumn_ = column;
}

template <class Fields>
void TableWriter::writeRow(const Fields& fields) {
  if (format_ == Format::json) {
    buffer_ += rows_ == 0 ? "\n{" : ",\n{";
    std::size_t i = 0;
    for (std::string_view f : fields) {
      if (i > 0) buffer_.push_back(',');
      appendJsonString(buffer_, columns_[i]);
      buffer_.push_back(':');
      if (i == jsonLinesColumn_) {
        appendJsonLines(buffer_, f);
      } else if (i == jsonLiteralColumn_) {
        buffer_ += f;
      } else {
        appendJsonString(buffer_, f);
      }
      ++i;
    }
    if (!jsonRowMembers_.empty()) {
      buffer_.push_back(',');
      buffer_ += jsonRowMembers_;
    }
    buffer_.push_back('}');
  } else if (format_ == Format::tsv) {
    // One size check for the whole row, then one copy per field in which a
    // tab or line break becomes a blank, whatever the column: a field that
    // echoes what the user typed (a name, --length, --gc) may hold them.
    std::size_t length = fields.size();
    for (std::string_view f : fields) length += f.size();
    const std::size_t at = buffer_.size();
    buffer_.resize(at + length);
    char* p = buffer_.data() + at;
    for (std::string_view f : fields) {
      for (char c : f) *p++ = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
      *p++ = '\t';
    }
    p[-1] = '\n';
  } else {
    std::size_t i = 0;
    for (std::string_view f : fields) {
      field(f, i == 0,
            i < textColumns_.size() && textColumns_[i] ? CsvField::text : CsvField::figure);
      ++i;
    }
    buffer_.push_back('\n');
  }
  ++rows_;
  flushIfFull();
}

void TableWriter::flush() {
  if (sink_ != nullptr) {
    if (finished_) sink_->swap(buffer_);  // the rows back where they belong
    return;
  }
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
    if (!failed_) error_ = errno;
    failed_ = true;
  }
  buffer_.clear();
}

void TableWriter::abandon() {
  if (finished_) return;
  finished_ = true;
  flush();
  if (out_ != nullptr) std::fflush(out_);
}

void TableWriter::finish() {
  if (finished_) return;
  finished_ = true;
  if (sink_ != nullptr) {
    flush();
    return;
  }
  if (format_ == Format::json) buffer_ += rows_ == 0 ? "]\n" : "\n]\n";
  flush();
  if (std::fflush(out_) != 0 || std::ferror(out_)) {
    if (!failed_) error_ = errno;
    failed_ = true;
  }
  if (failed_) throw std::runtime_error(OutputErrorText(error_));
}

}  // namespace velorn::cli
