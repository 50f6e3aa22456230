// Keystrokes in the real window, offscreen: the time from the key press until
// every field of the page is updated and repainted.
//   Probe memo holding 65,535 letters: goal under 16 ms (one frame at 60 Hz).
//   Oligo sequence field: goal under 1 ms.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "ui/application.h"
#include "ui/user_dialogs.h"
#include "ui/velorn.h"

namespace {

class SilentDialogs : public velorn::UserDialogs {
 public:
  void showMessage(const QString&) override {}
  bool askWarning(const QString&) override { return true; }
  void reportError(const QString&) override {}
  bool chooseOpenFile(velorn::FileDialogSettings&) override { return false; }
  bool chooseSaveFile(velorn::FileDialogSettings&) override { return false; }
};

struct Window {
  Window() : form(dialogs) {
    form.show();
    QApplication::processEvents();
  }
  template <class W>
  W& get(const char* name) {
    return *form.findChild<W*>(QString::fromLatin1(name));
  }
  SilentDialogs dialogs;
  velorn::TForm1 form;
};

// One key per iteration, a letter and a Backspace in turn, so the text keeps
// its length; processEvents() includes the repaint of the changed fields.
void typeAndUndo(benchmark::State& state, QWidget& target, Qt::Key key = Qt::Key_G) {
  target.setFocus();
  bool letter = true;
  for (auto _ : state) {
    QTest::keyClick(&target, letter ? key : Qt::Key_Backspace);
    letter = !letter;
    QApplication::processEvents();
  }
}

void BM_OligoKeystroke(benchmark::State& state) {
  Window window;
  auto& seq = window.get<QLineEdit>("seq");
  seq.setText(QStringLiteral("AGCTTGCATGCCTGCAGGTC"));
  seq.end(false);
  typeAndUndo(state, seq);
}
BENCHMARK(BM_OligoKeystroke)->Unit(benchmark::kMicrosecond);

void BM_DegenerateOligoKeystroke(benchmark::State& state) {
  Window window;
  window.get<QLineEdit>("seq").setText(QStringLiteral("GCCRTTCAAYGCNGA"));
  QTest::mouseClick(window.form.findChild<QWidget*>("Button5"), Qt::LeftButton);
  auto& sel = window.get<QLineEdit>("sel");
  sel.end(false);
  typeAndUndo(state, sel, Qt::Key_0);  // the flag stays set: every key computes the range
  if (!window.get<QLineEdit>("melt").text().contains(u'-')) state.SkipWithError("no range");
}
BENCHMARK(BM_DegenerateOligoKeystroke)->Unit(benchmark::kMicrosecond);

// state.range(0): letters per line of the 65,535 letters.
void BM_ProbeKeystroke(benchmark::State& state) {
  Window window;
  window.get<QTabWidget>("PageControl1").setCurrentIndex(1);
  const int perLine = static_cast<int>(state.range(0));
  const QString pattern = QStringLiteral("ACGGTCAT");
  QString text;
  for (int i = 0; i < 65535; ++i) {
    text += pattern[i % pattern.size()];
    if ((i + 1) % perLine == 0 && i + 1 < 65535) text += u'\n';
  }
  auto& memo = window.get<QPlainTextEdit>("Memo1");
  memo.setPlainText(text);
  memo.moveCursor(QTextCursor::End);
  QApplication::processEvents();
  typeAndUndo(state, memo);
  if (window.get<QLineEdit>("len_long").text().toInt() < 65535) state.SkipWithError("wrong length");
}
BENCHMARK(BM_ProbeKeystroke)->Arg(60)->Arg(65535)->Unit(benchmark::kMillisecond);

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
