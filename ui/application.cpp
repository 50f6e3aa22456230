#include "ui/application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <cstring>

namespace velorn {
namespace {

// Faces for the menus, message boxes and file dialogs when the desktop's own
// is monospace, most common on Debian first.
constexpr const char* kProportionalFaces[] = {"DejaVu Sans",        "Liberation Sans", "Noto Sans",
                                              "Cantarell",          "Nimbus Sans",     "FreeSans",
                                              "Bitstream Vera Sans"};

bool isProportional(const QString& family) {
  return !QFontDatabase::isFixedPitch(family) &&
         !QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
}

// Without a desktop theme Qt asks fontconfig for "Sans Serif", and fontconfig
// answers with the best face it has, which on a system with only Liberation
// fonts is Liberation Mono. The controls whose fonts the window fixes keep
// them (their style sheet and the dialogs set each one); this is the face of
// everything else.
void useProportionalFont() {
  QFont font = QApplication::font();
  if (!QFontInfo(font).fixedPitch()) return;
  QString chosen;
  for (const char* face : kProportionalFaces) {
    const QString family = QString::fromLatin1(face);
    if (QFontDatabase::hasFamily(family) && isProportional(family)) {
      chosen = family;
      break;
    }
  }
  if (chosen.isEmpty()) {
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
      if (isProportional(family) && !QFontDatabase::isPrivateFamily(family)) {
        chosen = family;
        break;
      }
    }
  }
  if (chosen.isEmpty()) return;  // only monospace faces installed: nothing better to take
  font.setFamilies({chosen});
  QApplication::setFont(font);
}

// The window icon from the pixels the build took from its PNGs (the files
// the desktop installs), already in the pixmap's format: the same pixmaps as
// the PNGs give, without decoding eight of them before the window shows.
QIcon programIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QResource pixels(QStringLiteral(":/velorn/velorn-%1.argb").arg(size));
    if (pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64{size} * size * 4) {
      continue;
    }
    const QImage image(pixels.data(), size, size, size * 4, QImage::Format_ARGB32_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace

void SetUpApplication(bool keepStyle) {
  // The application name, not a display name: Qt would add a display name
  // to every caption, and the captions must read exactly as given.
  QApplication::setApplicationName(QStringLiteral("Velorn"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.velorn.Velorn"));
  QApplication::setWindowIcon(programIcon());
  // The classic flat style: the look of the program's origins, and it paints
  // a keystroke's changed fields in less than half the time of Fusion's
  // rounded, antialiased frames.
  if (!keepStyle) QApplication::setStyle(QStringLiteral("Windows"));
  useProportionalFont();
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
