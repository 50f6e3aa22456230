// velorn-calc oligo on a million random 20-mers, split into reading the
// lines, analysing them, and writing every column.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "cli/commands.h"
#include "cli/line_reader.h"
#include "cli/pages.h"

namespace {

constexpr int kOligos = 1000000;

const std::string& inputPath() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "velorn-bench-oligos.txt";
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
    velorn::cli::LineReader reader(fd);
    std::string_view line;
    std::size_t bytes = 0;
    while (reader.next(line)) bytes += line.size();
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
    velorn::cli::LineReader reader(fd);
    std::string_view line;
    while (reader.next(line)) {
      page.setSequence(line);
      velorn::AnalyseOligo(page, false);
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

}  // namespace
