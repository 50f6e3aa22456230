/*
 * Drives dialogs as a user would and reads back what Qt rendered or resolved. A failed ASSERT in
 * OpenActive or PressKey returns from that helper, while the calling test carries on.
 */
#include "dialog_test_util.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <QTest>

namespace velorn::testing {

void OpenActive(QDialog& dialog) {
  dialog.open();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the dialog never became active";
}

void PressKey(Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "no widget has the focus";
  QTest::keyClick(focus, key);
}

QColor PixelAt(QWidget& widget, QPoint point) {
  // grab() renders hidden widgets too, so colours can be checked without showing the dialog.
  return widget.grab().toImage().pixelColor(point);
}

QString ResolvedFamily(const QFont& font) {
  return QFontInfo(font).family();
}

QRect RectInWindow(const QWidget& widget) {
  return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

}  // namespace velorn::testing
