// The dimer matrix of a primer list: every pair against velorn-calc dimer,
// the tooltip and the click, the ten most stable pairs, the CSV, and a
// computation that leaves the event loop free.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "primer_check_fixture.h"
#include "ui/primer_check/dimer_matrix_window.h"

namespace velorn::testing {
namespace {

using primer_check::DimerCell;
using primer_check::DimerMatrixWindow;
using Matrix = PrimerCheckTest;

// Five primers give 5 × 6 / 2 = 15 pairs, self-pairs included, and the tests rely on this order
// and count. The first 18 bases of pal are their own reverse complement, so it can pair with
// itself.
const std::vector<std::pair<QString, std::string>> kSet = {
    {"F1", "GAAGGTGAAGGTCGGAGTC"},
    {"R1", "GAAGATGGTGATGGGATTTC"},
    {"EcoRI-F", "CCGGAATTCCGGATGACCATGATTACGCC"},
    {"probe", "GTGCTGCAAGGCGATTAAGTTGGGTAACG"},
    {"pal", "GAATTCGCGCGCGAATTCCATGAC"},
};

// Pastes the set, opens the matrix with its button and returns once it is computed. It throws
// where a test would assert, because the fatal assertions of GoogleTest need a function that
// returns void.
DimerMatrixWindow& openMatrix(Matrix& test) {
  QString text;
  for (const auto& [name, bases] : kSet)
    text += name + u'\t' + QString::fromStdString(bases) + u'\n';
  test.paste(text);
  QTest::mouseClick(&test.widget<QPushButton>("dimerMatrixButton"), Qt::LeftButton);
  DimerMatrixWindow* matrix = test.window->dimerMatrix();
  if (!matrix) throw std::runtime_error("no dimer matrix window");
  // Waits only while the work is still running; if it had already ended, the spy would miss the
  // signal and wait the full 30 seconds.
  if (matrix->computing()) {
    QSignalSpy done(matrix, &DimerMatrixWindow::computed);
    if (!done.wait(30000)) throw std::runtime_error("the matrix was not computed");
  }
  return *matrix;
}

// dg and tm of velorn-calc dimer for each line "SEQ1<TAB>SEQ2", in order.
std::vector<std::pair<std::string, std::string>> calcDimers(const std::string& pairs,
                                                            const char* mode) {
  // The pairs serve as the format of the shell's printf, which turns the written \t and \n into
  // tabs and line ends. They must therefore hold no quote or percent sign.
  const std::string output =
      CaptureCommand("printf '" + pairs + "' | " + VELORN_CALC + " dimer --temp 60 --mode " + mode);
  std::istringstream lines(output);
  std::string line;
  std::getline(lines, line);  // header
  std::vector<std::pair<std::string, std::string>> figures;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    // Splitting yields no field after a trailing tab, so a line with empty figures can come out
    // short. Padding to six makes fields 3 and 4 readable, as empty strings.
    fields.resize(6);
    figures.push_back({fields[3], fields[4]});
  }
  return figures;
}

// Gives the text that the command prints for the same figure, an empty one where no structure was
// found, so that both sides can be compared as strings.
std::string shown(const thermo::Structure& s, bool tm) {
  return s.found ? Fixed(tm ? s.tm : s.dg) : "";
}

// The same pairs go through the window and the command line tool, and the figures must agree as
// printed. The tool runs once per mode, and line k of each output belongs to entry k of the order
// list.
TEST_F(Matrix, EveryPairEqualsVelornCalcDimer) {
  DimerMatrixWindow& matrix = openMatrix(*this);
  ASSERT_EQ(kSet.size(), matrix.matrix()->size());
  std::string pairs;
  std::vector<std::pair<std::size_t, std::size_t>> order;
  for (std::size_t i = 0; i < kSet.size(); ++i) {
    // Starts at i, so each pair appears once and self-pairs are included: 0-0, 0-1 up to 0-4, then
    // 1-1 and so on.
    for (std::size_t j = i; j < kSet.size(); ++j) {
      // The doubled backslashes leave a backslash and a letter in the string, for printf to
      // interpret.
      pairs += kSet[i].second + "\\t" + kSet[j].second + "\\n";
      order.push_back({i, j});
    }
  }
  const auto any = calcDimers(pairs, "any");
  const auto end1 = calcDimers(pairs, "end1");
  const auto end2 = calcDimers(pairs, "end2");
  ASSERT_EQ(order.size(), any.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto [i, j] = order[k];
    SCOPED_TRACE(kSet[i].second + " x " + kSet[j].second);
    const DimerCell& cell = matrix.matrix()->at(i, j);
    ASSERT_TRUE(cell.computed);
    EXPECT_EQ(any[k].first, shown(cell.any, false));
    EXPECT_EQ(any[k].second, shown(cell.any, true));
    // The more stable 3' end; a self-dimer has one.
    const auto& a = end1[k];
    const auto& b = end2[k];
    // With -3.1 for the first end and -4.2 for the second, the second is taken as the lower. A tie
    // or an empty second figure keeps the first. The empty checks come before std::stod, which
    // throws on an empty string.
    const bool second =
        i != j && !b.first.empty() && (a.first.empty() || std::stod(b.first) < std::stod(a.first));
    EXPECT_EQ((second ? b : a).first, shown(cell.end, false));
    EXPECT_EQ((second ? b : a).second, shown(cell.end, true));
    // Either order of the pair is the same cell.
    EXPECT_EQ(&cell, &matrix.matrix()->at(j, i));
  }
}

TEST_F(Matrix, HoverShowsBothFiguresClickDrawsTheStructuresTheWorstAreListed) {
  DimerMatrixWindow& matrix = openMatrix(*this);
  auto& view = matrix.view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&matrix));
  const DimerCell& cell = matrix.matrix()->at(0, 4);
  // A move of the mouse over the cell, as the window system delivers it.
  const QPointF at = view.cellRect(0, 4).center();
  QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  QApplication::processEvents();
  const QString tip = QToolTip::text();
  EXPECT_TRUE(tip.startsWith(QStringLiteral("F1 \u00D7 pal\nAnywhere: "))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("3' anchored: "))) << tip.toStdString();
  // The figure is looked for only if a structure exists, since there is no energy to show
  // otherwise.
  if (cell.any.found) {
    EXPECT_TRUE(tip.contains(QString::fromStdString(Fixed(cell.any.dg)))) << tip.toStdString();
  }
  // Row 4 against column 4 is pal with itself, so drawing a self-dimer is covered too.
  QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(4, 4).center());
  const QString drawn = matrix.findChild<QPlainTextEdit*>("matrixStructure")->toPlainText();
  EXPECT_TRUE(drawn.startsWith(QStringLiteral("Dimer of pal and pal:\n"))) << drawn.toStdString();
  EXPECT_TRUE(drawn.contains(QStringLiteral("5' "))) << drawn.toStdString();

  // The ten most stable pairs of the fifteen, most stable first.
  std::vector<double> all;
  for (std::size_t i = 0; i < kSet.size(); ++i) {
    for (std::size_t j = i; j < kSet.size(); ++j) {
      // A pair without a structure has no finite worst energy, so it is left out of the ranking.
      const double dg = matrix.matrix()->at(i, j).worstDg();
      if (std::isfinite(dg)) all.push_back(dg);
    }
  }
  // Ascending order puts the most negative energy, the most stable pair, first.
  std::sort(all.begin(), all.end());
  const QStringList listed =
      matrix.findChild<QPlainTextEdit*>("worstPairs")->toPlainText().split(u'\n');
  ASSERT_EQ(std::min<std::size_t>(10, all.size()), static_cast<std::size_t>(listed.size()));
  for (qsizetype k = 0; k < listed.size(); ++k) {
    EXPECT_TRUE(listed[k].startsWith(QString::number(k + 1) + QStringLiteral(". ")));
    // Compares the energy at each rank and not the names, so pairs with equal energies may stand
    // in either order.
    EXPECT_TRUE(listed[k].contains(
        QStringLiteral("\u0394G %1 kcal/mol")
            .arg(QString::fromStdString(Fixed(all[static_cast<std::size_t>(k)])))))
        << listed[k].toStdString();
  }
}

TEST_F(Matrix, SavedAsCsvWithEveryPairAndTheConditionsLast) {
  DimerMatrixWindow& matrix = openMatrix(*this);
  const std::filesystem::path file = *settingsDir / "matrix.csv";
  dialogs.fileAnswers.push_back(QString::fromStdString(file.string()));
  QTest::mouseClick(matrix.findChild<QPushButton*>("exportMatrixButton"), Qt::LeftButton);
  ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.log.join(u'\n').toStdString();
  const std::string bytes = ReadBytes(file);
  ASSERT_EQ(0u, bytes.find("\xEF\xBB\xBFPrimer 1,"));
  // Skips the three bytes of the UTF-8 byte-order mark checked above, which would otherwise stick
  // to the first heading.
  const QStringList lines = QString::fromUtf8(bytes.substr(3)).split(QStringLiteral("\r\n"));
  // The 18 pieces put the header at index 0, the pairs at 1 to 15 and the conditions at 16. The
  // last piece is empty because the file ends in CR LF.
  ASSERT_EQ(1 + 15 + 1 + 1, lines.size());  // header, pairs, conditions, and the last CR LF
  EXPECT_EQ(QStringLiteral("Primer 1,Primer 2,Anywhere \u0394G kcal/mol,Anywhere Tm \u00B0C,"
                           "3' \u0394G kcal/mol,3' Tm \u00B0C"),
            lines[0]);
  const DimerCell& cell = matrix.matrix()->at(0, 1);
  EXPECT_EQ(QStringLiteral("F1,R1,%1,%2,%3,%4")
                .arg(QString::fromStdString(shown(cell.any, false)),
                     QString::fromStdString(shown(cell.any, true)),
                     QString::fromStdString(shown(cell.end, false)),
                     QString::fromStdString(shown(cell.end, true))),
            lines[2]);
  EXPECT_TRUE(lines[16].startsWith(QStringLiteral("\"Tm: SantaLucia 1998")))
      << lines[16].toStdString();
  EXPECT_TRUE(lines[17].isEmpty());
}

// Starts a larger job to see that the call returns while it is still running, then checks that the
// open matrix takes over later changes of the primer list.
TEST_F(Matrix, ComputedOffTheEventLoopAndFollowingTheList) {
  DimerMatrixWindow& matrix = openMatrix(*this);
  QList<primer_check::PrimerInput> many;
  for (int i = 0; i < 60; ++i) {
    QString bases;
    // A formula gives the same 60 sequences on every run; for i = 1 the first indices are 3, 1, 1
    // and 3, so the sequence begins TCCT.
    for (int n = 0; n < 24; ++n) bases += QLatin1Char("ACGT"[(i * 7 + n * n + n * i) % 4]);
    many.append({QStringLiteral("m%1").arg(i), bases});
  }
  matrix.setPrimers(many, model().settings(), QString());
  // setPrimers returned at once: the pairs are being computed elsewhere.
  EXPECT_TRUE(matrix.computing());
  // Sixty primers with self-pairs make 60 × 61 / 2 = 1830 pairs.
  EXPECT_TRUE(matrix.findChild<QLabel*>("matrixStatus")->text().startsWith("Computing 1830 pairs"));
  QSignalSpy done(&matrix, &DimerMatrixWindow::computed);
  ASSERT_TRUE(done.wait(30000));
  EXPECT_EQ(60u, matrix.matrix()->size());

  // A primer added to the list reaches the open matrix.
  QTest::mouseClick(&widget<QPushButton>("dimerMatrixButton"), Qt::LeftButton);
  // The button hands over the five primers of the list again in place of the sixty. Each wait asks
  // for a further computed signal, so this has to end before the paste starts the next
  // computation.
  ASSERT_TRUE(done.wait(30000));
  paste(QStringLiteral("extra\tACGTACGTTTGACC\n"));
  ASSERT_TRUE(done.wait(30000));
  // Six primers show that the matrix follows the list and that none of the sixty remain.
  EXPECT_EQ(kSet.size() + 1, matrix.matrix()->size());
}

}  // namespace
}  // namespace velorn::testing
