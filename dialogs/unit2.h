#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutBox;
}

namespace velorn {

// The About box `AboutBox`: no border and no caption bar. Its OK button is
// the only control that takes the focus, so Enter and Space close it too.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  ~TAboutBox() override;

 public Q_SLOTS:
  // Part of the form's interface but bound to nothing: the OK button closes
  // the box through its result alone.
  void OKButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TAboutBox> ui_;
};

}  // namespace velorn
