// The command line's input in chunks: the same lines, records and line
// numbers whatever the chunk size, and no CR LF split between two chunks.
#include "cli/input_chunks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files.h"
#include "temp_dir.h"

namespace velorn::cli {
namespace {

struct Split {
  std::vector<std::string> lines;
  std::vector<std::size_t> firstLines;  // of each chunk, counted as the runner counts
  std::size_t chunks = 0;
};

Split readLines(const std::string& content, ChunkSize size, bool records = false) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "input", content);
  const int fd = ::open((dir / "input").c_str(), O_RDONLY);
  ChunkReader reader(fd, size);
  Split split;
  ChunkBytes chunk;
  std::size_t line = 1;
  while (reader.next(chunk, records)) {
    ++split.chunks;
    split.firstLines.push_back(line);
    line += CountLines(chunk);
    ForEachLine(chunk,
                [&](std::span<char> text) { split.lines.emplace_back(text.data(), text.size()); });
  }
  ::close(fd);
  return split;
}

const ChunkSize kSizes[] = {{1, 0}, {3, 0}, {7, 0}, {1 << 16, 0}, {1 << 16, 1}, {5, 2}};

std::string sizeName(ChunkSize size) {
  return std::to_string(size.bytes) + " bytes, " + std::to_string(size.rows) + " rows";
}

TEST(InputChunks, SplitsAtEveryLineEndWhateverTheChunkSize) {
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
      {"a CR alone ends a line", "A\rC\n", {"A", "C"}},
      {"CR-only text, as classic Mac text", "ACGT\rGGCC\rTTAA\r", {"ACGT", "GGCC", "TTAA"}},
      {"empty lines of CR", "\r\r\rA", {"", "", "", "A"}},
      {"every line end mixed", "A\r\nC\rG\nT\r\r\n", {"A", "C", "G", "T", ""}},
      {"lines longer than the chunk", longLine + "\n" + longLine, {longLine, longLine}},
      {"8-bit bytes", "\xE9\xFF\x80\n", {"\xE9\xFF\x80"}},
  };
  for (const ChunkSize size : kSizes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + sizeName(size));
      const Split split = readLines(c.content, size);
      EXPECT_EQ(split.lines, c.lines);
    }
  }
}

TEST(InputChunks, LineNumbersCountEveryLineEnd) {
  // Numbered lines, each chunk's first line counted from the chunks before.
  std::string text;
  std::vector<std::string> expected;
  const char* ends[] = {"\n", "\r\n", "\r"};
  for (int i = 1; i <= 200; ++i) {
    expected.push_back(i % 7 == 0 ? "" : std::to_string(i));
    text += expected.back() + (expected.back().empty() ? "\r\n" : ends[i % 3]);
  }
  for (const ChunkSize size : kSizes) {
    SCOPED_TRACE(sizeName(size));
    testing::TempDir dir;
    testing::WriteBytes(dir / "input", text);
    const int fd = ::open((dir / "input").c_str(), O_RDONLY);
    ChunkReader reader(fd, size);
    ChunkBytes chunk;
    std::size_t first = 1;
    std::size_t chunks = 0;
    while (reader.next(chunk, false)) {
      ++chunks;
      std::size_t line = first;
      ForEachLine(chunk, [&](std::span<char> t) {
        ASSERT_LE(line, expected.size());
        EXPECT_EQ(std::string(t.data(), t.size()), expected[line - 1]) << "line " << line;
        ++line;
      });
      first += CountLines(chunk);
      EXPECT_EQ(first, line);
    }
    ::close(fd);
    EXPECT_EQ(first, expected.size() + 1);
    if (size.rows > 0) {
      EXPECT_GE(chunks, 200 / (size.rows + 1));
    }
  }
}

TEST(InputChunks, RecordsStayWholeAndCapsCountRecords) {
  const std::string fasta = ">a\rAC\rGT\r>b\r\nTT\r\n>c\nGG\nCC\n>d";
  for (const ChunkSize size : kSizes) {
    SCOPED_TRACE(sizeName(size));
    testing::TempDir dir;
    testing::WriteBytes(dir / "input", fasta);
    const int fd = ::open((dir / "input").c_str(), O_RDONLY);
    ChunkReader reader(fd, size);
    ChunkBytes chunk;
    std::vector<std::string> records;
    std::size_t first = 1;
    while (reader.next(chunk, true)) {
      const std::size_t lines = CountLines(chunk);  // before the records are joined in place
      std::size_t inChunk = 0;
      ForEachRecord(
          chunk, first, [&](std::string_view name, std::span<char> seq, std::size_t line) {
            records.push_back(std::string(name) + "=" + std::string(seq.data(), seq.size()) + "@" +
                              std::to_string(line));
            ++inChunk;
          });
      if (size.rows > 0) {
        EXPECT_LE(inChunk, size.rows);
      }
      first += lines;
    }
    ::close(fd);
    EXPECT_EQ(records, (std::vector<std::string>{"a=ACGT@1", "b=TT@4", "c=GGCC@6", "d=@9"}));
  }
}

// The text with its line ends written as \r and \n.
std::string shown(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return out;
}

// Every chunk but the last ends at a line end (never between a CR and its LF;
// for records, before a ">" line), and at the last one among the bytes read,
// which are at least the target: none lies between its end and the target.
TEST(InputChunks, EachChunkEndsAtTheLastLineEndRead) {
  std::mt19937 random(77);
  const char* pieces[] = {"ACGT", "\n", "\r", "\r\n", ">x", "G", "TTTTTTTTTTTT"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    for (const bool records : {false, true}) {
      for (const std::size_t target : {1u, 2u, 3u, 5u, 8u, 13u, 64u}) {
        SCOPED_TRACE(shown(text) + (records ? ", records, " : ", lines, ") +
                     std::to_string(target) + " bytes");
        testing::TempDir dir;
        testing::WriteBytes(dir / "input", text);
        const int fd = ::open((dir / "input").c_str(), O_RDONLY);
        ChunkReader reader(fd, ChunkSize{target, 0});
        ChunkBytes chunk;
        std::string joined;
        std::vector<std::size_t> ends;
        while (reader.next(chunk, records)) {
          joined.append(chunk.data(), chunk.size());
          ends.push_back(joined.size());
        }
        ::close(fd);
        ASSERT_EQ(joined, text);
        // data[i] ends a line, the byte after it known; for records a ">" follows.
        const auto cutAfter = [&](std::size_t i) {
          if (i + 1 >= text.size()) return false;
          const bool lineEnd = text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n');
          return lineEnd && (!records || text[i + 1] == '>');
        };
        std::size_t start = 0;
        for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
          const std::size_t end = ends[k];
          EXPECT_TRUE(cutAfter(end - 1)) << "chunk " << k << " ends at " << end;
          for (std::size_t i = end; i + 1 < std::min(start + target, text.size()); ++i) {
            EXPECT_FALSE(cutAfter(i)) << "chunk " << k << " ends at " << end << ", not after " << i;
          }
          start = end;
        }
      }
    }
  }
}

// The chunks of a regular file as threads cut them, block by block, after
// `before` chunks the reader gave: every byte once and in order, each chunk
// ending where a line (a record) may start, and the descriptor at the end.
struct Cut {
  std::string joined;              // every chunk's bytes, the reader's then the blocks'
  std::vector<std::size_t> ends;   // of each chunk in `joined`
  std::vector<std::string> lines;  // of every chunk, as ForEachLine gives them
  bool taken = false;              // the rest was a file to cut
  off_t offsetAfter = -1;          // the descriptor's offset once taken
};

Cut cutFile(const std::string& content, std::size_t block, bool records, int before,
            const std::function<void(int fd, const std::string& path)>& meddle = {}) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "input", content);
  const int fd = ::open((dir / "input").c_str(), O_RDONLY);
  ChunkReader reader(fd, ChunkSize{block, 0});
  Cut cut;
  ChunkBytes chunk;
  auto keep = [&](std::span<char> bytes) {
    if (bytes.empty()) return;
    cut.joined.append(bytes.data(), bytes.size());
    cut.ends.push_back(cut.joined.size());
    ForEachLine(bytes, [&](std::span<char> t) { cut.lines.emplace_back(t.data(), t.size()); });
  };
  if (reader.peek() < 0) before = 0;
  for (int i = 0; i < before && reader.next(chunk, records); ++i) keep(chunk);
  if (std::optional<FileChunks> rest = reader.takeRest(records)) {
    cut.taken = true;
    cut.offsetAfter = ::lseek(fd, 0, SEEK_CUR);
    if (meddle) meddle(fd, (dir / "input").string());
    for (std::size_t k = 0; rest->holds(k); ++k) keep(rest->read(k, chunk));
  } else {
    while (reader.next(chunk, records)) keep(chunk);
  }
  ::close(fd);
  return cut;
}

// Where a chunk may end in `text`: after a line end whose next byte is known
// (for records, a ">" one), or at the end.
bool mayEndAt(const std::string& text, std::size_t end, bool records) {
  if (end == text.size()) return true;
  if (end == 0) return false;
  const char before = text[end - 1];
  const bool lineEnd = before == '\n' || (before == '\r' && text[end] != '\n');
  return lineEnd && (!records || text[end] == '>');
}

TEST(InputChunks, ThreadsCutAFileIntoTheLinesOfOneReader) {
  std::mt19937 random(91);
  const char* pieces[] = {"ACGT", "\n", "\r", "\r\n", ">x", "G", "TTTTTTTTTTTT", "\n\n"};
  for (int round = 0; round < 120; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    for (const bool records : {false, true}) {
      for (const std::size_t block : {1u, 2u, 3u, 5u, 8u, 13u, 64u}) {
        for (const int before : {0, 1, 3}) {
          SCOPED_TRACE(shown(text) + (records ? ", records, " : ", lines, ") +
                       std::to_string(block) + "-byte blocks after " + std::to_string(before) +
                       " chunks read");
          const Cut cut = cutFile(text, block, records, before);
          ASSERT_EQ(cut.joined, text);
          ASSERT_EQ(cut.taken, !text.empty());
          EXPECT_EQ(cut.offsetAfter, cut.taken ? static_cast<off_t>(text.size()) : -1);
          for (std::size_t end : cut.ends) EXPECT_TRUE(mayEndAt(text, end, records)) << end;
          EXPECT_EQ(cut.lines, readLines(text, ChunkSize{block, 0}, records).lines);
        }
      }
    }
  }
}

// A line of megabytes among short ones: the chunk that holds it grows to
// it, the blocks inside it hold nothing, and the lines are the reader's.
TEST(InputChunks, ALineLongerThanManyBlocksIsOneChunk) {
  const std::string longLine(3'000'000, 'A');
  for (const char* end : {"\n", "\r\n", "\r"}) {
    for (const bool records : {false, true}) {
      SCOPED_TRACE(std::string(records ? "records" : "lines") + ", ends " + shown(end));
      std::string text;
      for (int i = 0; i < 3000; ++i) {
        text += std::string(records ? ">r" : "") + std::to_string(i) + end;
        if (i == 1500) text += longLine + end;
      }
      const Cut cut = cutFile(text, 1 << 12, records, 1);
      ASSERT_TRUE(cut.joined == text);
      EXPECT_EQ(cut.lines, readLines(text, ChunkSize{1 << 12, 0}, records).lines);
      std::size_t longest = 0;
      for (std::size_t k = 0; k < cut.ends.size(); ++k) {
        longest = std::max(longest, cut.ends[k] - (k == 0 ? 0 : cut.ends[k - 1]));
      }
      EXPECT_GT(longest, longLine.size());
    }
  }
}

// Once taken, a file cut shorter ends where the reads find its end, and one
// that cannot be read any more (here the descriptor now names a folder)
// gives the reader's error: no bytes made up, no crash.
TEST(InputChunks, AFileThatShrinksOrFailsWhileCutEndsCleanly) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line" + std::to_string(i) + "\n";
  const std::size_t shorter = 20'001;
  const Cut cut = cutFile(text, 4096, false, 1, [&](int, const std::string& path) {
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(shorter)), 0);
  });
  EXPECT_TRUE(cut.joined == text.substr(0, shorter));
  std::string error;
  try {
    cutFile(text, 4096, false, 1, [&](int fd, const std::string& path) {
      const int folder = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY);
      ASSERT_GE(folder, 0);
      ASSERT_EQ(::dup2(folder, fd), fd);
      ::close(folder);
    });
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "read error: Is a directory");
}

// The writer of a pipe with the default 64 KiB waits for the reader several
// times a chunk: the reader asks for room for several chunks.
TEST(InputChunks, APipeGetsRoomForSeveralChunks) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const int before = ::fcntl(ends[0], F_GETPIPE_SZ);
  ChunkReader reader(ends[0]);
  const int after = ::fcntl(ends[0], F_GETPIPE_SZ);
  ::close(ends[0]);
  ::close(ends[1]);
  std::ifstream limit("/proc/sys/fs/pipe-max-size");
  int most = 0;
  if (!(limit >> most) || most < (1 << 20)) GTEST_SKIP() << "pipes here hold at most " << most;
  EXPECT_GE(after, 1 << 20) << "from " << before << " bytes";
}

// Line ends counted at any length and offset, as a byte-by-byte count
// gives them: past sixteen bytes, and past the 4,080 counted in byte lanes.
TEST(InputChunks, CountsLinesAtEveryLength) {
  std::mt19937 random(5);
  std::string text(20016, 'A');
  for (char& c : text) c = "AC\n\r"[random() % 4];
  for (std::size_t length :
       {0u, 1u, 15u, 16u, 17u, 31u, 33u, 4079u, 4080u, 4081u, 4096u, 8161u, 19999u}) {
    for (std::size_t offset : {0u, 1u, 7u}) {
      const std::string_view part(text.data() + offset, length);
      std::size_t expected = 0;
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '\n') ++expected;
        if (part[i] == '\r' && (i + 1 == part.size() || part[i + 1] != '\n')) ++expected;
      }
      if (!part.empty() && part.back() != '\n' && part.back() != '\r') ++expected;
      EXPECT_EQ(CountLines(std::span<const char>(part.data(), part.size())), expected)
          << length << " bytes from " << offset;
    }
  }
}

}  // namespace
}  // namespace velorn::cli
