// The main window's frame, layout, fonts, menu and closing.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "window_fixture.h"

namespace velorn::testing {
namespace {

using MainWindowTest = WindowTest;

TEST_F(MainWindowTest, ClientAreaBelowTheMenuBarIsExact) {
  EXPECT_EQ(QSize(600, 389), form->centralWidget()->size());
  EXPECT_EQ(form->menuBar()->geometry().bottom() + 1, form->centralWidget()->y());
  EXPECT_EQ(form->size(), form->minimumSize()) << "fixed border";
  EXPECT_EQ(form->size(), form->maximumSize());
  EXPECT_EQ(QRect(17, 18, 571, 364), widget("PageControl1").geometry());
  EXPECT_EQ(QColor(0, 128, 128), form->centralWidget()->grab().toImage().pixelColor(5, 5));
}

TEST_F(MainWindowTest, ControlsSitWhereTheFormPutsThem) {
  struct Row {
    const char* name;
    QRect geometry;
  };
  for (const Row& row : {Row{"name", {58, 9, 231, 23}}, Row{"seq", {58, 39, 425, 25}},
                         Row{"Button5", {417, 245, 121, 25}}, Row{"Memo1", {73, 39, 480, 149}},
                         Row{"salt_long", {449, 227, 57, 25}}, Row{"input", {9, 34, 451, 91}},
                         Row{"SpeedButton1", {263, 133, 200, 33}},
                         Row{"out_rev", {13, 174, 454, 109}}, Row{"Button6", {470, 258, 89, 25}}}) {
    EXPECT_EQ(row.geometry, widget(row.name).geometry()) << row.name;
  }
  // Labels keep their place and grow to their caption if the font is wider.
  for (const Row& row : {Row{"Label22", {6, 307, 371, 16}}, Row{"Label21", {13, 307, 406, 16}},
                         Row{"Label1", {188, 145, 124, 16}}}) {
    const QRect actual = widget(row.name).geometry();
    EXPECT_EQ(row.geometry.topLeft(), actual.topLeft()) << row.name;
    EXPECT_EQ(row.geometry.height(), actual.height()) << row.name;
    EXPECT_GE(actual.width(), row.geometry.width()) << row.name;
    EXPECT_GE(actual.width(), widget<QLabel>(row.name).sizeHint().width()) << row.name;
  }
}

TEST_F(MainWindowTest, FontsByNameAndPixelHeight) {
  struct Row {
    const char* name;
    const char* family;
    int pixels;
  };
  for (const Row& row :
       {Row{"name", "Arial", 12}, Row{"seq", "Courier New", 15}, Row{"sel", "Courier New", 15},
        Row{"Button7", "Arial", 13}, Row{"Button5", "Arial", 15}, Row{"Label22", "Arial", 13},
        Row{"name_long", "Arial", 12}, Row{"Memo1", "Courier New", 15},
        Row{"gc_long", "Courier New", 15}, Row{"input", "Courier New", 11},
        Row{"out_rev", "Courier New", 11}, Row{"Button1", "Arial", 11},
        Row{"Label19", "Arial", 13}}) {
    const QFont font = widget(row.name).font();
    EXPECT_EQ(row.family, font.family()) << row.name;
    EXPECT_EQ(row.pixels, font.pixelSize()) << row.name;
    EXPECT_FALSE(font.bold()) << row.name;
  }
  EXPECT_TRUE(QFontInfo(edit("seq").font()).fixedPitch());
  // Without shaping a keystroke in a long sequence lays out several times faster.
  for (const char* name : {"seq", "Memo1", "input"}) {
    EXPECT_TRUE(widget(name).font().styleStrategy() & QFont::PreferNoShaping) << name;
  }
  EXPECT_EQ("Arial", widget<QTabWidget>("PageControl1").tabBar()->font().family());
  EXPECT_EQ(12, widget<QTabWidget>("PageControl1").tabBar()->font().pixelSize());
}

// What a user right-clicks shows the form's fonts as the fields do: a field's
// context menu in 12 px Arial; the text area of a memo in the memo's face and
// size.
TEST_F(MainWindowTest, ContextMenusAndTextAreasShowTheFormsFonts) {
  for (const char* name : {"seq", "name", "Memo1", "input"}) {
    SCOPED_TRACE(name);
    QWidget& field = widget(name);
    showPage(field.parentWidget()->objectName() == QLatin1String("TabSheet1")   ? 0
             : field.parentWidget()->objectName() == QLatin1String("TabSheet2") ? 1
                                                                                : 2);
    QApplication::processEvents();
    QFont shown;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        shown = popup->font();
        seen = qobject_cast<QMenu*>(popup) != nullptr;
        popup->close();
      }
    });
    poll.start(5);
    // A memo takes the mouse's right click in its text area.
    auto* memoField = qobject_cast<QPlainTextEdit*>(&field);
    QWidget& clicked = memoField ? *memoField->viewport() : field;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            clicked.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&clicked, &event);
    for (int round = 0; round < 200 && !seen; ++round) QTest::qWait(5);
    poll.stop();
    ASSERT_TRUE(seen) << "no context menu";
    EXPECT_EQ(QStringList{"Arial"}, shown.families());
    EXPECT_EQ(12, shown.pixelSize());
  }
  struct Row {
    const char* memo;
    int pixels;
  };
  for (const Row& row : {Row{"Memo1", 15}, Row{"input", 11}, Row{"out_rev", 11}}) {
    const QFont area = memo(row.memo).viewport()->font();
    EXPECT_EQ(QStringList{"Courier New"}, area.families()) << row.memo;
    EXPECT_EQ(row.pixels, area.pixelSize()) << row.memo;
  }
  // The pages themselves keep the desktop's font; the client area's bold
  // 13 px Arial is its own.
  EXPECT_EQ(QApplication::font(&widget("PageControl1")), widget("PageControl1").font());
  EXPECT_EQ(QStringList{"Arial"}, form->centralWidget()->font().families());
  EXPECT_TRUE(form->centralWidget()->font().bold());
}

// The program sets up the pages it does not show at the start at their
// first showing, before they paint: each then holds every control as a page
// set up at once does, in the same fonts, places and sizes.
TEST_F(MainWindowTest, APageSetUpAtItsFirstShowingIsOneSetUpAtOnce) {
  TForm1 later(dialogs, nullptr, std::nullopt, TForm1::PageSetUp::atFirstShowing);
  later.show();
  auto& pages = widget<QTabWidget>("PageControl1");
  auto& laterPages = *later.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  ASSERT_EQ(pages.count(), laterPages.count());
  // Until its first showing a page's fields have not taken their fonts.
  EXPECT_NE(edit("gc_long").font(), later.findChild<QLineEdit*>(QStringLiteral("gc_long"))->font());
  for (int index : {1, 2, 0}) {
    SCOPED_TRACE(index);
    pages.setCurrentIndex(index);
    laterPages.setCurrentIndex(index);
    QApplication::processEvents();
    const QList<QWidget*> controls = pages.widget(index)->findChildren<QWidget*>();
    const QList<QWidget*> twins = laterPages.widget(index)->findChildren<QWidget*>();
    ASSERT_EQ(controls.size(), twins.size());
    for (qsizetype k = 0; k < controls.size(); ++k) {
      const std::string name = controls[k]->objectName().toStdString();
      ASSERT_EQ(controls[k]->objectName(), twins[k]->objectName());
      EXPECT_EQ(controls[k]->font(), twins[k]->font()) << name;
      EXPECT_EQ(controls[k]->geometry(), twins[k]->geometry()) << name;
      EXPECT_EQ(controls[k]->sizeHint(), twins[k]->sizeHint()) << name;
    }
  }
}

std::string Describe(const QRect& rect) {
  return QString::asprintf("%d,%d %dx%d", rect.x(), rect.y(), rect.width(), rect.height())
      .toStdString();
}

// The program sets up even the page it shows first, and the frame round
// the pages, only once the window is handed to the window manager; the
// window's first paint already shows every one of them in its own look: each
// control paints first in the font, place and size of a window set up at
// once.
TEST_F(MainWindowTest, TheFirstPaintShowsThePageSetUpWithTheWindow) {
  TForm1 later(dialogs, nullptr, std::nullopt, TForm1::PageSetUp::atFirstShowing);
  auto& pages = widget<QTabWidget>("PageControl1");
  auto& laterPages = *later.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  ASSERT_EQ(0, laterPages.currentIndex());
  QWidget& page = *pages.widget(0);
  QWidget& laterPage = *laterPages.widget(0);
  // Until the window shows, the fields of its first page keep the desktop's font.
  EXPECT_NE(edit("seq").font(), later.findChild<QLineEdit*>(QStringLiteral("seq"))->font());

  struct FirstPaint {
    bool painted = false;
    QFont font;
    QRect geometry;
  };
  // What each control of the first page, and the tab bar, holds at its first paint.
  class Recorder : public QObject {
   public:
    std::map<QObject*, FirstPaint> seen;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && !seen[watched].painted) {
        const auto& shown = *static_cast<QWidget*>(watched);
        seen[watched] = {true, shown.font(), shown.geometry()};
      }
      return false;
    }
  } recorder;
  QList<QWidget*> watched = laterPage.findChildren<QWidget*>();
  watched.push_back(laterPages.tabBar());
  for (QWidget* control : watched) control->installEventFilter(&recorder);

  later.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
  // The page's controls paint in the window's first paint; on a loaded
  // machine wait for them rather than for a fixed time.
  const auto paintedCount = [&recorder] {
    return std::count_if(recorder.seen.begin(), recorder.seen.end(),
                         [](const auto& entry) { return entry.second.painted; });
  };
  for (int round = 0; round < 1000 && paintedCount() < 30; ++round) QTest::qWait(5);

  QList<QWidget*> controls = page.findChildren<QWidget*>();
  controls.push_back(pages.tabBar());
  ASSERT_EQ(controls.size(), watched.size());
  int painted = 0;
  for (qsizetype k = 0; k < controls.size(); ++k) {
    const std::string name = controls[k]->objectName().toStdString();
    ASSERT_EQ(controls[k]->objectName(), watched[k]->objectName());
    const FirstPaint& first = recorder.seen[watched[k]];
    if (!first.painted) continue;  // hidden, or drawn by its parent
    ++painted;
    EXPECT_TRUE(controls[k]->font() == first.font)
        << name << " painted first in " << first.font.toString().toStdString() << ", not in "
        << controls[k]->font().toString().toStdString();
    EXPECT_TRUE(controls[k]->geometry() == first.geometry)
        << name << " painted first at " << Describe(first.geometry) << ", not at "
        << Describe(controls[k]->geometry());
  }
  EXPECT_GE(painted, 30) << "the page's controls painted";
}

// A control's tip keeps the desktop's font for tips.
TEST_F(MainWindowTest, TipsKeepTheDesktopsFont) {
  showPage(0);
  QLabel& label = widget<QLabel>("mw_label");
  QToolTip::showText(label.mapToGlobal(QPoint(2, 2)), label.toolTip(), &label);
  QWidget* tip = nullptr;
  for (int round = 0; round < 100 && !tip; ++round) {
    QTest::qWait(5);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowType() == Qt::ToolTip && top->isVisible()) tip = top;
    }
  }
  ASSERT_NE(nullptr, tip);
  EXPECT_EQ(QToolTip::font(), tip->font());
  QToolTip::hideText();
}

// What the process has mapped: the shared objects it has loaded.
std::string MappedFiles() {
  std::ifstream maps("/proc/self/maps");
  std::ostringstream text;
  text << maps.rdbuf();
  return text.str();
}

// The window paints without decoding a picture it does not show: the
// Rev. comp. button's face (its page is hidden) and the menu bar's overflow
// arrow (the menus fit) wait for their first showing, so no image-format
// plugin is looked for before the first paint. A window of its own, made
// as the program makes it: the fixture's would be made before the check.
TEST(StartUpTest, NoPictureIsDecodedBeforeTheFirstPaint) {
  if (MappedFiles().find("/imageformats/") != std::string::npos) {
    GTEST_SKIP() << "an earlier test in this process decoded a picture; CTest runs this one alone";
  }
  ScriptedDialogs dialogs;
  TForm1 window(dialogs, nullptr, std::nullopt, TForm1::PageSetUp::atFirstShowing);
  window.show();
  QApplication::processEvents();
  window.grab();
  EXPECT_EQ(std::string::npos, MappedFiles().find("/imageformats/"));
}

// The pictures decoded later are the ones the controls showed before.
TEST_F(MainWindowTest, TheRevCompButtonAndTheMenuBarsArrowShowTheirPictures) {
  QIcon face;
  face.addFile(QStringLiteral(":/velorn/revert_complement.png"));
  const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
  const QIcon arrow = windows->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  struct Case {
    const char* control;
    QIcon expected;
    QSize size;
  };
  const auto* extension = form->menuBar()->findChild<QToolButton*>(
      QStringLiteral("qt_menubar_ext_button"), Qt::FindDirectChildrenOnly);
  ASSERT_NE(nullptr, extension);
  const std::vector<std::pair<Case, const QToolButton*>> cases = {
      {{"SpeedButton1", face, QSize(200, 30)}, &widget<QToolButton>("SpeedButton1")},
      {{"qt_menubar_ext_button", arrow, QSize(16, 16)}, extension},
      {{"qt_menubar_ext_button", arrow, QSize(32, 32)}, extension},
  };
  for (const auto& [wanted, button] : cases) {
    SCOPED_TRACE(wanted.control);
    SCOPED_TRACE(wanted.size.width());
    const QIcon shown = button->icon();
    ASSERT_FALSE(wanted.expected.isNull());
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(wanted.expected.availableSizes(), shown.availableSizes());
    EXPECT_EQ(wanted.expected.actualSize(wanted.size), shown.actualSize(wanted.size));
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
      EXPECT_EQ(wanted.expected.pixmap(wanted.size, mode).toImage(),
                shown.pixmap(wanted.size, mode).toImage())
          << mode;
    }
  }
}

// Each page is grey, in its button colour, on the teal client area.
TEST_F(MainWindowTest, EachPageIsGreyOnTheTealClientArea) {
  auto& pages = widget<QTabWidget>("PageControl1");
  for (int index = 0; index < pages.count(); ++index) {
    SCOPED_TRACE(index);
    showPage(index);
    QApplication::processEvents();
    QWidget& page = *pages.widget(index);
    // The top right corner of every page holds no control.
    const QPoint corner = page.mapTo(form->centralWidget(), QPoint(page.width() - 4, 3));
    const QImage client = form->centralWidget()->grab().toImage();
    EXPECT_EQ(page.palette().color(QPalette::Button), client.pixelColor(corner));
    EXPECT_EQ(QColor(0, 128, 128), client.pixelColor(5, 5));
  }
}

TEST_F(MainWindowTest, PagesAndHints) {
  auto& pages = widget<QTabWidget>("PageControl1");
  ASSERT_EQ(3, pages.count());
  EXPECT_EQ("Oligo analysis", pages.tabText(0));
  EXPECT_EQ("Probe analysis", pages.tabText(1));
  EXPECT_EQ("Rev. comp.", pages.tabText(2));
  EXPECT_EQ(0, pages.currentIndex());
  EXPECT_EQ("Melting temperature of oligonucleotide", widget("Label6").toolTip());
  EXPECT_EQ("Molecular weight of oligonucleotide", widget("mw_label").toolTip());
  EXPECT_EQ("°C", widget<QLabel>("unite_tm").text());
  EXPECT_EQ(Qt::NoFocus, widget("SpeedButton1").focusPolicy());
}

TEST_F(MainWindowTest, TabOrderOfEachPage) {
  const std::vector<QStringList> pages = {
      {"name", "Button7", "seq", "seq_iupac", "rev", "mw", "mec", "len", "gc", "gcgchecksum", "sel",
       "amorces", "melt", "Button5"},
      {"name_long", "Button8", "Memo1", "len_long", "fa", "rb_ssc", "ssc", "salt_long", "rb_salt",
       "melt_long", "gc_long", "gcgchecksum_long"},
      {"input", "Button1", "Button3", "Button4", "out_rev", "Button2", "Button6"}};
  for (const QStringList& expected : pages) {
    QStringList order;
    QWidget* w = &widget(expected.front().toLatin1().constData());
    while (order.size() < expected.size()) {
      if (w->focusPolicy() != Qt::NoFocus) order << w->objectName();
      w = w->nextInFocusChain();
    }
    EXPECT_EQ(expected, order);
  }
}

TEST_F(MainWindowTest, MenuInDisplayOrder) {
  QStringList items;
  for (QAction* menu : form->menuBar()->actions()) {
    items << menu->menu()->objectName() + "=" + menu->text();
    for (QAction* item : menu->menu()->actions()) {
      QString entry = "  " + item->objectName();
      if (!item->isSeparator()) entry += "=" + item->text();
      if (!item->shortcut().isEmpty()) entry += " " + item->shortcut().toString();
      if (!item->isEnabled()) entry += " disabled";
      items << entry;
    }
  }
  EXPECT_EQ(QStringList({"File1=File",
                         "  Openoligonucleotide1=Open oligonucleotide",
                         "  Saveoligo1=Save oligonucleotide",
                         "  N2",
                         "  Exportoligonucleotidedata1=Export oligonucleotide data",
                         "  N3",
                         "  Printresults1=Print results",
                         "  N1",
                         "  Exit1=Exit",
                         "Edit1=Edit",
                         "  Copy1=Copy Ctrl+C",
                         "  Cut1=Cut Ctrl+X",
                         "  Paste1=Paste Ctrl+V",
                         "  N4",
                         "  Options1=Options",
                         "Tools1=Tools",
                         "  Primercheck1=Primer check… Ctrl+K",
                         "  Design1=Design primers… Ctrl+D",
                         "Help1=Help",
                         "  informations=Informations",
                         "  N5",
                         "  About1=About..."}),
            items);
}

TEST_F(MainWindowTest, ExitClosesTheWindowLikeItsCloseBox) {
  form->findChild<QAction*>("Exit1")->trigger();
  EXPECT_FALSE(form->isVisible());
  form->show();
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(form->isVisible());
}

// A settings file that cannot be written: Exit and the close box both show
// the error once and then end the program (its last window closes). A
// directory in its place stays unwritable for root and for every user.
TEST_F(MainWindowTest, AnUnwritableSettingsFileIsReportedOnceAndTheProgramStillEnds) {
  struct Way {
    const char* name;
    std::function<void(TForm1&)> close;
  };
  const Way ways[] = {
      {"Exit", [](TForm1& f) { f.findChild<QAction*>("Exit1")->trigger(); }},
      // What the window system delivers when the user clicks the close box.
      {"CloseBox", [](TForm1& f) { f.windowHandle()->close(); }},
  };
  constexpr int kStillRunning = 1;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    startWindow();
    std::filesystem::remove_all("velorn.ini");
    std::filesystem::create_directory("velorn.ini");
    dialogs.log.clear();
    // The program's own event loop, which ends when its last window closes.
    QObject bound;
    QTimer::singleShot(0, &bound, [&] { way.close(*form); });
    QTimer::singleShot(5000, &bound, [] { QCoreApplication::exit(kStillRunning); });
    EXPECT_EQ(0, QApplication::exec()) << "the program did not end";
    EXPECT_EQ(1, dialogs.errors().size()) << dialogs.log.join('\n').toStdString();
    EXPECT_FALSE(form->isVisible());
  }
}

// The window manager shows the program's icon at every size the desktop
// installs, pixel for pixel as the installed pictures give it.
TEST(ProgramIconTest, HoldsAtEverySizeThePixelsOfTheInstalledPicture) {
  const QIcon icon = QApplication::windowIcon();
  QList<QSize> expectedSizes;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    expectedSizes << QSize(size, size);
    const QImage installed = QImage(QStringLiteral(VELORN_PICTURES_DIR "/velorn-%1.png").arg(size))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(installed.isNull());
    const QImage shown = icon.pixmap(QSize(size, size))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(installed.size(), shown.size());
    EXPECT_EQ(installed, shown);
    // Held as X's icon property takes it: a window's creation converts none.
    EXPECT_EQ(QImage::Format_ARGB32, icon.pixmap(QSize(size, size)).toImage().format());
  }
  EXPECT_EQ(expectedSizes, icon.availableSizes());
}

}  // namespace
}  // namespace velorn::testing
