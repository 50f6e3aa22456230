#include <gtest/gtest.h>

#include <QApplication>

#include "quiet_qt.h"

int main(int argc, char** argv) {
  // Test discovery runs this binary at build time, without the test's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  velorn::testing::QuietExpectedQtMessages();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
