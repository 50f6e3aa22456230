#pragma once

#include <stdexcept>
#include <string>

namespace velorn {

// A failure of the platform (a file, the printer, a conversion) that ends the
// current handler. The window shows text() in its common error report; the
// texts are the platform's own ("File not found", "Disk full", ...). text()
// keeps every byte, a NUL from a setting included, where what() would stop.
class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const std::string& text) : std::runtime_error(text), text_(text) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The text shown when memory runs out, in the window and on the command line.
inline constexpr const char* kNotEnoughMemory = "Not enough memory";

}  // namespace velorn
