#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include "quiet_qt.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  // Also when CTest lists the tests, which happens without the tests' environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  velorn::testing::QuietExpectedQtMessages();
  QApplication app(argc, argv);
  velorn::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
