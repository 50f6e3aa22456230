#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <ostream>
#include <string>

namespace velorn::testing {

// A stand-in for the main window: the dialogs are its children, as in the
// program, and go with it.
struct Owner {
  QWidget widget;
};

// A named child, or null when there is none.
template <class Widget>
Widget* Child(const QObject& parent, const char* name) {
  return parent.findChild<Widget*>(QString::fromLatin1(name));
}

// Opens the dialog modally (without blocking the test) and makes it the
// active window, so key presses go where a user's would.
void OpenActive(QDialog& dialog);

// Sends one key press and release to whatever widget has the focus.
void PressKey(Qt::Key key);

// The colour of one pixel of the rendered widget.
QColor PixelAt(QWidget& widget, QPoint point);

// The family the font resolves to on this machine.
QString ResolvedFamily(const QFont& font);

// Geometry relative to the top-level window, for checks of nested controls.
QRect RectInWindow(const QWidget& widget);

}  // namespace velorn::testing

// Readable failure output.
inline std::ostream& operator<<(std::ostream& out, const QString& text) {
  return out << '"' << text.toStdString() << '"';
}
inline std::ostream& operator<<(std::ostream& out, const QRect& r) {
  return out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline std::ostream& operator<<(std::ostream& out, const QSize& s) {
  return out << s.width() << "x" << s.height();
}
inline std::ostream& operator<<(std::ostream& out, const QColor& c) {
  return out << "rgb(" << c.red() << "," << c.green() << "," << c.blue() << ")";
}
