// What a user sees without reading numbers, and below the table: the flags
// with their colour, shape and tooltips, the Pair panel and the structure
// drawing.

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>

#include "core/thermo/duplex.h"
#include "core/thermo/structure.h"
#include "primer_check_fixture.h"

namespace velorn::testing {
namespace {

using Flags = PrimerCheckAt37Test;

// Reads through the model attached to the table, so a test sees the same data the view paints
// from.
QVariant role(QTableView& table, int row, int column, int role) {
  return table.model()->index(row, column).data(role);
}

TEST_F(Flags, EachRuleMarksItsCellsWithColourIconAndReason) {
  // Matches the window because the fixture sets 37 °C; the lambdas below hold it by reference.
  const thermo::Conditions defaults;
  using Figure = std::function<double(const std::string&)>;
  // An empty function tests as false, which marks the cases whose reason holds no figure to fill
  // in.
  const Figure none;
  const Figure hairpinTm = [&](const std::string& s) { return thermo::Hairpin(s, defaults).tm; };
  const Figure selfTm = [&](const std::string& s) { return thermo::Dimer(s, s, defaults).tm; };
  const Figure endTm = [&](const std::string& s) {
    return thermo::Dimer(s, s, defaults, thermo::DimerMode::end1).tm;
  };
  // One rule and a primer that breaks it. The word must appear in the Flags column, and each of
  // the listed cells must carry the colour, the icon and the reason.
  struct Case {
    const char* what;
    const char* sequence;
    const char* word;  // in the Flags column
    std::vector<int> cells;
    const char* reason;  // in those cells' tooltips; %1 is the structure's Tm from the core
    Figure figure;
  };
  // The GC figures can be counted by hand: 2 of 20 bases give 10.00 % and 16 of 20 give 80.00 %.
  // Reasons may be cut short, as a tooltip need only contain them. The two self-dimer cases share
  // a sequence, because it breaks both rules.
  const std::vector<Case> cases = {
      {"GC below 40 %",
       "AAAATTTTAAAATTTTAAGC",
       "GC",
       {Model::kGc},
       "GC 10.00 % is outside 40",
       none},
      {"GC above 60 %",
       "GGCGGCAGCGCGAGGCAGTC",
       "GC",
       {Model::kGc},
       "GC 80.00 % is outside 40",
       none},
      {"no G or C in the last two",
       "GAAGGTGAAGGTCGGAGTCAA",
       "3' end",
       {Model::kSequence},
       "no G or C among its last two bases",
       none},
      {"more than three G or C in the last five",
       "GAAGGTGAAGGTCGGAGCCGC",
       "3' end",
       {Model::kSequence},
       "has 5 G or C among its last five bases",
       none},
      {"a hairpin stable at 37 °C",
       "GGATCCGCGAAAGCGGATCCAT",
       "hairpin",
       {Model::kHairpinDg, Model::kHairpinTm},
       "Hairpin Tm %1 \u00B0C is above the annealing temperature 37.00 \u00B0C",
       hairpinTm},
      {"a self-dimer stable at 37 °C",
       "ACTGAGCTCAGGTACCTGAGCTCAGT",
       "self-dimer",
       {Model::kSelfDg, Model::kSelfTm},
       "Self-dimer Tm %1 \u00B0C is above",
       selfTm},
      {"a 3' self-dimer stable at 37 °C",
       "ACTGAGCTCAGGTACCTGAGCTCAGT",
       "3' self-dimer",
       {Model::kSelfEndDg, Model::kSelfEndTm},
       "3' self-dimer Tm %1 \u00B0C is above",
       endTm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty table, so its primer is row 0.
    model().removeRows(0, model().primerCount());
    paste(QString::fromLatin1(c.sequence));
    table().clearSelection();
    // The reasons hold a degree sign, which fromLatin1 would turn into two wrong characters.
    QString reason = QString::fromUtf8(c.reason);
    if (c.figure) {
      const double tm = c.figure(c.sequence);
      // Guards the fixture: at 37 °C or below no flag would be due, and the failure further down
      // would mislead.
      ASSERT_GT(tm, 37);
      reason = reason.arg(QString::fromStdString(Fixed(tm)));
    }
    // Split into whole words, because a plain text search for "self-dimer" would also succeed on
    // "3' self-dimer".
    const QStringList words = cell(0, Model::kFlags).split(QStringLiteral(", "));
    EXPECT_TRUE(words.contains(QString::fromLatin1(c.word)))
        << cell(0, Model::kFlags).toStdString();
    for (int column : c.cells) {
      EXPECT_TRUE(role(table(), 0, column, Qt::BackgroundRole).isValid()) << column;
      // The icon is required besides the colour, so that the flag does not depend on colour
      // vision.
      EXPECT_FALSE(role(table(), 0, column, Qt::DecorationRole).value<QIcon>().isNull()) << column;
      const QString tip = role(table(), 0, column, Qt::ToolTipRole).toString();
      EXPECT_TRUE(tip.contains(reason)) << tip.toStdString();
      // The reason is offered to screen readers in the same words as the tooltip.
      EXPECT_EQ(tip, role(table(), 0, column, Qt::AccessibleDescriptionRole).toString());
    }
    // The Flags cell repeats the reason, so it can also be read there.
    EXPECT_TRUE(role(table(), 0, Model::kFlags, Qt::ToolTipRole).toString().contains(reason));
  }
}

TEST_F(Flags, AGoodPrimerHasNoneAndThePixelsShowTheFlag) {
  // Row 0 is the clean primer and row 1 the flagged one directly below it, which gives the pixel
  // check two cells in the same column. The selection is cleared because its highlight would cover
  // the flag's colour.
  paste(QStringLiteral("good GAAGGTGAAGGTCGGAGTC\nhairpin GGATCCGCGAAAGCGGATCCAT"));
  table().clearSelection();
  for (int column = Model::kName; column < Model::kColumnCount; ++column) {
    EXPECT_FALSE(role(table(), 0, column, Qt::BackgroundRole).isValid()) << column;
    // A clean cell may still have a tooltip; it just must not give a structure's reason, which
    // contains "above".
    EXPECT_FALSE(role(table(), 0, column, Qt::ToolTipRole).toString().contains("above")) << column;
  }
  EXPECT_EQ("", cell(0, Model::kFlags));
  // On the screen: the flagged cell carries the flag's colour, its neighbour above does not.
  // (The window fits the offscreen screen's 800 pixels: bring the column into view.)
  table().scrollTo(model().index(1, Model::kHairpinTm));
  // Lets the scroll and the repaint take effect before the picture is taken.
  QApplication::processEvents();
  // The viewport is grabbed and not the whole table, because visualRect() gives viewport
  // coordinates.
  const QImage shown = table().viewport()->grab().toImage();
  // Scans the middle line of a cell, two pixels in from each side to stay off the borders. One
  // exact match is enough, as text and icon hide part of the background. The colour always comes
  // from the flagged cell in row 1, so a scan of row 0 looks for that same colour.
  const auto hasFlagColour = [&](int row, int column) {
    const QRect rect = table().visualRect(model().index(row, column));
    const QColor flag = role(table(), 1, Model::kHairpinTm, Qt::BackgroundRole).value<QColor>();
    for (int x = rect.left() + 2; x < rect.right() - 2; ++x) {
      if (shown.pixelColor(x, rect.center().y()) == flag) return true;
    }
    return false;
  };
  EXPECT_TRUE(hasFlagColour(1, Model::kHairpinTm));
  EXPECT_FALSE(hasFlagColour(0, Model::kHairpinTm));
}

TEST_F(Flags, StableMeansAboveTheChosenTemperature) {
  paste(QStringLiteral("GGATCCGCGAAAGCGGATCCAT"));  // a hairpin stable at 37 °C
  ASSERT_TRUE(cell(0, Model::kFlags).contains("hairpin"));
  auto& temperature = widget<QDoubleSpinBox>("temperature");
  temperature.setValue(100);
  // Read after the change, so the conditions carry 100 °C. The free energy depends on the
  // temperature, so the hairpin is computed anew and not taken from the 37 °C figures.
  const thermo::Conditions at100 = model().settings().conditions;
  const thermo::Structure hairpin = thermo::Hairpin("GGATCCGCGAAAGCGGATCCAT", at100);
  // The flag may only be expected to vanish if the hairpin really melts below the new temperature.
  ASSERT_LT(hairpin.tm, 100);
  EXPECT_FALSE(cell(0, Model::kFlags).contains("hairpin")) << cell(0, Model::kFlags).toStdString();
  EXPECT_FALSE(role(table(), 0, Model::kHairpinTm, Qt::BackgroundRole).isValid());
  // Above its Tm the hairpin may not form at all: then the cell says so.
  EXPECT_EQ(hairpin.found ? Fixed(hairpin.dg) : "\u2014", cell(0, Model::kHairpinDg).toStdString());
}

TEST_F(Flags, PairPanelForExactlyTwoSelectedRows) {
  const std::string forward = "GAAGGTGAAGGTCGGAGTC";
  const std::string reverse = "GAAGATGGTGATGGGATTTC";
  paste(QStringLiteral("F1 %1\nR1 %2\nP1 CAAGCTTCCCGTTCTCAGCC")
            .arg(QString::fromStdString(forward), QString::fromStdString(reverse)));
  auto& pair = widget<QLabel>("pairText");
  const QString none = QStringLiteral("Select two primers to see them as a pair.");
  // One row and three rows must both bring up the prompt: a pair is exactly two.
  selectRows({0});
  EXPECT_EQ(none, pair.text());
  selectRows({0, 1, 2});
  EXPECT_EQ(none, pair.text());

  selectRows({0, 1});
  const thermo::Conditions conditions;
  // The absolute value makes the difference independent of which primer was selected first.
  const double tmDifference = std::fabs(thermo::DuplexTm(forward, conditions).tm -
                                        thermo::DuplexTm(reverse, conditions).tm);
  const thermo::Structure any = thermo::Dimer(forward, reverse, conditions);
  const thermo::Structure end1 =
      thermo::Dimer(forward, reverse, conditions, thermo::DimerMode::end1);
  const thermo::Structure end2 =
      thermo::Dimer(forward, reverse, conditions, thermo::DimerMode::end2);
  // The 3' line shows the more stable of two dimers, one for each primer's 3' end. The second wins
  // only with a strictly lower free energy or when the first was not found: -3 against -2 names
  // R1, while a tie names F1.
  const bool second = end2.found && (!end1.found || end2.dg < end1.dg);
  const thermo::Structure& end = second ? end2 : end1;
  // Below 0 °C a dimer is said not to form, beside its figures.
  const auto formsOrNot = [](const thermo::Structure& s) {
    return thermo::Forms(s) ? QString() : QStringLiteral("; does not form (Tm below 0 \u00B0C)");
  };
  const QStringList lines = pair.text().split(u'\n');
  // Names, Tm difference, hetero-dimer and 3' hetero-dimer. A wrong count stops the test before
  // the indexing below can run past the end.
  ASSERT_EQ(4, lines.size()) << pair.text().toStdString();
  EXPECT_EQ("F1 and R1", lines[0]);
  EXPECT_EQ(
      QStringLiteral("Tm difference: %1 \u00B0C").arg(QString::fromStdString(Fixed(tmDifference))),
      lines[1]);
  EXPECT_EQ(
      QStringLiteral("Hetero-dimer: \u0394G %1 kcal/mol, Tm %2 \u00B0C")
              .arg(QString::fromStdString(Fixed(any.dg)), QString::fromStdString(Fixed(any.tm))) +
          formsOrNot(any),
      lines[2]);
  EXPECT_EQ(
      QStringLiteral("3' hetero-dimer (3' end of %1): \u0394G %2 kcal/mol, Tm %3 \u00B0C")
              .arg(QString::fromLatin1(second ? "R1" : "F1"), QString::fromStdString(Fixed(end.dg)),
                   QString::fromStdString(Fixed(end.tm))) +
          formsOrNot(end),
      lines[3]);
  // The hetero-dimer of this pair must not carry the warning;
  // AStableHeteroDimerIsMarkedInTextAndColour covers the opposite case.
  EXPECT_FALSE(lines[2].contains(QStringLiteral("stable")));

  // New conditions: the pair follows at once.
  widget<QDoubleSpinBox>("divalent").setValue(4);
  // Differs from the defaults only in the value just typed. The label is read right after the
  // change, with no wait, so a delayed update would fail here.
  thermo::Conditions more;
  more.divalent = 4;
  const thermo::Structure anyThen = thermo::Dimer(forward, reverse, more);
  EXPECT_EQ(QStringLiteral("Hetero-dimer: \u0394G %1 kcal/mol, Tm %2 \u00B0C")
                    .arg(QString::fromStdString(Fixed(anyThen.dg)),
                         QString::fromStdString(Fixed(anyThen.tm))) +
                formsOrNot(anyThen),
            pair.text().split(u'\n')[2]);
}

TEST_F(Flags, AStableHeteroDimerIsMarkedInTextAndColour) {
  // A primer and its own complement: the pair anneals to itself.
  paste(QStringLiteral("F1 GAAGGTGAAGGTCGGAGTC\nanti GACTCCGACCTTCACCTTC"));
  // The second primer is the exact reverse complement of the first, so all 19 bases can pair, far
  // above 37 °C.
  auto& pair = widget<QLabel>("pairText");
  selectRows({0});
  // Taken with one row selected, where there is no pair, as the colour to compare with.
  const QColor plain = pair.palette().color(QPalette::Window);
  selectRows({0, 1});
  EXPECT_TRUE(pair.text().contains(QStringLiteral("\u26A0 stable at 37.00 \u00B0C")))
      << pair.text().toStdString();
  EXPECT_NE(plain, pair.palette().color(QPalette::Window));
  // A row that cannot be read makes no pair.
  paste(QStringLiteral("bad ACGTNNACGT"));
  // The paste appends, so the bad sequence is row 2, after F1 and anti.
  selectRows({0, 2});
  EXPECT_TRUE(pair.text().contains("cannot be read")) << pair.text().toStdString();
}

// A dimer that melts below 0 °C forms at no temperature a sample sees: the
// pair text says so beside its figures, as the table's "—" and the drawing do,
// and never marks it.
TEST_F(Flags, APairDimerBelowZeroIsSaidNotToForm) {
  const std::string forward = "CCGGAATTCCGGATGACCATGATTACGCC";
  const std::string reverse = "CGCGGATCCTTATTTTTGACACCAGACC";
  paste(QStringLiteral("F %1\nR %2")
            .arg(QString::fromStdString(forward), QString::fromStdString(reverse)));
  selectRows({0, 1});
  const thermo::Conditions conditions;
  const thermo::Structure end1 =
      thermo::Dimer(forward, reverse, conditions, thermo::DimerMode::end1);
  const thermo::Structure end2 =
      thermo::Dimer(forward, reverse, conditions, thermo::DimerMode::end2);
  // The same choice as in the pair panel, needed here to know which primer the line names and
  // which figures it shows.
  const bool second = end2.found && (!end1.found || end2.dg < end1.dg);
  const thermo::Structure& end = second ? end2 : end1;
  // The dimer has to be found and yet melt below 0 °C. If the core's figures moved it above, the
  // expected text would be wrong, and this message says why.
  ASSERT_TRUE(end.found && !thermo::Forms(end)) << "the fixture needs a 3' dimer below 0 C";
  const QStringList lines = widget<QLabel>("pairText").text().split(u'\n');
  ASSERT_EQ(4, lines.size());
  EXPECT_EQ(QStringLiteral("3' hetero-dimer (3' end of %1): \u0394G %2 kcal/mol, Tm %3 \u00B0C; "
                           "does not form (Tm below 0 \u00B0C)")
                .arg(QString::fromLatin1(second ? "R" : "F"), QString::fromStdString(Fixed(end.dg)),
                     QString::fromStdString(Fixed(end.tm))),
            lines[3]);
}

TEST_F(Flags, StructureDrawingInMonospaceMostStableFirstAndCopyable) {
  const std::string sequence = "CCGGAATTCCGGATGACCATGATTACGCC";
  paste(
      QStringLiteral("EcoRI-F %1\nR1 GAAGATGGTGATGGGATTTC").arg(QString::fromStdString(sequence)));
  auto& drawing = widget<QPlainTextEdit>("structureText");
  // The strands are aligned by character position, so a proportional font would pull the base
  // pairs apart.
  EXPECT_TRUE(QFontInfo(drawing.font()).fixedPitch());
  selectRows({0});
  const thermo::Conditions conditions;
  const thermo::Structure hairpin = thermo::Hairpin(sequence, conditions);
  const thermo::Structure self = thermo::Dimer(sequence, sequence, conditions);
  // Both structures are needed for the comparison, since the test is about which of them comes
  // first.
  ASSERT_TRUE(hairpin.found && self.found);
  // The lower free energy is the more stable and comes first; on a tie this expects the hairpin.
  const bool selfFirst = self.dg < hairpin.dg;
  const QString text = drawing.toPlainText();
  const QString firstTitle =
      selfFirst ? QStringLiteral("Self-dimer of EcoRI-F:") : QStringLiteral("Hairpin of EcoRI-F:");
  EXPECT_TRUE(text.startsWith(firstTitle + u'\n')) << text.toStdString();
  const thermo::Structure& first = selfFirst ? self : hairpin;
  QString expectedBlock =
      firstTitle + u'\n' +
      QStringLiteral("\u0394G %1 kcal/mol at 37.00 \u00B0C, Tm %2 \u00B0C\n")
          .arg(QString::fromStdString(Fixed(first.dg)), QString::fromStdString(Fixed(first.tm)));
  // The ends labelled; a hairpin's lower strand said to read right to left.
  const QString end = QString::fromStdString(first.drawing.back());
  // The first line of a drawing is the upper strand, the last one the lower strand, and the two
  // between them are the inner lines.
  const QString top = QString::fromStdString(first.drawing.front());
  const QString inner1 = QString::fromStdString(first.drawing[1]);
  const QString inner2 = QString::fromStdString(first.drawing[2]);
  // The three spaces before the inner lines are as wide as "5' " and "3' ", which keeps the
  // columns in line. A self-dimer has two strands and gets labels on the right as well; a hairpin
  // is one oligo that turns back there, so it has no ends to label.
  expectedBlock += QStringLiteral("5' ") + top + (selfFirst ? QStringLiteral(" 3'") : QString()) +
                   QStringLiteral("\n   ") + inner1 + QStringLiteral("\n   ") + inner2 +
                   QStringLiteral("\n3' ") + end + (selfFirst ? QStringLiteral(" 5'") : QString()) +
                   u'\n';
  if (!selfFirst) {
    expectedBlock += QStringLiteral(
        "(The lower strand is the 3' arm of the same oligo, read from right to left.)\n");
  }
  EXPECT_TRUE(text.startsWith(expectedBlock)) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("right to left"))) << text.toStdString();
  // The hairpin's block must be present even when the self-dimer is listed first.
  EXPECT_TRUE(text.contains(QStringLiteral("Hairpin of EcoRI-F:\n\u0394G %1 kcal/mol")
                                .arg(QString::fromStdString(Fixed(hairpin.dg)))));
  QTest::mouseClick(&widget<QPushButton>("copyStructureButton"), Qt::LeftButton);
  // The copy must equal all of the text shown, not just the first structure.
  EXPECT_EQ(text, QApplication::clipboard()->text());

  selectRows({0, 1});
  // The hetero-dimer is computed in the order of the rows, so EcoRI-F is the upper strand and R1
  // the lower.
  const thermo::Structure hetero = thermo::Dimer(sequence, "GAAGATGGTGATGGGATTTC", conditions);
  ASSERT_TRUE(hetero.found);
  QString heteroBlock = QStringLiteral("Hetero-dimer of EcoRI-F and R1:\n");
  heteroBlock +=
      QStringLiteral("\u0394G %1 kcal/mol at 37.00 \u00B0C, Tm %2 \u00B0C\n")
          .arg(QString::fromStdString(Fixed(hetero.dg)), QString::fromStdString(Fixed(hetero.tm)));
  for (std::size_t i = 0; i < hetero.drawing.size(); ++i) {
    const QString line = QString::fromStdString(hetero.drawing[i]);
    if (i == 0) {
      heteroBlock += QStringLiteral("5' ") + line + QStringLiteral(" 3'\n");
    } else if (i + 1 == hetero.drawing.size()) {
      heteroBlock += QStringLiteral("3' ") + line + QStringLiteral(" 5'\n");
    } else {
      heteroBlock += QStringLiteral("   ") + line + u'\n';
    }
  }
  // Only the start is compared, so the test leaves open what follows the hetero-dimer.
  EXPECT_TRUE(drawing.toPlainText().startsWith(heteroBlock)) << drawing.toPlainText().toStdString();
}

}  // namespace
}  // namespace velorn::testing
