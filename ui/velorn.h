#pragma once

// The main window unit Velorn: TForm1 and its handlers.
//
// The form (velorn.ui) holds the controls; EditField and MemoField (fields.h)
// bind each input field to its change handler; OligoPageBinding and
// ProbePageBinding hand the pages to the core's analyses. Every handler is a
// method named after its control and event, entered through one HandlerGuard
// (the common error report). Message boxes and file dialogs go through
// UserDialogs. The handlers live in one file per page:
//   velorn.cpp        start-up, close, menus, page change
//   oligo_page.cpp    Oligo analysis
//   probe_page.cpp    Probe analysis
//   revcomp_page.cpp  Rev. comp.
//   edit_menu.cpp     Edit > Copy, Cut, Paste and their keys
//   tools_menu.cpp    Tools > Primer check and Design primers, windows of their own
//                     (ui/primer_check/, ui/design/)

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/probe.h"
#include "io/file_dialogs.h"
#include "io/page_results.h"
#include "io/printout.h"
#include "speller/speller.h"
#include "ui/fields.h"
#include "ui/handler_guard.h"
#include "ui/page_bindings.h"
#include "ui/user_dialogs.h"

namespace Ui {
class TForm1;
}

namespace velorn {

namespace primer_check {
class PrimerCheckWindow;
}
namespace design_window {
class DesignWindow;
}
class TAboutBox;
class Tinfo;
class Toptions;
class FormLook;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // When the controls of the pages take their fonts and their captions'
  // widths: all at once, or each page's at its first showing, before it
  // paints; the page shown with the window once the window has been handed
  // to the window manager (the program's start paints sooner). Either way a
  // page shows the same.
  enum class PageSetUp { atOnce, atFirstShowing };

  // Builds the window from its form and runs `create`, as its creation does.
  // `firstArgument` is the program's first command-line argument, as the
  // system passed it, if there was one.
  explicit TForm1(UserDialogs& dialogs, QWidget* parent = nullptr,
                  std::optional<std::string> firstArgument = std::nullopt,
                  PageSetUp pageSetUp = PageSetUp::atOnce);
  ~TForm1() override;

  // Where "Print results" prints and what the speller plays through: the
  // default printer and the sound card unless tests hand in recorders. A new
  // target is made for each command.
  using PrintTargetFactory = std::function<std::unique_ptr<PrintTarget>()>;
  using SoundOutputFactory = std::function<std::unique_ptr<SoundOutput>()>;
  void setPrintTargetFactory(PrintTargetFactory factory) { makePrintTarget_ = std::move(factory); }
  void setSoundOutputFactory(SoundOutputFactory factory) { makeSoundOutput_ = std::move(factory); }

  // The About, Information and Options windows are its children. Made
  // before it is shown (as tests and the screenshots do) they are used as
  // they are; after this call a missing one is made at its first use, so
  // that the start-up paints the window sooner. Either way the settings are
  // read at the first showing and the Options fields hold them from then
  // on, and each window keeps its state between showings.
  void makeDialogsOnFirstUse() { dialogsOnFirstUse_ = true; }
  TAboutBox* aboutBox();
  Tinfo* info();
  Toptions* options();

  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Start-up and menus (velorn.cpp).
  void create();
  void loadSettings();
  void close_();
  void mb_quitClick();
  void PageControl1Change();

  // Oligo analysis page (oligo_page.cpp).
  void seqChange();
  void selChange();
  void amorcesChange();
  void Button5Click();
  void nameChange();
  void analyseOligo();

  // Probe analysis page (probe_page.cpp).
  void memo1change();
  void faChange();
  void sscChange();
  void salt_longChange();
  void gc_longChange();
  void len_longChange();
  void rb_sscClick();
  void rb_saltClick();

  // Rev. comp. page (revcomp_page.cpp).
  void inputchange();
  void SpeedButton1Click();
  void Button1Click();
  void Button3Click();
  void Button4Click();
  void Button6Click();
  void Button2Click();
  void showRevUpdated(bool updated);

  // File commands: documents, export, printing (file_commands.cpp).
  void Openoligonucleotide1Click();
  void Saveoligo1Click();
  void Exportoligonucleotidedata1Click();
  void Printresults1Click();
  // Loads an oligo document into `name` and `seq`; the warning when its
  // header is wrong (also for the command line's document).
  void openOligoDocument(const std::string& fileName);
  ActivePage activePage() const;
  PageResults pageResults();

  // Options, Information, About and the speller (speller_commands.cpp).
  void Options1Click();
  void informationsClick();
  void About1Click();
  void Button7Click();
  void Button8Click();
  void spell(const std::string& text);

  // Edit menu (edit_menu.cpp).
  void Copy1Click();
  void Cut1Click();
  void Paste1Click();
  void installEditKeyFilter();
  bool filterEditKeys(QObject* watched, QEvent* event);

  // Tools menu (tools_menu.cpp).
  void Primercheck1Click();
  void Design1Click();
  void shareConditions();

  void connectHandlers();
  void prepareFields();
  // The fonts of the fields below `root` and the widths of its captions.
  void prepareFieldFonts(QWidget& root);
  void reportTooLong(qsizetype maxLength);
  // Runs a handler through the common error report.
  void run(void (TForm1::*handler)()) {
    guard_.run([this, handler] { (this->*handler)(); });
  }

  std::unique_ptr<Ui::TForm1> ui_;
  UserDialogs& dialogs_;
  HandlerGuard guard_;

  // Oligo analysis page.
  EditField name_, seq_, sel_, amorces_, seqIupac_, gcgchecksum_, melt_, mw_, mec_, len_, gc_, rev_;
  OligoPageBinding oligoPage_;
  bool tmDeterminationRequested = false;

  // Probe analysis page.
  EditField ssc_, fa_, meltLong_, gcgchecksumLong_, gcLong_, lenLong_, saltLong_;
  MemoField memo1_;
  ProbePageBinding probePage_;
  ProbeState probeState_;

  // Rev. comp. page.
  MemoField input_, outRev_;
  bool rev_updated = false;

  // The shared file dialogs OpenDialog1 and SaveDialog1.
  FileDialogs fileDialogs_;

  // The form's look, a child of the client area.
  FormLook* look_ = nullptr;
  bool settingsLoaded_ = false;
  bool dialogsOnFirstUse_ = false;
  // The settings read at start-up while the Options dialog is not yet made,
  // in the order read; they go into its fields when it is.
  std::vector<std::pair<int, std::string>> pendingSettings_;
  // What `create` takes from the command line.
  std::optional<std::string> firstArgument_;

  // Made at its first opening; it reads the Oligo page through a callback only.
  std::unique_ptr<primer_check::PrimerCheckWindow> primerCheck_;
  std::unique_ptr<design_window::DesignWindow> design_;

  PrintTargetFactory makePrintTarget_;
  SoundOutputFactory makeSoundOutput_;
};

}  // namespace velorn
