#pragma once

#include <QString>
#include <exception>
#include <new>

#include "core/errors.h"
#include "ui/fields.h"
#include "ui/user_dialogs.h"

namespace velorn {

// The common error report. Every handler is entered through run(): an error
// raised inside it ends the outermost handler at once and is shown in the
// error box; what the handler did before the failing step stays done. A
// handler started nested inside another (a field written from code) lets the
// error pass on, so it also ends the handler that wrote the field.
class HandlerGuard {
 public:
  explicit HandlerGuard(UserDialogs& dialogs) : dialogs_(dialogs) {}

  template <class Handler>
  void run(Handler&& handler) {
    if (depth_ > 0) {
      handler();
      return;
    }
    report(handler);
  }

  // A handler of an event the platform delivers on its own, also while
  // another handler runs (the close event that Exit's close() sends). Its
  // error is shown here and ends only this handler: it must not cross the
  // platform's event dispatch, which would leave the window half closed.
  template <class Handler>
  void runEvent(Handler&& handler) {
    report(handler);
  }

 private:
  template <class Handler>
  void report(Handler& handler) {
    QString error;
    ++depth_;
    try {
      handler();
    } catch (const PlatformError& failure) {
      // Error texts are core text, like everything the core and the file
      // layer produce; text() keeps a NUL byte that what() would stop at.
      error = FromCoreText(failure.text());
    } catch (const std::bad_alloc&) {
      error = QString::fromLatin1(kNotEnoughMemory);
    } catch (const std::exception& failure) {
      error = FromCoreText(failure.what());
    }
    --depth_;
    if (!error.isNull()) dialogs_.reportError(error);
  }

  UserDialogs& dialogs_;
  int depth_ = 0;
};

}  // namespace velorn
