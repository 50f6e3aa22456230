/*
 * Maps the columns of the primer table to the figures, flags and marks that belong in them.
 * FigureOfColumn turns a row's PrimerFigures and a column into one number, handing the hairpin and
 * dimer columns on to StructureOfColumn. FlagMarks goes the other way, from a kind of flag to the
 * cells it colours. The column tests compare against ranges of PrimerTableModel's column
 * constants, so they depend on the order of those constants. The two icons are painted in code on
 * first use and then shared.
 */
#include "ui/primer_check/primer_columns.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <limits>

#include "ui/primer_check/primer_table_model.h"

namespace velorn::primer_check {

const QColor kFlagColour(255, 214, 140);
const QColor kProblemColour(215, 215, 215);
const QColor kPlaceholderColour(128, 128, 128);

const QString kWaitingText = QStringLiteral("\u2026");
const QString kNoStructureText = QStringLiteral("\u2014");

namespace {

QIcon drawnIcon(bool warning) {
  QPixmap pixmap(16, 16);
  // A new pixmap starts with undefined contents, so it is cleared before anything is painted on
  // it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1.2));
  if (warning) {
    // A triangle with "!": the shape of a warning sign.
    QPainterPath triangle;
    triangle.moveTo(8, 1.5);
    triangle.lineTo(15, 14.5);
    triangle.lineTo(1, 14.5);
    triangle.closeSubpath();
    painter.setBrush(QColor(230, 159, 0));
    painter.drawPath(triangle);
    painter.drawLine(QPointF(8, 6), QPointF(8, 10));
    painter.drawPoint(QPointF(8, 12.5));
  } else {
    // A circle with a cross: cannot be computed.
    painter.setBrush(QColor(160, 160, 160));
    // The 1.2 wide pen reaches 0.6 beyond the outline, so a circle from 1.5 to 14.5 covers 0.9 to
    // 15.1 and is not cut off at 16.
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
  }
  return QIcon(pixmap);
}

}  // namespace

const QIcon& FlagIcon() {
  // Built at the first call rather than at program start, because a QPixmap needs the running
  // QGuiApplication.
  static const QIcon icon = drawnIcon(true);
  return icon;
}

const QIcon& ProblemIcon() {
  static const QIcon icon = drawnIcon(false);
  return icon;
}

bool IsStructureColumn(int column) {
  // A new column placed between these two constants counts as a structure column, and
  // StructureOfColumn then needs a case for it.
  return column >= PrimerTableModel::kHairpinDg && column <= PrimerTableModel::kSelfEndTm;
}

bool IsFigureColumn(int column) {
  return column >= PrimerTableModel::kLength && column <= PrimerTableModel::kBound;
}

const std::optional<thermo::Structure>& StructureOfColumn(const PrimerFigures& figures,
                                                          int column) {
  switch (column) {
    case PrimerTableModel::kHairpinDg:
    case PrimerTableModel::kHairpinTm:
      return figures.hairpin;
    case PrimerTableModel::kSelfDg:
    case PrimerTableModel::kSelfTm:
      return figures.selfAny;
    // Every other column lands here, even one without a structure, so check IsStructureColumn
    // first as FigureOfColumn does.
    default:
      return figures.selfEnd;
  }
}

bool IsDgColumn(int column) {
  return column == PrimerTableModel::kHairpinDg || column == PrimerTableModel::kSelfDg ||
         column == PrimerTableModel::kSelfEndDg;
}

std::optional<double> FigureOfColumn(const PrimerFigures& figures, int column) {
  switch (column) {
    case PrimerTableModel::kLength:
      if (figures.length) return *figures.length;
      return std::nullopt;
    case PrimerTableModel::kGc:
      return figures.gcPercent;
    case PrimerTableModel::kTm:
      return figures.tm;
    case PrimerTableModel::kWholeTm:
      return figures.wholeTm;
    case PrimerTableModel::kOligoPageTm:
      return figures.oligoPageTm;
    case PrimerTableModel::kEndStability:
      return figures.endStability;
    case PrimerTableModel::kBound:
      return figures.boundPercent;
    default:
      break;
  }
  if (!IsStructureColumn(column)) return std::nullopt;
  const auto& structure = StructureOfColumn(figures, column);
  // No structure at all means no figure, which differs from a computed structure that was not
  // found.
  if (!structure) return std::nullopt;
  if (!structure->found) {
    // In ascending order a dG of -3.2 comes before +inf, while a Tm of 40 comes after -inf.
    const double inf = std::numeric_limits<double>::infinity();
    return IsDgColumn(column) ? inf : -inf;
  }
  return IsDgColumn(column) ? structure->dg : structure->tm;
}

bool FlagMarks(FlagKind kind, int column) {
  switch (kind) {
    case FlagKind::gcContent:
      return column == PrimerTableModel::kGc;
    case FlagKind::hairpin:
      return column == PrimerTableModel::kHairpinDg || column == PrimerTableModel::kHairpinTm;
    case FlagKind::selfDimer:
      return column == PrimerTableModel::kSelfDg || column == PrimerTableModel::kSelfTm;
    case FlagKind::selfEnd:
      return column == PrimerTableModel::kSelfEndDg || column == PrimerTableModel::kSelfEndTm;
    case FlagKind::primerTm:
      return column == PrimerTableModel::kTm;
    case FlagKind::endStability:
      return column == PrimerTableModel::kEndStability;
    // These three concern the bases themselves and have no figure column, so they mark the
    // sequence.
    case FlagKind::clamp:
    case FlagKind::run:
    case FlagKind::repeat:
      return column == PrimerTableModel::kSequence;
  }
  return false;
}

}  // namespace velorn::primer_check
