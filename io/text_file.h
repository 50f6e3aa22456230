#pragma once

#include <sys/types.h>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velorn {

// The run-time text files of the program: 8-bit text, every line written
// followed by CR LF. Every failure throws PlatformError with the platform's
// text: "File not found", "File access denied", "Disk full" or
// "I/O error <errno>".

// The platform's text for a failed file operation with this errno value.
std::string FileErrorText(int errorNumber);
[[noreturn]] void ThrowFileError(int errorNumber);

// True when something other than a directory exists under that name (a
// directory of that name does not count; a device or a FIFO does).
bool FileExists(const std::filesystem::path& path);

// Reads a text file line by line. A line ends at CR; one LF directly after the
// CR belongs to the line end, any other LF is an ordinary character, so a file
// of bare LF line ends reads as one long line. The first Ctrl-Z (0x1A) ends the
// file. Lines may be of any length. Reading past the end yields empty lines.
class TextFileReader {
 public:
  // Throws when the file cannot be opened; a directory is "File access denied".
  explicit TextFileReader(const std::filesystem::path& path);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // True once no byte is left before the end of the file or its first Ctrl-Z.
  bool eof();
  // The next line without its line end; the empty text at the end of the file.
  std::string readLine();
  // At most `limit` bytes of the next line. When the line is longer, the rest
  // of it stays unread, so a test of a first line never reads a whole device.
  std::string readLine(std::size_t limit);

 private:
  bool fill();  // false at the end of the data
  int peek();   // next byte (0..255) or -1 at the end

  int fd_ = -1;
  bool ended_ = false;
  std::string buffer_;
  std::size_t position_ = 0;
};

// Writes a text file line by line, each line followed by CR LF.
//
// Replacing a file never destroys it before the new content is complete: the
// lines go to a temporary file in the same directory, which close() flushes
// to the disk and renames over the old file. A failure at any step, or an
// object destroyed without close(), removes the temporary file and leaves the
// old one exactly as it was. A device or FIFO chosen as the file (which cannot
// be renamed over) is written directly. An append that fails, or is not
// closed, cuts the file back to the size it had before the first added line.
class TextFileWriter {
 public:
  enum class Mode {
    replace,  // create the file, replacing any file of that name
    append,   // add lines at the end of an existing file, after cutting it
              // at the first Ctrl-Z among its last 128 bytes
  };

  // Throws when the file cannot be created or opened: a directory, or an
  // existing file that is read-only (no write permission bit, which holds for
  // every user, root included), is "File access denied".
  TextFileWriter(const std::filesystem::path& path, Mode mode);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void writeLine(std::string_view line);
  // Finishes the file; for Mode::replace this is the moment the old file is
  // replaced. Throws on failure, after which the old file is still intact.
  void close();

 private:
  void flush();
  void discard() noexcept;

  int fd_ = -1;
  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty when writing the target directly
  off_t rollbackSize_ = -1;          // size an unfinished append goes back to
  std::string buffer_;
};

}  // namespace velorn
