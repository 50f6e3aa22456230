// probe and revcomp as streams: the same results as the whole text through
// the page routines, at every block boundary and for pipes and files alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "cli/pages.h"
#include "cli/probe_stream.h"
#include "cli/revcomp_stream.h"
#include "core/revcomp.h"
#include "files.h"
#include "temp_dir.h"

namespace velorn::cli {
namespace {

using velorn::testing::ReadBytes;
using velorn::testing::TempDir;
using velorn::testing::WriteBytes;

// Lines as the command has always split them: at LF, one CR before it (or
// at the very end) dropped.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

std::string referenceRevcomp(const std::string& text) {
  std::string out;
  for (const std::string& line : ReverseComplement(linesOf(text))) out += line + "\n";
  return out;
}

std::string streamedRevcomp(const TempDir& dir, const std::string& text, bool pipe) {
  WriteBytes(dir / "in", text);
  std::FILE* out = std::fopen((dir / "out").c_str(), "wb");
  if (pipe) {
    // A child writes the file into a pipe: not seekable, read forwards.
    std::FILE* child = ::popen(("cat " + (dir / "in").string()).c_str(), "r");
    StreamReverseComplement(::fileno(child), out);
    ::pclose(child);
  } else {
    const int fd = ::open((dir / "in").c_str(), O_RDONLY);
    StreamReverseComplement(fd, out);
    ::close(fd);
  }
  std::fclose(out);
  return ReadBytes(dir / "out");
}

TEST(RevcompStream, MatchesTheLinesReversedAtEveryBlockBoundary) {
  TempDir dir;
  constexpr std::size_t kBlock = 1 << 20;  // the stream's block
  std::mt19937_64 random(3);
  std::vector<std::string> texts = {
      "",      "\n",    "\r\n", "\r", "A", "AACG\nTTTG", "AACG\r\nTTTG\r\n", "\n\n\nacgu\r\r\n",
      "N-x\r", "A\rC\n"};
  // Line ends straddling the boundaries of blocks read from the end.
  for (std::size_t tail : {kBlock - 1, kBlock, kBlock + 1}) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
      std::string text = "ACGTRYN\r\n" + std::string(100, 'g') + end;
      while (text.size() < tail + 40) text += "acgtn\r\n"[random() % 7];
      text += std::string(tail - 1, 'C') + end;
      texts.push_back(text);
    }
  }
  for (const std::string& text : texts) {
    const std::string expected = referenceRevcomp(text);
    SCOPED_TRACE(std::to_string(text.size()) + " bytes");
    EXPECT_TRUE(streamedRevcomp(dir, text, false) == expected);
    EXPECT_TRUE(streamedRevcomp(dir, text, true) == expected);
  }
}

// The probe page's fields as text, after an analysis.
std::string fieldsOf(const ProbeRecord& page) {
  using P = ProbeField;
  return page.field(P::len_long) + " " + page.field(P::gc_long) + " " +
         page.field(P::gcgchecksum_long) + " " + page.field(P::melt_long);
}

TEST(ProbeStream, RecordsGiveThePagesFieldsWhateverTheBlocks) {
  TempDir dir;
  std::mt19937_64 random(8);
  const std::string pieces[] = {"A",    "c", "G",          "t",     "N",  "r", "b",
                                "d",    "u", "\n",         "\r\n",  "\r", ">", " ",
                                "\xb0", "(", "\n>x y\r\n", "\n>\n", "*"};
  for (int k = 0; k < 18; ++k) {
    std::string text = k % 2 ? ">first" : "";
    const std::size_t size = k < 10 ? 40 : (1 << 20) + random() % 5000;  // past one block
    // Some texts are lines of plain bases with a rare other byte, which the
    // analysis takes by its fast road block by block.
    const bool mostlyPlain = k % 3 == 0;
    while (text.size() < size) {
      if (mostlyPlain && random() % 2000 != 0) {
        text += random() % 61 == 0 ? "\n" : std::string(1, "ACGTacgt"[random() % 8]);
      } else {
        text += pieces[random() % std::size(pieces)];
      }
    }
    // The reference: every record's lines pasted into a fresh page.
    std::vector<std::string> expected;
    const std::vector<std::string> lines = [&] {
      std::vector<std::string> split;  // at CR, LF and CR LF, as the page splits
      std::string line;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
          split.push_back(line);
          line.clear();
          if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
          line.push_back(text[i]);
        }
      }
      if (!line.empty()) split.push_back(line);
      return split;
    }();
    const bool fasta = !text.empty() && text.front() == '>';
    std::size_t i = 0;
    do {
      std::string name;
      if (fasta) name = lines[i++].substr(1);
      std::vector<std::string_view> record;
      while (i < lines.size() && (!fasta || lines[i].empty() || lines[i].front() != '>')) {
        record.push_back(lines[i++]);
      }
      ProbeRecord page;
      page.paste(record);
      expected.push_back(name + ": " + fieldsOf(page));
    } while (i < lines.size());

    WriteBytes(dir / "in", text);
    const int fd = ::open((dir / "in").c_str(), O_RDONLY);
    std::vector<std::string> streamed;
    StreamProbeRecords(fd, [&](std::string_view name, const ProbeSums& sums) {
      ProbeRecord page;
      page.analyse(sums);
      streamed.push_back(std::string(name) + ": " + fieldsOf(page));
    });
    ::close(fd);
    EXPECT_EQ(streamed, expected) << k;
  }
}

}  // namespace
}  // namespace velorn::cli
