#pragma once

// The drawing of the selected row's (or pair's) most stable structure: the
// aligned letters with the paired bases marked, in a monospace font, its dG
// and Tm beside it, and a button that copies it as text.

#include <QList>
#include <QObject>
#include <QString>

#include "core/thermo/structure.h"

class QPlainTextEdit;
class QPushButton;

namespace velorn::primer_check {

// "Hairpin of F1:", "dG -1.20 kcal/mol at 37.00 °C, Tm 45.21 °C", then the
// drawing's lines, each ending with a line break; `what` names the
// structure ("Hairpin of F1").
QString StructureText(const QString& what, const thermo::Structure& structure, double temperature);

class StructureView : public QObject {
  Q_OBJECT

 public:
  StructureView(QPlainTextEdit& text, QPushButton& copy, QObject* parent);
  // Each structure with its title, one after the other.
  struct Shown {
    QString what;  // "Hairpin of F1"
    const thermo::Structure* structure;
  };
  void showStructures(const QList<Shown>& structures, double temperature);
  // A sentence instead of a drawing (nothing selected, none forms, ...).
  void showMessage(const QString& message);
  QString text() const;

 private:
  void show(const QString& text);

  QPlainTextEdit& text_;
  QPushButton& copy_;
};

}  // namespace velorn::primer_check
