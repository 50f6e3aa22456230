#include "io/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <thread>
#include <vector>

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

// As many symbolic links as the system follows in one name (Linux's
// MAXSYMLINKS): a longer chain is refused as open() refuses it.
constexpr int kMaxSymbolicLinks = 40;

// The file a name finally stands for: each symbolic link is followed, even one
// whose target does not exist yet, so that the link itself survives a save.
std::filesystem::path resolveLinks(std::filesystem::path path) {
  for (int depth = 0; depth <= kMaxSymbolicLinks; ++depth) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
    if (depth == kMaxSymbolicLinks) break;
    std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) return path;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  ThrowFileError(ELOOP);
}

// Takes the advisory lock a save in place and an append hold while they
// write. Returns 0, or EWOULDBLOCK when another holder kept it for
// kSaveLockWaitSeconds. A file system without such locks is written unlocked.
int lockForSave(int fd) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kSaveLockWaitSeconds);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return 0;
    if (std::chrono::steady_clock::now() > deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 0;
}

void lockForSaveOrThrow(int fd) {
  if (lockForSave(fd) != 0) throwText(kFileInUse);
}

// The names of a file's extended attributes (its access control list among
// them), or nothing when the file system keeps none. False when they cannot
// be listed.
bool attributeNames(const std::function<ssize_t(char*, std::size_t)>& list,
                    std::vector<std::string>& names) {
  names.clear();
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = list(nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const ssize_t got = list(buffer.data(), buffer.size());
    if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (got < 0) return errno == ENOTSUP;
    buffer.resize(static_cast<std::size_t>(got));
    for (std::size_t at = 0; at < buffer.size();) {
      const std::size_t end = buffer.find('\0', at);
      const std::size_t stop = end == std::string::npos ? buffer.size() : end;
      if (stop > at) names.push_back(buffer.substr(at, stop - at));
      at = stop + 1;
    }
    return true;
  }
  return false;
}

// Gives the file open as `to` exactly the extended attributes of `from`: its
// own (the directory's default ACL, say) go, those of `from` are copied.
// False when one cannot be read or given.
// The value of one extended attribute, read by `get` (which takes a buffer
// and its size); false when it cannot be read.
bool attributeValue(const std::function<ssize_t(void*, std::size_t)>& get, std::string& value) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = get(value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // else it grew meanwhile
  }
  return false;
}

// Gives the file open as `to` exactly the extended attributes of `from`: its
// own (the directory's default ACL, say) go, those of `from` are copied where
// the new file does not have them already (a security label it was given
// the same way, say). False when one cannot be read or given.
bool copyExtendedAttributes(const std::filesystem::path& from, int to) {
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (!attributeNames([&](char* b, std::size_t n) { return ::listxattr(from.c_str(), b, n); },
                      wanted) ||
      !attributeNames([&](char* b, std::size_t n) { return ::flistxattr(to, b, n); }, present)) {
    return false;
  }
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
        ::fremovexattr(to, name.c_str()) != 0) {
      return false;
    }
  }
  for (const std::string& name : wanted) {
    std::string value;
    if (!attributeValue(
            [&](void* b, std::size_t n) { return ::getxattr(from.c_str(), name.c_str(), b, n); },
            value)) {
      return false;
    }
    std::string has;
    if (std::find(present.begin(), present.end(), name) != present.end() &&
        attributeValue([&](void* b, std::size_t n) { return ::fgetxattr(to, name.c_str(), b, n); },
                       has) &&
        has == value) {
      continue;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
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

// True when the file a temporary file was made for (its name within the
// temporary's) is a save in place that was killed half-way: its first byte is
// the Ctrl-Z such a save puts there, and the temporary file holds the only
// complete copy of the new content. A shortened name finds no such file.
bool isTheCopyOfAHalfWrittenFile(int dirFd, std::string_view temporary) {
  const std::size_t marker = temporary.rfind(kTemporaryMarker);
  if (marker == std::string_view::npos || marker < 2) return false;
  const std::string target(temporary.substr(1, marker - 1));
  const int fd = ::openat(dirFd, target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  std::string first;
  const bool marked = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && readAt(fd, first, 1, 0) &&
                      first.size() == 1 && first[0] == kCtrlZ;
  ::close(fd);
  return marked;
}

// Removes the temporary files a killed save of this user left in `directory`:
// old enough, their process gone, no one holding their lock, and not the
// only copy of a document a save in place left half-written.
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
    if (isTheCopyOfAHalfWrittenFile(dirFd, entry->d_name)) continue;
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
    // Read as well: a save in place copies the new content from it.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

// Gives the complete file `from` the name `to` unless a file has that name:
// then FileAppearedError, `from` staying where it is. Where the file system
// has no such rename, a hard link does it; where it has neither, a check
// just before a plain rename is the best there is.
void placeWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) throw FileAppearedError();
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) ThrowFileError(errno);
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return;
  }
  if (errno == EEXIST) throw FileAppearedError();
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) ThrowFileError(errno);
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) throw FileAppearedError();
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowFileError(errno);
}

// The unfinished append whose mark ends `window` (the file's last bytes, from
// `windowStart`): where its lines began and where they end. False when the
// window ends otherwise.
bool unfinishedAppend(std::string_view window, off_t windowStart, off_t& from, off_t& to) {
  if (window.empty() || window.back() != kCtrlZ) return false;
  const std::size_t mark = window.rfind(kUnfinishedAppendMark);
  if (mark == std::string_view::npos) return false;
  std::string_view rest = window.substr(mark + kUnfinishedAppendMark.size());
  rest.remove_suffix(1);
  const std::size_t separator = rest.find(kUnfinishedAppendTo);
  if (separator == std::string_view::npos) return false;
  const auto number = [](std::string_view digits, off_t& value) {
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    long long parsed = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    value = static_cast<off_t>(parsed);
    return true;
  };
  return number(rest.substr(0, separator), from) &&
         number(rest.substr(separator + kUnfinishedAppendTo.size()), to) && from < to &&
         to <= windowStart + static_cast<off_t>(mark);
}

// Fills `out` with `size` bytes of the new content from `offset`; 0 or errno.
using ByteSource = std::function<int(std::string& out, std::size_t size, off_t offset)>;

// Gives the file open as `fd` the `size` bytes of `source` so that at no
// moment does it read as anything but the old content, the new one, or an
// empty file: its first byte is a Ctrl-Z until every other byte is in place
// and the file has its new length. Returns 0 or the errno of the failing step.
int overwriteInPlace(int fd, off_t size, const ByteSource& source) {
  if (size == 0) return ::ftruncate(fd, 0) != 0 ? errno : 0;
  if (const int error = writeAll(fd, &kCtrlZ, 1, 0)) return error;
  std::string chunk;
  for (off_t at = 1; at < size;) {
    const auto count = static_cast<std::size_t>(std::min<off_t>(kChunk, size - at));
    if (const int error = source(chunk, count, at)) return error;
    if (chunk.size() != count) return EIO;  // the temporary file shrank
    if (const int error = writeAll(fd, chunk.data(), count, at)) return error;
    at += static_cast<off_t>(count);
  }
  if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) return errno;
  if (const int error = source(chunk, 1, 0)) return error;
  if (chunk.size() != 1) return EIO;
  if (const int error = writeAll(fd, chunk.data(), 1, 0)) return error;
  return ::fsync(fd) != 0 ? errno : 0;
}

ByteSource fromMemory(const std::string& bytes) {
  return [&bytes](std::string& out, std::size_t size, off_t offset) {
    out.assign(bytes, static_cast<std::size_t>(offset), size);
    return 0;
  };
}

ByteSource fromFile(int fd) {
  return [fd](std::string& out, std::size_t size, off_t offset) {
    return readAt(fd, out, size, offset) ? 0 : errno;
  };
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
    case ELOOP:
      return "Too many levels of symbolic links";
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
    noReplace_ = mode == Mode::create;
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
  // Read and write: the end of the file is read to find the cut, and written
  // back if the lines cannot all be added.
  fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) ThrowFileError(errno);
  // Read again under the lock at close(); read now, a file that cannot be
  // read fails before any line is prepared.
  if (const int error = locateAppendPoint()) {
    discard();
    ThrowFileError(error);
  }
}

int TextFileWriter::locateAppendPoint() {
  struct stat opened {};
  if (::fstat(fd_, &opened) != 0) return errno;
  oldSize_ = opened.st_size;
  appendAt_ = oldSize_;
  head_.clear();
  const off_t start = oldSize_ > kCtrlZWindow ? oldSize_ - kCtrlZWindow : 0;
  if (!readAt(fd_, window_, static_cast<std::size_t>(oldSize_ - start), start)) return errno;
  // After an unfinished append: at the Ctrl-Z that hid its lines or, were
  // they completed, at the Ctrl-Z that follows them.
  off_t cut = -1;
  off_t from = 0;
  off_t to = 0;
  if (unfinishedAppend(window_, start, from, to)) {
    for (const off_t candidate : {from, to}) {
      std::string byte;
      if (!readAt(fd_, byte, 1, candidate)) return errno;
      if (byte.size() == 1 && byte[0] == kCtrlZ) {
        cut = candidate;
        break;
      }
    }
  }
  if (cut < 0) {
    const std::size_t ctrlZ = window_.find(kCtrlZ);
    if (ctrlZ != std::string::npos) cut = start + static_cast<off_t>(ctrlZ);
  }
  if (cut >= 0) {
    appendAt_ = cut;
    const auto size = static_cast<std::size_t>(std::min(kCtrlZWindow, oldSize_ - cut));
    if (!readAt(fd_, head_, size, cut)) return errno;
  }
  return 0;
}

bool TextFileWriter::openInPlace(bool exists) {
  strategy_ = Strategy::inPlace;
  if (exists) {
    // Read as well when allowed, to put the old bytes back if the rewrite fails.
    fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd_ < 0) return false;
  createdTarget_ = !exists;
  struct stat opened {};
  if (::fstat(fd_, &opened) == 0) oldSize_ = opened.st_size;
  return true;
}

bool TextFileWriter::keepAttributes(const struct stat& old) {
  const uid_t user = ::geteuid();
  if (::fchmod(fd_, old.st_mode & 07777) != 0) return false;
  if ((old.st_uid != user || old.st_gid != ::getegid()) &&
      ::fchown(fd_, user == 0 ? old.st_uid : static_cast<uid_t>(-1), old.st_gid) != 0) {
    return false;
  }
  // After the owner: a change of owner drops some attributes.
  return copyExtendedAttributes(target_, fd_);
}

void TextFileWriter::openForReplace() {
  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) ThrowFileError(errno);
  if (exists && S_ISDIR(info.st_mode)) ThrowFileError(EISDIR);
  if (exists && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
    throwText(kNotAFileForWriting);
  }
  if (exists && noReplace_) throw FileAppearedError();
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
  fd_ = createTemporaryBeside(target_, temporary_);
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    // A directory we may not write into, or a name the file system cannot
    // lengthen: the file itself may still be writable. In place, the lines
    // then wait in memory.
    if (!keepInode && error != EACCES && error != EPERM && error != ENAMETOOLONG) {
      ThrowFileError(error);
    }
  } else if (keepInode || (exists && !keepAttributes(info))) {
    // In place (also where the group, the mode or an extended attribute
    // cannot be given to a new file): the temporary file holds the new
    // content until it is copied over the old.
    stagingFd_ = fd_;
    fd_ = -1;
  } else {
    return;
  }
  if (!openInPlace(exists)) {
    const int error = errno;
    discard();
    if (error == EEXIST && noReplace_) throw FileAppearedError();
    ThrowFileError(error);
  }
}

TextFileWriter::~TextFileWriter() {
  discard();
}

void TextFileWriter::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (stagingFd_ >= 0) ::close(stagingFd_);
  stagingFd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  // In place, a target that did not exist before goes again; an existing one
  // has not been touched, since the lines wait until close().
  if (strategy_ == Strategy::inPlace && createdTarget_) ::unlink(target_.c_str());
  createdTarget_ = false;
  buffer_.clear();
}

void TextFileWriter::writeLine(std::string_view line) {
  if (fd_ < 0) ThrowFileError(EBADF);
  buffer_.append(line);
  writeBytes("\r\n");
}

void TextFileWriter::writeBytes(std::string_view bytes) {
  if (fd_ < 0) ThrowFileError(EBADF);
  buffer_.append(bytes);
  // Appending, and in place without a temporary file, everything is written
  // at close(), where a failure can still be undone.
  int sink = -1;
  if (strategy_ == Strategy::temporary || strategy_ == Strategy::device) sink = fd_;
  if (strategy_ == Strategy::inPlace) sink = stagingFd_;
  if (sink < 0 || buffer_.size() < kChunk) return;
  const int error = writeAll(sink, buffer_.data(), buffer_.size());
  buffer_.clear();
  if (error) {
    discard();
    ThrowFileError(error);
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
  if (noReplace_) {
    placeWithoutReplacing(temporary_, target_);
    temporary_.clear();
    removeStaleTemporaries(directoryOf(target_));
    return;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
    temporary_.clear();
    removeStaleTemporaries(directoryOf(target_));
    return;
  }
  const int error = errno;
  // A mount point (a file bind-mounted over another) cannot be renamed over,
  // though it may be writable: it is rewritten in place from the temporary.
  if (error != EBUSY && error != EXDEV) ThrowFileError(error);
  stagingFd_ = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (stagingFd_ < 0) ThrowFileError(errno);
  if (!openInPlace(true)) ThrowFileError(errno);
  finishInPlace();
}

void TextFileWriter::finishInPlace() {
  lockForSaveOrThrow(fd_);
  off_t newSize = static_cast<off_t>(buffer_.size());
  if (stagingFd_ >= 0) {
    // The new content on the disk before the old file is touched: a crash
    // from here on leaves it complete in the temporary file.
    writeAllOrThrow(stagingFd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    struct stat staged {};
    if (::fsync(stagingFd_) != 0 || ::fstat(stagingFd_, &staged) != 0) ThrowFileError(errno);
    newSize = staged.st_size;
  }
  // The old bytes as the lock found them, to put back on failure. A file we
  // may write but not read (no read permission) cannot be put back; it is
  // rewritten all the same.
  struct stat now {};
  if (::fstat(fd_, &now) != 0) ThrowFileError(errno);
  oldSize_ = now.st_size;
  std::string old;
  const bool restorable = readAt(fd_, old, static_cast<std::size_t>(oldSize_), 0);
  int error =
      overwriteInPlace(fd_, newSize, stagingFd_ >= 0 ? fromFile(stagingFd_) : fromMemory(buffer_));
  bool putBack = true;
  const auto restore = [&](int fd) {
    putBack = !createdTarget_ && restorable && overwriteInPlace(fd, oldSize_, fromMemory(old)) == 0;
  };
  if (error) restore(fd_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !error) {
    error = errno;
    const int again = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    putBack = false;
    if (again >= 0) {
      restore(again);
      ::close(again);
    }
  }
  if (error) {
    // An old file neither rewritten nor put back: the temporary file keeps
    // the only complete copy of the new content.
    if (!putBack && !createdTarget_) temporary_.clear();
    ThrowFileError(error);
  }
  createdTarget_ = false;
  buffer_.clear();
  if (stagingFd_ >= 0) ::close(stagingFd_);
  stagingFd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void TextFileWriter::finishAppend() {
  lockForSaveOrThrow(fd_);
  // Where the lines go as the file is now: another export may have added its
  // own since the file was opened.
  int error = locateAppendPoint();
  if (error) ThrowFileError(error);
  const off_t at = appendAt_;
  const off_t end = at + static_cast<off_t>(buffer_.size());
  if (buffer_.empty()) {
    if (at < oldSize_ && ::ftruncate(fd_, at) != 0) error = errno;
  } else {
    // A Ctrl-Z where the lines go hides them until they are complete.
    if (at == oldSize_) error = writeAll(fd_, &kCtrlZ, 1, at);
    // The mark at the end tells a later append where the lines go and where
    // they end. Each write below that a kill could cut in two is hidden
    // behind a Ctrl-Z; the mark is not, so it stays within one page, and
    // Ctrl-Zs fill the gap before it.
    const std::string mark = std::string(kUnfinishedAppendMark) + std::to_string(at) +
                             std::string(kUnfinishedAppendTo) + std::to_string(end) + kCtrlZ;
    off_t markAt = end;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0 && markAt % page + static_cast<off_t>(mark.size()) > page) {
      markAt += page - markAt % page;
    }
    if (!error) error = writeAll(fd_, mark.data(), mark.size(), markAt);
    const std::string gap(static_cast<std::size_t>(markAt - end), kCtrlZ);
    if (!error) error = writeAll(fd_, gap.data(), gap.size(), end);
    if (!error && ::fsync(fd_) != 0) error = errno;
    if (!error) error = writeAll(fd_, buffer_.data() + 1, buffer_.size() - 1, at + 1);
    if (!error && ::fsync(fd_) != 0) error = errno;
    // The first byte makes the lines part of the file, then the mark goes.
    if (!error) error = writeAll(fd_, buffer_.data(), 1, at);
    if (!error && ::fsync(fd_) != 0) error = errno;
    if (!error && ::ftruncate(fd_, end) != 0) error = errno;
  }
  if (!error && ::fsync(fd_) != 0) error = errno;
  // Back to the bytes the file had: those from the cut and the last ones
  // (the same bytes, but after an unfinished append), and the old length.
  const auto putBack = [&](int fd) {
    if (writeAll(fd, head_.data(), head_.size(), appendAt_) == 0 &&
        writeAll(fd, window_.data(), window_.size(),
                 oldSize_ - static_cast<off_t>(window_.size())) == 0) {
      (void)!::ftruncate(fd, oldSize_);
    }
  };
  if (error) putBack(fd_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !error) {
    error = errno;
    const int again = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (again >= 0) {
      putBack(again);
      ::close(again);
    }
  }
  buffer_.clear();
  if (error) ThrowFileError(error);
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
