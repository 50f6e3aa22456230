// The Conditions panel: every figure recomputed at once on a change, off the
// event loop for a large table without a stale figure, the settings kept in
// the user's configuration between two windows, and the conditions line.

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <random>

#include "core/melting.h"
#include "core/thermo/duplex.h"
#include "core/thermo/structure.h"
#include "files.h"
#include "primer_check_fixture.h"
#include "ui/primer_check/conditions_panel.h"

namespace velorn::testing {
namespace {

using Conditions = PrimerCheckAt37Test;

// Replaces the value by typing, as the user does (every key recomputes).
void typeValue(QDoubleSpinBox& box, const QString& text) {
  // Selecting everything lets the first key replace the old value. Typing 125 therefore takes the
  // box through 1 and 12 on its way.
  box.setFocus();
  box.selectAll();
  QTest::keyClicks(&box, text);
}

// Asks the core directly and formats the result as a cell shows it, so the tests compare the
// window with the core and not with numbers written down here. The default arguments match the
// choices the window starts with; a test that picks another correction or table has to pass it.
std::string tmOf(const std::string& bases, const thermo::Conditions& conditions,
                 thermo::SaltCorrection correction = thermo::SaltCorrection::santalucia,
                 thermo::NnTable table = thermo::NnTable::santalucia1998) {
  return Fixed(thermo::DuplexTm(bases, conditions, table, correction).tm);
}

// The seed is fixed, so a failing row can be met again on the next run. Lengths run from 18 to 30,
// both ends included, and are drawn once per primer, in the loop's start.
std::vector<std::string> randomPrimers(int count) {
  std::mt19937 random(20261230);
  std::uniform_int_distribution<int> length(18, 30);
  std::vector<std::string> primers;
  for (int i = 0; i < count; ++i) {
    std::string bases;
    for (int n = length(random); n > 0; --n) bases += "ACGT"[random() % 4];
    primers.push_back(bases);
  }
  return primers;
}

// Writes one primer a line, as "p0", a tab and the bases. The tests rely on the order: row i of
// the table holds primers[i].
QString asLines(const std::vector<std::string>& primers) {
  QString text;
  for (std::size_t i = 0; i < primers.size(); ++i) {
    text += QStringLiteral("p%1\t%2\n").arg(i).arg(QString::fromStdString(primers[i]));
  }
  return text;
}

TEST_F(Conditions, AChangeRecomputesEveryFigureOfEveryRowAtOnce) {
  // The last primer starts with CCGGAATTCCGG, which is its own reverse complement and so can pair
  // with itself.
  const std::vector<std::string> primers = {"GAAGGTGAAGGTCGGAGTC", "GAAGATGGTGATGGGATTTC",
                                            "CCGGAATTCCGGATGACCATGATTACGCC"};
  paste(asLines(primers));
  const QString oligoPageBefore = cell(0, Model::kOligoPageTm);

  typeValue(widget<QDoubleSpinBox>("divalent"), QStringLiteral("3"));
  // Starts from the core's defaults and follows each change made in the panel; a field left out
  // here would make the comparisons below fail.
  thermo::Conditions expected;
  expected.divalent = 3;
  for (int row = 0; row < 3; ++row) {
    const std::string& bases = primers[static_cast<std::size_t>(row)];
    EXPECT_EQ(tmOf(bases, expected), cell(row, Model::kTm).toStdString()) << row;
    const thermo::Structure hairpin = thermo::Hairpin(bases, expected);
    // Where no structure forms the cell holds a dash instead of a number, and the test takes the
    // same decision from the core. An empty cell would fail here.
    EXPECT_EQ(thermo::Forms(hairpin) ? Fixed(hairpin.dg) : "\u2014",
              cell(row, Model::kHairpinDg).toStdString());
    // Passing the same bases twice asks for the dimer of a primer with itself.
    const thermo::Structure self = thermo::Dimer(bases, bases, expected);
    EXPECT_EQ(thermo::Forms(self) ? Fixed(self.tm) : "\u2014",
              cell(row, Model::kSelfTm).toStdString());
  }
  // The Oligo page's model knows no Mg2+.
  EXPECT_EQ(oligoPageBefore, cell(0, Model::kOligoPageTm));

  // The salt correction, from the keyboard.
  auto& correction = widget<QComboBox>("saltCorrection");
  // One press of Down moves from the first entry of the list to the second.
  correction.setFocus();
  QTest::keyClick(&correction, Qt::Key_Down);
  ASSERT_EQ("Owczarzy 2004/2008", correction.currentText());
  EXPECT_EQ(tmOf(primers[0], expected, thermo::SaltCorrection::owczarzy),
            cell(0, Model::kTm).toStdString());
  EXPECT_TRUE(widget<QLabel>("conditionsLine").text().contains("Owczarzy 2004/2008 salt"));

  // Na+ and the oligo concentration reach the Oligo page's model, as mol/l.
  typeValue(widget<QDoubleSpinBox>("monovalent"), QStringLiteral("100"));
  typeValue(widget<QDoubleSpinBox>("oligo"), QStringLiteral("250"));
  // This model takes mol/l, so 100 mM is 0.1 and 250 nM is 250e-9, while thermo::Conditions below
  // takes 100 and 250 as they were typed.
  EXPECT_EQ(Fixed(NearestNeighbourTm(primers[0], 0.1, 250e-9)),
            cell(0, Model::kOligoPageTm).toStdString());
  expected.monovalent = 100;
  expected.dna = 250;
  EXPECT_EQ(tmOf(primers[0], expected, thermo::SaltCorrection::owczarzy),
            cell(0, Model::kTm).toStdString());

  // The annealing temperature moves dG, not Tm.
  const QString tm = cell(0, Model::kTm);
  typeValue(widget<QDoubleSpinBox>("temperature"), QStringLiteral("60"));
  // By now expected carries all four changes: 3 mM divalent, 100 mM monovalent, 250 nM oligo and
  // 60 °C. The dG below depends on them together.
  expected.temperature = 60;
  EXPECT_EQ(tm, cell(0, Model::kTm));
  const thermo::Structure selfAt60 = thermo::Dimer(primers[0], primers[0], expected);
  EXPECT_EQ(thermo::Forms(selfAt60) ? Fixed(selfAt60.dg) : "\u2014",
            cell(0, Model::kSelfDg).toStdString());
}

TEST_F(Conditions, The2004TableGivesEveryRowsTmAndIsKeptBetweenTwoWindows) {
  const std::vector<std::string> primers = {"GAAGGTGAAGGTCGGAGTC", "GAAGATGGTGATGGGATTTC",
                                            "CCGGAATTCCGGATGACCATGATTACGCC"};
  paste(asLines(primers));
  const thermo::Conditions conditions;
  // Makes sure the rows start from the 1998 table, so the change seen later comes from the list.
  ASSERT_EQ(tmOf(primers[0], conditions), cell(0, Model::kTm).toStdString());
  auto& table = widget<QComboBox>("nnTable");
  ASSERT_EQ("1998", table.currentText());
  table.setFocus();
  QTest::keyClick(&table, Qt::Key_Down);
  ASSERT_EQ("2004", table.currentText());
  // Runs once after the choice and once more in the second window. It compares only the Tm,
  // because hairpins and dimers use the 2004 parameters whichever table is chosen.
  const auto expectAll2004 = [&] {
    for (int row = 0; row < 3; ++row) {
      const std::string& bases = primers[static_cast<std::size_t>(row)];
      const std::string tm2004 = tmOf(bases, conditions, thermo::SaltCorrection::santalucia,
                                      thermo::NnTable::santaluciaHicks2004);
      // The two tables differ for these primers, so the check can fail.
      EXPECT_NE(tmOf(bases, conditions), tm2004) << row;
      EXPECT_EQ(tm2004, cell(row, Model::kTm).toStdString()) << row;
    }
  };
  expectAll2004();
  EXPECT_TRUE(widget<QLabel>("conditionsLine").text().startsWith("Tm: SantaLucia 2004, "));

  reopenWindow();
  EXPECT_EQ("2004", widget<QComboBox>("nnTable").currentText());
  EXPECT_EQ(thermo::NnTable::santaluciaHicks2004, model().settings().table);
  // The file names the table by a word of its own, santalucia2004, not by the caption 2004 that
  // the list shows.
  const std::string stored = ReadBytes(settingsDir->path() / "Velorn" / "primer-check.ini");
  EXPECT_NE(std::string::npos, stored.find("nn_table=santalucia2004")) << stored;
  // Filling the new window's table proves that the restored choice reaches the calculation and not
  // just the list.
  paste(asLines(primers));
  expectAll2004();

  // The button has to reset the list and recompute the rows already in the table; both are
  // checked.
  QTest::mouseClick(&widget<QPushButton>("defaultsButton"), Qt::LeftButton);
  EXPECT_EQ("1998", widget<QComboBox>("nnTable").currentText());
  EXPECT_EQ(tmOf(primers[0], conditions), cell(0, Model::kTm).toStdString());
}

TEST_F(Conditions, ALargeTableIsRecomputedOffTheEventLoopWithoutAStaleFigure) {
  // The tests with one or three rows read their cells straight after a change. With 400 the work
  // goes to the background, which is what this test needs.
  const std::vector<std::string> primers = randomPrimers(400);
  paste(asLines(primers));
  // The old figures must be complete first; otherwise rows still waiting from the paste could pass
  // for rows waiting because of the change.
  waitUntilComputed();
  thermo::Conditions before;
  ASSERT_EQ(tmOf(primers[7], before), cell(7, Model::kTm).toStdString());

  // Every figure shown from now on is one of the new conditions or "…".
  thermo::Conditions after;
  after.monovalent = 200;
  // Holds the sequence each row should have at the moment, as one row is edited while the work
  // goes on.
  std::vector<std::string> current = primers;
  int checkedCells = 0;
  QStringList stale;
  // A waiting cell is fine and is not counted. Any other text must be the Tm of the row's current
  // sequence at 200 mM; a mismatch is collected rather than reported at once, so that all of them
  // appear together at the end.
  const auto check = [&](int row) {
    const QString shown = cell(row, Model::kTm);
    if (shown == QStringLiteral("\u2026")) return;
    ++checkedCells;
    if (shown.toStdString() != tmOf(current[static_cast<std::size_t>(row)], after)) {
      stale << QStringLiteral("row %1 shows %2").arg(row).arg(shown);
    }
  };
  // Looking at the cells on every announcement catches an old figure that shows only briefly and
  // is right again by the end.
  QObject::connect(&model(), &QAbstractItemModel::dataChanged, window.get(),
                   [&](const QModelIndex& first, const QModelIndex& last) {
                     for (int row = first.row(); row <= last.row(); ++row) {
                       // The model can announce rows past the last primer, for which current has
                       // no entry.
                       if (row < model().primerCount()) check(row);
                     }
                   });
  // setValue makes a single change, where typing 200 would pass through 2 and 20. The handler and
  // the expected conditions are in place before it, since dataChanged can arrive during this call.
  widget<QDoubleSpinBox>("monovalent").setValue(200);
  // Nothing is computed on the GUI thread: every row waits, none shows the old Tm.
  EXPECT_EQ(400, model().waitingRows());
  EXPECT_EQ("\u2026", cell(0, Model::kTm));
  EXPECT_EQ("\u2026", cell(399, Model::kHairpinDg));
  EXPECT_TRUE(widget<QLabel>("statusText").text().startsWith("Computing"));
  // A row edited while the workers run keeps its new sequence's figures.
  current[5] = "GAAGGTGAAGGTCGGAGTC";
  model().setData(model().index(5, Model::kSequence), QStringLiteral("GAAGGTGAAGGTCGGAGTC"));
  // A single edited row has its figure at once, without waiting for the workers.
  EXPECT_EQ(tmOf("GAAGGTGAAGGTCGGAGTC", after), cell(5, Model::kTm).toStdString());
  waitUntilComputed();
  EXPECT_TRUE(stale.isEmpty()) << stale.join(u'\n').toStdString();
  // Row 5 is the telling one here: a late result for its former sequence must not have replaced
  // the new figure.
  for (int row = 0; row < 400; ++row) {
    ASSERT_EQ(tmOf(current[static_cast<std::size_t>(row)], after),
              cell(row, Model::kTm).toStdString())
        << row;
  }
  // Without this the list of stale figures could be empty simply because the handler never saw a
  // number.
  EXPECT_GT(checkedCells, 300);
  EXPECT_EQ("400 primers.", widget<QLabel>("statusText").text());
}

TEST_F(Conditions, OnlyTheLastOfQuickChangesReachesTheTable) {
  const std::vector<std::string> primers = randomPrimers(200);
  paste(asLines(primers));
  waitUntilComputed();
  // As fast as keys: each change starts over, the earlier ones are dropped.
  typeValue(widget<QDoubleSpinBox>("monovalent"), QStringLiteral("125"));
  waitUntilComputed();
  thermo::Conditions expected;
  expected.monovalent = 125;
  // A late result for 1 or 12 mM would leave a wrong Tm in some row.
  for (int row = 0; row < 200; ++row) {
    ASSERT_EQ(tmOf(primers[static_cast<std::size_t>(row)], expected),
              cell(row, Model::kTm).toStdString())
        << row;
  }
}

TEST_F(Conditions, UnusableConditionsLeaveNoFigureAndSayWhy) {
  paste(QStringLiteral("F1 GAAGGTGAAGGTCGGAGTC"));
  typeValue(widget<QDoubleSpinBox>("oligo"), QStringLiteral("0"));
  // Blank is a state of its own, neither the "…" of a waiting row nor the dash of a structure that
  // does not form.
  EXPECT_EQ("", cell(0, Model::kTm));
  EXPECT_EQ("", cell(0, Model::kHairpinDg));
  EXPECT_TRUE(cell(0, Model::kFlags).startsWith("Conditions: "))
      << cell(0, Model::kFlags).toStdString();
  EXPECT_TRUE(cell(0, Model::kFlags).contains("strand concentration"));
  // The rows recover as soon as the value is usable again; 50 nM is the default, so plain
  // Conditions give the expected Tm.
  typeValue(widget<QDoubleSpinBox>("oligo"), QStringLiteral("50"));
  EXPECT_EQ(tmOf("GAAGGTGAAGGTCGGAGTC", thermo::Conditions{}), cell(0, Model::kTm).toStdString());
}

TEST_F(Conditions, KeptBetweenTwoWindowsInTheUsersConfigurationAndDefaultsRestore) {
  // The concentrations and the salt correction typed here differ from their defaults, for example
  // 60 for 50 and 2.5 for 1.5, so a window that had merely started afresh would fail below.
  typeValue(widget<QDoubleSpinBox>("monovalent"), QStringLiteral("60"));
  typeValue(widget<QDoubleSpinBox>("divalent"), QStringLiteral("2.5"));
  typeValue(widget<QDoubleSpinBox>("dntp"), QStringLiteral("0.8"));
  typeValue(widget<QDoubleSpinBox>("oligo"), QStringLiteral("250"));
  typeValue(widget<QDoubleSpinBox>("dmso"), QStringLiteral("5"));
  typeValue(widget<QDoubleSpinBox>("formamide"), QStringLiteral("0.5"));
  typeValue(widget<QDoubleSpinBox>("temperature"), QStringLiteral("55"));
  // Index 2 is the third entry, Schildkraut 1965, checked by its caption after the window is made
  // again.
  widget<QComboBox>("saltCorrection").setCurrentIndex(2);
  reopenWindow();
  EXPECT_EQ(60, widget<QDoubleSpinBox>("monovalent").value());
  EXPECT_EQ(2.5, widget<QDoubleSpinBox>("divalent").value());
  EXPECT_EQ(0.8, widget<QDoubleSpinBox>("dntp").value());
  EXPECT_EQ(250, widget<QDoubleSpinBox>("oligo").value());
  EXPECT_EQ(5, widget<QDoubleSpinBox>("dmso").value());
  EXPECT_EQ(0.5, widget<QDoubleSpinBox>("formamide").value());
  EXPECT_EQ(55, widget<QDoubleSpinBox>("temperature").value());
  EXPECT_EQ("Schildkraut 1965", widget<QComboBox>("saltCorrection").currentText());
  // The model is asked as well, since a list can show the right caption while the calculation uses
  // something else.
  EXPECT_EQ(thermo::SaltCorrection::schildkraut, model().settings().saltCorrection);
  EXPECT_EQ(55, model().settings().conditions.temperature);
  // In the user's configuration folder, under the program's name.
  const std::string stored = ReadBytes(settingsDir->path() / "Velorn" / "primer-check.ini");
  // The key carries the unit, and the number is stored as it stands in the box.
  EXPECT_NE(std::string::npos, stored.find("monovalent_mM=60")) << stored;
  EXPECT_NE(std::string::npos, stored.find("salt_correction=schildkraut")) << stored;

  QTest::mouseClick(&widget<QPushButton>("defaultsButton"), Qt::LeftButton);
  const thermo::Conditions defaults;
  EXPECT_EQ(defaults.monovalent, widget<QDoubleSpinBox>("monovalent").value());
  EXPECT_EQ(defaults.divalent, widget<QDoubleSpinBox>("divalent").value());
  EXPECT_EQ(defaults.dntp, widget<QDoubleSpinBox>("dntp").value());
  EXPECT_EQ(defaults.dna, widget<QDoubleSpinBox>("oligo").value());
  EXPECT_EQ(0, widget<QDoubleSpinBox>("dmso").value());
  EXPECT_EQ(0, widget<QDoubleSpinBox>("formamide").value());
  // The annealing temperature of a PCR, not the core's 37 °C.
  EXPECT_EQ(primer_check::kDefaultAnnealing, widget<QDoubleSpinBox>("temperature").value());
  EXPECT_EQ("SantaLucia 1998", widget<QComboBox>("saltCorrection").currentText());
  // A second reopening shows that the defaults were stored too; otherwise 60 and Schildkraut would
  // come back from the file.
  reopenWindow();
  EXPECT_EQ(defaults.monovalent, widget<QDoubleSpinBox>("monovalent").value());
  EXPECT_EQ("SantaLucia 1998", widget<QComboBox>("saltCorrection").currentText());
}

TEST_F(Conditions, UnreadableStoredValuesKeepTheDefaults) {
  // With the window gone, the values written next are what the following window reads.
  window.reset();
  {
    // Names the same file as the panel uses. The block ends before the window is reopened, because
    // QSettings writes its pending values when it is destroyed.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Velorn", "primer-check");
    store.setValue("conditions/monovalent_mM", "fifty");
    // The one usable value among bad ones: it must be taken, so a bad entry falls back by itself
    // and does not discard the rest.
    store.setValue("conditions/divalent_mM", 2.0);
    store.setValue("conditions/salt_correction", "bogus");
    // A table the core knows but the list does not offer.
    store.setValue("conditions/nn_table", "breslauer");
  }
  reopenWindow();
  // "fifty" is no number; the box must show the default 50 and not the 0 that a failed conversion
  // yields.
  EXPECT_EQ(50, widget<QDoubleSpinBox>("monovalent").value());
  EXPECT_EQ(2, widget<QDoubleSpinBox>("divalent").value());
  EXPECT_EQ("SantaLucia 1998", widget<QComboBox>("saltCorrection").currentText());
  EXPECT_EQ("1998", widget<QComboBox>("nnTable").currentText());
  // The list alone could hide a mismatch, reading 1998 while the settings held the table named in
  // the file.
  EXPECT_EQ(thermo::NnTable::santalucia1998, model().settings().table);
}

TEST_F(Conditions, TheLineUnderTheTableNamesTheModelsAndConditions) {
  // The whole text is compared, at the default conditions. DMSO and formamide are both 0 here and
  // are left out of the line.
  EXPECT_EQ(QStringLiteral("Tm: SantaLucia 1998, SantaLucia 1998 salt; hairpins and dimers: "
                           "SantaLucia & Hicks 2004; 50 mM Na\u207A, 1.5 mM Mg\u00B2\u207A, "
                           "0.6 mM dNTP, 50 nM oligo; \u0394G in kcal/mol at 37 \u00B0C. "
                           "Oligo-page Tm: Breslauer 1986, 50 mM Na\u207A, 50 nM oligo only."),
            widget<QLabel>("conditionsLine").text());
  typeValue(widget<QDoubleSpinBox>("dmso"), QStringLiteral("5"));
  typeValue(widget<QDoubleSpinBox>("formamide"), QStringLiteral("0.25"));
  const QString line = widget<QLabel>("conditionsLine").text();
  // The piece runs from the oligo to the closing semicolon, so it fixes the order of the two
  // additives, their units and the remark that follows them.
  EXPECT_TRUE(
      line.contains(QStringLiteral("50 nM oligo, 5 % DMSO, 0.25 mol/l formamide (shifting "
                                   "the hairpin and dimer Tm as the duplex Tm);")))
      << line.toStdString();
}

}  // namespace
}  // namespace velorn::testing
