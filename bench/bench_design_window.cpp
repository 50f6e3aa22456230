// The Design window's answer to a mark, on templates of 1,000 to 20,000
// evenly mixed bases with one target in the middle.
//   BM_MarkDesign: what the worker does for one mark, on one thread: the
//     window's record written, read, designed and its output written (the
//     very run of velorn-calc design). Goal: under 100 ms at 5,000 bases.
//   BM_MarkToShown: the window, offscreen: one step of a target dragged
//     along the map until its pairs are in the table and on the map (worker
//     and event loop included).
//     Counter longest_stall_ms: the longest gap between two ticks of a 1 ms
//     timer on the GUI thread meanwhile.
//   BM_CopyWhileDesigning: Copy as TSV pressed at once after a new template
//     (20,000 and 200,000 bases, the window's bound) until the pairs are on
//     the clipboard. Counters click_ms: the time the click holds the GUI
//     thread; longest_stall_ms as above. (A click that designed on the GUI
//     thread held it for BM_MarkDesign's time at that length.)

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <random>
#include <string>

#include "ui/application.h"
#include "ui/design/design_record.h"
#include "ui/design/design_window.h"
#include "ui/design/template_map.h"
#include "ui/user_dialogs.h"

namespace {

using velorn::design_window::DesignFields;
using velorn::design_window::DesignTemplate;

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

std::string randomBases(int length) {
  std::mt19937 random(20);
  std::string bases;
  for (int i = 0; i < length; ++i) bases += "ACGT"[random() % 4];
  return bases;
}

void BM_MarkDesign(benchmark::State& state) {
  DesignTemplate templ;
  templ.bases = randomBases(static_cast<int>(state.range(0)));
  templ.targets = {{static_cast<int>(state.range(0)) / 2, 30}};
  const DesignFields fields;
  std::size_t pairs = 0;
  for (auto _ : state) {
    const auto outcome = velorn::design_window::RunRecord(RecordText(fields, templ));
    pairs = outcome.result.pairs.size();
    benchmark::DoNotOptimize(outcome.output.data());
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_MarkDesign)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkDesign)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MarkToShown(benchmark::State& state) {
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  SilentDialogs dialogs;
  velorn::design_window::DesignWindow window(dialogs);
  window.show();
  const int length = static_cast<int>(state.range(0));
  window.templateEdit().setPlainText(QString::fromStdString(randomBases(length)));
  window.markTarget({length / 4, 30});
  while (window.designing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  double longest = 0;
  int step = 0;
  for (auto _ : state) {
    QElapsedTimer tick;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
      longest = std::max(longest, tick.nsecsElapsed() / 1e6);
      tick.restart();
    });
    tick.start();
    timer.start();
    // One step of a target dragged along the map.
    emit window.map().markMoved(true, 0, {length / 4 + (step++ % 50) * (length / 100), 30});
    while (window.designing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    timer.stop();
  }
  state.counters["longest_stall_ms"] = longest;
  state.counters["pairs"] = static_cast<double>(window.rows().size());
}
BENCHMARK(BM_MarkToShown)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyWhileDesigning(benchmark::State& state) {
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  SilentDialogs dialogs;
  velorn::design_window::DesignWindow window(dialogs);
  window.show();
  const int length = static_cast<int>(state.range(0));
  const std::string bases = randomBases(length);
  double longest = 0, click = 0;
  int round = 0;
  for (auto _ : state) {
    // A template not designed yet: one base changed each round.
    std::string text = bases;
    text[static_cast<std::size_t>(round++ % length)] = 'N';
    window.templateEdit().setPlainText(QString::fromStdString(text));
    QElapsedTimer tick;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
      longest = std::max(longest, tick.nsecsElapsed() / 1e6);
      tick.restart();
    });
    QElapsedTimer clicked;
    clicked.start();
    window.copyClick();
    click = std::max(click, clicked.nsecsElapsed() / 1e6);
    tick.start();
    timer.start();
    while (window.waitingToExport() || window.designing()) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    timer.stop();
  }
  state.counters["click_ms"] = click;
  state.counters["longest_stall_ms"] = longest;
  state.counters["pairs"] = static_cast<double>(window.rows().size());
}
BENCHMARK(BM_CopyWhileDesigning)
    ->Arg(20000)
    ->Arg(200000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velorn::SetUpApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
