// Flags that mean something at a real annealing temperature: the rules on a
// table of designed primers at the window's defaults, the Flag rules dialog
// kept in the settings, the structures' Tm under DMSO, the pair's Tm
// difference, the recommended annealing temperature and the amounts.

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/thermo/corrections.h"
#include "core/thermo/duplex.h"
#include "core/thermo/primer_properties.h"
#include "core/thermo/structure.h"
#include "files.h"
#include "primer_check_fixture.h"
#include "ui/primer_check/conditions_panel.h"
#include "ui/primer_check/primer_columns.h"
#include "ui/primer_check/resuspend_dialog.h"

namespace velorn::testing {
namespace {

using Rules = PrimerCheckTest;

// An empty cell must become an empty list, because splitting an empty QString by default gives one
// empty word. The primer that passes every rule is compared with {}, and {""} would not be equal
// to it.
QStringList flagWords(const QString& cell) {
  return cell.isEmpty() ? QStringList() : cell.split(QStringLiteral(", "));
}

// The highest temperature at which thermo::PrimerFractionBound, the Bound %
// column's function, is at least 90 %, found by bisection on the function.
double bisect90(const std::string& bases, const primer_check::ThermoSettings& settings) {
  // The temperature goes in as an argument of its own, so the search can move it without touching
  // the settings it was given.
  const auto bound = [&](double celsius) {
    return thermo::PrimerFractionBound(bases, settings.conditions, settings.table,
                                       settings.saltCorrection, celsius);
  };
  // The search keeps one invariant: at low the primer is at least 90 % bound, at high it is not.
  // The bracket is wide enough for the primers here, and the two expectations check it for each
  // one. They are EXPECT and not ASSERT because a fatal assertion needs a function returning void.
  double low = -200;  // bound enough
  double high = 250;  // not
  EXPECT_GE(bound(low), 0.9) << bases;
  EXPECT_LT(bound(high), 0.9) << bases;
  // Each pass halves the 450-degree bracket and moves whichever end keeps the invariant, so about
  // 43 passes reach 1e-10. That is far finer than the two decimals the window shows, yet coarse
  // enough for doubles of this size that the loop ends.
  while (high - low > 1e-10) {
    const double middle = (low + high) / 2;
    (bound(middle) >= 0.9 ? low : high) = middle;
  }
  // The lower end is returned because it is the side found to be bound enough; high would be just
  // past the limit.
  return low;
}

// Checks the legend twice, once as the window opens and once after the annealing temperature
// moves. The Tm range hangs on that temperature: it runs from the annealing temperature to 10
// above, so 60 gives 60–70 and 55 gives 55–65.
TEST_F(Rules, AFreshWindowAnnealsAt60AndStatesItsRules) {
  EXPECT_EQ(60, widget<QDoubleSpinBox>("temperature").value());
  const QString legend = widget<QLabel>("flagsLegend").text();
  // The parts are matched character by character, so the ranges need the en dash U+2013 and the
  // negative figures the minus sign U+2212. A plain hyphen in either place would not be found.
  for (const char* part :
       {"Tm outside 60\u201370 \u00B0C", "hairpin or dimer Tm above 50 \u00B0C",
        "3' dimer \u0394G below \u22125.0 kcal/mol", "GC outside 40\u201360 %", "runs of 5+",
        "4+ dinucleotide repeats", "below \u22129.0 kcal/mol", "5 \u00B0C apart"}) {
    EXPECT_TRUE(legend.contains(QString::fromUtf8(part))) << part << "\n" << legend.toStdString();
  }
  widget<QDoubleSpinBox>("temperature").setValue(55);
  EXPECT_TRUE(
      widget<QLabel>("flagsLegend").text().contains(QStringLiteral("Tm outside 55\u201365")))
      << widget<QLabel>("flagsLegend").text().toStdString();
}

TEST_F(Rules, EachRuleOnADesignedPrimerAndOneThatPassesThemAll) {
  struct Case {
    const char* what;
    const char* bases;
    QStringList words;  // the Flags cell, as words; the first must be there
  };
  // Figures at 60 °C and the default buffer (velorn-calc check --temp 60).
  const std::vector<Case> cases = {
      {"passes every rule (Tm 63.33, GC 54 %, hairpin Tm 17.64)", "GCTGACCTGCTGGATTACATCGAG", {}},
      {"Tm 55.12 below the annealing", "GCTGACCTGCTGGATTAC", {"Tm low"}},
      {"Tm 71.21, more than 10 above; its hairpin melts at 53.41",
       "GCTGACCTGCTGGATTACATCGAGCTGACCAG",
       {"Tm high", "hairpin"}},
      {"GC 33 % and Tm 44.55", "ATTTAGGTGACACTATAG", {"GC", "Tm low"}},
      {"a run of five A", "GCTGACAAAAAGCTGGATTACATCG", {"run"}},
      {"AT four times", "GCATATATATGCTGGATTACCGTGCAG", {"repeat"}},
      {"no G or C in the last two", "GCTGACCTGCTGGATTACATCGAT", {"3' end"}},
      {"five G or C in the last five", "CAGTGCTGGATTACATCGACGGCC", {"3' end"}},
      {"a hairpin at 60.95 and a self-dimer at 59.06, a 3' dimer of -7.01 kcal/mol, CG four "
       "times",
       "GAATTCGCGCGCGAATTCCATGAC",
       {"hairpin", "self-dimer", "3' self-dimer", "repeat"}},
  };
  // The primers go in as one paste in the order of the table, so the row number is also the index
  // of the case. Flags rest on figures that are computed after the paste, hence the wait before
  // any cell is read.
  QString text;
  for (const Case& c : cases) text += QStringLiteral("%1\n").arg(QLatin1String(c.bases));
  paste(text);
  waitUntilComputed();
  for (std::size_t row = 0; row < cases.size(); ++row) {
    SCOPED_TRACE(cases[row].what);
    // The whole list is compared, not just its first word: a missing flag, an extra one or a
    // different order fails the case. A change to the order in which the rules are listed must
    // therefore be made here too.
    EXPECT_EQ(cases[row].words, flagWords(cell(static_cast<int>(row), Model::kFlags)));
  }
}

// Each primer sits near a threshold. The first has a 3' end of -6.86 kcal/mol, between the default
// -9 and the -6 set here, so it gains its flag only through the dialog. The test then follows that
// one flag through OK, reopening, Cancel and Restore Defaults.
TEST_F(Rules, TheFlagRulesDialogChangesTheThresholdsAndTheyAreKept) {
  paste(QStringLiteral("TGACCTGCTGGATTACATGAGCGCG\nGCTGACCTGCTGGATTAC\n"));
  // The last five, GCGCG, hold -6.86 kcal/mol: above the default -9.
  ASSERT_FALSE(cell(0, Model::kFlags).contains("3' stable"))
      << cell(0, Model::kFlags).toStdString();
  ASSERT_EQ("Tm low", cell(1, Model::kFlags));
  bool seen = false;
  // The dialog is modal and the click on the button does not come back until it is closed. The
  // timer has to be set before the click, so that its callback runs inside the dialog's own event
  // loop and can fill it in.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Without a dialog, seen stays false and the ASSERT after the click stops the test, instead of
    // a null pointer being used here.
    if (!dialog) return;
    seen = true;
    // -6.86 lies below -6, so the first primer must now be flagged. The second value widens the Tm
    // range to 60 + 20 = 80, which the legend is checked for further down.
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("endStabilityDg"))->setValue(-6);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("tmAbove"))->setValue(20);
    dialog->accept();
  });
  QTest::mouseClick(&widget<QPushButton>("flagRulesButton"), Qt::LeftButton);
  ASSERT_TRUE(seen);
  // No wait comes before this check: new rules are expected to apply at once to the figures
  // already computed.
  EXPECT_TRUE(cell(0, Model::kFlags).contains("3' stable")) << cell(0, Model::kFlags).toStdString();
  // The 3' end stability cell shows the figure the rule is on (velorn-calc
  // check's end_stability), marked; the reason gives its dG, the sign changed.
  const QModelIndex end = model().index(0, Model::kEndStability);
  // The column shows the stability as a positive number while the rule and the reason in the
  // tooltip use the negative dG, so the same figure is looked for as 6.86 here and with a minus
  // sign there.
  EXPECT_EQ("6.86", cell(0, Model::kEndStability));
  EXPECT_EQ(primer_check::kFlagColour, end.data(Qt::BackgroundRole).value<QColor>());
  EXPECT_TRUE(end.data(Qt::ToolTipRole).toString().contains(QStringLiteral("\u22126.86 kcal/mol")))
      << end.data(Qt::ToolTipRole).toString().toStdString();
  // A cell that breaks no rule must return no background at all, not some neutral colour, so the
  // variant has to be invalid.
  EXPECT_FALSE(model().index(1, Model::kEndStability).data(Qt::BackgroundRole).isValid());
  EXPECT_TRUE(
      widget<QLabel>("flagsLegend").text().contains(QStringLiteral("Tm outside 60\u201380")));
  EXPECT_TRUE(
      widget<QLabel>("flagsLegend")
          .text()
          .contains(QStringLiteral("below \u22126.0 kcal/mol (3' end stability above 6.0)")))
      << widget<QLabel>("flagsLegend").text().toStdString();
  EXPECT_TRUE(end.data(Qt::ToolTipRole).toString().contains("(3' end stability 6.86) is below"));
  // The flag can only survive this if both the pasted list and the changed threshold come back,
  // since at the default -9 the figure of -6.86 would not be flagged.
  reopenWindow();
  EXPECT_TRUE(cell(0, Model::kFlags).contains("3' stable")) << cell(0, Model::kFlags).toStdString();

  // Cancel changes nothing; Restore Defaults and OK bring the defaults back.
  QTimer::singleShot(0, [] {
    // -20 would clear the flag if it were taken over, because -6.86 is above it. The flag still
    // being there after the click shows that reject() dropped the value.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("endStabilityDg"))->setValue(-20);
    dialog->reject();
  });
  QTest::mouseClick(&widget<QPushButton>("flagRulesButton"), Qt::LeftButton);
  EXPECT_TRUE(cell(0, Model::kFlags).contains("3' stable"));
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("flagRulesButtons"));
    // The button is pressed first and the dialog accepted afterwards, so the defaults go the same
    // way as typed values. With the limit back at -9 the flag has to disappear.
    buttons->button(QDialogButtonBox::RestoreDefaults)->click();
    dialog->accept();
  });
  QTest::mouseClick(&widget<QPushButton>("flagRulesButton"), Qt::LeftButton);
  EXPECT_FALSE(cell(0, Model::kFlags).contains("3' stable"));
}

// The structure functions return a Tm without the additives even though the conditions carry them,
// so the expected cells are that Tm plus the shift used for the duplex. The dG is compared without
// any shift.
TEST_F(Rules, DmsoAndFormamideShiftTheStructuresTmAsTheDuplexTm) {
  const std::string bases = "GAATTCGCGCGCGAATTCCATGAC";
  paste(QString::fromStdString(bases));
  widget<QDoubleSpinBox>("dmso").setValue(5);
  widget<QDoubleSpinBox>("formamide").setValue(0.5);
  thermo::Conditions conditions;
  conditions.temperature = 60;
  conditions.dmso = 5;
  conditions.formamide = 0.5;
  const double shift = thermo::AdditiveShift(thermo::GcFraction(bases), conditions);
  // Guards the test itself: with a shift near zero, the shifted and the unshifted Tm would round
  // to the same text and the checks below would prove nothing.
  ASSERT_LT(shift, -3);
  const thermo::Structure hairpin = thermo::Hairpin(bases, conditions);
  const thermo::Structure self = thermo::Dimer(bases, bases, conditions);
  EXPECT_EQ(Fixed(hairpin.tm + shift), cell(0, Model::kHairpinTm).toStdString());
  EXPECT_EQ(Fixed(self.tm + shift), cell(0, Model::kSelfTm).toStdString());
  // dG stays the aligner's at the annealing temperature.
  EXPECT_EQ(Fixed(hairpin.dg), cell(0, Model::kHairpinDg).toStdString());
  EXPECT_TRUE(
      widget<QLabel>("conditionsLine").text().contains("shifting the hairpin and dimer Tm"));
}

// The two primers have Tm 63.33 and 55.12, so they differ by 8.21, more than the 5 degrees
// allowed. The annealing temperature is worked out here by bisection and compared with the text
// the window shows.
TEST_F(Rules, APairTooFarApartIsMarkedAndTheRecommendedAnnealingIsNamed) {
  const std::string forward = "GCTGACCTGCTGGATTACATCGAG";
  const std::string reverse = "GCTGACCTGCTGGATTAC";
  paste(QStringLiteral("F\t%1\nR\t%2\n")
            .arg(QString::fromStdString(forward), QString::fromStdString(reverse)));
  selectRows({0, 1});
  const QString pair = widget<QLabel>("pairText").text();
  EXPECT_TRUE(
      pair.contains(QStringLiteral("Tm difference: 8.21 \u00B0C  \u26A0 more than 5 \u00B0C")))
      << pair.toStdString();
  primer_check::ThermoSettings settings;
  settings.conditions.temperature = 60;
  // The primer that lets go first sets the limit, hence the minimum. It is cut to two decimals,
  // not rounded: a limit of 57.238 must be shown as 57.23, because 57.24 would already be above
  // it.
  const double t90 =
      std::floor(std::min(bisect90(forward, settings), bisect90(reverse, settings)) * 100) / 100;
  const QString selection = widget<QLabel>("selectionText").text();
  EXPECT_TRUE(selection.startsWith(
      QStringLiteral("Recommended annealing: %1 \u00B0C, the highest temperature at which each "
                     "selected primer binds at least 90 % of its target (two-state, as Bound %: "
                     "primer and target each at half of 50 nM; DMSO and formamide do not "
                     "enter)")
          .arg(QString::fromStdString(Fixed(t90)))))
      << selection.toStdString();
  // The amounts are given for each selected primer under its name, so this looks for the R row
  // anywhere in the text, whereas the recommendation has to come first.
  const thermo::OdAmounts od = thermo::AmountsPerOd260(reverse);
  EXPECT_TRUE(selection.contains(
      QStringLiteral("R: \u03B5260 %1 l/(mol\u00B7cm); %2 nmol, %3 \u00B5g per OD")
          .arg(QString::number(thermo::ExtinctionCoefficient260(reverse), 'f', 0),
               QString::fromStdString(Fixed(od.nmolPerOd)),
               QString::fromStdString(Fixed(od.microgramsPerOd)))))
      << selection.toStdString();
  // With a single row selected the sentence turns to the singular, "the primer" in place of "each
  // selected primer".
  selectRows({1});
  EXPECT_TRUE(widget<QLabel>("selectionText").text().contains("at which the primer binds"));
}

// Changes the conditions through the window's own controls, run by run, and after each change
// checks the recommendation for several selections. Every figure is held against a bisection of
// the binding function, and for the runs with the default salt correction against the velorn-calc
// command as well.
TEST_F(Rules, TheRecommendedAnnealingIsWhereEverySelectedPrimerIs90PercentBoundByTheChosenTable) {
  const std::vector<std::string> primers = {
      "GCTGACCTGCTGGATTACATCGAG",
      "GCTGACCTGCTGGATTAC",
      "GAAGGTGAAGGTCGGAGTC",
      "AATTATATTAATATTAATTAAG",
      "GACGTCAATTGACGTC",  // self-complementary: the whole concentration pairs
      "CCGGAATTCCGGATGACCATGATTACGCC"};
  QString pasted;
  for (const std::string& bases : primers) pasted += QString::fromStdString(bases) + u'\n';
  paste(pasted);
  // The rows are looked up in the primers vector by number below, so a sequence dropped or split
  // by the paste would shift every comparison after it.
  ASSERT_EQ(static_cast<int>(primers.size()), model().primerCount());
  struct Run {
    const char* what;
    std::function<void(Rules&)> change;  // applied on top of the runs before
    thermo::NnTable table;
    thermo::SaltCorrection correction;
  };
  // The runs build on each other, so their order matters. The 2004 table chosen in the second run
  // is still in force until the last one goes back to 1998, and the 3 mM and 250 nM stay to the
  // end. Table and correction in each entry state what the model must hold by then.
  const std::vector<Run> runs = {
      {"defaults", [](Rules&) {}, thermo::NnTable::santalucia1998,
       thermo::SaltCorrection::santalucia},
      {"table 2004",
       [](Rules& test) {
         auto& box = test.widget<QComboBox>("nnTable");
         // The table is changed by a key press, as a user would do it. Unlike setCurrentIndex,
         // this makes the box emit activated as well as currentIndexChanged.
         box.setFocus();
         QTest::keyClick(&box, Qt::Key_Down);
       },
       thermo::NnTable::santaluciaHicks2004, thermo::SaltCorrection::santalucia},
      {"250 nM, 3 mM Mg",
       [](Rules& test) {
         test.widget<QDoubleSpinBox>("oligo").setValue(250);
         test.widget<QDoubleSpinBox>("divalent").setValue(3);
       },
       thermo::NnTable::santaluciaHicks2004, thermo::SaltCorrection::santalucia},
      {"Owczarzy", [](Rules& test) { test.widget<QComboBox>("saltCorrection").setCurrentIndex(1); },
       thermo::NnTable::santaluciaHicks2004, thermo::SaltCorrection::owczarzy},
      {"5 % DMSO (does not enter)",
       [](Rules& test) { test.widget<QDoubleSpinBox>("dmso").setValue(5); },
       thermo::NnTable::santaluciaHicks2004, thermo::SaltCorrection::owczarzy},
      {"Schildkraut, table 1998",
       [](Rules& test) {
         test.widget<QComboBox>("saltCorrection").setCurrentIndex(2);
         auto& box = test.widget<QComboBox>("nnTable");
         box.setFocus();
         // One step up undoes the step down of the second run, which brings back the 1998 table.
         QTest::keyClick(&box, Qt::Key_Up);
       },
       thermo::NnTable::santalucia1998, thermo::SaltCorrection::schildkraut},
  };
  // A pair, a single primer, the self-complementary one alone and the whole list. The last
  // selection has its limit set by whichever primer is bound least.
  const std::vector<std::vector<int>> selections = {{0, 1}, {2}, {4}, {0, 1, 2, 3, 4, 5}};
  std::vector<double> previous;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    run.change(*this);
    // The expected figures use the model's settings, so the concentrations need no second copy
    // here. The two asserts below make sure that the controls really reached the model before
    // anything is compared.
    const primer_check::ThermoSettings& settings = model().settings();
    ASSERT_EQ(run.table, settings.table);
    ASSERT_EQ(run.correction, settings.saltCorrection);
    std::vector<double> shownNow;
    for (const std::vector<int>& selection : selections) {
      SCOPED_TRACE(::testing::PrintToString(selection));
      table().clearSelection();
      for (int row : selection) {
        table().selectionModel()->select(model().index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
      // Any value above the 250 at which the bisection starts would do; the first primer replaces
      // it.
      double lowest = 1000;
      for (int row : selection) {
        lowest = std::min(lowest, bisect90(primers[static_cast<std::size_t>(row)], settings));
      }
      // Shown rounded down, so at that temperature every primer is bound enough.
      const double shown = std::floor(lowest * 100) / 100;
      const QString text = widget<QLabel>("selectionText").text();
      EXPECT_TRUE(text.startsWith(QStringLiteral("Recommended annealing: %1 \u00B0C, ")
                                      .arg(QString::fromStdString(Fixed(shown)))))
          << text.toStdString();
      EXPECT_TRUE(
          text.contains(QStringLiteral("each at half of %1 nM").arg(settings.conditions.dna)))
          << text.toStdString();
      // Two conditions pin the figure down: at the temperature shown each primer is at least 90 %
      // bound, and 0.01 higher at least one is not. A value that is merely low enough would pass
      // the first and fail the second.
      bool someoneBelow = false;
      for (int row : selection) {
        const std::string& bases = primers[static_cast<std::size_t>(row)];
        const auto bound = [&](double celsius) {
          return thermo::PrimerFractionBound(bases, settings.conditions, settings.table,
                                             settings.saltCorrection, celsius);
        };
        EXPECT_GE(bound(shown), 0.9) << bases;
        someoneBelow = someoneBelow || bound(shown + 0.01) < 0.9;
      }
      EXPECT_TRUE(someoneBelow) << "0.01 above is still bound enough";
      shownNow.push_back(shown);
      // velorn-calc check --anneal at that temperature: 90 % or more each.
      if (settings.saltCorrection != thermo::SaltCorrection::santalucia) continue;
      // The command is given the table and the two concentrations but no salt correction, so runs
      // with another correction leave the loop before this. They do so after their figure is
      // stored, which keeps the comparison between runs complete.
      std::string command = std::string(VELORN_CALC) + " check --anneal " + Fixed(shown) +
                            " --table " + std::string(thermo::NnTableName(settings.table)) +
                            " --dna " + std::to_string(settings.conditions.dna) + " --dv " +
                            std::to_string(settings.conditions.divalent);
      for (int row : selection) command += " " + primers[static_cast<std::size_t>(row)];
      std::istringstream lines(CaptureCommand(command));
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      const QStringList header = QString::fromStdString(line).split(u'\t');
      // The column is found by its heading, so the command may gain or move columns without
      // breaking this. The assert keeps a missing heading, index -1, from being used on the rows.
      const qsizetype boundColumn = header.indexOf(QStringLiteral("bound"));
      ASSERT_GE(boundColumn, 0) << line;
      while (std::getline(lines, line)) {
        EXPECT_GE(QString::fromStdString(line).split(u'\t')[boundColumn].toDouble(), 90.0) << line;
      }
    }
    // Each change but DMSO moves the temperature: the table and conditions are used.
    if (!previous.empty()) {
      // The figures of all selections are compared as one vector. Under DMSO each must stay
      // exactly the same; in the other runs one that moves is enough. The word DMSO in the run's
      // name picks the branch, so renaming that run would change the test.
      if (std::string(run.what).find("DMSO") != std::string::npos) {
        EXPECT_EQ(previous, shownNow);
      } else {
        EXPECT_NE(previous, shownNow);
      }
    }
    previous = shownNow;
  }
}

}  // namespace
}  // namespace velorn::testing

namespace velorn::testing {
namespace {

using Tails = PrimerCheckTest;

// A tail is a stretch of small letters at the start followed by capitals to the end. The three
// rows are one such primer, one in small letters throughout and one with small letters in the
// middle; only the first may keep its case.
TEST_F(Tails, TheLowerCaseTailIsLeftOutOfEveryFigureButTheWholeOligoTm) {
  const std::string tail = "ccggaattc";
  const std::string annealing = "GGATGACCATGATTACGCC";
  std::string whole;
  // The thermodynamic functions are given capitals here, so the expected Tm of the whole oligo
  // needs the tail converted first: 'c' - 'a' + 'A' gives 'C'.
  for (char c : tail) whole += static_cast<char>(c - 'a' + 'A');
  whole += annealing;
  paste(QStringLiteral("EcoRI-F\t%1%2\nplain\tgaaggtgaaggtcggagtc\nmixed\tGAAGGtgaaGGTCGG\n")
            .arg(QString::fromStdString(tail), QString::fromStdString(annealing)));
  // The tail keeps its case; a sequence all in small letters, or small letters
  // inside, are upper case.
  EXPECT_EQ(QString::fromStdString(tail + annealing), cell(0, Model::kSequence));
  EXPECT_EQ("GAAGGTGAAGGTCGGAGTC", cell(1, Model::kSequence));
  EXPECT_EQ("GAAGGTGAAGGTCGG", cell(2, Model::kSequence));
  thermo::Conditions conditions;
  conditions.temperature = 60;
  // The length counts the tail as well, 9 + 19 = 28 bases, while the Tm in the next check belongs
  // to the 19 annealing bases alone.
  EXPECT_EQ(QString::number(whole.size()), cell(0, Model::kLength));
  EXPECT_EQ(Fixed(thermo::DuplexTm(annealing, conditions).tm), cell(0, Model::kTm).toStdString());
  EXPECT_EQ(Fixed(thermo::DuplexTm(whole, conditions).tm), cell(0, Model::kWholeTm).toStdString());
  const thermo::Structure hairpin = thermo::Hairpin(annealing, conditions);
  // A structure that does not form has no dG to show, so a dash is expected in the cell instead of
  // a number.
  EXPECT_EQ(thermo::Forms(hairpin) ? Fixed(hairpin.dg) : "\u2014",
            cell(0, Model::kHairpinDg).toStdString());
  const thermo::Structure self = thermo::Dimer(annealing, annealing, conditions);
  EXPECT_EQ(thermo::Forms(self) ? Fixed(self.dg) : "\u2014", cell(0, Model::kSelfDg).toStdString());
  // No tail, no second Tm.
  EXPECT_EQ("", cell(1, Model::kWholeTm));
  // Saved and opened again, the tail is still a tail.
  const std::filesystem::path file = *settingsDir / "tailed.tsv";
  // The scripted dialogs take their answers from this queue, so each path has to be in place
  // before the click that asks for a file.
  dialogs.fileAnswers.push_back(QString::fromStdString(file.string()));
  QTest::mouseClick(&widget<QPushButton>("saveListButton"), Qt::LeftButton);
  // The list is emptied between saving and opening, so that the sequence read at the end can only
  // have come from the file.
  model().removeRows(0, model().primerCount());
  dialogs.fileAnswers.push_back(QString::fromStdString(file.string()));
  QTest::mouseClick(&widget<QPushButton>("openListButton"), Qt::LeftButton);
  EXPECT_EQ(QString::fromStdString(tail + annealing), cell(0, Model::kSequence));
}

}  // namespace
}  // namespace velorn::testing

namespace velorn::testing {
namespace {

using Amounts = PrimerCheckTest;

TEST_F(Amounts, TheResuspensionHelperFromNmolOrFromTheSelectedPrimersOd) {
  // 25 nmol at 100 µM need 25 / 100 * 1000 = 250 µl of water. For 100 µl at 10 µM, 10 * 100 / 100
  // = 10 µl of stock are taken and filled up with 90 µl of water.
  EXPECT_NEAR(250.0, primer_check::Resuspend(25, 100, 10, 100).waterForStockUl, 1e-9);
  EXPECT_NEAR(10.0, primer_check::Resuspend(25, 100, 10, 100).stockForWorkingUl, 1e-9);
  EXPECT_NEAR(90.0, primer_check::Resuspend(25, 100, 10, 100).waterForWorkingUl, 1e-9);
  // A working solution of 200 µM cannot be diluted from a stock of 100 µM, and a stock of zero
  // would mean dividing by zero. Both are reported through the possible field.
  EXPECT_FALSE(primer_check::Resuspend(25, 100, 200, 100).possible);
  EXPECT_FALSE(primer_check::Resuspend(25, 0, 0, 100).possible);

  const QString sequence = QStringLiteral("ccggaattcGGATGACCATGATTACGCC");
  paste(QStringLiteral("EcoRI-F\t") + sequence);
  selectRows({0});
  // The whole oligo absorbs, its tail too.
  const thermo::OdAmounts od = thermo::AmountsPerOd260("CCGGAATTCGGATGACCATGATTACGCC");
  QString shown;
  // The result is read while the dialog is still open, because it follows the fields as they
  // change and is gone once the click returns. Rejecting is enough, as nothing has to be kept.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("odUnits"))->setValue(2);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("stock"))->setValue(100);
    shown = dialog->findChild<QLabel*>(QStringLiteral("resuspendResult"))->text();
    dialog->reject();
  });
  QTest::mouseClick(&widget<QPushButton>("resuspendButton"), Qt::LeftButton);
  // Two OD units times the nmol per OD give the amount, and dividing by the 100 µM stock and
  // multiplying by 1000 gives µl, the same sum as for the 25 nmol above.
  const double water = 2 * od.nmolPerOd / 100 * 1000;
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Add %1 \u00B5l of water for a 100 \u00B5M stock.")
                                   .arg(QString::number(water, 'f', 1))))
      << shown.toStdString();
  // The test sets neither the working volume nor its concentration, so 100 µl at 10 µM are the
  // values the dialog opens with.
  EXPECT_TRUE(
      shown.contains(QStringLiteral("For 100.0 \u00B5l at 10 \u00B5M: 10.0 \u00B5l of stock "
                                    "and 90.0 \u00B5l of water.")))
      << shown.toStdString();
  EXPECT_TRUE(
      widget<QLabel>("selectionText")
          .text()
          .contains(QStringLiteral("%1 nmol").arg(QString::fromStdString(Fixed(od.nmolPerOd)))));
}

}  // namespace
}  // namespace velorn::testing

namespace velorn::testing {
namespace {

using RulesInFlight = PrimerCheckTest;

// New rules arrive while rows are still being computed. Every row must end up judged by the new
// ones, whether its figures were ready before the change or came in later.
TEST_F(RulesInFlight, RulesChangedWhileRowsAreComputedApplyToThem) {
  QString text;
  for (int i = 0; i < 200; ++i) {
    QString bases;
    // The bases follow from i and n alone, so each run of the test sees the same 200 primers, 18
    // to 27 bases long. The first is AAGG four times and then AA: 8 of 18 bases are G or C, 44 %,
    // inside the default range but outside the strict one.
    for (int n = 0; n < 18 + i % 10; ++n) bases += QLatin1Char("ACGT"[(i * 5 + n * 3 + n * n) % 4]);
    text += QStringLiteral("p%1\t%2\n").arg(i).arg(bases);
  }
  paste(text);
  // Guards the test itself: if the rows were already finished here, the change of rules would no
  // longer meet any work in progress.
  ASSERT_GT(model().waitingRows(), 0) << "the rows should be on the workers";
  primer_check::FlagRules strict;
  strict.gcLow = 49;
  strict.gcHigh = 51;
  strict.runLength = 3;
  model().setRules(strict);
  waitUntilComputed();
  for (int row = 0; row < model().primerCount(); ++row) {
    // The expected words are derived from the row's own figures with the strict rules at 60 °C,
    // the window's default annealing temperature. A row without figures gives a null pointer,
    // which the assert catches before it is used.
    const primer_check::PrimerFigures* figures = model().figures(row);
    ASSERT_NE(nullptr, figures);
    QStringList words;
    for (const auto& flag : primer_check::FlagsOf(*figures, 60, strict)) {
      words << QString::fromStdString(flag.word);
    }
    EXPECT_EQ(words.join(QStringLiteral(", ")), cell(row, Model::kFlags)) << row;
  }
}

}  // namespace
}  // namespace velorn::testing
