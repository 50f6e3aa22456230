#pragma once

// What Qt says in every test run that is expected and tells nothing: the
// offscreen platform's notes that it cannot raise a window or pass size hints
// on, and the complaint about a missing XDG_RUNTIME_DIR. Header only: for the
// test mains that link Qt.

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace velorn::testing {

inline QtMessageHandler& PreviousQtHandler() {
  static QtMessageHandler previous = nullptr;
  return previous;
}

// Before the QApplication: a private runtime folder when there is none, and
// the offscreen platform's expected notes dropped; every other message goes
// on as before.
inline void QuietExpectedQtMessages() {
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QByteArray dir = "/tmp/runtime-velorn-tests-" + QByteArray::number(getuid());
    mkdir(dir.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", dir);
  }
  PreviousQtHandler() = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                                  const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")))
      return;
    if (QtMessageHandler previous = PreviousQtHandler()) previous(type, context, message);
  });
}

}  // namespace velorn::testing
