// The reference for the window's start-up: the least a Qt Widgets program
// does to show a window, a label in a top-level widget.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("Velorn"));
  window.resize(600, 408);
  window.show();
  return app.exec();
}
