// Opening a sequence document on the Probe page: the literal load analyses the
// memo after every added line; AnalyseLoadedProbe reaches the same end state
// with two analyses. Both include reading the file. Saving it, by a rename
// and (for a file with a second hard link) in place, and adding an export
// block to a report, each synced to the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/probe.h"
#include "io/documents.h"
#include "io/probe_load.h"
#include "io/report.h"
#include "memo_probe_page.h"

namespace {

using velorn::ProbeField;

// The Probe page with the window's nested change handlers of gc_long and len_long.
using velorn::testing::MemoProbePage;

// A document of `lines` lines of 60 letters in the temporary directory.
std::filesystem::path MakeDocument(int lines) {
  const auto path =
      std::filesystem::temp_directory_path() /
      ("velorn-bench-" + std::to_string(::getpid()) + "-" + std::to_string(lines) + ".seq");
  velorn::SequenceDocument document{"bench", {}};
  for (int i = 0; i < lines; ++i) {
    document.lines.push_back(i % 3
                                 ? "ACGTTGCAGGATCCATGCATGCAAGGCCTTAAGGCCATATGCGCGATCGATCGTAGCTAG"
                                 : "GGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGAGGA");
  }
  velorn::WriteSequenceDocument(path, document);
  return path;
}

void BM_OpenProbeDocumentLineByLine(benchmark::State& state) {
  const auto path = MakeDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MemoProbePage page;
    const auto document = velorn::ReadSequenceDocument(path);
    for (const std::string& line : document->lines) {
      page.memo.push_back(line);
      velorn::AnalyseProbe(page, page.state);
    }
    benchmark::DoNotOptimize(page.fields);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenProbeDocumentLineByLine)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_OpenProbeDocument(benchmark::State& state) {
  const auto path = MakeDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MemoProbePage page;
    const auto document = velorn::ReadSequenceDocument(path);
    page.memo = document->lines;
    velorn::AnalyseLoadedProbe(page, page.state, document->lines);
    benchmark::DoNotOptimize(page.fields);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenProbeDocument)->Arg(1000)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_SaveProbeDocument(benchmark::State& state) {
  const auto path = MakeDocument(static_cast<int>(state.range(0)));
  const auto document = velorn::ReadSequenceDocument(path);
  for (auto _ : state) velorn::WriteSequenceDocument(path, *document);
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveProbeDocument)->Arg(10000)->Unit(benchmark::kMillisecond);

// In place: the new text goes to a temporary file, then over the old one.
void BM_SaveProbeDocumentInPlace(benchmark::State& state) {
  const auto path = MakeDocument(static_cast<int>(state.range(0)));
  const auto link = path.string() + ".link";
  std::filesystem::create_hard_link(path, link);
  const auto document = velorn::ReadSequenceDocument(path);
  for (auto _ : state) velorn::WriteSequenceDocument(path, *document);
  std::filesystem::remove(link);
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveProbeDocumentInPlace)->Arg(10000)->Unit(benchmark::kMillisecond);

// One Oligo block added to a report under the lock, behind a Ctrl-Z.
void BM_ExportOligoBlock(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("velorn-bench-" + std::to_string(::getpid()) + "-report.txt");
  const velorn::OligoResults results{"bench", "ACGT", "ACGT", "4",   "1235.81", "43200",
                                     "50.0",  "748",  "50",   "250", "12.00"};
  const auto yes = [](std::string_view) { return velorn::Answer::yes; };
  velorn::ExportResults(path, results, yes);
  for (auto _ : state) velorn::ExportResults(path, results, yes);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ExportOligoBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
