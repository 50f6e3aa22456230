// Cost of the duplex Tm per 20-mer: the core computation for each salt
// correction, one velorn-calc tm row (reading, computing, formatting), and
// primer3's oligotm on the same oligos, a process each as it must run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cli/thermo_commands.h"
#include "core/thermo/duplex.h"

namespace {

using velorn::thermo::SaltCorrection;

const std::vector<std::string>& oligos() {
  static const std::vector<std::string> list = [] {
    std::mt19937 random(20);
    std::vector<std::string> out(1024, std::string(20, 'A'));
    for (std::string& s : out) {
      for (char& c : s) c = "ACGT"[random() % 4];
    }
    return out;
  }();
  return list;
}

void BM_DuplexTm20(benchmark::State& state) {
  const auto correction = static_cast<SaltCorrection>(state.range(0));
  const velorn::thermo::Conditions conditions;  // 50 mM, 1.5 mM Mg2+, 0.6 mM dNTP, 50 nM
  const std::vector<std::string>& list = oligos();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velorn::thermo::DuplexTm(
        list[i++ % list.size()], conditions, velorn::thermo::NnTable::santalucia1998, correction));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(velorn::thermo::SaltCorrectionName(correction)));
}
BENCHMARK(BM_DuplexTm20)
    ->Arg(static_cast<int>(SaltCorrection::santalucia))
    ->Arg(static_cast<int>(SaltCorrection::schildkraut))
    ->Arg(static_cast<int>(SaltCorrection::owczarzy));

void BM_TmRow20(benchmark::State& state) {
  const velorn::cli::TmOptions options;
  // As velorn-calc tm does: the solution's logarithms once per run.
  const velorn::thermo::DuplexModel model(options.conditions, options.table, options.correction);
  const std::vector<std::string>& list = oligos();
  std::vector<std::string> fields;
  std::string error;
  velorn::cli::InputRecord record;
  record.origin = velorn::cli::InputRecord::Origin::line;
  std::size_t i = 0;
  for (auto _ : state) {
    record.text = list[i++ % list.size()];
    benchmark::DoNotOptimize(velorn::cli::TmRow(options, model, record, fields, error));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TmRow20);

// The Tm range of a degenerate 25-mer by enumeration: 4^k variants.
void BM_TmRange25(benchmark::State& state) {
  const velorn::thermo::DuplexModel model(velorn::thermo::Conditions{},
                                          velorn::thermo::NnTable::santalucia1998,
                                          SaltCorrection::santalucia);
  std::string primer = "AGCTTGCATGCCTGCAGGTCAGTCA";
  for (int k = 0; k < state.range(0); ++k) primer[static_cast<std::size_t>(2 * k + 2)] = 'N';
  for (auto _ : state) {
    benchmark::DoNotOptimize(velorn::thermo::DuplexTmRange(primer, model));
  }
  state.SetItemsProcessed(state.iterations() << (2 * state.range(0)));
  state.SetLabel("4^" + std::to_string(state.range(0)) + " variants");
}
BENCHMARK(BM_TmRange25)->Arg(2)->Arg(5)->Arg(8)->Arg(10);

// primer3's oligotm takes one oligo per process; 100 of them per iteration.
void BM_Oligotm20Process(benchmark::State& state) {
  if (std::system("command -v oligotm > /dev/null 2>&1") != 0) {
    state.SkipWithError("primer3 is not installed");
    return;
  }
  const std::vector<std::string>& list = oligos();
  std::string script;
  for (std::size_t i = 0; i < 100; ++i) {
    script += "oligotm -tp 1 -sc 1 -mv 50 -dv 1.5 -n 0.6 -d 50 " + list[i] + "\n";
  }
  for (auto _ : state) {
    std::FILE* shell = popen("sh > /dev/null", "w");
    std::fwrite(script.data(), 1, script.size(), shell);
    pclose(shell);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Oligotm20Process)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
