#pragma once

#include <QPushButton>
#include <array>

#include "core/oligo.h"
#include "core/probe.h"
#include "ui/fields.h"
#include "ui/user_dialogs.h"

namespace velorn {

// OligoPage bound to the controls of the Oligo analysis page.
class OligoPageBinding : public OligoPage {
 public:
  // `fields` in the order of OligoField.
  OligoPageBinding(std::array<EditField*, 11> fields, QPushButton& tmButton, UserDialogs& dialogs)
      : fields_(fields), tmButton_(tmButton), dialogs_(dialogs) {}

  std::string_view getText(OligoField field) override { return at(field).text(); }
  void setText(OligoField field, std::string_view text) override { at(field).setText(text); }
  void setTmButtonVisible(bool visible) override { tmButton_.setVisible(visible); }
  void showMessage(std::string_view text) override { dialogs_.showMessage(FromCoreText(text)); }

 private:
  EditField& at(OligoField field) { return *fields_[static_cast<std::size_t>(field)]; }

  std::array<EditField*, 11> fields_;
  QPushButton& tmButton_;
  UserDialogs& dialogs_;
};

// ProbePage bound to the controls of the Probe analysis page. The memo's
// lines are taken once per lineCount(), which every analysis calls before
// reading them, so a keystroke converts the memo's text only once.
class ProbePageBinding : public ProbePage {
 public:
  // `fields` in the order of ProbeField.
  ProbePageBinding(std::array<EditField*, 6> fields, MemoField& memo)
      : fields_(fields), memo_(memo) {}

  std::size_t lineCount() override {
    lines_.assign(memo_.text());
    return lines_.count();
  }
  std::string_view getLine(std::size_t index) override { return lines_.line(index); }
  std::string_view getText(ProbeField field) override { return at(field).text(); }
  void setText(ProbeField field, std::string_view text) override { at(field).setText(text); }

 private:
  EditField& at(ProbeField field) { return *fields_[static_cast<std::size_t>(field)]; }

  std::array<EditField*, 6> fields_;
  MemoField& memo_;
  MemoLines lines_;
};

}  // namespace velorn
