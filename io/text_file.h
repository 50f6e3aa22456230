#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace velorn {

// The run-time text files of the program: 8-bit text, every line written
// followed by CR LF. Every failure throws PlatformError with the platform's
// text: "File not found", "File access denied", "Disk full", "File too large",
// "Too many levels of symbolic links" or "I/O error <errno>", or one of the
// texts below.

// A device, FIFO or socket given where a file is read: refused before any
// read, so that a FIFO with no writer or /dev/zero cannot stall the program.
inline constexpr std::string_view kNotAFileForReading =
    "Not a file: a device, pipe or socket cannot be read";
// A FIFO or socket given where a file is written (a device such as /dev/null
// is written directly).
inline constexpr std::string_view kNotAFileForWriting =
    "Not a file: a pipe or socket cannot be written";

// A save or an export that waited kSaveLockWaitSeconds for another one of the
// same file to finish (see TextFileWriter) and gave up, the file untouched.
inline constexpr std::string_view kFileInUse =
    "File in use: another save of this file has not finished";
inline constexpr int kSaveLockWaitSeconds = 5;

// Thrown by TextFileWriter's Mode::create when a file of that name exists (it
// may have appeared while the lines were written): nothing was changed.
class FileAppearedError : public PlatformError {
 public:
  FileAppearedError() : PlatformError("File already exists") {}
};

// The platform's text for a failed file operation with this errno value.
std::string FileErrorText(int errorNumber);
[[noreturn]] void ThrowFileError(int errorNumber);

// True when something other than a directory exists under that name (a
// directory of that name does not count; a device or a FIFO does).
bool FileExists(const std::filesystem::path& path);

// Opens a regular file for reading and returns its descriptor. The open does
// not block (a FIFO is opened non-blocking), and anything but a regular file is
// refused: a directory is "File access denied", a device, FIFO or socket
// kNotAFileForReading. Fills `size` with the file's size.
int OpenFileForReading(const std::filesystem::path& path, std::uint64_t& size);

// Reads a text file line by line. A line ends at CR; one LF directly after the
// CR belongs to the line end, any other LF is an ordinary character, so a file
// of bare LF line ends reads as one long line. The first Ctrl-Z (0x1A) ends the
// file. Lines may be of any length. Reading past the end yields empty lines.
class TextFileReader {
 public:
  static constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

  // Throws when the file cannot be opened (see OpenFileForReading). A file of
  // more than `maxBytes` bytes is refused with `tooLarge` as the error text,
  // at the open or, should it grow meanwhile, at the read that passes the cap.
  explicit TextFileReader(const std::filesystem::path& path, std::uint64_t maxBytes = kUnlimited,
                          std::string_view tooLarge = {});
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // True once no byte is left before the end of the file or its first Ctrl-Z.
  bool eof();
  // The next line without its line end; the empty text at the end of the file.
  std::string readLine();
  // At most `limit` bytes of the next line. When the line is longer, the rest
  // of it stays unread, so a test of a first line never reads a whole file.
  std::string readLine(std::size_t limit);

 private:
  bool fill();  // false at the end of the data
  int peek();   // next byte (0..255) or -1 at the end

  int fd_ = -1;
  bool ended_ = false;
  std::uint64_t maxBytes_;
  std::uint64_t bytesRead_ = 0;
  std::string tooLarge_;
  std::string buffer_;
  std::size_t position_ = 0;
};

// Writes a text file line by line, each line followed by CR LF.
//
// Replacing a file never destroys it before the new content is complete: the
// lines go to a temporary file in the same directory, which close() flushes
// to the disk and renames over the old file. The replacement is given the old
// file's permissions, owner and group (where permitted), access control list
// and other extended attributes first.
//
// Where such a file cannot take the old one's place (the directory is not
// writable, the old file has other hard links or belongs to another user, its
// group, mode or extended attributes cannot be given to a new file, or the
// rename is refused with EBUSY or EXDEV, as for a file bind-mounted over
// another), the file is rewritten in place at close() instead, and put back
// byte for byte if that fails. In place, the new content first goes to a
// temporary file beside the old one where the directory allows it (else it
// waits in memory), then the old file is overwritten in an order a crash
// cannot turn into a mix: its first byte becomes a Ctrl-Z, the rest of the
// new content is copied behind it, the file is cut to the new length, and
// only then is the first byte written. A save killed in between leaves a
// file that reads as empty (a document is refused at open, never half-shown)
// and the complete new content in the temporary file.
//
// A save in place and an append hold an advisory lock (flock) on the file
// while they write, so that two of them, in this process or another, cannot
// interleave: the later one waits up to kSaveLockWaitSeconds and then fails
// with kFileInUse. (On a file system without such locks they go on unlocked.)
//
// A symbolic link is written through, so it stays a link; a chain of more
// than 40 links is refused, as the system refuses to open one, with "Too many
// levels of symbolic links", and nothing is changed. A failure at any step,
// or an object destroyed without close(), leaves no temporary file and the
// old file exactly as it was (save where a file rewritten in place cannot be
// put back, having no read permission or failing again: the temporary file
// with the new content then stays). A device chosen as the file is written
// directly.
//
// Mode::create puts the temporary file in place with a rename that does not
// replace (or a hard link, where the file system has no such rename), so that
// of two creations of one name at once the later one fails unchanged.
//
// The temporary names are ".<name>.velorn-<pid>-<random>.tmp", shortened to
// fit the file system's name limit. A save that was killed leaves one behind;
// the next successful save in the same directory removes those of this user
// that are older than a few minutes and that no live process holds, except
// the copy a save in place killed half-way left of its new content, which
// stays while that file still begins with the Ctrl-Z.
//
// Appending writes the lines so that a crash adds all of them or none that
// a reader sees: the byte where they go is a Ctrl-Z until all others are
// written (one is put there first when the file has none), and a mark
// (kUnfinishedAppendMark, the offset of that Ctrl-Z, kUnfinishedAppendTo, the
// offset where the lines end, in decimal, and a Ctrl-Z) stands at the end of
// the file meanwhile, with Ctrl-Zs between the lines and the mark. A later
// append that finds such a mark at the very end of the file adds its lines at
// the first of the two offsets that holds a Ctrl-Z (the lines were then not
// or were completely written); otherwise the usual cut applies. The bytes
// after the Ctrl-Z, which no reader sees and the next append drops, may then
// differ from before.
inline constexpr std::string_view kUnfinishedAppendMark =
    "\x1A"
    "Velorn: unfinished lines from byte ";
inline constexpr std::string_view kUnfinishedAppendTo = " to ";

class TextFileWriter {
 public:
  enum class Mode {
    replace,  // create the file, replacing any file of that name
    append,   // add lines at the end of an existing file, after cutting it
              // at the first Ctrl-Z among its last 128 bytes (or where an
              // unfinished append's mark says), as the file is when the lock
              // is taken at close()
    create,   // as replace, but the new file takes the name only if no file
              // has it when close() puts it there; else FileAppearedError
  };

  // Throws when the file cannot be created or opened: a directory, or an
  // existing file that is read-only (no write permission bit, which holds for
  // every user, root included), is "File access denied".
  TextFileWriter(const std::filesystem::path& path, Mode mode);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void writeLine(std::string_view line);
  // Bytes as they are, no line end added (a format of its own line ends,
  // such as Boulder-IO's LF).
  void writeBytes(std::string_view bytes);
  // Finishes the file; for Mode::replace this is the moment the old file is
  // replaced, for Mode::append the moment the lines are added (all of them or,
  // on failure, none: the file is then byte for byte as before, its Ctrl-Z
  // tail included). Throws on failure, after which the old file is intact.
  void close();

 private:
  enum class Strategy {
    temporary,  // a temporary file renamed over the target at close()
    inPlace,    // the target rewritten at close(), restored on failure
    device,     // a device, written as the lines come
    append,     // the lines added at close(), cut back on failure
  };

  void openForReplace();
  void openForAppend();
  bool openInPlace(bool exists);
  bool keepAttributes(const struct stat& old);
  void finishTemporary();
  void finishInPlace();
  void finishAppend();
  int locateAppendPoint();
  void discard() noexcept;

  Strategy strategy_ = Strategy::temporary;
  int fd_ = -1;
  int stagingFd_ = -1;               // in place: the temporary file with the new content
  std::filesystem::path target_;     // the file itself, symbolic links resolved
  std::filesystem::path temporary_;  // the temporary file while it exists
  bool createdTarget_ = false;       // in place: the target did not exist before
  bool noReplace_ = false;           // Mode::create
  off_t oldSize_ = 0;                // in place and append: the size before
  off_t appendAt_ = 0;               // append: where the lines go (at a Ctrl-Z cut)
  std::string head_;                 // append: the bytes from the cut (at most 128)
  std::string window_;               // append: the last 128 bytes before
  std::string buffer_;
};

}  // namespace velorn
