/*
 * Turns computed structures into plain text and keeps that text in a read-only editor with a copy
 * button. StructureText builds one block from title, figures and the strands labelled by
 * LabelledDrawing; showStructures joins the blocks, and both it and showMessage end in show(). The
 * editor itself holds the state: text() and the copy button read back whatever it displays,
 * messages included.
 */
#include "ui/primer_check/structure_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "core/numbers.h"
#include "core/thermo/structure.h"

namespace velorn::primer_check {
namespace {

QString fixed(double value) {
  return QString::fromStdString(FormatFixed(value, 2));
}

}  // namespace

const QString kHairpinArmNote =
    QStringLiteral("(The lower strand is the 3' arm of the same oligo, read from right to left.)");

QStringList LabelledDrawing(const thermo::Structure& structure, bool hairpin) {
  QStringList lines;
  for (std::size_t i = 0; i < structure.drawing.size(); ++i) {
    const QString line = QString::fromStdString(structure.drawing[i]);
    const bool first = i == 0;
    const bool last = i + 1 == structure.drawing.size();
    // Lines between the strands get three spaces, as wide as the "5' " label, so the pairing marks
    // stay under their bases.
    QString labelled = (first  ? QStringLiteral("5' ")
                        : last ? QStringLiteral("3' ")
                               : QStringLiteral("   ")) +
                       line;
    // A hairpin's strands meet at the loop: no end there.
    if (!hairpin && first) labelled += QStringLiteral(" 3'");
    if (!hairpin && last) labelled += QStringLiteral(" 5'");
    lines << labelled;
  }
  return lines;
}

QString StructureText(const QString& what, const thermo::Structure& structure, double temperature,
                      bool hairpin) {
  if (!structure.found) return what + QStringLiteral(": none forms.\n");
  // One arg() call with all the values fills the places in a single pass, so a "%2" inside a title
  // is left as it is.
  QString text = QStringLiteral("%1:\n\u0394G %2 kcal/mol at %3 \u00B0C, Tm %4 \u00B0C\n")
                     .arg(what, fixed(structure.dg), fixed(temperature), fixed(structure.tm));
  // A structure that was found but does not form still gets its figures and drawing, with this
  // sentence between them.
  if (!thermo::Forms(structure)) {
    text += QStringLiteral("Does not form: its Tm is below 0 \u00B0C.\n");
  }
  for (const QString& line : LabelledDrawing(structure, hairpin)) text += line + u'\n';
  if (hairpin) text += kHairpinArmNote + u'\n';
  return text;
}

StructureView::StructureView(QPlainTextEdit& text, QPushButton& copy, QObject* parent)
    : QObject(parent), text_(text), copy_(copy) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  text_.setFont(font);
  text_.setReadOnly(true);
  text_.setLineWrapMode(QPlainTextEdit::NoWrap);
  text_.setTabChangesFocus(true);
  // Read-only text still takes the keyboard, to select and copy a part.
  text_.setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  connect(&copy_, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(text_.toPlainText()); });
  showMessage(
      QStringLiteral("Select a primer to see its most stable structure, or two to see "
                     "their dimer."));
}

void StructureView::showStructures(const QList<Shown>& structures, double temperature) {
  QStringList texts;
  for (const Shown& shown : structures) {
    // The pointer must not be null, and is read only during this call.
    texts << StructureText(shown.what, *shown.structure, temperature, shown.hairpin);
  }
  // Each block ends with a line break, so the joining one leaves an empty line between two
  // structures.
  show(texts.join(u'\n'));
}

void StructureView::showMessage(const QString& message) {
  show(message);
}

// Laying out the text again costs more than comparing it.
void StructureView::show(const QString& text) {
  // Skipping an equal text also keeps the reader's selection, which setPlainText would clear.
  if (text_.toPlainText() != text) text_.setPlainText(text);
}

QString StructureView::text() const {
  return text_.toPlainText();
}

}  // namespace velorn::primer_check
