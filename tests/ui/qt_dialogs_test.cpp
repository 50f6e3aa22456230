// One smoke test per real Qt dialog behind UserDialogs, answered by clicking it.

#include "ui/qt_user_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "temp_dir.h"

namespace velorn {
namespace {

// Polls until a modal dialog is open, then acts on it; a deadline keeps a
// missing dialog from hanging the test.
void whenModalOpens(std::function<void(QWidget&)> act) {
  // Call this before the code that opens the dialog, because that call blocks in its own event
  // loop and only this timer can answer from inside it. One call serves one dialog.
  auto* timer = new QTimer(qApp);
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal || clock->elapsed() > 5000) {
      // The timer stops before act runs, because act may run the event loop itself, as
      // QTest::qWait does, and another tick would then act a second time and use the deleted
      // clock. When the deadline passes without a dialog, act is not called.
      timer->stop();
      timer->deleteLater();
      delete clock;
      if (modal) act(*modal);
    }
  });
  timer->start(15);
}

// Copies of what the box showed, taken while it is open, so that the checks can run after the call
// has returned.
struct BoxSeen {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
};

TEST(QtUserDialogs, BoxesHaveTheirCaptionsIconsAndButtons) {
  QtUserDialogs dialogs;
  BoxSeen seen;
  auto record = [&](QMessageBox::StandardButton button, bool escape) {
    // The lambda runs later, from the timer, when the parameters of record are gone, so button and
    // escape are captured by value. seen lives in the test body and can be held by reference.
    whenModalOpens([&seen, button, escape](QWidget& modal) {
      auto& box = *qobject_cast<QMessageBox*>(&modal);
      seen = {box.windowTitle(), box.text(), box.icon(), static_cast<int>(box.standardButtons())};
      if (escape) {
        // sendEvent delivers the key straight to the box before it returns, so no window needs the
        // keyboard focus.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &key);
      } else {
        box.button(button)->click();
      }
    });
  };

  record(QMessageBox::Ok, false);
  dialogs.showMessage("Bad salt concentration!");
  EXPECT_EQ("Velorn", seen.title);
  EXPECT_EQ("Bad salt concentration!", seen.text);
  EXPECT_EQ(QMessageBox::NoIcon, seen.icon);
  EXPECT_EQ(QMessageBox::Ok, seen.buttons);

  record(QMessageBox::Yes, false);
  EXPECT_TRUE(dialogs.askWarning("Copy?"));
  EXPECT_EQ("Warning", seen.title);
  EXPECT_EQ(QMessageBox::Warning, seen.icon);
  EXPECT_EQ(QMessageBox::Yes | QMessageBox::No, seen.buttons);
  record(QMessageBox::No, false);
  EXPECT_FALSE(dialogs.askWarning("Copy?"));
  // With escape set the button argument is not used; the answer must come from how the box treats
  // Esc.
  record(QMessageBox::No, true);
  EXPECT_FALSE(dialogs.askWarning("Copy?")) << "Esc answers No";

  record(QMessageBox::Ok, false);
  dialogs.reportError("Cannot open file x");
  EXPECT_EQ("Velorn", seen.title);
  EXPECT_EQ(QMessageBox::Critical, seen.icon);
}

TEST(QtUserDialogs, FileDialogReturnsTheFullNameWithTheDefaultExtension) {
  velorn::testing::TempDir dir;
  QtUserDialogs dialogs;
  FileDialogSettings state{"Open an oligonucleotide", "Oligo|*.oli", "OLI", ""};
  QString title;
  QStringList filters;
  whenModalOpens([&](QWidget& modal) {
    auto& dialog = *qobject_cast<QFileDialog*>(&modal);
    title = dialog.windowTitle();
    filters = dialog.nameFilters();
    // The typed name is relative, so the folder is set first to make the full name predictable.
    // The child is looked up by the object name that Qt's own file dialog gives its name field; a
    // native dialog would have no such child.
    dialog.setDirectory(QString::fromStdString(dir.path().string()));
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("primer");
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own accept still runs.
    static_cast<QDialog&>(dialog).accept();
  });
  ASSERT_TRUE(dialogs.chooseOpenFile(state));
  EXPECT_EQ("Open an oligonucleotide", title);
  EXPECT_EQ(QStringList({"Oligo (*.oli)"}), filters);
  // primer has no extension, so the default one is added with its case kept, OLI and not the
  // filter's oli. The test creates no such file, so choosing a name to open does not require that
  // it exists.
  EXPECT_EQ((dir / "primer.OLI").string(), state.fileName);

  whenModalOpens([](QWidget& modal) { static_cast<QDialog&>(modal).reject(); });
  state.fileName.clear();
  EXPECT_FALSE(dialogs.chooseSaveFile(state));
  EXPECT_EQ("", state.fileName);
}

TEST(QtNameFilters, FromDescriptionPatternPairs) {
  struct Case {
    QString filter;
    QStringList nameFilters;
    bool hideDetails;
  };
  // Text and patterns alternate between the bars, and semicolons between patterns become spaces.
  // *.* turns into *, because Qt would match *.* only against names with a dot. hideDetails is
  // true only for the row whose description already contains its pattern.
  const Case cases[] = {
      {"", {}, false},
      {"Oligo|*.oli|Text|*.txt;*.seq", {"Oligo (*.oli)", "Text (*.txt *.seq)"}, false},
      // Every file, and the description that already shows its pattern once.
      {"All files (*.*)|*.*", {"All files (*.*) (*)"}, true},
      {"Any|*.*;*.oli", {"Any (* *.oli)"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter.toStdString());
    const QtFileFilters filters = QtNameFilters(c.filter);
    EXPECT_EQ(c.nameFilters, filters.nameFilters);
    EXPECT_EQ(c.hideDetails, filters.hideDetails);
  }
}

// The export's filter in the real dialog: its text shown once, and every
// file listed, those without a dot too.
TEST(QtUserDialogs, AllFilesListsEveryFileAndShowsItsTextOnce) {
  velorn::testing::TempDir dir;
  for (const char* name : {"README", "report.txt"}) {
    std::ofstream(dir / name) << "x";
  }
  QtUserDialogs dialogs;
  // The lambda below sets no folder, so the dialog must take the folder to list from this file
  // name.
  FileDialogSettings state{"", std::string(kAllFilesFilter), "", (dir / "out.txt").string()};
  QStringList shownFilters, listed;
  whenModalOpens([&](QWidget& modal) {
    auto& dialog = *qobject_cast<QFileDialog*>(&modal);
    const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    // A missing combo box leaves the list empty, so the check after the dialog fails instead of
    // the test crashing.
    for (int i = 0; types && i < types->count(); ++i) shownFilters << types->itemText(i);
    // The dialog reads the folder in the background: wait for both files or
    // a deadline.
    const auto* view = dialog.findChild<QListView*>("listView");
    QElapsedTimer clock;
    clock.start();
    while (view && clock.elapsed() < 5000 && listed.size() < 2) {
      QTest::qWait(20);
      // Each round collects the names afresh, since the rows of an earlier, partial listing would
      // otherwise be counted twice.
      listed.clear();
      const QModelIndex root = view->rootIndex();
      for (int row = 0; row < view->model()->rowCount(root); ++row) {
        if (!view->isRowHidden(row)) listed << view->model()->index(row, 0, root).data().toString();
      }
    }
    // The dialog is closed even when the deadline passed, or chooseSaveFile would not return.
    static_cast<QDialog&>(dialog).reject();
  });
  EXPECT_FALSE(dialogs.chooseSaveFile(state));
  EXPECT_EQ(QStringList({"All files (*.*)"}), shownFilters);
  // Sorting makes the check independent of the order in which the view lists the files.
  listed.sort();
  EXPECT_EQ(QStringList({"README", "report.txt"}), listed);
}

}  // namespace
}  // namespace velorn
