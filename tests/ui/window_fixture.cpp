/*
 * Gives each test a new TForm1 and an empty clipboard, and turns the helpers' calls into QTest key
 * and mouse events. The helpers reach into `form`, so they work only between SetUp and TearDown.
 */
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QTest>

namespace velorn::testing {

void WindowTest::SetUp() {
  QApplication::clipboard()->clear();
  form = std::make_unique<TForm1>(dialogs);
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void WindowTest::TearDown() {
  // The form goes first, so anything its destruction leaves on the clipboard is cleared too.
  form.reset();
  QApplication::clipboard()->clear();
}

void WindowTest::type(QWidget& target, const QString& keys) {
  target.setFocus();
  // "A\nC" gives two pieces with Return between them; "A\n" gives "A" and an empty piece, so it
  // ends with Return.
  const QStringList lines = keys.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(&target, Qt::Key_Return);
    QTest::keyClicks(&target, lines[i]);
  }
}

void WindowTest::retype(QLineEdit& target, const QString& keys) {
  target.setFocus();
  target.selectAll();
  // Empty keys would send no event and leave the selected text standing.
  if (keys.isEmpty()) {
    QTest::keyClick(&target, Qt::Key_Delete);
  } else {
    QTest::keyClicks(&target, keys);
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
