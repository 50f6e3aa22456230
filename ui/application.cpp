#include "ui/application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QResource>
#include <QWidget>
#include <cstring>
#include <optional>
#include <utility>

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
// the desktop installs), already in the plain ARGB that X's icon property
// takes: premultiplied they are the pixmaps the PNGs give, and the window
// hands them to X at its creation without decoding or converting any.
QIcon programIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QResource pixels(QStringLiteral(":/velorn/velorn-%1.argb").arg(size));
    if (pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64{size} * size * 4) {
      continue;
    }
    const QImage image(pixels.data(), size, size, size * 4, QImage::Format_ARGB32);
    icon.addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
  }
  return icon;
}

// Asks for the icon at the first question about its pictures and passes
// every question on to it.
class IconOnFirstUseEngine final : public QIconEngine {
 public:
  explicit IconOnFirstUseEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // The rectangle is already the icon's aligned size; centring keeps it.
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return icon().pixmap(size / scale, scale, mode, state);
  }
  void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
    icon().addPixmap(pixmap, mode, state);
  }
  void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
               QIcon::State state) override {
    icon().addFile(fileName, size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  QString iconName() override { return icon().name(); }
  bool isNull() override { return icon().isNull(); }
  QString key() const override { return QStringLiteral("IconOnFirstUseEngine"); }
  QIconEngine* clone() const override { return new IconOnFirstUseEngine(*this); }

 private:
  QIcon& icon() {
    if (!icon_) icon_ = make_();
    return *icon_;
  }

  std::function<QIcon()> make_;
  std::optional<QIcon> icon_;
};

// The classic flat style, whose menu-bar extension icon (shown only when the
// menus do not fit on one line, which the program's never do) is decoded at
// its first showing instead of in every menu bar's constructor.
class ProgramStyle final : public QProxyStyle {
 public:
  ProgramStyle() : QProxyStyle(QStringLiteral("Windows")) {}

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (icon != SP_ToolBarHorizontalExtensionButton || option) {
      return QProxyStyle::standardIcon(icon, option, widget);
    }
    return IconOnFirstUse([style = QPointer<const ProgramStyle>(this), icon,
                           widget = QPointer<const QWidget>(widget)] {
      return style ? style->QProxyStyle::standardIcon(icon, nullptr, widget)
                   : QApplication::style()->standardIcon(icon, nullptr, widget);
    });
  }
};

}  // namespace

QIcon IconOnFirstUse(std::function<QIcon()> make) {
  return QIcon(new IconOnFirstUseEngine(std::move(make)));
}

void SetProgramIcon() {
  QApplication::setWindowIcon(programIcon());
}

void SetUpApplication(bool keepStyle, ProgramIconAt icon) {
  // The application name, not a display name: Qt would add a display name
  // to every caption, and the captions must read exactly as given.
  QApplication::setApplicationName(QStringLiteral("Velorn"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.velorn.Velorn"));
  if (icon == ProgramIconAt::setUp) SetProgramIcon();
  // The classic flat style: the look of the program's origins, and it paints
  // a keystroke's changed fields in less than half the time of Fusion's
  // rounded, antialiased frames.
  if (!keepStyle) QApplication::setStyle(new ProgramStyle);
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
