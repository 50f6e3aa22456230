#include "cli/table_writer.h"

#include <cstring>
#include <stdexcept>

#include "core/cp1252.h"

namespace velorn::cli {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;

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

}  // namespace

RowFormatter::RowFormatter(Format format, std::vector<std::string> columns,
                           std::size_t freeTextColumns)
    : format_(format), columns_(std::move(columns)), freeTextColumns_(freeTextColumns) {}

void RowFormatter::header(std::string& out) const {
  if (format_ == Format::json) {
    out += "[";
    return;
  }
  bool first = true;
  for (const std::string& c : columns_) {
    field(out, c, first);
    first = false;
  }
  out.push_back('\n');
}

void RowFormatter::end(std::string& out, std::size_t rows) const {
  if (format_ == Format::json) out += rows == 0 ? "]\n" : "\n]\n";
}

void RowFormatter::field(std::string& out, std::string_view text, bool first) const {
  if (format_ == Format::tsv) {
    if (!first) out.push_back('\t');
    // A tab or line break inside a field would shift the columns.
    const std::size_t at = out.size();
    out.append(text);
    bool control = false;  // one pass with no branch, then mend the rare field
    for (char c : text) control |= static_cast<unsigned char>(c) <= '\r';
    if (control) {
      for (std::size_t i = at; i < out.size(); ++i) {
        char& c = out[i];
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      }
    }
    return;
  }
  if (!first) out.push_back(',');
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void RowFormatter::row(std::string& out, std::initializer_list<std::string_view> fields,
                       bool first) const {
  if (format_ == Format::json) {
    out += first ? "\n{" : ",\n{";
    std::size_t i = 0;
    for (std::string_view f : fields) {
      if (i > 0) out.push_back(',');
      appendJsonString(out, columns_[i]);
      out.push_back(':');
      appendJsonString(out, f);
      ++i;
    }
    out.push_back('}');
  } else if (format_ == Format::tsv) {
    // One size check for the whole row, then plain copies: rows are short and
    // many. A tab or line break inside a free-text field would shift the
    // columns, so those fields are copied byte by byte.
    std::size_t length = fields.size();
    for (std::string_view f : fields) length += f.size();
    const std::size_t at = out.size();
    out.resize(at + length);
    char* p = out.data() + at;
    std::size_t column = 0;
    for (std::string_view f : fields) {
      if (column++ < freeTextColumns_) {
        for (char c : f) *p++ = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
      } else {
        std::memcpy(p, f.data(), f.size());
        p += f.size();
      }
      *p++ = '\t';
    }
    p[-1] = '\n';
  } else {
    bool firstField = true;
    for (std::string_view f : fields) {
      field(out, f, firstField);
      firstField = false;
    }
    out.push_back('\n');
  }
}

TableWriter::TableWriter(std::FILE* out, Format format, std::vector<std::string> columns,
                         std::size_t freeTextColumns)
    : out_(out), formatter_(format, std::move(columns), freeTextColumns) {
  buffer_.reserve(kFlushAt + 4096);
  formatter_.header(buffer_);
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

void TableWriter::row(std::initializer_list<std::string_view> fields) {
  formatter_.row(buffer_, fields, rows_ == 0);
  ++rows_;
  flushIfFull();
}

void TableWriter::flushIfFull() {
  if (buffer_.size() >= kFlushAt) flush();
}

void TableWriter::flush() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
    failed_ = true;
  }
  buffer_.clear();
}

void TableWriter::finish() {
  if (finished_) return;
  finished_ = true;
  formatter_.end(buffer_, rows_);
  flush();
  if (std::fflush(out_) != 0 || std::ferror(out_)) failed_ = true;
  if (failed_) throw std::runtime_error("cannot write the output");
}

}  // namespace velorn::cli
