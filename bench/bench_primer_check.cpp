// The Primer check window, offscreen, with 1,000 primers of 18 to 30 bases.
//   BM_ConditionChange: a condition changes (as one keystroke in a field of
//     the Conditions panel); the time until every row shows its new figures.
//     Counters: setup_ms, the time the change holds the GUI thread before the
//     window takes events again; longest_stall_ms, the longest gap between
//     two ticks of a 1 ms timer on the GUI thread meanwhile (how long a
//     keystroke could wait); setup_cpu_ms and gui_cpu_ms, the GUI thread's own
//     CPU time for the change and until every row is updated (the rest of a
//     stall is other threads and processes taking its core). Goal: no stall
//     over 8 ms; the longest of the run is printed against it at the end.
//   BM_DimerMatrix: the dimer matrix of 100 primers (5,050 pairs with the
//     self-dimers, three alignments each) from Dimer matrix… until it is
//     shown; longest_stall_ms as above. Goal: under 1 s, the GUI thread free.
//   BM_PrimerRow: the figures of one row (Tm, both Tm models, hairpin, two
//     self-dimers) for a 25-mer, on one thread.

#include <benchmark/benchmark.h>
#include <time.h>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>

#include "ui/application.h"
#include "ui/primer_check/dimer_matrix_window.h"
#include "ui/primer_check/primer_analysis.h"
#include "ui/primer_check/primer_check_window.h"
#include "ui/primer_check/primer_table_model.h"
#include "ui/user_dialogs.h"

namespace {

using velorn::primer_check::PrimerInput;
using velorn::primer_check::PrimerTableModel;

class SilentDialogs : public velorn::UserDialogs {
 public:
  void showMessage(const QString&) override {}
  bool askWarning(const QString&) override { return true; }
  velorn::Answer askQuestion(const QString&) override { return velorn::Answer::yes; }
  void showWarning(const QString&) override {}
  void reportError(const QString&) override {}
  bool chooseOpenFile(velorn::FileDialogSettings&) override { return false; }
  bool chooseSaveFile(velorn::FileDialogSettings&) override { return false; }
};

QList<PrimerInput> randomPrimers(int count) {
  std::mt19937 random(1000);
  std::uniform_int_distribution<int> length(18, 30);
  QList<PrimerInput> primers;
  for (int i = 0; i < count; ++i) {
    QString bases;
    for (int n = length(random); n > 0; --n) bases += QLatin1Char("ACGT"[random() % 4]);
    primers.append({QStringLiteral("p%1").arg(i), bases});
  }
  return primers;
}

// CPU time of the calling thread: the GUI thread's own work, without the
// time other processes take the core from it.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The longest stall of any condition change in this run.
double gWorstConditionStallMs = -1;

void waitForAllRows(PrimerTableModel& model) {
  if (model.waitingRows() == 0) return;
  QEventLoop loop;
  QObject::connect(&model, &PrimerTableModel::allRowsUpdated, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_ConditionChange(benchmark::State& state) {
  // The default conditions, whatever the user's own settings hold.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  SilentDialogs dialogs;
  velorn::primer_check::PrimerCheckWindow window(dialogs);
  window.show();
  PrimerTableModel& model = window.model();
  model.appendPrimers(randomPrimers(static_cast<int>(state.range(0))));
  waitForAllRows(model);
  auto* monovalent = window.findChild<QDoubleSpinBox*>(QStringLiteral("monovalent"));

  // A 1 ms timer on the GUI thread: the gaps between its ticks are how long
  // the window would keep a keystroke waiting.
  QElapsedTimer clock;
  qint64 lastTick = 0;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
    const qint64 now = clock.nsecsElapsed();
    longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
  });
  double setupMs = 0;
  double setupCpuMs = 0;
  double guiCpuMs = 0;
  double worstStallMs = 0;
  bool up = true;
  for (auto _ : state) {
    clock.start();
    lastTick = 0;
    longestGap = 0;
    ticker.start();
    const double cpuBefore = threadCpuMs();
    monovalent->setValue(up ? 51 : 50);
    setupMs = std::max(setupMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    setupCpuMs = std::max(setupCpuMs, threadCpuMs() - cpuBefore);
    waitForAllRows(model);
    guiCpuMs = std::max(guiCpuMs, threadCpuMs() - cpuBefore);
    ticker.stop();
    worstStallMs = std::max(worstStallMs, static_cast<double>(longestGap) / 1e6);
    QApplication::processEvents();  // the last rows repainted
    up = !up;
  }
  if (model.waitingRows() != 0) state.SkipWithError("rows left waiting");
  state.counters["setup_ms"] = setupMs;
  state.counters["setup_cpu_ms"] = setupCpuMs;
  state.counters["gui_cpu_ms"] = guiCpuMs;
  state.counters["longest_stall_ms"] = worstStallMs;
  state.counters["rows"] = static_cast<double>(model.primerCount());
  gWorstConditionStallMs = std::max(gWorstConditionStallMs, worstStallMs);
}
BENCHMARK(BM_ConditionChange)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DimerMatrix(benchmark::State& state) {
  SilentDialogs dialogs;
  velorn::primer_check::DimerMatrixWindow window(dialogs);
  window.show();
  const QList<PrimerInput> primers = randomPrimers(static_cast<int>(state.range(0)));
  velorn::primer_check::ThermoSettings settings;
  settings.conditions.temperature = 60;
  QElapsedTimer clock;
  qint64 lastTick = 0;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
    const qint64 now = clock.nsecsElapsed();
    longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
  });
  double worstStallMs = 0;
  for (auto _ : state) {
    clock.start();
    lastTick = 0;
    longestGap = 0;
    ticker.start();
    QEventLoop loop;
    QObject::connect(&window, &velorn::primer_check::DimerMatrixWindow::computed, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    window.setPrimers(primers, settings, QString());
    if (window.computing()) loop.exec();
    ticker.stop();
    worstStallMs = std::max(worstStallMs, static_cast<double>(longestGap) / 1e6);
  }
  if (window.computing()) state.SkipWithError("the matrix was not computed");
  state.counters["longest_stall_ms"] = worstStallMs;
  state.counters["pairs"] = static_cast<double>(primers.size() * (primers.size() + 1) / 2);
}
BENCHMARK(BM_DimerMatrix)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrimerRow(benchmark::State& state) {
  const velorn::primer_check::ThermoSettings settings;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        velorn::primer_check::ComputePrimer("GAAGGTGAAGGTCGGAGTCAACGGA", settings));
  }
}
BENCHMARK(BM_PrimerRow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velorn::SetUpApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gWorstConditionStallMs >= 0) {
    constexpr double kGoalMs = 8;
    std::printf(
        "condition change, 1,000 primers: longest GUI stall %.2f ms (goal <= %.0f ms: %s)\n",
        gWorstConditionStallMs, kGoalMs, gWorstConditionStallMs <= kGoalMs ? "met" : "NOT met");
  }
  return 0;
}
