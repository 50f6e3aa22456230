#include "ui/selection_colours.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace velorn {
namespace {

class FocusWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      UpdateSelectionColours(*static_cast<QWidget*>(watched));
    }
    return false;
  }
};

}  // namespace

void ShowSelectionOnlyWithFocus(QWidget& field) {
  field.installEventFilter(new FocusWatcher(&field));
  UpdateSelectionColours(field);
}

void UpdateSelectionColours(QWidget& field) {
  // A line edit paints its selection in the colours of the window's state,
  // a memo in those of its own focus: both groups follow the focus here.
  const bool focused = field.hasFocus();
  const QPalette usual = QApplication::palette(&field);
  QPalette palette = field.palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setBrush(
        group, QPalette::Highlight,
        focused ? usual.brush(group, QPalette::Highlight) : palette.brush(group, QPalette::Base));
    palette.setBrush(group, QPalette::HighlightedText,
                     focused ? usual.brush(group, QPalette::HighlightedText)
                             : palette.brush(group, QPalette::Text));
  }
  if (palette == field.palette()) return;
  field.setPalette(palette);
  // A memo paints in its viewport, which a new palette does not repaint.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(&field)) area->viewport()->update();
}

}  // namespace velorn
