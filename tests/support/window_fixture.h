#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "dialogs/u_options.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "ui/velorn.h"

// QString in test failures as readable UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace velorn::testing {

// The one top-level window of its kind (a Tools menu window), or nullptr; a
// second one fails the test.
template <class Window>
Window* OnlyTopLevel() {
  Window* found = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* w = qobject_cast<Window*>(top)) {
      EXPECT_EQ(nullptr, found) << "two windows of one kind";
      found = w;
    }
  }
  return found;
}

// A shown, active main window with scripted dialogs, driven through its real
// widgets, which the tests find by their object names.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the window by a new one started as the program starts it: with
  // this first command-line argument, followed by the other three windows,
  // then shown and activated.
  void startWindow(std::optional<std::string> firstArgument = std::nullopt);
  Toptions& options();

  template <class Widget = QWidget>
  Widget& widget(const char* name) {
    auto* found = form->findChild<Widget*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("no widget ") + name);
    return *found;
  }
  QLineEdit& edit(const char* name) { return widget<QLineEdit>(name); }
  QPlainTextEdit& memo(const char* name) { return widget<QPlainTextEdit>(name); }
  QString text(const char* name) { return edit(name).text(); }

  // Key by key, as the user types, into the field after giving it the focus;
  // "\n" presses Return.
  void type(QWidget& target, const QString& keys);
  // Replaces the whole text by typing: select all, then the keys (or Delete).
  void retype(QLineEdit& target, const QString& keys);
  void click(const char* button);
  void showPage(int index);
  // Ctrl+<key> pressed in the focused widget.
  void pressCtrl(QWidget& target, Qt::Key key);

  // Each test runs in a fresh current directory, where the window reads and
  // writes its settings file; the previous one is restored afterwards.
  std::unique_ptr<TempDir> workDir;
  std::filesystem::path previousDir;
  ScriptedDialogs dialogs;
  std::unique_ptr<TForm1> form;
  // Whether startWindow leaves the other windows to be made at their first
  // use, as the program does, instead of making them at once.
  bool dialogsOnFirstUse = false;
};

}  // namespace velorn::testing
