#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

class QLabel;
class QWidget;

namespace velorn {

// The background of the Options and Information windows, and of the About box.
inline constexpr QColor kTeal{0, 128, 128};
inline constexpr QColor kAboutBackground{0, 152, 151};

// A font whose size is the character height in pixels. The first family
// installed under its own name wins, else the last one, left to fontconfig's
// aliases: so "MS Sans Serif", "Arial" becomes the Arial-metric Liberation
// Sans on a machine without Microsoft's fonts, not fontconfig's much wider
// default for an unknown name.
QFont PixelFont(const QStringList& families, int pixels, bool bold = false);
QFont ArialFont(int pixels, bool bold = false);
// The dialogs' own font: MS Sans Serif, 11 pixels.
QFont DialogFont(bool bold = false);

// Gives a window its background colour, with black text. Children inherit it, so those that
// should keep the usual colours (the page control, scroll bars) are reset with
// KeepUsualColours.
void SetBackground(QWidget& window, const QColor& colour);
void KeepUsualColours(QWidget& widget);

// Widens or heightens a label that its text does not fit: the sizes given
// were measured with narrower faces than ours.
void FitToText(QLabel& label);

// Places a top-level window so that its client area is centred on its screen.
void CentreOnScreen(QWidget& window);

// A tab bar whose tabs all have one fixed size, whatever their captions.
class FixedTabBar : public QTabBar {
 public:
  explicit FixedTabBar(QSize tabSize, QWidget* parent = nullptr);

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;

 private:
  QSize tabSize_;
};

// The Options dialog's page control: a tab widget whose tabs are 120 x 20.
class PageControl : public QTabWidget {
 public:
  static constexpr QSize kTabSize{120, 20};
  explicit PageControl(QWidget* parent = nullptr);
};

}  // namespace velorn
