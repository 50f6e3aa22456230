#include "ui/screenshots.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <random>

#include "dialogs/dialog_screenshots.h"
#include "ui/design/design_window.h"
#include "ui/primer_check/dimer_matrix_window.h"
#include "ui/primer_check/paste_parser.h"
#include "ui/primer_check/primer_check_window.h"
#include "ui/primer_check/primer_table_model.h"
#include "ui/velorn.h"

namespace velorn {
namespace {

template <class Widget>
Widget& child(TForm1& form, const char* name) {
  auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
  Q_ASSERT(widget);
  return *widget;
}

bool grab(QWidget& form, const QDir& dir, const char* name) {
  // Twice: a layout that a new text asks for posts its scroll areas' ranges.
  QApplication::processEvents();
  QApplication::processEvents();
  const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
  const bool ok = form.grab().save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
  return ok;
}

// Beside a Primer check picture, NAME.rows.tsv: the table's cells and the
// pair text as the picture shows them, and the picture's SHA-256, so that a
// test holds every figure in the picture to velorn-calc check and dimer.
bool writeRows(primer_check::PrimerCheckWindow& window, const QDir& dir, const char* name) {
  const QString base = dir.filePath(QString::fromLatin1(name));
  QFile picture(base + QStringLiteral(".png"));
  if (!picture.open(QIODevice::ReadOnly)) return false;
  const QByteArray hash = QCryptographicHash::hash(picture.readAll(), QCryptographicHash::Sha256);
  const primer_check::PrimerTableModel& model = window.model();
  const auto oneLine = [](QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\t'), QLatin1Char(' '));
  };
  QString text = QStringLiteral("picture\t%1.png\t%2\n")
                     .arg(QString::fromLatin1(name), QString::fromLatin1(hash.toHex()));
  // The temperature of the pictured dG (the annealing temperature).
  text += QStringLiteral("temp\t%1\n").arg(model.settings().conditions.temperature);
  if (const auto* pair = window.findChild<QLabel*>(QStringLiteral("pairText"))) {
    text += QStringLiteral("pair\t") + oneLine(pair->text()) + QLatin1Char('\n');
  }
  QStringList titles;
  for (int column = 0; column < model.columnCount(); ++column) {
    titles << oneLine(model.headerData(column, Qt::Horizontal).toString());
  }
  text += QStringLiteral("columns\t") + titles.join(QLatin1Char('\t')) + QLatin1Char('\n');
  for (int row = 0; row < model.primerCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) {
      cells << oneLine(model.data(model.index(row, column)).toString());
    }
    text += QStringLiteral("row\t") + cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  QFile rows(base + QStringLiteral(".rows.tsv"));
  const QByteArray bytes = text.toUtf8();
  const bool ok = rows.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  rows.write(bytes) == bytes.size() && rows.flush();
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(rows.fileName()));
  return ok;
}

// Tools > Primer check with a PCR pair and its probe: restriction-tailed
// lacZ primers, the forward one with a hairpin in its EcoRI tail, and an
// AT-rich primer that fails several rules.
bool grabPrimerCheck(TForm1& form, const QDir& dir) {
  // The default conditions, whatever the developer's own settings hold.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  form.findChild<QAction*>(QStringLiteral("Primercheck1"))->trigger();
  primer_check::PrimerCheckWindow* window = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<primer_check::PrimerCheckWindow*>(top)) window = found;
  }
  if (!window) return false;
  // The size a desktop gives it; the offscreen screen is smaller.
  window->resize(window->preferredSize());
  primer_check::PrimerTableModel& model = window->model();
  auto* table = window->findChild<QTableView*>(QStringLiteral("primers"));
  // Primers with 5' tails in small letters: the Tm of the part that anneals
  // and of the whole oligo.
  model.appendPrimers(primer_check::ParsePrimers(
      QStringLiteral("lacZ-EcoRI-F\tccggaattcATGACCATGATTACGCC\n"
                     "lacZ-BamHI-R\tcgcggatccTTATTTTTGACACCAGACC\n"
                     "Gibson-F\tgtaaaacgacggccagtGAAGGTGAAGGTCGGAGTC\n")));
  model.computeWaitingNow();
  table->selectRow(2);
  bool ok = grab(*window, dir, "13-primer-check-tails");
  model.removeRows(0, model.primerCount());
  model.appendPrimers(
      primer_check::ParsePrimers(QStringLiteral("lacZ-EcoRI-F\tCCGGAATTCCGGATGACCATGATTACGCC\n"
                                                "lacZ-BamHI-R\tCGCGGATCCTTATTTTTGACACCAGACC\n"
                                                "lacZ-probe\tGTGCTGCAAGGCGATTAAGTTGGGTAACG\n"
                                                "AT-rich\tAATTATATTAATATTAATTAAG\n")));
  table->selectRow(0);
  table->selectionModel()->select(model.index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ok = grab(*window, dir, "10-primer-check-pair") &&
       writeRows(*window, dir, "10-primer-check-pair") && ok;
  table->selectRow(2);
  ok = grab(*window, dir, "11-primer-check-probe") &&
       writeRows(*window, dir, "11-primer-check-probe") && ok;
  // The dimer matrix of the four.
  window->findChild<QPushButton*>(QStringLiteral("dimerMatrixButton"))->click();
  if (primer_check::DimerMatrixWindow* matrix = window->dimerMatrix()) {
    QEventLoop loop;
    QObject::connect(matrix, &primer_check::DimerMatrixWindow::computed, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (matrix->computing()) loop.exec();
    ok = grab(*matrix, dir, "12-primer-check-matrix") && ok;
    matrix->close();
  } else {
    ok = false;
  }
  window->close();
  return ok;
}

// Tools > Design primers on a template of 900 evenly mixed bases (the same
// every run), a target in the middle and three pairs around it. Beside the
// picture: the template as FASTA and the design as Save as Boulder-IO
// writes it, so that the README's example can be followed and run again.
bool grabDesign(TForm1& form, const QDir& dir) {
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  form.findChild<QAction*>(QStringLiteral("Design1"))->trigger();
  design_window::DesignWindow* window = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<design_window::DesignWindow*>(top)) window = found;
  }
  if (!window) return false;
  window->resize(1280, 800);
  std::mt19937 random(2024);
  QString fasta = QStringLiteral(">example-900 900 mixed bases\n");
  for (int i = 0; i < 900; ++i) {
    fasta += QLatin1Char("ACGT"[random() % 4]);
    if (i % 60 == 59) fasta += QLatin1Char('\n');
  }
  window->findChild<QSpinBox*>(QStringLiteral("pairs"))->setValue(3);
  window->templateEdit().setPlainText(fasta);
  window->markTarget({420, 40});
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!window->designing()) loop.quit();
  });
  poll.start(10);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  window->table().selectRow(0);
  bool ok = grab(*window, dir, "14-design-map");
  QFile templateFile(dir.filePath(QStringLiteral("14-design-map.fa")));
  ok = templateFile.open(QIODevice::WriteOnly) && templateFile.write(fasta.toLatin1()) > 0 && ok;
  QFile record(dir.filePath(QStringLiteral("14-design-map.boulder")));
  ok = record.open(QIODevice::WriteOnly) &&
       record.write(design_window::RunRecord(window->recordText()).output.c_str()) > 0 && ok;
  window->close();
  return ok;
}

}  // namespace

bool WriteScreenshots(TForm1& form, const QString& directory) {
  const QDir dir(directory);
  if (!QDir().mkpath(directory)) return false;
  auto& pages = child<QTabWidget>(form, "PageControl1");
  bool ok = grab(form, dir, "1-startup");

  child<QLineEdit>(form, "name").setText(QStringLiteral("Deg-F1"));
  child<QLineEdit>(form, "seq").setText(QStringLiteral("gcc(ag)ttcaaygcnga"));
  child<QPushButton>(form, "Button5").click();
  ok = grab(form, dir, "2-oligo-degenerate-range") && ok;

  pages.setCurrentIndex(1);
  child<QLineEdit>(form, "name_long").setText(QStringLiteral("pUC19 fragment"));
  child<QPlainTextEdit>(form, "Memo1")
      .setPlainText(QStringLiteral("TCGCGCGTTTCGGTGATGACGGTGAAAACCTCTGACACATGCAGCTCCCGGAGACGG\n"
                                   "TCACAGCTTGTCTGTAAGCGGATGCCGGGAGCAGACAAGCCCGTCAGGGCGCGTCAGC\n"
                                   "GGGTGTTGGCGGGTGTCGGGGCTGGCTTAACTATGCGGCATCAGAGCAGATTGTACTG"));
  child<QLineEdit>(form, "fa").setText(QStringLiteral("50"));
  ok = grab(form, dir, "3-probe") && ok;

  pages.setCurrentIndex(2);
  auto& input = child<QPlainTextEdit>(form, "input");
  input.setPlainText(QStringLiteral("AACGTTGCAATGCC\nTTTGACCGGTA"));
  child<QToolButton>(form, "SpeedButton1").click();
  ok = grab(form, dir, "4-revcomp") && ok;
  input.appendPlainText(QStringLiteral("GGGCCCAT"));
  ok = grab(form, dir, "5-revcomp-stale") && ok;
  // The Options, Information and About windows, children of the main window.
  ok = WriteDialogScreenshots(form, directory) && ok;
  ok = grabPrimerCheck(form, dir) && ok;
  ok = grabDesign(form, dir) && ok;
  return ok;
}

}  // namespace velorn
