// The window's faces on a system whose only fonts are the Liberation ones:
// there fontconfig answers the default "Sans Serif" with Liberation Mono. The
// process gets its own fontconfig configuration (those fonts only) before
// Qt starts, and then the menus, the message boxes and the file dialogs must
// be proportional while the fields and labels keep the faces the window
// fixes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dialogs/u_options.h"
#include "files.h"
#include "quiet_qt.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "ui/application.h"
#include "ui/qt_user_dialogs.h"
#include "ui/velorn.h"

namespace {

const std::filesystem::path kLiberation = "/usr/share/fonts/truetype/liberation2";

velorn::testing::TempDir* fontconfigDir = nullptr;
// What fontconfig gives for the default face in this configuration, asked
// before the fix can change anything.
std::string defaultFace;
bool defaultIsMonospace = false;

std::string Face(const QWidget& widget) {
  return QFontInfo(widget.font()).family().toStdString();
}

bool Proportional(const QWidget& widget) {
  return !QFontInfo(widget.font()).fixedPitch();
}

// Runs `look` on the modal widget that `open` shows, then closes it; bounded
// in time, so a dialog that never shows fails instead of hanging.
void WhileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& look) {
  bool seen = false;
  QTimer poll;
  int rounds = 0;
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && !seen) {
      seen = true;
      look(*modal);
      qobject_cast<QDialog*>(modal)->reject();
    } else if (++rounds > 500) {
      poll.stop();
      if (modal) qobject_cast<QDialog*>(modal)->reject();
    }
  });
  poll.start(10);
  open();
  poll.stop();
  EXPECT_TRUE(seen) << "the dialog did not show within 5 s";
}

class LiberationOnlyFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(kLiberation)) {
      GTEST_SKIP() << "fonts-liberation2 is not installed (./dev installs it)";
    }
  }
};

TEST_F(LiberationOnlyFonts, FontconfigPicksAMonospaceDefaultSoTheOtherTestsMeanSomething) {
  EXPECT_TRUE(defaultIsMonospace) << "the default face is " << defaultFace;
}

TEST_F(LiberationOnlyFonts, MenusMessageBoxesAndFileDialogsAreProportional) {
  EXPECT_TRUE(!QFontInfo(QApplication::font()).fixedPitch()) << Face(QLabel());

  velorn::testing::ScriptedDialogs scripted;
  velorn::TForm1 form(scripted);
  form.show();
  QApplication::processEvents();
  auto* menuBar = form.findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
  ASSERT_NE(menuBar, nullptr);
  EXPECT_TRUE(Proportional(*menuBar)) << Face(*menuBar);
  const QList<QMenu*> menus = menuBar->findChildren<QMenu*>();
  ASSERT_FALSE(menus.isEmpty());
  for (const QMenu* menu : menus) EXPECT_TRUE(Proportional(*menu)) << Face(*menu);

  // The boxes and dialogs the program really shows.
  velorn::QtUserDialogs dialogs;
  WhileModal([&] { dialogs.showMessage(QStringLiteral("Bad salt concentration!")); },
             [](QWidget& box) {
               const QList<QLabel*> labels = box.findChildren<QLabel*>();
               ASSERT_FALSE(labels.isEmpty());
               for (const QLabel* label : labels) EXPECT_TRUE(Proportional(*label)) << Face(*label);
             });
  WhileModal([&] { dialogs.askWarning(QStringLiteral("Replace the file?")); },
             [](QWidget& box) {
               for (const QWidget* child : box.findChildren<QWidget*>()) {
                 if (child->isVisible()) {
                   EXPECT_TRUE(Proportional(*child)) << Face(*child);
                 }
               }
             });
  velorn::FileDialogSettings settings{"Open an oligonucleotide", "Oligo|*.oli", "OLI", ""};
  WhileModal([&] { dialogs.chooseOpenFile(settings); },
             [](QWidget& dialog) {
               ASSERT_NE(qobject_cast<QFileDialog*>(&dialog), nullptr);
               EXPECT_TRUE(Proportional(dialog)) << Face(dialog);
               auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
               ASSERT_NE(name, nullptr);
               EXPECT_TRUE(Proportional(*name)) << Face(*name);
             });
}

TEST_F(LiberationOnlyFonts, TheWindowsFixedFacesStay) {
  velorn::testing::ScriptedDialogs scripted;
  velorn::TForm1 form(scripted);
  auto* options = new velorn::Toptions(&form);
  form.show();
  QApplication::processEvents();
  struct Case {
    const char* widget;
    const char* face;
    int pixels;
  };
  // Courier New and Arial, in their metric-compatible Liberation forms.
  const Case cases[] = {
      {"seq", "Liberation Mono", 15},   {"rev", "Liberation Mono", 15},
      {"name", "Liberation Sans", 12},  {"Label1", "Liberation Sans", 13},
      {"Memo1", "Liberation Mono", 15}, {"input", "Liberation Mono", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(c.widget));
    ASSERT_NE(widget, nullptr);
    widget->ensurePolished();
    EXPECT_EQ(Face(*widget), c.face);
    EXPECT_EQ(widget->font().pixelSize(), c.pixels);
  }
  // The Options dialog sets its own face (Arial where MS Sans Serif is missing).
  options->ensurePolished();
  EXPECT_EQ(Face(*options), "Liberation Sans");
  EXPECT_EQ(options->font().pixelSize(), 11);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  velorn::testing::QuietExpectedQtMessages();
  // Only the Liberation fonts, with the system's usual rules; read by
  // fontconfig when Qt first asks it, so it is set before QApplication.
  velorn::testing::TempDir dir;
  fontconfigDir = &dir;
  velorn::testing::WriteBytes(
      dir / "fonts.conf",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n  <dir>" +
          kLiberation.string() + "</dir>\n  <cachedir>" + (dir / "cache").string() +
          "</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
          "</fontconfig>\n");
  qputenv("FONTCONFIG_FILE", QByteArray::fromStdString((dir / "fonts.conf").string()));
  QApplication app(argc, argv);
  defaultFace = QFontInfo(QApplication::font()).family().toStdString();
  defaultIsMonospace = QFontInfo(QApplication::font()).fixedPitch();
  velorn::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  fontconfigDir = nullptr;
  return status;
}
