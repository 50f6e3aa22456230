// Keystrokes in the real window, offscreen: the time from the key press until
// every field of the page is updated and repainted.
//   Probe memo holding 65,535 letters: goal under 16 ms (one frame at 60 Hz).
//   Oligo sequence field: goal under 1 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/application.h"
#include "ui/user_dialogs.h"
#include "ui/velorn.h"

namespace {

class SilentDialogs : public velorn::UserDialogs {
 public:
  void showMessage(const QString&) override {}
  bool askWarning(const QString&) override { return true; }
  velorn::Answer askQuestion(const QString&) override { return velorn::Answer::yes; }
  void showWarning(const QString&) override {}
  void reportError(const QString&) override {}
  // The file every open dialog chooses; none when empty.
  bool chooseOpenFile(velorn::FileDialogSettings& state) override {
    if (openFile.empty()) return false;
    state.fileName = openFile;
    return true;
  }
  std::string openFile;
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

// File > Open of a sequence document of 10,000 lines of 60 letters on the
// Probe page, up to the repainted page. Goal: under 0.5 s.
void BM_OpenSequenceDocument(benchmark::State& state) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("velorn-bench-" + std::to_string(getpid()) + ".seq");
  {
    std::ofstream file(path, std::ios::binary);
    file << "Velorn - Kestrand 1997\r\nbench\r\n";
    for (int i = 0; i < 10000; ++i) {
      file << "ACGGTCATTGCAACGGTCATTGCAACGGTCATTGCAACGGTCATTGCAACGGTCATTGCA\r\n";
    }
  }
  Window window;
  window.dialogs.openFile = path.string();
  window.get<QTabWidget>("PageControl1").setCurrentIndex(1);
  auto* open = window.form.findChild<QAction*>("Openoligonucleotide1");
  for (auto _ : state) {
    open->trigger();
    QApplication::processEvents();
  }
  if (window.get<QLineEdit>("len_long").text() != "600000") state.SkipWithError("wrong length");
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenSequenceDocument)->Unit(benchmark::kMillisecond);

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
