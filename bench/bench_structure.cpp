// Costs of the secondary-structure search: the most stable hairpin of a
// 30-mer and the most stable dimer of two 25-mers, over a fixed set of random
// sequences (bench/compare_structures.sh times ntthal -i on the same kind of
// input).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/thermo/structure.h"

namespace {

std::vector<std::string> RandomSequences(int count, int length, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> base(0, 3);
  std::vector<std::string> out;
  for (int k = 0; k < count; ++k) {
    std::string s;
    for (int i = 0; i < length; ++i) s.push_back("ACGT"[base(random)]);
    out.push_back(s);
  }
  return out;
}

const velorn::thermo::Conditions kConditions;

void BM_Hairpin30(benchmark::State& state) {
  const auto oligos = RandomSequences(256, 30, 1);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velorn::thermo::Hairpin(oligos[k++ % oligos.size()], kConditions));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Hairpin30)->Unit(benchmark::kMicrosecond);

void BM_Dimer25(benchmark::State& state) {
  const auto first = RandomSequences(256, 25, 2), second = RandomSequences(256, 25, 3);
  std::size_t k = 0;
  for (auto _ : state) {
    const std::size_t at = k++ % first.size();
    benchmark::DoNotOptimize(velorn::thermo::Dimer(first[at], second[at], kConditions));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dimer25)->Unit(benchmark::kMicrosecond);

// A 25-mer against a random template of 10,000 bases (both orders).
void BM_Dimer25Template10000(benchmark::State& state) {
  const auto primers = RandomSequences(16, 25, 4);
  const auto templates = RandomSequences(4, 10000, 5);
  std::size_t k = 0;
  for (auto _ : state) {
    const std::size_t at = k++;
    benchmark::DoNotOptimize(velorn::thermo::Dimer(primers[at % primers.size()],
                                                   templates[at % templates.size()], kConditions));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dimer25Template10000)->Unit(benchmark::kMillisecond);

// The two self-dimers of a check row from one search, against two.
void BM_SelfDimersOfA25mer(benchmark::State& state) {
  const auto oligos = RandomSequences(256, 25, 6);
  std::size_t k = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(velorn::thermo::SelfDimer(oligos[k++ % oligos.size()], kConditions));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelfDimersOfA25mer)->Unit(benchmark::kMicrosecond);

void BM_SelfDimersOfA25merApart(benchmark::State& state) {
  const auto oligos = RandomSequences(256, 25, 6);
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& s = oligos[k++ % oligos.size()];
    benchmark::DoNotOptimize(velorn::thermo::Dimer(s, s, kConditions));
    benchmark::DoNotOptimize(
        velorn::thermo::Dimer(s, s, kConditions, velorn::thermo::DimerMode::end1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelfDimersOfA25merApart)->Unit(benchmark::kMicrosecond);

}  // namespace
