/*
 * Dresses the generated form once in the constructor with fonts, background and picture, ties its
 * button to accept, and recentres the box at each show.
 */
#include "dialogs/unit2.h"

#include <QPixmap>

#include "dialogs/dialog_look.h"
#include "dialogs/helix_picture.h"
#include "ui_unit2.h"

namespace velorn {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::TAboutBox>()) {
  ui_->setupUi(this);
  setFont(DialogFont());
  SetBackground(*this, kAboutBackground);
  ui_->ProductName->setFont(ArialFont(16, true));
  ui_->Version->setFont(DialogFont(true));
  ui_->Credits->setFont(DialogFont(true));
  ui_->Button1->setFont(ArialFont(12));
  for (QLabel* label : {ui_->ProductName, ui_->Version, ui_->Credits}) FitToText(*label);
  ui_->ProgramIcon->setPixmap(QPixmap::fromImage(DrawHelixPicture()));
  connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because the header only forward-declares Ui::TAboutBox, and unique_ptr needs the
// complete type to delete it.
TAboutBox::~TAboutBox() = default;

void TAboutBox::OKButtonClick() {}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
}

}  // namespace velorn
