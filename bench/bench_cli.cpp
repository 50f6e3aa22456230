// velorn-calc oligo on a million random 20-mers, split into reading the
// lines, analysing them, and writing every column; the one-pass row kernel
// against the page's pipeline; the rows on several threads; probe and
// revcomp streaming 100 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/input_chunks.h"
#include "cli/oligo_kernel.h"
#include "cli/pages.h"
#include "cli/row_buffer.h"

namespace {

constexpr int kOligos = 1000000;

// The inputs' own folder, made afresh by each run and removed with what it
// holds when the run ends (122 MB at most).
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velorn-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

const BenchFolder& benchFolder() {
  static const BenchFolder folder;
  return folder;
}

const std::string& inputPath() {
  static const std::string path = [] {
    const auto p = benchFolder() / "oligos.txt";
    std::ofstream out(p, std::ios::binary);
    std::mt19937_64 random(42);
    std::string line(20, 'A');
    for (int i = 0; i < kOligos; ++i) {
      for (char& c : line) c = "ACGT"[random() % 4];
      out << line << '\n';
    }
    return p.string();
  }();
  return path;
}

void BM_Read(benchmark::State& state) {
  for (auto _ : state) {
    const int fd = ::open(inputPath().c_str(), O_RDONLY);
    velorn::cli::ChunkReader reader(fd);
    velorn::cli::ChunkBytes chunk;
    std::size_t bytes = 0;
    while (reader.next(chunk, false)) {
      velorn::cli::ForEachLine(chunk, [&](std::span<char> line) { bytes += line.size(); });
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kOligos);
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_ReadAnalyse(benchmark::State& state) {
  velorn::cli::OligoRecord page("50", "250");
  for (auto _ : state) {
    const int fd = ::open(inputPath().c_str(), O_RDONLY);
    velorn::cli::ChunkReader reader(fd);
    velorn::cli::ChunkBytes chunk;
    while (reader.next(chunk, false)) {
      velorn::cli::ForEachLine(chunk, [&](std::span<char> line) {
        page.setSequence(std::string_view(line.data(), line.size()));
        velorn::AnalyseOligo(page, false);
      });
    }
    ::close(fd);
    benchmark::DoNotOptimize(page.field(velorn::OligoField::melt));
  }
  state.SetItemsProcessed(state.iterations() * kOligos);
}
BENCHMARK(BM_ReadAnalyse)->Unit(benchmark::kMillisecond);

void BM_ReadAnalyseWrite(benchmark::State& state) {
  std::FILE* devNull = std::fopen("/dev/null", "wb");
  for (auto _ : state) {
    const int fd = ::open(inputPath().c_str(), O_RDONLY);
    velorn::cli::OligoOptions options;
    velorn::cli::RunOligo(options, fd, devNull, stderr);
    ::close(fd);
  }
  std::fclose(devNull);
  state.SetItemsProcessed(state.iterations() * kOligos);
}
BENCHMARK(BM_ReadAnalyseWrite)->Unit(benchmark::kMillisecond);

// The page's pipeline and the one-pass kernel on the same rows, in memory:
// what one core does per row with every column.
std::vector<std::string> memoryOligos() {
  std::mt19937_64 random(42);
  std::vector<std::string> oligos(100000, std::string(20, 'A'));
  for (std::string& s : oligos) {
    for (char& c : s) c = "ACGT"[random() % 4];
  }
  return oligos;
}

void BM_RowsByPipeline(benchmark::State& state) {
  const std::vector<std::string> oligos = memoryOligos();
  velorn::cli::OligoRecord page("50", "250");
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& s : oligos) {
      page.setSequence(s);
      velorn::AnalyseOligo(page, false);
      bytes += page.field(velorn::OligoField::melt).size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(oligos.size()));
}
BENCHMARK(BM_RowsByPipeline)->Unit(benchmark::kMillisecond);

void BM_RowsByKernel(benchmark::State& state) {
  std::vector<std::string> oligos = memoryOligos();
  velorn::cli::OligoRowKernel kernel("50", "250", false);
  velorn::cli::RowBuffer out;
  for (auto _ : state) {
    for (std::string& s : oligos) {
      kernel.row(out, {}, s);
      if (out.size() > (1 << 16)) out.clear();
    }
  }
  benchmark::DoNotOptimize(out.view().data());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(oligos.size()));
}
BENCHMARK(BM_RowsByKernel)->Unit(benchmark::kMillisecond);

// The kernel's cost per letter by row length: 2,000,000 random bases as
// 100,000 rows of 20, 33 rows of 60,000 (one piece each) or one row (written
// in pieces, the reverse complement in a pass of its own). Bytes per second
// should be alike.
void BM_KernelLettersByRowLength(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  std::mt19937_64 random(11);
  std::string bases(2000000, 'A');
  for (char& c : bases) c = "ACGT"[random() % 4];
  velorn::cli::OligoRowKernel kernel("50", "250", false);
  std::FILE* devNull = std::fopen("/dev/null", "wb");
  velorn::cli::RowBuffer out(devNull);
  std::string row;
  for (auto _ : state) {
    for (std::size_t at = 0; at + length <= bases.size(); at += length) {
      row.assign(bases, at, length);  // the kernel may convert its text in place
      kernel.row(out, {}, row);
      out.flushIfFull();
    }
  }
  out.flush();
  std::fclose(devNull);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bases.size()));
}
BENCHMARK(BM_KernelLettersByRowLength)
    ->Arg(20)
    ->Arg(60000)
    ->Arg(2000000)
    ->Unit(benchmark::kMillisecond);

// The whole command on N threads, writing to a file: wall time.
void BM_OligoThreadsToFile(benchmark::State& state) {
  inputPath();  // made before the clock runs
  const auto file = benchFolder() / "rows.tsv";
  for (auto _ : state) {
    state.PauseTiming();  // dropping the last run's file is no part of this one
    std::filesystem::remove(file);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    state.ResumeTiming();
    const int fd = ::open(inputPath().c_str(), O_RDONLY);
    velorn::cli::OligoOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    velorn::cli::RunOligo(options, fd, out, stderr);
    ::close(fd);
    std::fclose(out);
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * kOligos);
}
BENCHMARK(BM_OligoThreadsToFile)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 100 MB of FASTA, 60 bases a line.
const std::string& longPath() {
  static const std::string path = [] {
    const auto p = benchFolder() / "long.fa";
    std::ofstream out(p, std::ios::binary);
    std::mt19937_64 random(5);
    std::string line(60, 'A');
    out << ">probe\n";
    for (int i = 0; i < 100000000 / 60; ++i) {
      for (char& c : line) c = "ACGT"[random() % 4];
      out << line << '\n';
    }
    return p.string();
  }();
  return path;
}

void BM_Probe100MB(benchmark::State& state) {
  longPath();  // made before the clock runs
  std::FILE* devNull = std::fopen("/dev/null", "wb");
  for (auto _ : state) {
    velorn::cli::ProbeOptions options;
    options.file = longPath();
    velorn::cli::RunProbe(options, -1, devNull, stderr);
  }
  std::fclose(devNull);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(longPath())));
}
BENCHMARK(BM_Probe100MB)->Unit(benchmark::kMillisecond);

void BM_Revcomp100MB(benchmark::State& state) {
  longPath();
  std::FILE* devNull = std::fopen("/dev/null", "wb");
  for (auto _ : state) velorn::cli::RunRevcomp(longPath(), -1, devNull, stderr);
  std::fclose(devNull);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(longPath())));
}
BENCHMARK(BM_Revcomp100MB)->Unit(benchmark::kMillisecond);

}  // namespace
