#pragma once

// What each column of the Primers table shows: which figure of a row, which
// flags colour it, and the colours and icons that mark a cell. The columns
// are PrimerTableModel's.

#include <QColor>
#include <QIcon>
#include <QString>
#include <optional>

#include "core/thermo/structure.h"
#include "ui/primer_check/primer_analysis.h"
#include "ui/primer_check/primer_flags.h"

namespace velorn::primer_check {

// Okabe and Ito's orange, lightened so black text stays readable; the icon and
// the Flags column say the same without colour.
extern const QColor kFlagColour;
// Rows whose figures cannot be computed.
extern const QColor kProblemColour;
extern const QColor kPlaceholderColour;

extern const QString kWaitingText;      // "…" while being computed
extern const QString kNoStructureText;  // "—" when none forms

// A warning triangle with "!" for a flagged cell; a crossed circle for a row
// that cannot be computed. Shapes, so they do not depend on seeing colour.
const QIcon& FlagIcon();
const QIcon& ProblemIcon();

bool IsStructureColumn(int column);  // hairpin and dimer dG and Tm
bool IsFigureColumn(int column);     // right-aligned numbers: length to the bound %
bool IsDgColumn(int column);

// The structure behind a structure column.
const std::optional<thermo::Structure>& StructureOfColumn(const PrimerFigures& figures, int column);
// The figure of a column; a structure that does not form counts as the
// least stable one (dG +inf, Tm -inf) so it sorts beside the weak ones.
std::optional<double> FigureOfColumn(const PrimerFigures& figures, int column);

// Whether a flag colours the cells of a column.
bool FlagMarks(FlagKind kind, int column);

}  // namespace velorn::primer_check
