// Costs of the Tm routines: one plain 20-mer, and range texts of degenerate
// oligos by enumeration and by the exact search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/melting.h"
#include "core/oligo.h"

namespace {

// Times one melting point calculation and then the range texts of degenerate sequences, which are
// built in full before the timing loop, so only the call under test is measured. Every benchmark
// passes the same salt and primer values, which keeps their times comparable. Enumeration and the
// exact search are run on identical sequences, first at a fixed 4^9 variants and then from 2 to
// 512, and the last group times MeltingText itself as the length grows.
constexpr double kSalt = 0.05;
constexpr double kPrimer = 2.5e-7;

void BM_NearestNeighbourTm20(benchmark::State& state) {
  const std::string sequence = "AGCTTGCATGCCTGCAGGTC";
  for (auto _ : state) {
    benchmark::DoNotOptimize(velorn::NearestNeighbourTm(sequence, kSalt, kPrimer));
  }
}
BENCHMARK(BM_NearestNeighbourTm20);

using velorn::MeltingTextByEnumeration;
using velorn::MeltingTextByExactSearch;
using velorn::NearestNeighbourTm;

const std::string k4Pow9 = "AGCTTNNNNNNNNNCTGCAGGTC";  // 9 N: 262,144 variants

void BM_Range4Pow9Enumeration(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MeltingTextByEnumeration(k4Pow9, kSalt, kPrimer));
  // Counts variants as items, so the report gives variants per second; 262144 is 4^9 and must
  // follow the number of N in k4Pow9.
  state.SetItemsProcessed(state.iterations() * 262144);
}
BENCHMARK(BM_Range4Pow9Enumeration)->Unit(benchmark::kMillisecond);

void BM_Range4Pow9ExactSearch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MeltingTextByExactSearch(k4Pow9, kSalt, kPrimer));
}
// Reported in microseconds, while the enumeration of the same sequence is in milliseconds; convert
// before comparing the two.
BENCHMARK(BM_Range4Pow9ExactSearch)->Unit(benchmark::kMicrosecond);

void BM_Range20NExactSearch(benchmark::State& state) {
  const std::string sequence(20, 'N');
  for (auto _ : state) benchmark::DoNotOptimize(MeltingTextByExactSearch(sequence, kSalt, kPrimer));
}
BENCHMARK(BM_Range20NExactSearch)->Unit(benchmark::kMicrosecond);

void BM_Range255With200NExactSearch(benchmark::State& state) {
  std::mt19937 random(1);
  std::string sequence(255, 'N');
  for (int i = 0; i < 55; ++i)
    sequence[static_cast<std::size_t>(random() % 255)] = "ACGT"[random() % 4];
  // The 55 draws above can hit a position twice, leaving more than 200 N. Each further draw
  // removes at most one N, so this stops at exactly 200.
  while (std::count(sequence.begin(), sequence.end(), 'N') > 200) {
    sequence[static_cast<std::size_t>(random() % 255)] = "ACGT"[random() % 4];
  }
  state.counters["N"] = static_cast<double>(std::count(sequence.begin(), sequence.end(), 'N'));
  for (auto _ : state) benchmark::DoNotOptimize(MeltingTextByExactSearch(sequence, kSalt, kPrimer));
}
BENCHMARK(BM_Range255With200NExactSearch)->Unit(benchmark::kMicrosecond);

// The worst degenerate oligo of 255 letters for the search: all N.
void BM_Range255NExactSearch(benchmark::State& state) {
  const std::string sequence(255, 'N');
  for (auto _ : state) benchmark::DoNotOptimize(MeltingTextByExactSearch(sequence, kSalt, kPrimer));
}
BENCHMARK(BM_Range255NExactSearch)->Unit(benchmark::kMicrosecond);

// Where enumeration stops paying: a 20-mer with 2^k variants (k letters R),
// by each method. MeltingText enumerates up to kEnumerationLimit variants.
std::string withRs(int k) {
  std::string sequence = "AGCTTGCATGCCTGCAGGTC";
  // Puts R at the odd indexes 1, 3, 5 and so on: k = 3 gives ARCRTRCATGCCTGCAGGTC, with 2^3 = 8
  // variants. The 20 letters have room for k up to 10; a larger k would write past the end.
  for (int i = 0; i < k; ++i) sequence[static_cast<std::size_t>(2 * i + 1)] = 'R';
  return sequence;
}

void BM_RangeByVariantsEnumeration(benchmark::State& state) {
  const std::string sequence = withRs(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeltingTextByEnumeration(sequence, kSalt, kPrimer));
  }
  state.counters["variants"] = static_cast<double>(velorn::VariantCount(sequence));
}
BENCHMARK(BM_RangeByVariantsEnumeration)->DenseRange(1, 9, 1)->Unit(benchmark::kMicrosecond);

void BM_RangeByVariantsExactSearch(benchmark::State& state) {
  const std::string sequence = withRs(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeltingTextByExactSearch(sequence, kSalt, kPrimer));
  }
  state.counters["variants"] = static_cast<double>(velorn::VariantCount(sequence));
}
BENCHMARK(BM_RangeByVariantsExactSearch)->DenseRange(1, 9, 1)->Unit(benchmark::kMicrosecond);

// What the page pays at each keystroke for the slow cases.
void BM_MeltingTextRange(benchmark::State& state) {
  const std::size_t length = static_cast<std::size_t>(state.range(0));
  std::string sequence(length, 'A');
  for (std::size_t i = 0; i < length; ++i) sequence[i] = "ACGT"[(i * 7 + i / 3) % 4];
  // Nine leading N fix the variant count at 4^9 for each length, so only the length changes
  // between runs. The length must be at least 9.
  for (int i = 0; i < 9; ++i) sequence[static_cast<std::size_t>(i)] = 'N';
  for (auto _ : state) {
    benchmark::DoNotOptimize(velorn::MeltingText(sequence, kSalt, kPrimer, true));
  }
  state.SetComplexityN(state.range(0));
}
// Fits the times to a straight line in the length set by SetComplexityN; a high fit error means
// the cost is not linear.
BENCHMARK(BM_MeltingTextRange)
    ->Arg(20)
    ->Arg(255)
    ->Arg(2000)
    ->Arg(100009)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
