#pragma once

// The drawing of the selected row's (or pair's) most stable structure: the
// aligned letters with the paired bases marked, in a monospace font, its dG
// and Tm beside it, and a button that copies it as text.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/thermo/structure.h"

class QPlainTextEdit;
class QPushButton;

namespace velorn::primer_check {

// "Hairpin of F1:", "dG -1.20 kcal/mol at 37.00 °C, Tm 45.21 °C", then the
// drawing's lines, each ending with a line break; `what` names the
// structure ("Hairpin of F1"). The drawing's ends are labelled: 5' before the
// upper strand, 3' before the lower one (written 3' to 5'), and for a dimer
// the other ends after them. A hairpin's lower strand is its own 3' arm,
// folded back at the loop on the right: a last line says it reads from right
// to left.
QString StructureText(const QString& what, const thermo::Structure& structure, double temperature,
                      bool hairpin = false);
// The drawing's lines with their end labels, as StructureText shows them.
QStringList LabelledDrawing(const thermo::Structure& structure, bool hairpin);
// The line under a hairpin's drawing.
extern const QString kHairpinArmNote;

class StructureView : public QObject {
  Q_OBJECT

 public:
  StructureView(QPlainTextEdit& text, QPushButton& copy, QObject* parent);
  // Each structure with its title, one after the other.
  struct Shown {
    QString what;  // "Hairpin of F1"
    const thermo::Structure* structure;
    bool hairpin = false;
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
