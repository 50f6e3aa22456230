#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class Toptions;
}

namespace velorn {

// The Options dialog `options`: fixed dialog border with a close box only.
//
// Its three edit fields on the "Seq. speller" page are the program's only
// store of the speller settings, as text: Edit1 the delay between bases (ms),
// Edit2 the group size, Edit3 the delay between groups (ms). Nothing is
// checked here and there is no Cancel: OK, the close box and Esc all keep
// what was typed. The dialog opens first on the "Thermodynamic param." page,
// later on the page shown when it last closed.
class Toptions : public QDialog {
  Q_OBJECT

 public:
  explicit Toptions(QWidget* parent = nullptr);
  ~Toptions() override;

  // The fields' texts as Windows-1252 bytes, as the settings file and the
  // speller take them. A character the code page cannot hold reads as "?".
  std::string edit1Text() const;
  std::string edit2Text() const;
  std::string edit3Text() const;
  void setEdit1Text(std::string_view cp1252);
  void setEdit2Text(std::string_view cp1252);
  void setEdit3Text(std::string_view cp1252);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::Toptions> ui_;
};

}  // namespace velorn
