#pragma once

#include <stdexcept>
#include <string>

namespace velorn {

// A failure of the platform (a file, the printer, a conversion) that ends the
// current handler. The window shows what() in its common error report; the
// texts are the platform's own ("File not found", "Disk full", ...).
class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace velorn
