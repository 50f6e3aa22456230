#pragma once

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <memory>

#include "scripted_dialogs.h"
#include "ui/velorn.h"

namespace velorn::testing {

// A shown, active main window with scripted dialogs, driven through its real
// widgets, which the tests find by their object names.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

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

  ScriptedDialogs dialogs;
  std::unique_ptr<TForm1> form;
};

}  // namespace velorn::testing
