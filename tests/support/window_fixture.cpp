/*
 * Builds the main window in a fresh current directory and drives it with synthetic key presses and
 * mouse clicks. SetUp changes the directory before startWindow, because the window reads its
 * settings file from there, and TearDown undoes this in reverse. The input helpers give their
 * target the focus first, and widgets are looked up by object name beneath the form.
 */
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QTest>

#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "dialogs/unit2.h"

namespace velorn::testing {
namespace {

// QTest::keyClicks knows only the keys of ASCII; any other character is sent
// as the text of a key press, as a keyboard layout that has it would send it.
void keyClicksAnyText(QWidget& target, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(&target, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, &target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

}  // namespace

void WindowTest::SetUp() {
  QApplication::clipboard()->clear();
  previousDir = std::filesystem::current_path();
  workDir = std::make_unique<TempDir>();
  std::filesystem::current_path(workDir->path());
  startWindow();
}

void WindowTest::startWindow(std::optional<std::string> firstArgument) {
  // Destroys the old window before the new one is constructed; assignment alone would have both
  // alive for a while.
  form.reset();
  form = std::make_unique<TForm1>(dialogs, nullptr, std::move(firstArgument));
  // The other windows follow Form1 as its children, as at start-up.
  new TAboutBox(form.get());
  // The form owns these as their parent, so form.reset() deletes them too, and options() finds its
  // dialog among the form's children.
  new Tinfo(form.get());
  new Toptions(form.get());
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

Toptions& WindowTest::options() {
  auto* found = form->findChild<Toptions*>();
  if (!found) throw std::runtime_error("the window has no Options dialog");
  return *found;
}

void WindowTest::TearDown() {
  // The window goes while its directory is still current, and the directory is left before it is
  // deleted.
  form.reset();
  QApplication::clipboard()->clear();
  std::filesystem::current_path(previousDir);
  workDir.reset();
}

void WindowTest::type(QWidget& target, const QString& keys) {
  target.setFocus();
  const QStringList lines = keys.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Return goes between the pieces, so a trailing newline, which leaves an empty last piece,
    // still presses it.
    if (i > 0) QTest::keyClick(&target, Qt::Key_Return);
    keyClicksAnyText(target, lines[i]);
  }
}

void WindowTest::retype(QLineEdit& target, const QString& keys) {
  target.setFocus();
  target.selectAll();
  // Empty text has no key to replace the selection with, so Delete removes it.
  if (keys.isEmpty()) {
    QTest::keyClick(&target, Qt::Key_Delete);
  } else {
    keyClicksAnyText(target, keys);
  }
}

void WindowTest::click(const char* button) {
  QTest::mouseClick(&widget<QAbstractButton>(button), Qt::LeftButton);
}

void WindowTest::showPage(int index) {
  widget<QTabWidget>("PageControl1").setCurrentIndex(index);
}

void WindowTest::pressCtrl(QWidget& target, Qt::Key key) {
  target.setFocus();
  QTest::keyClick(&target, key, Qt::ControlModifier);
}

}  // namespace velorn::testing
