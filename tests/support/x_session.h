#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "temp_dir.h"

namespace velorn::testing {

// A private X display with a window manager, for tests that must see what a
// user sees: Xvfb on a display number it picks itself (-displayfd), so
// parallel tests never collide, and openbox on it, which frames, places and
// focuses windows as a desktop does. Both end with the object; their logs
// and settings live in a temporary directory that goes too.
class XSession {
 public:
  // Whether openbox gives each new window the focus (its default), or
  // leaves it where it is, as focus-stealing prevention does on many
  // desktops for a program started while the user types elsewhere.
  enum class NewWindows { focused, notFocused };

  // Starts both, waiting at most a few seconds for each, on a screen of
  // `screen` ("WIDTHxHEIGHTxDEPTH", as Xvfb's -screen takes it). On failure
  // returns nothing and puts the reason in `whyNot`.
  static std::unique_ptr<XSession> Start(std::string& whyNot,
                                         NewWindows newWindows = NewWindows::focused,
                                         const std::string& screen = "1280x1024x24");
  static std::unique_ptr<XSession> Start(std::string& whyNot, const std::string& screen) {
    return Start(whyNot, NewWindows::focused, screen);
  }
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  XSession() = default;

  TempDir dir_;
  std::string display_;
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
};

}  // namespace velorn::testing
