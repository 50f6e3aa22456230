#include "io/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>

#include "core/errors.h"

namespace velorn {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
// How far from the end of a file the append mode looks for a Ctrl-Z.
constexpr off_t kCtrlZWindow = 128;

bool isReadOnly(const std::filesystem::path& path, const struct stat& info) {
  // The permission bits are honoured for every user, as the Windows read-only
  // attribute is: root would otherwise silently replace a write-protected file.
  return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// The file a name finally stands for: a symbolic link is replaced through, so
// the link itself survives the rename.
std::filesystem::path resolveLinks(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  const auto resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved;
}

// Creates a new, empty file beside `target` with a name no one else uses.
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& name) {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                        std::to_string(counter++) + "-" + std::to_string(seed() % 100000) + ".tmp");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) ThrowFileError(errno);
  }
  ThrowFileError(EEXIST);
}

}  // namespace

std::string FileErrorText(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return "File not found";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(errorNumber);
  }
}

void ThrowFileError(int errorNumber) {
  throw PlatformError(FileErrorText(errorNumber));
}

bool FileExists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

TextFileReader::TextFileReader(const std::filesystem::path& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowFileError(errno);
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd_);
    fd_ = -1;
    ThrowFileError(error);
  }
}

TextFileReader::~TextFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextFileReader::fill() {
  if (ended_) return false;
  buffer_.resize(kChunk);
  ssize_t got = 0;
  do {
    got = ::read(fd_, buffer_.data(), kChunk);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int error = errno;
    buffer_.clear();
    position_ = 0;
    ThrowFileError(error);
  }
  buffer_.resize(static_cast<std::size_t>(got));
  position_ = 0;
  if (got == 0) ended_ = true;
  const std::size_t ctrlZ = buffer_.find(kCtrlZ);
  if (ctrlZ != std::string::npos) {
    buffer_.resize(ctrlZ);
    ended_ = true;
  }
  return !buffer_.empty();
}

int TextFileReader::peek() {
  if (position_ >= buffer_.size() && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[position_]);
}

bool TextFileReader::eof() {
  return peek() < 0;
}

std::string TextFileReader::readLine() {
  return readLine(std::string::npos);
}

std::string TextFileReader::readLine(std::size_t limit) {
  std::string line;
  while (peek() >= 0) {
    const std::size_t room = limit - line.size();
    if (room == 0) break;
    const std::size_t cr = buffer_.find('\r', position_);
    const std::size_t end = cr == std::string::npos ? buffer_.size() : cr;
    if (end - position_ >= room || cr == std::string::npos) {
      const std::size_t take = std::min(room, end - position_);
      line.append(buffer_, position_, take);
      position_ += take;
      continue;
    }
    line.append(buffer_, position_, cr - position_);
    position_ = cr + 1;
    if (peek() == '\n') ++position_;
    break;
  }
  return line;
}

TextFileWriter::TextFileWriter(const std::filesystem::path& path, Mode mode)
    : target_(resolveLinks(path)) {
  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) ThrowFileError(errno);
  if (exists && S_ISDIR(info.st_mode)) ThrowFileError(EISDIR);
  if (exists && S_ISREG(info.st_mode) && isReadOnly(target_, info)) ThrowFileError(EACCES);

  if (mode == Mode::append) {
    if (!exists) ThrowFileError(ENOENT);
    fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) ThrowFileError(errno);
    if (S_ISREG(info.st_mode)) rollbackSize_ = info.st_size;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
      const off_t start = info.st_size > kCtrlZWindow ? info.st_size - kCtrlZWindow : 0;
      std::string tail(static_cast<std::size_t>(info.st_size - start), '\0');
      const int readFd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
      const ssize_t got = readFd < 0 ? -1 : ::pread(readFd, tail.data(), tail.size(), start);
      const int readError = errno;
      if (readFd >= 0) ::close(readFd);
      if (got < 0) {
        discard();
        ThrowFileError(readError);
      }
      tail.resize(static_cast<std::size_t>(got));
      const std::size_t ctrlZ = tail.find(kCtrlZ);
      if (ctrlZ != std::string::npos) {
        rollbackSize_ = start + static_cast<off_t>(ctrlZ);
        if (::ftruncate(fd_, rollbackSize_) != 0) {
          const int error = errno;
          discard();
          ThrowFileError(error);
        }
      }
    }
    return;
  }

  if (exists && !S_ISREG(info.st_mode)) {
    // A device or FIFO: there is nothing to keep and nothing to rename over.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) ThrowFileError(errno);
    return;
  }
  fd_ = createTemporaryBeside(target_, temporary_);
  if (exists) {
    // The replacement keeps the old file's permissions, and its owner where
    // the process may give it away.
    if (::fchmod(fd_, info.st_mode & 07777) != 0) {
      const int error = errno;
      discard();
      ThrowFileError(error);
    }
    if (::geteuid() == 0) (void)!::fchown(fd_, info.st_uid, info.st_gid);
  }
}

TextFileWriter::~TextFileWriter() {
  discard();
}

void TextFileWriter::discard() noexcept {
  // An append that did not finish takes back the lines it added.
  if (fd_ >= 0 && rollbackSize_ >= 0) (void)!::ftruncate(fd_, rollbackSize_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

void TextFileWriter::flush() {
  writeAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

void TextFileWriter::writeLine(std::string_view line) {
  if (fd_ < 0) ThrowFileError(EBADF);
  buffer_.append(line);
  buffer_.append("\r\n");
  if (buffer_.size() >= kChunk) {
    try {
      flush();
    } catch (...) {
      discard();
      throw;
    }
  }
}

void TextFileWriter::close() {
  if (fd_ < 0) ThrowFileError(EBADF);
  try {
    flush();
    // Only a file that has reached the disk may replace the old one.
    if (!temporary_.empty() && ::fsync(fd_) != 0) ThrowFileError(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowFileError(errno);
    if (!temporary_.empty()) {
      if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowFileError(errno);
      temporary_.clear();
    }
  } catch (...) {
    discard();
    throw;
  }
}

}  // namespace velorn
