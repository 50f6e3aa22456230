// The Primers table of the Primer check window: pasting, typing, editing,
// deleting, reordering, sorting and bad rows, through the real widgets.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <set>
#include <sstream>
#include <vector>

#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"
#include "core/thermo/structure.h"
#include "files.h"
#include "primer_check_fixture.h"
#include "ui/primer_check/paste_parser.h"

namespace velorn::testing {
namespace {

using primer_check::PrimerInput;
using Table = PrimerCheckAt37Test;

// The keys go to whatever has the focus: the table, or the cell editor it opened.
void typeKeys(const QString& keys) {
  // The focus widget is looked up again for each character, because the first key can open a cell
  // editor that must get the rest. Characters outside Latin-1 would turn into 0 here, so keys must
  // stay within Latin-1.
  for (const QChar c : keys) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The cell editor hands its text to the table once the events run.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Sending to the focus widget lets the same helper press Return inside an open editor and Delete
  // or an arrow key on the table itself. A test has to give the table the focus before its first
  // key.
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  QApplication::processEvents();
}

// The expected Tm comes from the same core function at default conditions, formatted by Fixed. A
// match shows that the table passed on the right bases and shows the result; it doesn't check the
// thermodynamics. It holds while the panel's conditions give the same duplex Tm as a default
// Conditions.
std::string tmOf(const std::string& bases) {
  return Fixed(thermo::DuplexTm(bases, thermo::Conditions{}).tm);
}

// Each case is pasted into an emptied table and compared row by row with the names and sequences
// it should parse to, then with the Tm of those bases.
TEST_F(Table, PastingEachAcceptedForm) {
  struct Case {
    const char* what;
    // The raw text with its tabs and line ends, which decide how names and sequences are split.
    QString text;
    std::vector<PrimerInput> expected;
  };
  // Each case isolates one rule. For example, CAT followed by a tab stays a name, while CAT
  // followed by a space joins GGATCC to give CATGGATCC.
  const std::vector<Case> cases = {
      {"a sequence alone, lower case",
       QStringLiteral("gaaggtgaaggtcggagtc\n"),
       {{"", "GAAGGTGAAGGTCGGAGTC"}}},
      {"a name and a sequence",
       QStringLiteral("GAPDH-F GAAGGTGAAGGTCGGAGTC"),
       {{"GAPDH-F", "GAAGGTGAAGGTCGGAGTC"}}},
      {"a name of words, a grouped sequence",
       QStringLiteral("GAPDH fwd  GAAGG TGAAG GTCGG"),
       {{"GAPDH fwd", "GAAGGTGAAGGTCGG"}}},
      {"a tab keeps a base-like name",
       QStringLiteral("CAT\tGGATCCAAGCTT\nTAG\tAAGCTTGGATCC\n"),
       {{"CAT", "GGATCCAAGCTT"}, {"TAG", "AAGCTTGGATCC"}}},
      {"without a tab, a base-like name is part of the sequence",
       QStringLiteral("CAT GGATCC"),
       {{"", "CATGGATCC"}}},
      {"a name of IUPAC letters other than bases",
       QStringLiteral("bad ACGTNACGT"),
       {{"bad", "ACGTNACGT"}}},
      {"FASTA over several lines",
       QStringLiteral(">probe 1\nCAAGCTTCCC\ngttctcagcc\n\n>R1\nGAAGATGGTG\nATGGGATTTC\n"),
       {{"probe 1", "CAAGCTTCCCGTTCTCAGCC"}, {"R1", "GAAGATGGTGATGGGATTTC"}}},
      {"CR LF line ends and blank lines",
       QStringLiteral("F1\tACGTTGCAAC\r\n\r\n  \r\nR1\tGGCCAATTGG\r\n"),
       {{"F1", "ACGTTGCAAC"}, {"R1", "GGCCAATTGG"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Pasting adds behind the rows already there, so without this the counts and row numbers of
    // the next case would include those of the last.
    model().removeRows(0, model().primerCount());
    paste(c.text);
    // Fatal on a mismatch, since the loop below uses the model's row number as an index into the
    // expected list.
    ASSERT_EQ(static_cast<int>(c.expected.size()), model().primerCount());
    for (int row = 0; row < model().primerCount(); ++row) {
      const PrimerInput& expected = c.expected[static_cast<std::size_t>(row)];
      EXPECT_EQ(expected.name, cell(row, Model::kName));
      EXPECT_EQ(expected.sequence, cell(row, Model::kSequence));
      // An N is the one letter in these cases that isn't a base. Such a row is kept as pasted, but
      // its Tm cell must be empty and tmOf isn't called for it.
      const bool plain = !expected.sequence.contains(u'N');
      EXPECT_EQ(plain ? tmOf(expected.sequence.toStdString()) : "",
                cell(row, Model::kTm).toStdString());
    }
    // The pasted rows are selected; the empty row stays last.
    EXPECT_EQ(model().primerCount(), table().selectionModel()->selectedRows().size());
    // With n primers the model has n + 1 rows, and the last must still be the one that takes new
    // entries.
    EXPECT_TRUE(model().isNewRow(model().rowCount() - 1));
  }
}

// F1 is there first, so R1 has to land in row 1. The second click then finds nothing but white
// space, which must leave both rows alone and give a message.
TEST_F(Table, PasteButtonAddsBehindTheRowsThereAndIgnoresAnEmptyClipboard) {
  paste(QStringLiteral("F1 ACGTTGCAAC"));
  QApplication::clipboard()->setText(QStringLiteral("R1 GGCCAATTGG"));
  QTest::mouseClick(&widget<QPushButton>("pasteButton"), Qt::LeftButton);
  ASSERT_EQ(2, model().primerCount());
  EXPECT_EQ("R1", cell(1, Model::kName));
  // A space and line breaks rather than no text at all: the parser has to find no primers in it,
  // not merely see an empty string.
  QApplication::clipboard()->setText(QStringLiteral(" \n\n"));
  QTest::mouseClick(&widget<QPushButton>("pasteButton"), Qt::LeftButton);
  EXPECT_EQ(2, model().primerCount());
  EXPECT_EQ("The clipboard holds no primers.", widget<QLabel>("statusText").text());
}

// Walks through entry without the mouse: a name, then its sequence in the same row, then a second
// primer begun from its sequence. Each step relies on where the cursor was left by the one before.
TEST_F(Table, TypingIntoTheEmptyLastRowAddsAPrimerFromTheKeyboard) {
  table().setFocus();
  // With no primers yet, row 0 is the empty last row.
  table().setCurrentIndex(model().index(0, Model::kName));
  typeKeys(QStringLiteral("F1"));
  press(Qt::Key_Return);
  ASSERT_EQ(1, model().primerCount());
  EXPECT_EQ("F1", cell(0, Model::kName));
  // Named but without a sequence yet: the row says so, no figure shows.
  EXPECT_TRUE(cell(0, Model::kFlags).contains("no bases")) << cell(0, Model::kFlags).toStdString();
  // A row without bases shows an empty Tm cell, not a zero.
  EXPECT_EQ("", cell(0, Model::kTm));
  // The cursor stays on the new primer: Right goes to its sequence.
  press(Qt::Key_Right);
  typeKeys(QStringLiteral("gaaggtgaaggtcggagtc"));
  press(Qt::Key_Return);
  // Still one primer: the sequence completed the named row instead of starting another.
  ASSERT_EQ(1, model().primerCount());
  EXPECT_EQ("GAAGGTGAAGGTCGGAGTC", cell(0, Model::kSequence));
  EXPECT_EQ("19", cell(0, Model::kLength));
  EXPECT_EQ(tmOf("GAAGGTGAAGGTCGGAGTC"), cell(0, Model::kTm).toStdString());
  EXPECT_EQ("", cell(0, Model::kFlags));
  // Figures right-aligned, text left-aligned.
  for (int column = 0; column < Model::kColumnCount; ++column) {
    // This range relies on the column order: everything from kLength to kBound holds figures, and
    // the columns outside it hold text.
    const bool figure = column >= Model::kLength && column <= Model::kBound;
    const auto alignment =
        Qt::Alignment(table().model()->index(0, column).data(Qt::TextAlignmentRole).toInt());
    EXPECT_EQ(figure, bool(alignment & Qt::AlignRight)) << column;
  }
  // Down reaches the new empty row, where a sequence alone starts a primer too.
  press(Qt::Key_Down);
  // Down keeps the column, so the typing goes into the sequence cell of the new row and the name
  // stays empty.
  typeKeys(QStringLiteral("ACGTTGCAAC"));
  press(Qt::Key_Return);
  ASSERT_EQ(2, model().primerCount());
  EXPECT_EQ("", cell(1, Model::kName));
  EXPECT_EQ("ACGTTGCAAC", cell(1, Model::kSequence));
}

// Replaces one sequence through the cell editor and checks that its own figures follow, while the
// Tm of the other row stays as it was. A rename then has to leave the Tm alone too.
TEST_F(Table, EditingASequenceInPlaceRecomputesItsRowOnly) {
  paste(QStringLiteral("F1 GAAGGTGAAGGTCGGAGTC\nR1 GAAGATGGTGATGGGATTTC"));
  // Kept as the text shown before the edit, to compare with after the edit of row 0 and again
  // after row 1 is renamed.
  const QString otherTm = cell(1, Model::kTm);
  table().setFocus();
  table().setCurrentIndex(model().index(0, Model::kSequence));
  press(Qt::Key_F2);
  // Selects the old text in the editor, so that the typing replaces it whatever the cursor
  // position.
  press(Qt::Key_A, Qt::ControlModifier);
  typeKeys(QStringLiteral("CAAGCTTCCCGTTCTCAGCC"));
  press(Qt::Key_Return);
  EXPECT_EQ("CAAGCTTCCCGTTCTCAGCC", cell(0, Model::kSequence));
  EXPECT_EQ(tmOf("CAAGCTTCCCGTTCTCAGCC"), cell(0, Model::kTm).toStdString());
  // Computed directly from the new bases, so a hairpin figure left over from the old sequence
  // would show up as a difference.
  const thermo::Structure hairpin = thermo::Hairpin("CAAGCTTCCCGTTCTCAGCC", thermo::Conditions{});
  EXPECT_EQ(Fixed(hairpin.dg), cell(0, Model::kHairpinDg).toStdString());
  EXPECT_EQ(otherTm, cell(1, Model::kTm));
  // Renaming changes no figure.
  table().setCurrentIndex(model().index(1, Model::kName));
  press(Qt::Key_F2);
  press(Qt::Key_A, Qt::ControlModifier);
  typeKeys(QStringLiteral("GAPDH-R"));
  press(Qt::Key_Return);
  EXPECT_EQ("GAPDH-R", cell(1, Model::kName));
  EXPECT_EQ(otherTm, cell(1, Model::kTm));
}

// Several lines pasted into one cell's editor must be split into primers instead of ending up as
// one cell's text. The first takes the place of the edited row and the others are inserted behind
// it.
TEST_F(Table, LinesPastedIntoACellEditorBecomePrimers) {
  paste(QStringLiteral("A1 ACGTTGCAAC\nB2 GGCCAATTGG"));
  table().setFocus();
  table().setCurrentIndex(model().index(0, Model::kSequence));
  press(Qt::Key_F2);
  QApplication::clipboard()->setText(QStringLiteral("X1\tTTGGCCAAGG\nX2\tCCAAGGTTGA\n"));
  press(Qt::Key_A, Qt::ControlModifier);
  press(Qt::Key_V, Qt::ControlModifier);
  press(Qt::Key_Return);
  // Two rows, less the edited one, plus two pasted gives three.
  ASSERT_EQ(3, model().primerCount());
  EXPECT_EQ("X1", cell(0, Model::kName));
  EXPECT_EQ("TTGGCCAAGG", cell(0, Model::kSequence));
  EXPECT_EQ(tmOf("TTGGCCAAGG"), cell(0, Model::kTm).toStdString());
  EXPECT_EQ("X2", cell(1, Model::kName));
  EXPECT_EQ(tmOf("CCAAGGTTGA"), cell(1, Model::kTm).toStdString());
  // B2 was in row 1 and is pushed down by X2, not overwritten.
  EXPECT_EQ("B2", cell(2, Model::kName));
  // Into the empty last row: added at the end.
  table().setCurrentIndex(model().index(3, Model::kName));
  // Three primers fill rows 0 to 2, so row 3 is the empty one. Nothing is replaced there, and the
  // count goes from three to four.
  press(Qt::Key_F2);
  QApplication::clipboard()->setText(QStringLiteral(">P1\nGAAGGTGAAG\nGTCGGAGTC\n"));
  press(Qt::Key_V, Qt::ControlModifier);
  press(Qt::Key_Return);
  ASSERT_EQ(4, model().primerCount());
  EXPECT_EQ("P1", cell(3, Model::kName));
  // The FASTA record's two lines, of 10 and 9 bases, are joined into one sequence of 19.
  EXPECT_EQ(tmOf("GAAGGTGAAGGTCGGAGTC"), cell(3, Model::kTm).toStdString());
}

TEST_F(Table, DeletingRowsByKeyAndButton) {
  paste(QStringLiteral("A1 ACGTTGCAAC\nB2 GGCCAATTGG\nC3 TTGGCCAAGG\nD4 CCAAGGTTGA"));
  // Two rows that aren't neighbours: once B2 is gone, D4 moves from row 3 to row 2, so deleting by
  // stale row numbers would hit the wrong primer or none.
  selectRows({1, 3});
  table().setFocus();
  press(Qt::Key_Delete);
  ASSERT_EQ(2, model().primerCount());
  EXPECT_EQ("A1", cell(0, Model::kName));
  EXPECT_EQ("C3", cell(1, Model::kName));
  selectRows({0});
  QTest::mouseClick(&widget<QPushButton>("deleteButton"), Qt::LeftButton);
  ASSERT_EQ(1, model().primerCount());
  EXPECT_EQ("C3", cell(0, Model::kName));
  // The empty last row cannot be deleted.
  selectRows({1});
  table().setFocus();
  press(Qt::Key_Delete);
  EXPECT_EQ(1, model().primerCount());
  // The remaining primer and the empty row.
  EXPECT_EQ(2, model().rowCount());
}

TEST_F(Table, ReorderingRowsKeepsThemSelected) {
  paste(QStringLiteral("A1 ACGTTGCAAC\nB2 GGCCAATTGG\nC3 TTGGCCAAGG"));
  // Joins the names into one string, so a single comparison covers the whole order. Stopping at
  // primerCount leaves out the empty last row.
  const auto names = [this] {
    QStringList list;
    for (int row = 0; row < model().primerCount(); ++row) list << cell(row, Model::kName);
    return list.join(u' ');
  };
  selectRows({0});
  table().setFocus();
  press(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ("B2 A1 C3", names());
  // Pressed again without selecting anew. If the selection had stayed on row 0 instead of
  // following A1, this would move B2 and bring back the first order.
  press(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ("B2 C3 A1", names());
  press(Qt::Key_Down, Qt::ControlModifier);  // already last; the empty row stays below
  EXPECT_EQ("B2 C3 A1", names());
  // In the order B2 C3 A1 these are C3 and A1. They move as a block past B2 and keep their own
  // order.
  selectRows({1, 2});
  QTest::mouseClick(&widget<QPushButton>("moveUpButton"), Qt::LeftButton);
  EXPECT_EQ("C3 A1 B2", names());
  // Both must still be selected, now in rows 0 and 1, for the next click to move the same pair
  // back down.
  ASSERT_EQ(2, table().selectionModel()->selectedRows().size());
  QTest::mouseClick(&widget<QPushButton>("moveDownButton"), Qt::LeftButton);
  EXPECT_EQ("B2 C3 A1", names());
  // Figures move with their rows.
  EXPECT_EQ(tmOf("ACGTTGCAAC"), cell(2, Model::kTm).toStdString());
}

// The rows are pasted out of order, and bad has no Tm because of its N. Clicks on the header then
// sort by Tm both ways, by name and by length.
TEST_F(Table, SortingByAColumnPutsRowsWithoutTheFigureLast) {
  paste(
      QStringLiteral("mid GAAGGTGAAGGTCGGAGTC\nbad ACGTNACGT\nlow ACGTTGCAAC\n"
                     "high CCGGAATTCCGGATGACCATGATTACGCC"));
  auto& header = *table().horizontalHeader();
  const auto names = [this] {
    QStringList list;
    for (int row = 0; row < model().primerCount(); ++row) list << cell(row, Model::kName);
    return list.join(u' ');
  };
  // The click goes to the header's viewport, which is the widget that receives the mouse, 5 pixels
  // inside the left edge of the section.
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(Model::kTm) + 5, 5));
  EXPECT_EQ("low mid high bad", names());
  EXPECT_EQ(Qt::AscendingOrder, header.sortIndicatorOrder());
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(Model::kTm) + 5, 5));
  // Turning the order round reverses just the rows that have a figure. A plain reversal would put
  // bad first.
  EXPECT_EQ("high mid low bad", names());
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(Model::kName) + 5, 5));
  // Every row has a name, so here bad sorts like the others and comes first.
  EXPECT_EQ("bad high low mid", names());
  // Numbers sort as numbers, not as text ("9" after "10").
  model().removeRows(0, model().primerCount());
  // The lengths are 10, 9 and 20. Compared as text they would give ten, twenty, nine.
  paste(QStringLiteral("ten ACGTTGCAAC\nnine ACGTTGCAA\ntwenty ACGTTGCAACACGTTGCAAC"));
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(Model::kLength) + 5, 5));
  EXPECT_EQ("nine ten twenty", names());
}

// One good row among four bad ones. Each bad row has to give its reason in the Flags cell and its
// tool tip, while the good one still gets its Tm.
TEST_F(Table, BadRowsShowTheirReasonAndTheOthersAreStillComputed) {
  // Ten bases over the 60 named in the expected reason.
  const std::string longSequence(70, 'A');
  paste(QStringLiteral("ok\tGAAGGTGAAGGTCGGAGTC\n"
                       "degenerate\tACGTNACGT\n"
                       "long\t%1\n"
                       "accent\tACGT\u00C4CGT\n"
                       "short\tA\n")
            .arg(QString::fromStdString(longSequence)));
  ASSERT_EQ(5, model().primerCount());
  EXPECT_EQ(tmOf("GAAGGTGAAGGTCGGAGTC"), cell(0, Model::kTm).toStdString());

  struct Expected {
    int row;
    const char* reason;  // in the Flags column
    // True for the overlong row alone: it keeps its duplex Tm, though its structure figures are
    // left empty.
    bool hasTm;
  };
  // Positions count from 1: in ACGTN the N has index 4 and is reported at position 5.
  for (const Expected& e :
       {Expected{1, "'N' at position 5", false}, Expected{2, "Longer than 60 bases", true},
        Expected{3, "'\u00C4' at position 5", false},
        Expected{4, "needs at least 2 bases", false}}) {
    SCOPED_TRACE(e.reason);
    const QString flags = cell(e.row, Model::kFlags);
    // The reason is decoded as UTF-8 because one of them holds a letter outside ASCII. A substring
    // is enough, so the cell may say more.
    EXPECT_TRUE(flags.contains(QString::fromUtf8(e.reason))) << flags.toStdString();
    EXPECT_TRUE(table()
                    .model()
                    ->index(e.row, Model::kFlags)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromUtf8(e.reason)));
    EXPECT_EQ(e.hasTm, !cell(e.row, Model::kTm).isEmpty());
    // The structure columns are empty in all four bad rows, including the one that has a Tm.
    for (int column : {Model::kHairpinDg, Model::kHairpinTm, Model::kSelfDg, Model::kSelfTm,
                       Model::kSelfEndDg, Model::kSelfEndTm}) {
      EXPECT_EQ("", cell(e.row, column)) << column;
    }
  }
  EXPECT_EQ(tmOf(longSequence), cell(2, Model::kTm).toStdString());
  // Correcting the letter brings every figure.
  model().setData(model().index(1, Model::kSequence), QStringLiteral("ACGTAACGT"));
  EXPECT_EQ(tmOf("ACGTAACGT"), cell(1, Model::kTm).toStdString());
  EXPECT_FALSE(cell(1, Model::kHairpinDg).isEmpty());
  // Other flags may remain for the corrected sequence; just the complaint about the letter must be
  // gone.
  EXPECT_FALSE(cell(1, Model::kFlags).contains("position")) << cell(1, Model::kFlags).toStdString();
}

// Rows against the command-line tool's `check`, column by column, at the
// defaults and under other conditions set in the panel.
TEST_F(Table, RowsEqualVelornCalcCheck) {
  const std::vector<std::string> sequences = {
      "GAAGGTGAAGGTCGGAGTC", "CCGGAATTCCGGATGACCATGATTACGCC", "AAAAAAAAAAAAAAAAAAAA"};
  QString pasted;
  std::string arguments;
  for (const std::string& sequence : sequences) {
    // Each sequence stands alone on its line, so the window's name cells are empty, and the tool's
    // name field must be too. The order here also ties row numbers to the tool's output lines.
    pasted += QString::fromStdString(sequence) + u'\n';
    arguments += " " + sequence;
  }
  paste(pasted);
  struct Setting {
    const char* box;
    double value;
    const char* option;
  };
  // The run at the defaults has to come first, since values set in the panel aren't put back. Each
  // setting gives its value twice, for the spin box and for the command line, and the two must
  // agree.
  const std::vector<std::vector<Setting>> runs = {
      {},
      {{"monovalent", 20, "--mv 20"},
       {"divalent", 3, "--dv 3"},
       {"dntp", 0.2, "--dntp 0.2"},
       {"oligo", 250, "--dna 250"},
       {"dmso", 2, "--dmso 2"},
       {"formamide", 0.3, "--formamide 0.3"},
       {"temperature", 55, "--temp 55"}},
  };
  // In the order of the tool's header, so columns[i] belongs to fields[i]. From index 5 on, an odd
  // index is a dG and the next even one its Tm.
  const int columns[] = {Model::kName,   Model::kSequence,  Model::kLength,    Model::kGc,
                         Model::kTm,     Model::kHairpinDg, Model::kHairpinTm, Model::kSelfDg,
                         Model::kSelfTm, Model::kSelfEndDg, Model::kSelfEndTm};
  for (const std::vector<Setting>& run : runs) {
    std::string options;
    for (const Setting& setting : run) {
      widget<QDoubleSpinBox>(setting.box).setValue(setting.value);
      options += std::string(" ") + setting.option;
    }
    SCOPED_TRACE(options);
    // The window shifts the structures' Tm by DMSO and formamide as it shifts
    // the duplex Tm; velorn-calc check gives them unshifted.
    thermo::Conditions additives;
    // Just these two settings feed the shift applied below; the other conditions reach the tool
    // through its options.
    for (const Setting& setting : run) {
      if (std::string(setting.box) == "dmso") additives.dmso = setting.value;
      if (std::string(setting.box) == "formamide") additives.formamide = setting.value;
    }
    const std::string output =
        CaptureCommand(std::string(VELORN_CALC) + " check" + options + arguments);
    std::istringstream lines(output);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // The window's columns come first; check's later columns are not compared here.
    ASSERT_EQ(
        "name\tseq\tlen\tgc\ttm\thairpin_dg\thairpin_tm\tself_any_dg\tself_any_tm\t"
        "self_end_dg\tself_end_tm",
        line.substr(0, line.find("\ttm_min")));
    int row = 0;
    while (std::getline(lines, line)) {
      // Stops before an extra output line could index past the table or the list of sequences.
      ASSERT_LT(row, model().primerCount());
      const QStringList fields = QString::fromStdString(line).split(u'\t');
      // The loop reads fields 0 to 10, and the look ahead from a dG to its Tm goes no further than
      // 10.
      ASSERT_LE(11, fields.size()) << line;
      for (int i = 0; i < 11; ++i) {
        QString shown = cell(row, columns[i]);
        if (shown == QStringLiteral("\u2014")) shown.clear();  // no structure: empty in the tool
        // check leaves a structure of Tm below 0 C empty (it does not form).
        const int tmColumn = i >= 5 ? (i % 2 == 1 ? i + 1 : i) : -1;
        // The tool has nothing and the window shows a figure. That is accepted only if the pair's
        // Tm in the window is below 0: i = 7 and i = 8, for example, both look at column 8.
        // Indexes below 5 have no pair and go on to the plain comparison.
        if (tmColumn > 0 && fields[i].isEmpty() && !shown.isEmpty()) {
          EXPECT_LT(cell(row, columns[tmColumn]).toDouble(), 0) << "row " << row << " column " << i;
          continue;
        }
        QString expected = fields[i];
        // The window's structure Tm carries the additives' shift: one it puts
        // below 0 C forms in no sample and is shown as none.
        if (shown.isEmpty() && !expected.isEmpty() && i >= 5 && i % 2 == 1) {
          // The opposite case: the tool gives a structure and the window shows none. The tool's Tm
          // plus the shift must then be below 0. At i = 5 this reads field 6, and the loop goes on
          // at 7.
          const double tool = fields[i + 1].toDouble();
          const std::string bases = sequences[static_cast<std::size_t>(row)];
          EXPECT_LT(tool + thermo::AdditiveShift(thermo::GcFraction(bases), additives), 0)
              << "row " << row << " column " << i;
          ++i;  // its Tm column is the same case
          continue;
        }
        // The duplex Tm isn't included, because the tool's figure already carries the shift there.
        const bool structureTm = columns[i] == Model::kHairpinTm || columns[i] == Model::kSelfTm ||
                                 columns[i] == Model::kSelfEndTm;
        // An empty field has to stay empty: read as a number it would be 0, and the shift alone
        // would become the expected figure.
        if (structureTm && !expected.isEmpty()) {
          const std::string bases = sequences[static_cast<std::size_t>(row)];
          expected = QString::fromStdString(Fixed(
              expected.toDouble() + thermo::AdditiveShift(thermo::GcFraction(bases), additives)));
        }
        EXPECT_EQ(expected, shown) << "row " << row << " column " << i;
      }
      ++row;
    }
    // Catches a tool that printed fewer lines than it was given sequences, which the loop alone
    // would pass over.
    EXPECT_EQ(static_cast<int>(sequences.size()), row);
  }
}

// The 3' end stability and bound columns against velorn-calc check --anneal
// at the annealing temperature, under several conditions and both tables;
// then sorted by each.
TEST_F(Table, EndStabilityAndBoundEqualVelornCalcCheckAtTheAnnealingTemperature) {
  struct Primer {
    const char* typed;  // as pasted, a 5' tail in small letters
    const char* bases;  // what check is given: the part that anneals
  };
  // In the tailed primer the nine small letters ccggaattc are dropped for the tool, which leaves
  // the 17 bases from ATGACC on.
  const std::vector<Primer> primers = {
      {"GAAGGTGAAGGTCGGAGTC", "GAAGGTGAAGGTCGGAGTC"},
      {"CCGGAATTCCGGATGACCATGATTACGCC", "CCGGAATTCCGGATGACCATGATTACGCC"},
      {"AAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAA"},
      {"GACGTCAATTGACGTC", "GACGTCAATTGACGTC"},  // self-complementary
      {"ACGT", "ACGT"},  // shorter than five, self-complementary: the symmetry term
      {"GCGCGCATATGCGCGGGCCC", "GCGCGCATATGCGCGGGCCC"},
      {"ccggaattcATGACCATGATTACGCC", "ATGACCATGATTACGCC"},
      {"TTATTTTTGACACCAGACC", "TTATTTTTGACACCAGACC"},
  };
  QString pasted;
  for (const Primer& primer : primers) pasted += QString::fromLatin1(primer.typed) + u'\n';
  paste(pasted);
  ASSERT_EQ(static_cast<int>(primers.size()), model().primerCount());
  struct Setting {
    const char* box;
    double value;
  };
  struct Run {
    std::vector<Setting> settings;  // on top of the runs before
    bool table2004;
    const char* options;  // the same for velorn-calc check
  };
  // Settings add up from run to run while each command line starts afresh. The last run therefore
  // sets just the temperature and oligo boxes but repeats options such as --mv 20 from the run
  // before.
  const std::vector<Run> runs = {
      {{{"temperature", 60}}, false, "--temp 60 --anneal 60"},
      {{{"temperature", 55},
        {"monovalent", 20},
        {"divalent", 3},
        {"dntp", 0.2},
        {"oligo", 250},
        {"dmso", 2},
        {"formamide", 0.3}},
       false,
       "--temp 55 --anneal 55 --mv 20 --dv 3 --dntp 0.2 --dna 250 --dmso 2 --formamide 0.3"},
      {{{"temperature", 48}, {"oligo", 2}},
       true,
       "--temp 48 --anneal 48 --mv 20 --dv 3 --dntp 0.2 --dna 2 --dmso 2 --formamide 0.3 "
       "--table santalucia2004"},
  };
  std::string arguments;
  for (const Primer& primer : primers) arguments += std::string(" ") + primer.bases;
  for (const Run& run : runs) {
    for (const Setting& setting : run.settings) {
      widget<QDoubleSpinBox>(setting.box).setValue(setting.value);
    }
    // Nothing switches the table back, so a run with the 1998 table can't follow one with the 2004
    // table.
    if (run.table2004) widget<QComboBox>("nnTable").setCurrentIndex(1);
    SCOPED_TRACE(run.options);
    // Confirms that the list entry chosen by its index is the table the tool is told to use,
    // before any figures are compared.
    ASSERT_EQ(
        run.table2004 ? thermo::NnTable::santaluciaHicks2004 : thermo::NnTable::santalucia1998,
        model().settings().table);
    std::istringstream lines(
        CaptureCommand(std::string(VELORN_CALC) + " check " + run.options + arguments));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const QStringList header = QString::fromStdString(line).split(u'\t');
    // Found by name, so the test doesn't depend on where the tool puts these columns. A missing
    // name gives -1, which the check below turns into a failure.
    const qsizetype endColumn = header.indexOf(QStringLiteral("end_stability"));
    const qsizetype boundColumn = header.indexOf(QStringLiteral("bound"));
    ASSERT_TRUE(endColumn >= 0 && boundColumn >= 0) << line;
    int row = 0;
    // A set drops repeats, so its size is the number of different bound figures in this run.
    std::set<QString> bounds;
    while (std::getline(lines, line)) {
      ASSERT_LT(row, model().primerCount());
      const QStringList fields = QString::fromStdString(line).split(u'\t');
      EXPECT_EQ(fields[endColumn], cell(row, Model::kEndStability)) << primers[row].typed;
      EXPECT_EQ(fields[boundColumn], cell(row, Model::kBound)) << primers[row].typed;
      bounds.insert(fields[boundColumn]);
      ++row;
    }
    EXPECT_EQ(static_cast<int>(primers.size()), row);
    // Figures that differ, so the comparison can fail.
    EXPECT_LE(4u, bounds.size());
  }
  // Sorted by each column as figures, not as text ("100.00" after "99.87").
  for (const int column :
       {static_cast<int>(Model::kEndStability), static_cast<int>(Model::kBound)}) {
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      table().sortByColumn(column, order);
      // Comparing each row with the one above is enough to prove the whole order. Equal neighbours
      // pass in both directions.
      for (int row = 1; row < model().primerCount(); ++row) {
        const double before = cell(row - 1, column).toDouble();
        const double after = cell(row, column).toDouble();
        EXPECT_TRUE(order == Qt::AscendingOrder ? before <= after : before >= after)
            << column << " row " << row << ": " << before << " then " << after;
      }
    }
  }
}

// Calls the parser without any widgets. One text mixes a plain line with FASTA records, one of
// them without a sequence.
TEST(PasteParser, NormalisesAndKeepsWhatIsNotABase) {
  using primer_check::ParsePrimers;
  const QList<PrimerInput> parsed =
      ParsePrimers(QStringLiteral("hello world\n>empty\n>x\nac gt\n"));
  ASSERT_EQ(3, parsed.size());
  // Nothing base-like at the end: the last word is taken as the sequence, so the row says why.
  EXPECT_EQ((PrimerInput{"hello", "WORLD"}), parsed[0]);
  // A header followed directly by another header still yields an entry, with an empty sequence,
  // instead of being dropped.
  EXPECT_EQ((PrimerInput{"empty", ""}), parsed[1]);
  // The space inside the sequence line is removed and the letters are put in upper case.
  EXPECT_EQ((PrimerInput{"x", "ACGT"}), parsed[2]);
}

}  // namespace
}  // namespace velorn::testing
