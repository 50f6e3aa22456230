#include "ui/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

#include "dialogs/dialog_screenshots.h"
#include "ui/velorn.h"

namespace velorn {
namespace {

template <class Widget>
Widget& child(TForm1& form, const char* name) {
  auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
  Q_ASSERT(widget);
  return *widget;
}

bool grab(TForm1& form, const QDir& dir, const char* name) {
  QApplication::processEvents();
  const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
  const bool ok = form.grab().save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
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
  return ok;
}

}  // namespace velorn
