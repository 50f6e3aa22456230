#include "io/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <random>

#include "core/errors.h"

namespace velorn {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
// How far from the end of a file the append mode looks for a Ctrl-Z.
constexpr off_t kCtrlZWindow = 128;
// A temporary file this much older than now is a candidate for removal: no
// save takes that long, and a file shared over a network may belong to a live
// process of another machine whose pid means nothing here.
constexpr std::time_t kStaleAfterSeconds = 5 * 60;
// Marks our temporary files: ".<name>" kTemporaryMarker "<pid>-<8 hex>.tmp".
constexpr std::string_view kTemporaryMarker = ".velorn-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kRandomDigits = 8;

[[noreturn]] void throwText(std::string_view text) {
  throw PlatformError(std::string(text));
}

bool isReadOnly(const std::filesystem::path& path, const struct stat& info) {
  // The permission bits are honoured for every user, as the Windows read-only
  // attribute is: root would otherwise silently replace a write-protected file.
  return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Writes all of `data` at `offset` (or at the file position when negative);
// returns 0 or the errno of the failing write.
int writeAll(int fd, const char* data, std::size_t size, off_t offset = -1) {
  while (size > 0) {
    const ssize_t written = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    if (offset >= 0) offset += written;
  }
  return 0;
}

void writeAllOrThrow(int fd, const char* data, std::size_t size, off_t offset = -1) {
  if (const int error = writeAll(fd, data, size, offset)) ThrowFileError(error);
}

// Reads up to `size` bytes at `offset`; short only at the end of the file.
bool readAt(int fd, std::string& out, std::size_t size, off_t offset) {
  out.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, out.data() + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

// The file a name finally stands for: each symbolic link is followed, even one
// whose target does not exist yet, so that the link itself survives a save.
std::filesystem::path resolveLinks(std::filesystem::path path) {
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
    std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) return path;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

std::filesystem::path directoryOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

std::size_t nameLimit(const std::filesystem::path& directory) {
  const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// ".<name>.velorn-<pid>-<hex>.tmp", with <name> shortened (at a UTF-8
// character boundary) so that the whole stays within `limit` bytes.
std::string temporaryName(const std::string& name, unsigned random, std::size_t limit) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix = std::string(kTemporaryMarker) + std::to_string(::getpid()) + "-";
  for (std::size_t i = 0; i < kRandomDigits; ++i) suffix.push_back(kHex[(random >> (4 * i)) & 15]);
  suffix.append(kTemporarySuffix);
  const std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
  std::size_t keep = std::min(room, name.size());
  while (keep > 0 && keep < name.size() &&
         (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return "." + name.substr(0, keep) + suffix;
}

// The pid in one of our temporary names, or 0 when the name is not one.
pid_t temporaryOwner(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTemporarySuffix)) return 0;
  name.remove_suffix(kTemporarySuffix.size());
  if (name.size() < kRandomDigits + 1) return 0;
  const std::string_view random = name.substr(name.size() - kRandomDigits);
  if (random.find_first_not_of("0123456789abcdef") != std::string_view::npos) return 0;
  name.remove_suffix(kRandomDigits);
  if (!name.ends_with('-')) return 0;
  name.remove_suffix(1);
  const std::size_t marker = name.rfind(kTemporaryMarker);
  if (marker == std::string_view::npos) return 0;
  const std::string_view digits = name.substr(marker + kTemporaryMarker.size());
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return 0;
  }
  return static_cast<pid_t>(std::stol(std::string(digits)));
}

// Removes the temporary files a killed save of this user left in `directory`:
// old enough, their process gone, and no one holding their lock.
void removeStaleTemporaries(const std::filesystem::path& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = temporaryOwner(entry->d_name);
    if (owner <= 0 || owner == ::getpid()) continue;
    struct stat info {};
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (now - info.st_mtime < kStaleAfterSeconds) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) (void)::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// Creates a new, empty, locked file beside `target` with a name no one else
// uses. Returns -1 with errno set when the directory does not allow it.
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& name) {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const std::filesystem::path directory = directoryOf(target);
  const std::size_t limit = nameLimit(directory);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory / temporaryName(target.filename().string(), seed() ^ counter++, limit);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Held while the save runs, so that no other save takes it for stale.
      (void)::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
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
    case EFBIG:
      return "File too large";
    case ENOMEM:
      return "Not enough memory";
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

int OpenFileForReading(const std::filesystem::path& path, std::uint64_t& size) {
  // Non-blocking, so that a FIFO without a writer opens at once and is refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A socket cannot be opened at all.
  if (fd < 0 && errno == ENXIO) throwText(kNotAFileForReading);
  if (fd < 0) ThrowFileError(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    ThrowFileError(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    if (S_ISDIR(info.st_mode)) ThrowFileError(EISDIR);
    throwText(kNotAFileForReading);
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = static_cast<std::uint64_t>(info.st_size);
  return fd;
}

TextFileReader::TextFileReader(const std::filesystem::path& path, std::uint64_t maxBytes,
                               std::string_view tooLarge)
    : maxBytes_(maxBytes), tooLarge_(tooLarge) {
  std::uint64_t size = 0;
  fd_ = OpenFileForReading(path, size);
  if (size > maxBytes_) {
    ::close(fd_);
    fd_ = -1;
    throw PlatformError(tooLarge_);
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
  bytesRead_ += static_cast<std::uint64_t>(got);
  if (got == 0) ended_ = true;
  const std::size_t ctrlZ = buffer_.find(kCtrlZ);
  if (ctrlZ != std::string::npos) {
    buffer_.resize(ctrlZ);
    ended_ = true;
  } else if (bytesRead_ > maxBytes_) {
    // The file grew past the cap after it was opened.
    buffer_.clear();
    ended_ = true;
    throw PlatformError(tooLarge_);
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
  if (mode == Mode::append) {
    openForAppend();
  } else {
    openForReplace();
  }
}

void TextFileWriter::openForAppend() {
  struct stat info {};
  if (::stat(target_.c_str(), &info) != 0) ThrowFileError(errno);
  if (S_ISDIR(info.st_mode)) ThrowFileError(EISDIR);
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) throwText(kNotAFileForWriting);
  if (S_ISREG(info.st_mode) && isReadOnly(target_, info)) ThrowFileError(EACCES);
  if (!S_ISREG(info.st_mode)) {
    strategy_ = Strategy::device;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) ThrowFileError(errno);
    (void)::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return;
  }
  strategy_ = Strategy::append;
  // Read and write: the Ctrl-Z tail is read here and written back if the
  // lines cannot all be added.
  fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) ThrowFileError(errno);
  struct stat opened {};
  if (::fstat(fd_, &opened) != 0) {
    const int error = errno;
    discard();
    ThrowFileError(error);
  }
  oldSize_ = opened.st_size;
  appendAt_ = oldSize_;
  const off_t start = oldSize_ > kCtrlZWindow ? oldSize_ - kCtrlZWindow : 0;
  std::string window;
  if (!readAt(fd_, window, static_cast<std::size_t>(oldSize_ - start), start)) {
    const int error = errno;
    discard();
    ThrowFileError(error);
  }
  const std::size_t ctrlZ = window.find(kCtrlZ);
  if (ctrlZ != std::string::npos) {
    appendAt_ = start + static_cast<off_t>(ctrlZ);
    tail_ = window.substr(ctrlZ);
  }
}

bool TextFileWriter::openInPlace(bool exists) {
  strategy_ = Strategy::inPlace;
  createdTarget_ = !exists;
  if (exists) {
    // Read as well when allowed, to put the old bytes back if the rewrite fails.
    fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd_ < 0) return false;
  struct stat opened {};
  if (::fstat(fd_, &opened) == 0) oldSize_ = opened.st_size;
  return true;
}

void TextFileWriter::openForReplace() {
  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) ThrowFileError(errno);
  if (exists && S_ISDIR(info.st_mode)) ThrowFileError(EISDIR);
  if (exists && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
    throwText(kNotAFileForWriting);
  }
  if (exists && !S_ISREG(info.st_mode)) {
    // A device: there is nothing to keep and nothing to rename over.
    strategy_ = Strategy::device;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) ThrowFileError(errno);
    (void)::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return;
  }
  if (exists && isReadOnly(target_, info)) ThrowFileError(EACCES);

  const uid_t user = ::geteuid();
  // A rename would cut other hard links off the new content, and would give
  // another user's file to us: such files are rewritten in place.
  const bool keepInode = exists && (info.st_nlink > 1 || (info.st_uid != user && user != 0));
  if (!keepInode) {
    fd_ = createTemporaryBeside(target_, temporary_);
    if (fd_ < 0) {
      const int error = errno;
      temporary_.clear();
      // A directory we may not write into, or a name the file system cannot
      // lengthen: the file itself may still be writable.
      if (error != EACCES && error != EPERM && error != ENAMETOOLONG) ThrowFileError(error);
    } else if (exists) {
      // The replacement keeps the old file's permissions and owner.
      bool same = ::fchmod(fd_, info.st_mode & 07777) == 0;
      if (same && (info.st_uid != user || info.st_gid != ::getegid())) {
        same = ::fchown(fd_, user == 0 ? info.st_uid : static_cast<uid_t>(-1), info.st_gid) == 0;
      }
      if (same) return;
      // The group or the mode cannot be given to a new file: keep the old one.
      ::close(fd_);
      fd_ = -1;
      ::unlink(temporary_.c_str());
      temporary_.clear();
    } else {
      return;
    }
  }
  if (!openInPlace(exists)) ThrowFileError(errno);
}

TextFileWriter::~TextFileWriter() {
  discard();
}

void TextFileWriter::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  // In place, a target that did not exist before goes again; an existing one
  // has not been touched, since the lines wait in the buffer until close().
  if (strategy_ == Strategy::inPlace && createdTarget_) ::unlink(target_.c_str());
  createdTarget_ = false;
  buffer_.clear();
}

void TextFileWriter::writeLine(std::string_view line) {
  if (fd_ < 0) ThrowFileError(EBADF);
  buffer_.append(line);
  buffer_.append("\r\n");
  // In place and appending, everything is written at close(), where a failure
  // can still be undone.
  if (strategy_ != Strategy::temporary && strategy_ != Strategy::device) return;
  if (buffer_.size() >= kChunk) {
    const int error = writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (error) {
      discard();
      ThrowFileError(error);
    }
  }
}

void TextFileWriter::finishTemporary() {
  writeAllOrThrow(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  // Only a file that has reached the disk may replace the old one.
  if (::fsync(fd_) != 0) ThrowFileError(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowFileError(errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowFileError(errno);
  temporary_.clear();
  removeStaleTemporaries(directoryOf(target_));
}

void TextFileWriter::finishInPlace() {
  // The old bytes, to put back on failure. A file we may write but not read
  // (no read permission) cannot be put back; it is rewritten all the same.
  std::string old;
  const bool restorable = readAt(fd_, old, static_cast<std::size_t>(oldSize_), 0);
  int error = writeAll(fd_, buffer_.data(), buffer_.size(), 0);
  if (!error && ::ftruncate(fd_, static_cast<off_t>(buffer_.size())) != 0) error = errno;
  if (!error && ::fsync(fd_) != 0) error = errno;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error) {
    createdTarget_ = false;
    buffer_.clear();
    return;
  }
  if (!createdTarget_ && restorable) {
    const int again = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (again >= 0) {
      if (writeAll(again, old.data(), old.size(), 0) == 0) (void)!::ftruncate(again, oldSize_);
      ::close(again);
    }
  }
  ThrowFileError(error);
}

void TextFileWriter::finishAppend() {
  int error = writeAll(fd_, buffer_.data(), buffer_.size(), appendAt_);
  const off_t end = appendAt_ + static_cast<off_t>(buffer_.size());
  if (!error && end < oldSize_ && ::ftruncate(fd_, end) != 0) error = errno;
  if (!error && ::fsync(fd_) != 0) error = errno;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !error) error = errno;
  buffer_.clear();
  if (!error) return;
  // Back to the bytes the file had: the Ctrl-Z tail over the start of the
  // added lines, and the old length.
  const int again = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (again >= 0) {
    if (writeAll(again, tail_.data(), tail_.size(), appendAt_) == 0) {
      (void)!::ftruncate(again, oldSize_);
    }
    ::close(again);
  }
  ThrowFileError(error);
}

void TextFileWriter::close() {
  if (fd_ < 0) ThrowFileError(EBADF);
  try {
    switch (strategy_) {
      case Strategy::temporary:
        finishTemporary();
        break;
      case Strategy::inPlace:
        finishInPlace();
        break;
      case Strategy::append:
        finishAppend();
        break;
      case Strategy::device: {
        writeAllOrThrow(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) ThrowFileError(errno);
        break;
      }
    }
  } catch (...) {
    discard();
    throw;
  }
}

}  // namespace velorn
