#include "ui/application.h"

#include <QApplication>
#include <QIcon>
#include <cstring>

namespace velorn {

void SetUpApplication(bool keepStyle) {
  // The application name, not a display name: Qt would add a display name
  // to every caption, and the captions must read exactly as given.
  QApplication::setApplicationName(QStringLiteral("Velorn"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.velorn.Velorn"));
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/velorn/velorn-%1.png").arg(size));
  }
  QApplication::setWindowIcon(icon);
  // The classic flat style: the look of the program's origins, and it paints
  // a keystroke's changed fields in less than half the time of Fusion's
  // rounded, antialiased frames.
  if (!keepStyle) QApplication::setStyle(QStringLiteral("Windows"));
}

bool UserChoosesStyle(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE")) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-style", 6) == 0 || std::strncmp(argv[i], "--style", 7) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace velorn
