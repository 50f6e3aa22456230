// The screen tests' main: a private X display with openbox before Qt starts,
// so that QApplication connects to it; the tests skip, saying why, when the
// display cannot start. A binary may ask for another screen size with
// VELORN_SCREEN_SIZE ("1024x600x24", a laptop's).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "screen_fixture.h"
#include "ui/application.h"
#include "x_session.h"

namespace velorn::testing {

QString& ScreenUnavailableReason() {
  static QString reason = QStringLiteral("the screen tests were not started by their own main");
  return reason;
}

}  // namespace velorn::testing

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  std::unique_ptr<velorn::testing::XSession> session;
  std::string whyNot = "only listing the tests";
  // Listing the tests needs no display; running one starts its own.
#ifdef VELORN_SCREEN_SIZE
  if (!listing) session = velorn::testing::XSession::Start(whyNot, VELORN_SCREEN_SIZE);
#else
  if (!listing) session = velorn::testing::XSession::Start(whyNot);
#endif
  if (session) {
    setenv("DISPLAY", session->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    velorn::testing::ScreenUnavailableReason().clear();
  } else {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    velorn::testing::ScreenUnavailableReason() = QString::fromStdString(whyNot);
  }
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QByteArray dir = "/tmp/runtime-velorn-tests-" + QByteArray::number(getuid());
    mkdir(dir.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", dir);
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    velorn::SetUpApplication();
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  session.reset();
  return result;
}
