/*
 * Builds the help text from two fixed blocks of lines with a formatted table of base symbols
 * between them, and shows it in a teal window. The constructor does all the work once: it creates
 * the widgets, sets fonts and colours, then fills the memo from helpLines(). Later showings only
 * centre the window again.
 */
#include "dialogs/u_info.h"

#include <QPalette>
#include <QScrollBar>
#include <array>

#include "dialogs/dialog_look.h"
#include "ui_u_info.h"

namespace velorn {
namespace {

// The IUPAC table of the help text: symbol in column 3, meaning from column
// 14, bases from column 27.
struct IupacRow {
  // Symbol, meaning and bases are read as Latin-1, so they must stay plain ASCII.
  const char* symbol;
  // At most 12 characters: starting in column 14, a longer meaning would leave no blank before the
  // bases in column 27. The longest now, "pYrimidine", has 10.
  const char* meaning;
  // Must be "" and not null, since IupacLine reads its first character.
  const char* bases;  // empty for the four plain bases
};

// The array size must equal the number of rows: a spare element would hold null pointers, which
// IupacLine dereferences. Rows are printed in this order.
constexpr std::array<IupacRow, 15> kIupacRows{{
    {"A", "Adenine", ""},
    {"G", "Guanine", ""},
    {"C", "Cytosine", ""},
    {"T", "Thymine", ""},
    {"Y", "pYrimidine", "(C or T)"},
    {"R", "puRine", "(A or G)"},
    {"W", "\"Weak\"", "(A or T)"},
    {"S", "\"Strong\"", "(C or G)"},
    {"K", "\"Keto\"", "(T or G)"},
    {"M", "aMino", "(C or A)"},
    {"B", "not A", "(C or G or T)"},
    {"D", "not C", "(A or G or T)"},
    {"H", "not G", "(A or C or T)"},
    {"V", "not T", "(A or C or G)"},
    {"N", "unknown", "(A or C or G or T)"},
}};

// Columns count from 1, so text is padded to one character less. Column 14 is also where "Meaning"
// starts in the heading that ends kHeadLines.
constexpr int kMeaningColumn = 14;
constexpr int kBasesColumn = 27;

// Pads with blanks up to each column. For W, "  W" is 3 characters and is padded to 13, the quoted
// meaning fills columns 14 to 19, and after padding to 26 "(A or T)" starts in column 27. A plain
// base such as A ends after its meaning, with no trailing blanks. leftJustified never cuts a text
// that is already too long.
QString IupacLine(const IupacRow& row) {
  QString line = QStringLiteral("  ") + QLatin1String(row.symbol);
  line = line.leftJustified(kMeaningColumn - 1) + QLatin1String(row.meaning);
  if (*row.bases != '\0') line = line.leftJustified(kBasesColumn - 1) + QLatin1String(row.bases);
  return line;
}

// Lines of the text before the IUPAC table. Blanks at line ends are part of
// the text.
constexpr const char* kHeadLines[] = {
    "Velorn v.2.22    Aug 11, 1999",
    "",
    " ",
    "",
    "",
    "Introduction",
    "",
    "This program can be used to calculate melting ",
    "temperatures of oligonucleotide or longer sequences ",
    "(first and second pages).",
    "Velorn can also convert and complement plain text ",
    "sequences (third page).",
    "",
    "",
    "How to use this program",
    "",
    "Oligo analysis page",
    "-------------------",
    "Write the 5'-3' oligonucleotide sequence in the ",
    "seq window (up to 50 bases) then the program ",
    "calculates according to the nearest ",
    "neightboors formula (1,2) the oligonucleotide's Tm",
    "",
    "You can indicate degenerations between parenthesis ",
    "or according to the IUPAC recommandations (see ",
    "above). In this case, you must clic on the \"Tm ",
    "determination\" button to calculate the minimal and ",
    "maximal Tm of the ",
    "degenerated oligonucleotide.",
    "",
    "If you have a sound card, Velorn can read you the ",
    "sequence.",
    "For this, simply push the \"Read\" button.",
    "",
    "You can save oligonucleotide or export results to a file.",
    "",
    "Seq. analysis page",
    "------------------",
    "",
    "Write the sequence in the main window. The program",
    "calculate in real-time hybridization parameters.",
    "",
    "You can save sequences or export result to a file.",
    "",
    "RevComp page",
    "-----------",
    "",
    "Write in the seq window the sequence to revert and ",
    "complement then push the \"revert-complement\" button.",
    "",
    "",
    "IUPAC recommandations for the representation of ",
    "oligonucleotide sequences:",
    "",
    "Symbol       Meaning",
    "------       -------",
};

// The papers the calculations follow: the nearest-neighbour Tm (1, 2) and the
// long-probe formula (3). Each line stays under 55 characters.
constexpr const char* kReferenceLines[] = {
    "REFERENCES:",
    "",
    "1) Rychlik W., Spencer W.J. and Rhoads R.E. (1990)",
    "   Optimization of the annealing temperature for",
    "   DNA amplification in vitro.",
    "   Nucleic Acids Research 18, 21:6409-6412.",
    "",
    "2) Breslauer K.J., Frank R., Bl\u00f6cker H. and",
    "   Marky L.A. (1986) Predicting DNA duplex",
    "   stability from the base sequence.",
    "   Proc. Natl. Acad. Sci. USA 83:3746-3750.",
    "",
    "3) Meinkoth J. and Wahl G. (1984) Hybridization of",
    "   nucleic acids immobilized on solid supports.",
    "   Analytical Biochemistry 138:267-284.",
};

}  // namespace

// The table rows must follow kHeadLines directly, because its last two lines are their heading.
// The reference lines need the UTF-8 decoding for the o-umlaut in one author's name.
QStringList Tinfo::helpLines() {
  QStringList lines;
  for (const char* line : kHeadLines) lines << QString::fromUtf8(line);
  for (const IupacRow& row : kIupacRows) lines << IupacLine(row);
  lines << QString() << QString();
  for (const char* line : kReferenceLines) lines << QString::fromUtf8(line);
  return lines;
}

Tinfo::Tinfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::Tinfo>()) {
  ui_->setupUi(this);
  setFont(DialogFont());
  SetBackground(*this, kTeal);
  ui_->Button1->setFont(ArialFont(11));

  QPlainTextEdit& memo = *ui_->memo_info;
  // A fixed-pitch face is needed: the table's columns are lined up with blanks alone.
  memo.setFont(PixelFont({QStringLiteral("Courier New")}, 13));
  QPalette palette = memo.palette();
  // Set for all three groups, or the field would change colour when the window loses focus or is
  // disabled.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, kTeal);
    palette.setColor(group, QPalette::Text, Qt::black);
  }
  memo.setPalette(palette);
  // The scroll bar is a child of the memo and would otherwise inherit the teal base and black text
  // just set.
  KeepUsualColours(*memo.verticalScrollBar());
  memo.setPlainText(helpLines().join(QLatin1Char('\n')));

  connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because the unique_ptr needs the complete Ui::Tinfo to delete it, and the header
// only declares that class.
Tinfo::~Tinfo() = default;

void Tinfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
}

}  // namespace velorn
