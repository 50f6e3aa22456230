#include "dialogs/dialog_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QProxyStyle>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace velorn {

QFont PixelFont(const QStringList& families, int pixels, bool bold) {
  QFont font;
  // QFont::setFamilies would hand a missing first family to fontconfig, which
  // answers with its default face, so the choice is made here.
  QString chosen = families.isEmpty() ? QString() : families.back();
  for (const QString& family : families) {
    if (QFontDatabase::hasFamily(family)) {
      chosen = family;
      break;
    }
  }
  font.setFamily(chosen);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QFont ArialFont(int pixels, bool bold) {
  return PixelFont({QStringLiteral("Arial")}, pixels, bold);
}

QFont DialogFont(bool bold) {
  return PixelFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Arial")},
                   11, bold);
}

void SetBackground(QWidget& window, const QColor& colour) {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, colour);
  // Black on the fixed colour whatever the desktop's theme.
  palette.setColor(QPalette::WindowText, Qt::black);
  window.setPalette(palette);
}

void KeepUsualColours(QWidget& widget) {
  // Each colour set by hand: a palette whose roles are not marked as set
  // would still inherit the window's colour.
  const QPalette usual = QApplication::palette(&widget);
  QPalette palette;
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      palette.setBrush(g, r, usual.brush(g, r));
    }
  }
  widget.setPalette(palette);
}

void FitToText(QLabel& label) {
  const QSize wanted = label.sizeHint();
  label.resize(std::max(label.width(), wanted.width()), std::max(label.height(), wanted.height()));
}

void CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = window.screen()) {
    // setGeometry places the client area; move() would place the frame,
    // which the window manager adds only from the second showing on, so the
    // window would come up a title bar lower each time after the first.
    window.setGeometry(
        QRect(screen->availableGeometry().center() - window.rect().center(), window.size()));
  }
}

namespace {

// The usual style with less room beside a tab's caption, so that the longest
// caption fits a 120-pixel tab.
class NarrowTabStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return kCaptionMargin;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  static constexpr int kCaptionMargin = 4;  // pixels, both sides together
};

}  // namespace

FixedTabBar::FixedTabBar(QSize tabSize, QWidget* parent) : QTabBar(parent), tabSize_(tabSize) {
  auto* style = new NarrowTabStyle;
  style->setParent(this);
  setStyle(style);
  setElideMode(Qt::ElideNone);
  setUsesScrollButtons(false);
  setExpanding(false);
}

QSize FixedTabBar::tabSizeHint(int /*index*/) const {
  return tabSize_;
}
QSize FixedTabBar::minimumTabSizeHint(int /*index*/) const {
  return tabSize_;
}

// The bar must be in place before uic adds the pages.
PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
  setTabBar(new FixedTabBar(kTabSize, this));
}

}  // namespace velorn
