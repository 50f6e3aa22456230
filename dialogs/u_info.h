#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class Tinfo;
}

namespace velorn {

// The Information window `info`: fixed dialog border without a close box,
// holding the help text in a read-only field. Its OK button (or Enter, or
// Esc) closes it; the scroll position stays for the next showing.
class Tinfo : public QDialog {
  Q_OBJECT

 public:
  explicit Tinfo(QWidget* parent = nullptr);
  ~Tinfo() override;

  // The help text, one entry per line of `memo_info`.
  static QStringList helpLines();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::Tinfo> ui_;
};

}  // namespace velorn
