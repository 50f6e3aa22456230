/*
 * Shows the main window on an X display and reads its pixels back from the server for the tests to
 * judge. SetUp skips when a reason is set, and otherwise waits until the window is exposed, since
 * a grab before that could miss its content. waitForScreen then repeats onScreen until the
 * caller's condition holds, and DarkestGrey and PixelsNear are measures such conditions can use.
 */
#include "screen_fixture.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>

namespace velorn::testing {

void ScreenTest::SetUp() {
  if (!ScreenUnavailableReason().isEmpty()) {
    GTEST_SKIP() << "no X display with a window manager: "
                 << ScreenUnavailableReason().toStdString();
  }
  WindowTest::SetUp();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void ScreenTest::TearDown() {
  // A skipped test made no window and changed no directory.
  if (ScreenUnavailableReason().isEmpty()) WindowTest::TearDown();
}

QImage ScreenTest::onScreen(const QWidget& widget) {
  const QWidget* window = widget.window();
  // The grab is relative to the top-level window, so the widget's corner is mapped into it.
  const QPoint at = widget.mapTo(window, QPoint(0, 0));
  // The X server's own pixels of the window's area on the screen.
  return window->screen()
      ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

bool ScreenTest::waitForScreen(const QWidget& widget,
                               const std::function<bool(const QImage&)>& shows, QImage* last) {
  QElapsedTimer clock;
  clock.start();
  QImage image;
  bool seen = false;
  while (!seen && clock.elapsed() < 3000) {
    // The wait runs the event loop before each grab, so pending repaints can reach the screen.
    QTest::qWait(30);
    image = onScreen(widget);
    seen = shows(image);
  }
  if (last) *last = image;
  return seen;
}

int DarkestGrey(const QImage& image) {
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  }
  return darkest;
}

int PixelsNear(const QImage& image, QColor colour, int tolerance) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // Each channel must be within the tolerance, limits included: 128 with 24 accepts 104 to
      // 152.
      if (std::abs(qRed(p) - colour.red()) <= tolerance &&
          std::abs(qGreen(p) - colour.green()) <= tolerance &&
          std::abs(qBlue(p) - colour.blue()) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

}  // namespace velorn::testing
