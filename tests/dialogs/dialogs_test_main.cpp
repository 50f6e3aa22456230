#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  // Also when CTest lists the tests, which happens without the tests' environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", "/tmp/runtime-velorn-tests");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velorn"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
