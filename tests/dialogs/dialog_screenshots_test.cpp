/*
 * Checks the pictures written of the dialogs that live under an owner widget: each expected PNG
 * must load and have its dialog's exact size. Options is pictured once per page, so the writer has
 * to switch tabs and then put the old one back. The second test leaves out TAboutBox and expects
 * the call to report failure.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QTabWidget>

#include "dialog_test_util.h"
#include "dialogs/dialog_screenshots.h"
#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "dialogs/unit2.h"
#include "temp_dir.h"

namespace velorn::testing {
namespace {

struct Shot {
  const char* file;
  QSize size;
};

TEST(DialogScreenshots, WritesEachDialogAndLeavesThemAsTheyWere) {
  TempDir dir;
  Owner owner;
  auto* about = new TAboutBox(&owner.widget);
  auto* info = new Tinfo(&owner.widget);
  auto* options = new Toptions(&owner.widget);
  auto* pages = Child<QTabWidget>(*options, "PageControl1");
  // Noted before the pictures are taken, to compare with the page shown afterwards.
  const int page = pages->currentIndex();

  const QString target = QString::fromStdString((dir / "shots").string());
  // The test does not make the shots folder itself; the images below are read from it, so nothing
  // after this makes sense if writing failed.
  ASSERT_TRUE(WriteDialogScreenshots(owner.widget, target));

  const Shot shots[] = {
      {"6-options-speller.png", {279, 267}},
      {"7-options-thermodynamic.png", {279, 267}},
      {"8-informations.png", {513, 401}},
      {"9-about.png", {290, 171}},
  };
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.file);
    const QImage image(QString::fromStdString((dir / "shots" / shot.file).string()));
    // QImage is null when the file is absent or cannot be decoded.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), shot.size);
  }
  // The two Options pictures show different pages.
  EXPECT_NE(QImage(target + "/6-options-speller.png"),
            QImage(target + "/7-options-thermodynamic.png"));
  EXPECT_EQ(pages->currentIndex(), page);
  for (QWidget* dialog : {static_cast<QWidget*>(about), static_cast<QWidget*>(info),
                          static_cast<QWidget*>(options)}) {
    EXPECT_FALSE(dialog->isVisible()) << dialog->objectName();
  }
}

TEST(DialogScreenshots, FailsWhenADialogIsMissing) {
  TempDir dir;
  Owner owner;
  new Tinfo(&owner.widget);
  new Toptions(&owner.widget);
  EXPECT_FALSE(WriteDialogScreenshots(owner.widget, QString::fromStdString(dir.path().string())));
}

}  // namespace
}  // namespace velorn::testing
