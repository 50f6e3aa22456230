// velorn-calc streams: the commands that read one oligo a line need the same
// memory for 300,000 oligos (6.3 MB in, up to 27 MB out) as for 1,000. A tool
// that held its input or its output would need megabytes more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "files.h"
#include "temp_dir.h"

namespace {

// One file of `count` 20-letter oligos, one a line, each a little different.
void WriteOligos(const std::filesystem::path& path, int count) {
  std::ofstream in(path, std::ios::binary);
  std::string line = "AGCTTGCATGCCTGCAGGTC\n";
  for (int i = 0; i < count; ++i) {
    line[static_cast<std::size_t>(i % 20)] = "ACGT"[i % 4];
    in << line;
  }
}

// Runs velorn-calc COMMAND --threads THREADS from `input` into `output` and
// returns its own peak resident size in KB, or -1 when it did not end with
// status 0. wait4 reports this child alone, so an earlier, larger child of
// this test process cannot hide it; the kernel counts the forked copy of this
// small process too, a floor well below the command's own peak.
long PeakKb(const std::string& command, const char* threads, const std::filesystem::path& input,
            const std::filesystem::path& output) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    execl(VELORN_CALC, VELORN_CALC, command.c_str(), "--threads", threads,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

class VelornCalcStreams : public ::testing::TestWithParam<std::string> {};

TEST_P(VelornCalcStreams, InTheMemoryOfOneLine) {
  const std::string& command = GetParam();
  velorn::testing::TempDir dir;
  WriteOligos(dir / "few.txt", 1000);
  WriteOligos(dir / "more.txt", 150000);  // more chunks than four threads keep in flight
  WriteOligos(dir / "many.txt", 300000);
  const auto peak = [&](const char* name, const char* threads) {
    const long kb = PeakKb(command, threads, dir / name, dir / "out.txt");
    EXPECT_GT(kb, 0) << command << " --threads " << threads << " < " << name << " failed";
    return kb;
  };
  const long few = peak("few.txt", "1");
  const long many = peak("many.txt", "1");
  EXPECT_LT(many - few, 3 * 1024) << "peak memory in KB: " << few << " for 1,000, " << many
                                  << " for 300,000 oligos";
  // On threads, a fixed number of chunks is in flight, whatever the input.
  const long more = peak("more.txt", "4");
  const long most = peak("many.txt", "4");
  EXPECT_LT(most - more, 3 * 1024) << "peak memory in KB on 4 threads: " << more << " for 150,000, "
                                   << most << " for 300,000 oligos";
  const std::string out = velorn::testing::ReadBytes(dir / "out.txt");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 300001);  // the header and every row
}

std::string CommandName(const ::testing::TestParamInfo<std::string>& row) {
  return row.param;
}

INSTANTIATE_TEST_SUITE_P(Commands, VelornCalcStreams, ::testing::Values("oligo", "tm"),
                         CommandName);

}  // namespace
