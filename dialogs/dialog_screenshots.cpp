/*
 * Shows each dialog briefly, saves its picture as a PNG and hides it again, reporting every file
 * on stderr. The dialogs are looked up among the owner's children, so they must exist before the
 * call. The options dialog is taken twice, with its page control switched in between.
 */
#include "dialogs/dialog_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>
#include <cstdio>

#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "dialogs/unit2.h"

namespace velorn {
namespace {

bool Grab(QWidget& dialog, const QDir& dir, const QString& name) {
  // Shown for the grab: a page control lays its pages out only once shown.
  // The main window's activation handler runs once only, so this cannot run
  // it again.
  dialog.show();
  QApplication::processEvents();
  const QString path = dir.filePath(name + QStringLiteral(".png"));
  const bool ok = dialog.grab().save(path);
  dialog.hide();
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
  return ok;
}

}  // namespace

bool WriteDialogScreenshots(QWidget& owner, const QString& directory) {
  auto* options = owner.findChild<Toptions*>();
  auto* info = owner.findChild<Tinfo*>();
  auto* about = owner.findChild<TAboutBox*>();
  // mkpath comes last, so no directory is created when a dialog is missing; one that already
  // exists counts as success.
  if (!options || !info || !about || !QDir().mkpath(directory)) return false;
  const QDir dir(directory);

  auto* pages = options->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  if (!pages) return false;
  const int shown = pages->currentIndex();
  pages->setCurrentIndex(pages->indexOf(options->findChild<QWidget*>(QStringLiteral("TabSheet1"))));
  bool ok = Grab(*options, dir, QStringLiteral("6-options-speller"));
  pages->setCurrentIndex(pages->indexOf(options->findChild<QWidget*>(QStringLiteral("TabSheet2"))));
  // Grab stands left of && so that it still runs after an earlier failure; with ok first, one
  // failed picture would skip the rest.
  ok = Grab(*options, dir, QStringLiteral("7-options-thermodynamic")) && ok;
  pages->setCurrentIndex(shown);

  ok = Grab(*info, dir, QStringLiteral("8-informations")) && ok;
  ok = Grab(*about, dir, QStringLiteral("9-about")) && ok;
  return ok;
}

}  // namespace velorn
