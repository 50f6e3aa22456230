/*
 * Writes each text to a temporary file and reads it back through LineReader with a small, a
 * middling and a large buffer, expecting the same lines from all three.
 */
#include "cli/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace velorn::cli {
namespace {

std::vector<std::string> readLines(const std::string& content, std::size_t bufferSize) {
  testing::TempDir dir;
  const auto path = dir / "input";
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before it
  // is opened for reading.
  std::ofstream(path, std::ios::binary) << content;
  const int fd = ::open(path.c_str(), O_RDONLY);
  LineReader reader(fd, bufferSize);
  std::vector<std::string> lines;
  // A view owns no bytes, so each line is copied into a string before the next call.
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  ::close(fd);
  return lines;
}

TEST(LineReader, SplitsAtLineFeedsWhateverTheBufferSize) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::string longLine(1000, 'A');
  const Case cases[] = {
      {"empty input", "", {}},
      {"no final line feed", "AC\nGT", {"AC", "GT"}},
      {"final line feed starts no line", "AC\nGT\n", {"AC", "GT"}},
      {"empty lines kept", "\n\nA\n", {"", "", "A"}},
      {"CR before LF belongs to the line end", "AC\r\nGT\r\n", {"AC", "GT"}},
      {"a lone CR stays in the line", "A\rC\n", {"A\rC"}},
      {"lines longer than the buffer", longLine + "\n" + longLine, {longLine, longLine}},
      {"8-bit bytes", "\xE9\xFF\x80\n", {"\xE9\xFF\x80"}},
  };
  // The first 3 bytes of "AC\r\nGT\r\n" end between a CR and its LF, and so do the first 7; the
  // 1000-letter lines outgrow both sizes but fit in 65,536.
  for (std::size_t bufferSize : {std::size_t{3}, std::size_t{7}, std::size_t{1} << 16}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(bufferSize));
      EXPECT_EQ(readLines(c.content, bufferSize), c.lines);
    }
  }
}

}  // namespace
}  // namespace velorn::cli
