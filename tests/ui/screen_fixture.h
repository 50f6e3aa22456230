#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "window_fixture.h"

namespace velorn::testing {

// Why the screen tests cannot run, or "" when they run on a private X
// display with a window manager (set by the screen test main).
QString& ScreenUnavailableReason();

// The main window shown on a real X display under openbox. What the tests
// check is read back from the X server's screen after the event loop ran,
// never by painting a widget again: a colour set without a repaint is then
// seen as the user sees it, stale.
class ScreenTest : public WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The pixels the screen shows where `widget` lies.
  static QImage onScreen(const QWidget& widget);
  // Runs the event loop until the screen shows what `shows` looks for, for at
  // most a few seconds; false if it never does. The last grab goes to `last`.
  static bool waitForScreen(const QWidget& widget, const std::function<bool(const QImage&)>& shows,
                            QImage* last = nullptr);
};

// The darkest grey level (0 black .. 255 white) of an image: its text colour.
int DarkestGrey(const QImage& image);
// How many pixels are drawn in (or near) this colour.
int PixelsNear(const QImage& image, QColor colour, int tolerance = 24);

}  // namespace velorn::testing
