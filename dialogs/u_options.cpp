/*
 * Keeps the speller settings as text in three edit fields and converts between the widgets'
 * Unicode and the callers' Windows-1252 at each access. No copy is held beside the fields, so a
 * getter returns whatever is typed at that moment, unchecked, even while the dialog is hidden.
 */
#include "dialogs/u_options.h"

#include <QLineEdit>

#include "core/cp1252.h"
#include "dialogs/dialog_look.h"
#include "ui_u_options.h"

namespace velorn {
namespace {

// Goes through UTF-8, which is what toStdString yields and Utf8ToCp1252 takes.
std::string FieldText(const QLineEdit& field) {
  return Utf8ToCp1252(field.text().toStdString());
}

void SetFieldText(QLineEdit& field, std::string_view cp1252) {
  field.setText(QString::fromStdString(Cp1252ToUtf8(cp1252)));
}

}  // namespace

Toptions::Toptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::Toptions>()) {
  ui_->setupUi(this);
  setFont(DialogFont());
  SetBackground(*this, kTeal);
  // The pages keep the usual face colour; only the window around them is teal.
  KeepUsualColours(*ui_->PageControl1);
  for (QWidget* page : {ui_->TabSheet1, ui_->TabSheet2}) page->setAutoFillBackground(true);
  ui_->Button1->setFont(ArialFont(12));
  for (QLabel* label : {ui_->Label1, ui_->Label2, ui_->Label4}) label->setFont(ArialFont(13));
  // Runs after the fonts are set, since the size hint depends on them. Labels only grow: one 40
  // pixels wide with a hint of 52 becomes 52, with a hint of 30 it stays 40.
  for (QLabel* label : {ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4, ui_->Label5}) {
    FitToText(*label);
  }
  // The reference choice was never bound to anything, so its page shows empty.
  ui_->RadioGroup1->hide();
  ui_->RadioButton1->hide();
  ui_->RadioButton2->hide();
  connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Ui::Toptions is complete only in this file, and the unique_ptr needs that to delete it.
Toptions::~Toptions() = default;

std::string Toptions::edit1Text() const {
  return FieldText(*ui_->Edit1);
}
std::string Toptions::edit2Text() const {
  return FieldText(*ui_->Edit2);
}
std::string Toptions::edit3Text() const {
  return FieldText(*ui_->Edit3);
}
void Toptions::setEdit1Text(std::string_view cp1252) {
  SetFieldText(*ui_->Edit1, cp1252);
}
void Toptions::setEdit2Text(std::string_view cp1252) {
  SetFieldText(*ui_->Edit2, cp1252);
}
void Toptions::setEdit3Text(std::string_view cp1252) {
  SetFieldText(*ui_->Edit3, cp1252);
}

void Toptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
}

}  // namespace velorn
