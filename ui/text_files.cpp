#include "ui/text_files.h"

#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "core/errors.h"
#include "io/text_file.h"

namespace velorn {
namespace {

struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

// A file name as it appears in a message, which is core text.
std::string nameInMessage(const std::string& fileName) {
  return ToCoreText(QFile::decodeName(fileName.c_str()));
}

}  // namespace

QString LoadTextFile(const std::string& fileName, qsizetype maxLength) {
  // A directory, device, FIFO or socket is refused at once, without blocking.
  int fd = -1;
  std::uint64_t size = 0;
  try {
    fd = OpenFileForReading(fileName, size);
  } catch (const PlatformError&) {
    throw PlatformError("Cannot open file " + nameInMessage(fileName));
  }
  const FileCloser closer{fd};

  const auto tooLarge = [&] {
    return PlatformError("File " + nameInMessage(fileName) + " is too large: more than " +
                         std::to_string(maxLength) + " characters");
  };
  // CR LF pairs shrink to one character, so twice the limit is the most worth reading.
  const auto maxBytes = 2 * static_cast<std::size_t>(maxLength);
  if (size > maxBytes) throw tooLarge();
  std::string raw;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowFileError(errno);
    if (got == 0) break;
    raw.append(buffer, static_cast<std::size_t>(got));
    if (raw.size() > maxBytes) throw tooLarge();
  }

  std::string bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      bytes.push_back('\n');
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      bytes.push_back(raw[i]);
    }
  }
  if (bytes.size() > static_cast<std::size_t>(maxLength)) throw tooLarge();
  return FromCoreText(bytes);
}

void SaveTextFile(const std::string& fileName, const MemoLines& lines) {
  std::unique_ptr<TextFileWriter> writer;
  try {
    writer = std::make_unique<TextFileWriter>(fileName, TextFileWriter::Mode::replace);
  } catch (const PlatformError&) {
    throw PlatformError("Cannot create file " + nameInMessage(fileName));
  }
  for (std::size_t index = 0; index < lines.count(); ++index) writer->writeLine(lines.line(index));
  writer->close();
}

}  // namespace velorn
