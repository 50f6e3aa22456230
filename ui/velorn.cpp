#include "ui/velorn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/cp1252.h"
#include "dialogs/u_options.h"
#include "io/documents.h"
#include "io/settings.h"
#include "ui/application.h"
#include "ui/design/design_window.h"
#include "ui/platform_loader.h"
#include "ui/primer_check/primer_check_window.h"
#include "ui/selection_colours.h"
#include "ui/sequence_memo.h"

#include "ui_velorn.h"

namespace velorn {
namespace {

// The client area below the menu bar, as the form gives it.
constexpr int kClientWidth = 600;
constexpr int kClientHeight = 389;

class LengthValidator : public QValidator {
 public:
  LengthValidator(int maxLength, QObject* parent) : QValidator(parent), maxLength_(maxLength) {}
  State validate(QString& input, int&) const override {
    return input.size() > maxLength_ ? Invalid : Acceptable;
  }

 private:
  int maxLength_;
};

}  // namespace

// The form's look: a teal client area round the pages, grey pages, black
// Arial captions and Courier New sequences at fixed pixel sizes. It is set
// control by control, not by a style sheet: a style sheet puts each control
// under Qt's style sheet style, whose rule matching, polishing and font
// changes cost an eighth of the start-up. Each control takes what the most
// specific of these rules gives it, in the reach a style sheet would give
// them: every control below the pages, also one made later (a field's
// context menu), but no tool tip, which keeps the desktop's font.
//   client area               teal background
//   each page                 the page's button colour as background
//   every control             12 px Arial
//   tab bar                   12 px Arial, black text
//   labels                    13 px Arial, black text
//   one-line fields, memos    15 px Courier New; the name fields 12 px Arial
//   Read seq. / Tm buttons    13 px / 15 px Arial
//   Rev. comp. memos, buttons 11 px Courier New, 11 px Arial
//
// `laterPages` leaves the controls of every page as they are until the
// page's first showing, then calls `pageShown` for it. A page shown while
// showings are held (the window's own first showing) is set up when they are
// released.
class FormLook : public QObject {
 public:
  FormLook(QWidget& client, QTabWidget& pages, bool laterPages)
      : QObject(&client), client_(client), pages_(pages) {
    // The client area paints its colour; each control below the pages is
    // watched for its new children, each page paints its own colour.
    client_.installEventFilter(this);
    for (int index = 0; index < pages_.count(); ++index) {
      QWidget* page = pages_.widget(index);
      page->installEventFilter(this);
      if (laterPages) later_.push_back(page);
    }
    if (laterPages) {
      frameLater_ = true;
    } else {
      styleFrame();
    }
  }

 public:
  std::function<void(QWidget& page)> pageShown;

  bool setsUpLater(const QWidget& page) const {
    return std::find(later_.begin(), later_.end(), &page) != later_.end();
  }

  // While held, a page's first showing only marks it; each marked page is
  // set up at the release, still before it paints, which needs the event
  // loop.
  void holdShowings() { holding_ = true; }
  void releaseShowings() {
    holding_ = false;
    std::vector<QWidget*> shown;
    shown.swap(held_);
    if (!shown.empty() && frameLater_) {
      frameLater_ = false;
      styleFrame();
    }
    for (QWidget* page : shown) setUp(*page);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildPolished) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType() && belowPages(*static_cast<QWidget*>(child)) &&
          !onLaterPage(*static_cast<QWidget*>(child))) {
        style(*static_cast<QWidget*>(child));
      }
    } else if (event->type() == QEvent::Show) {
      const auto page = std::find(later_.begin(), later_.end(), watched);
      if (page != later_.end()) {
        // Shown, its children too, but not yet painted.
        QWidget& shown = **page;
        if (holding_) {
          if (std::find(held_.begin(), held_.end(), &shown) == held_.end()) {
            held_.push_back(&shown);
          }
        } else {
          setUp(shown);
        }
      }
    } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto& widget = *static_cast<QWidget*>(watched);
      if (&widget == &client_ || pages_.indexOf(&widget) >= 0) {
        const QColor colour =
            &widget == &client_ ? QColor(0, 128, 128) : widget.palette().color(QPalette::Button);
        QPainter(&widget).fillRect(static_cast<QPaintEvent*>(event)->rect(), colour);
      }
    }
    return false;
  }

 private:
  // Everything below the pages but on no page set up later (the tab bar),
  // then the fonts of the client area and of the page control.
  void styleFrame() {
    // Inner controls first: each then already holds its own font when its
    // parent's changes, and no text is laid out in a font it will not keep.
    const QList<QWidget*> controls = pages_.findChildren<QWidget*>();
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
      if (!onLaterPage(**control)) style(**control);
    }
    // The client area's own font stops there: the pages keep the desktop's.
    QFont desktop = QApplication::font(&pages_);
    desktop.setResolveMask(QFont::AllPropertiesResolved);
    pages_.setFont(desktop);
    QFont font = formFont(13);
    font.setBold(true);
    client_.setFont(font);
  }

  void setUp(QWidget& page) {
    if (frameLater_) {
      frameLater_ = false;
      styleFrame();
    }
    const auto later = std::find(later_.begin(), later_.end(), &page);
    if (later == later_.end()) return;
    later_.erase(later);
    const QList<QWidget*> controls = page.findChildren<QWidget*>();
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
      style(**control);
    }
    style(page);
    if (pageShown) pageShown(page);
  }

  static QFont formFont(int pixels, const char* family = "Arial") {
    QFont font;
    font.setFamilies({QString::fromLatin1(family)});
    font.setPixelSize(pixels);
    font.setStyle(QFont::StyleNormal);
    font.setWeight(QFont::Normal);
    return font;
  }

  bool onLaterPage(const QWidget& widget) const {
    for (const QWidget* up = &widget; up; up = up->parentWidget()) {
      if (std::find(later_.begin(), later_.end(), up) != later_.end()) return true;
    }
    return false;
  }

  // Also through a window of its own, as a field's context menu is.
  bool belowPages(const QWidget& widget) const {
    for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget()) {
      if (up == &pages_) return true;
    }
    return false;
  }

  // A field's font as the window sets it up (see prepareFields), given at
  // once, so that no text is laid out in the form's font first.
  static QFont fieldFont(QFont font) {
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
  }

  static bool onRevCompPage(const QWidget& widget) {
    for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget()) {
      if (up->objectName() == QLatin1String("TabSheet3")) return true;
    }
    return false;
  }

  static QFont fontOf(const QWidget& widget) {
    const QString name = widget.objectName();
    if (name == QLatin1String("qt_scrollarea_viewport") && widget.parentWidget()) {
      // A memo's text area shows the memo's font as the form gives it; the
      // memo's own changes to it stay with the memo.
      QFont font = fontOf(*widget.parentWidget());
      font.setStyleStrategy(QFont::PreferDefault);
      font.setKerning(true);
      return font;
    }
    if (qobject_cast<const QLineEdit*>(&widget)) {
      const bool nameField = name == QLatin1String("name") || name == QLatin1String("name_long");
      return fieldFont(nameField ? formFont(12) : formFont(15, "Courier New"));
    }
    if (qobject_cast<const QPlainTextEdit*>(&widget)) {
      return fieldFont(formFont(onRevCompPage(widget) ? 11 : 15, "Courier New"));
    }
    if (qobject_cast<const QPushButton*>(&widget)) {
      if (name == QLatin1String("Button7") || name == QLatin1String("Button8")) return formFont(13);
      if (name == QLatin1String("Button5")) return formFont(15);
      return formFont(onRevCompPage(widget) ? 11 : 12);
    }
    if (qobject_cast<const QLabel*>(&widget)) return formFont(13);
    return formFont(12);
  }

  static void blackText(QWidget& widget) {
    QPalette palette = widget.palette();
    const QColor black(Qt::black);
    QColor placeholder = black;
    placeholder.setAlpha((black.alpha() + 1) / 2);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
      for (QPalette::ColorRole role :
           {QPalette::ButtonText, widget.foregroundRole(), QPalette::WindowText, QPalette::Text}) {
        palette.setColor(group, role, black);
      }
      palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    widget.setPalette(palette);
  }

  void style(QWidget& widget) {
    if (widget.windowType() == Qt::ToolTip) return;
    widget.installEventFilter(this);
    widget.setFont(fontOf(widget));
    if (qobject_cast<QLabel*>(&widget) || qobject_cast<QTabBar*>(&widget)) blackText(widget);
  }

  QWidget& client_;
  QTabWidget& pages_;
  std::vector<QWidget*> later_;
  bool frameLater_ = false;
  bool holding_ = false;
  std::vector<QWidget*> held_;
};

namespace {

std::unique_ptr<Ui::TForm1> setUpForm(QMainWindow* window) {
  auto ui = std::make_unique<Ui::TForm1>();
  ui->setupUi(window);
  return ui;
}

}  // namespace

TForm1::TForm1(UserDialogs& dialogs, QWidget* parent, std::optional<std::string> firstArgument,
               PageSetUp pageSetUp)
    : QMainWindow(parent),
      ui_(setUpForm(this)),
      dialogs_(dialogs),
      guard_(dialogs),
      name_(*ui_->name),
      seq_(*ui_->seq),
      sel_(*ui_->sel),
      amorces_(*ui_->amorces),
      seqIupac_(*ui_->seq_iupac),
      gcgchecksum_(*ui_->gcgchecksum),
      melt_(*ui_->melt),
      mw_(*ui_->mw),
      mec_(*ui_->mec),
      len_(*ui_->len),
      gc_(*ui_->gc),
      rev_(*ui_->rev),
      oligoPage_({&seq_, &sel_, &amorces_, &seqIupac_, &gcgchecksum_, &melt_, &mw_, &mec_, &len_,
                  &gc_, &rev_},
                 *ui_->Button5, dialogs),
      ssc_(*ui_->ssc),
      fa_(*ui_->fa),
      meltLong_(*ui_->melt_long),
      gcgchecksumLong_(*ui_->gcgchecksum_long),
      gcLong_(*ui_->gc_long),
      lenLong_(*ui_->len_long),
      saltLong_(*ui_->salt_long),
      memo1_(*ui_->Memo1),
      probePage_({&ssc_, &fa_, &meltLong_, &gcgchecksumLong_, &gcLong_, &lenLong_}, memo1_),
      input_(*ui_->input),
      outRev_(*ui_->out_rev),
      firstArgument_(std::move(firstArgument)) {
  // The Rev. comp. button's face, decoded when its page first shows.
  ui_->SpeedButton1->setIcon(IconOnFirstUse([] {
    QIcon icon;
    icon.addFile(QStringLiteral(":/velorn/revert_complement.png"), QSize(), QIcon::Normal,
                 QIcon::Off);
    return icon;
  }));
  look_ =
      new FormLook(*ui_->centralwidget, *ui_->PageControl1, pageSetUp == PageSetUp::atFirstShowing);
  look_->pageShown = [this](QWidget& page) { prepareFieldFonts(page); };
  // A fixed central widget keeps the client area exact: the menu bar sits
  // above it instead of taking its height from the pages.
  centralWidget()->setFixedSize(kClientWidth, kClientHeight);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ui_->Button5->hide();

  // Separators carry the names of the form's menu items.
  int separator = 0;
  static const char* const kSeparatorNames[] = {"N2", "N3", "N1", "N4", "N5"};
  for (QMenu* menu : {ui_->File1, ui_->Edit1, ui_->Help1}) {
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) action->setObjectName(kSeparatorNames[separator++]);
    }
  }

  // Printing and sound come from a module loaded on first use: their
  // libraries would double the start-up's.
  makePrintTarget_ = LoadPrintTarget;
  makeSoundOutput_ = LoadSoundOutput;

  showRevUpdated(false);
  prepareFields();
  // A page set up later does this at its first showing.
  for (int index = 0; index < ui_->PageControl1->count(); ++index) {
    QWidget& page = *ui_->PageControl1->widget(index);
    if (!look_->setsUpLater(page)) prepareFieldFonts(page);
  }
  connectHandlers();
  installEditKeyFilter();
  ui_->seq->setFocus();
  run(&TForm1::create);
}

TForm1::~TForm1() = default;

void TForm1::reportTooLong(qsizetype maxLength) {
  dialogs_.showMessage(
      QStringLiteral("The text is too long: a field holds at most %1 characters.").arg(maxLength));
}

void TForm1::prepareFields() {
  ensurePolished();
  for (QWidget* field : findChildren<QWidget*>()) {
    if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field)) continue;
    ShowSelectionOnlyWithFocus(*field);
  }
  // Megabytes of text in one field would freeze the window for seconds at
  // every keystroke; such a paste is refused whole and the field keeps its text.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    edit->setValidator(new LengthValidator(kMaxEditLength, edit));
    connect(edit, &QLineEdit::inputRejected, this, [this] { reportTooLong(kMaxEditLength); });
  }
  // Tab and Shift+Tab move on from a memo as from any other control, as the
  // platform's memos do; a tab character can still be pasted.
  for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>()) memo->setTabChangesFocus(true);
  for (SequenceMemo* memo : findChildren<SequenceMemo*>()) {
    connect(memo, &SequenceMemo::insertRefused, this,
            [this] { reportTooLong(SequenceMemo::kMaxLength); });
  }
}

void TForm1::prepareFieldFonts(QWidget& root) {
  for (QWidget* field : root.findChildren<QWidget*>()) {
    if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field)) continue;
    field->ensurePolished();
    // Sequences are Latin text: without shaping and kerning a keystroke in a
    // long line lays the line out four to five times faster.
    QFont font = field->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    field->setFont(font);
  }
  // Labels size themselves to their captions, so a font a pixel wider than
  // the one the form was drawn with clips nothing.
  for (QLabel* label : root.findChildren<QLabel*>()) {
    label->ensurePolished();
    if (!label->wordWrap() && label->sizeHint().width() > label->width()) {
      label->resize(label->sizeHint().width(), label->height());
    }
  }
}

void TForm1::connectHandlers() {
  name_.setHandler([this] { run(&TForm1::nameChange); });
  seq_.setHandler([this] { run(&TForm1::seqChange); });
  sel_.setHandler([this] { run(&TForm1::selChange); });
  amorces_.setHandler([this] { run(&TForm1::amorcesChange); });
  connect(ui_->Button5, &QPushButton::clicked, this, [this] { run(&TForm1::Button5Click); });

  memo1_.setHandler([this] { run(&TForm1::memo1change); });
  fa_.setHandler([this] { run(&TForm1::faChange); });
  ssc_.setHandler([this] { run(&TForm1::sscChange); });
  saltLong_.setHandler([this] { run(&TForm1::salt_longChange); });
  gcLong_.setHandler([this] { run(&TForm1::gc_longChange); });
  lenLong_.setHandler([this] { run(&TForm1::len_longChange); });
  connect(ui_->rb_ssc, &QRadioButton::clicked, this, [this] { run(&TForm1::rb_sscClick); });
  connect(ui_->rb_salt, &QRadioButton::clicked, this, [this] { run(&TForm1::rb_saltClick); });

  input_.setHandler([this] { run(&TForm1::inputchange); });
  connect(ui_->SpeedButton1, &QToolButton::clicked, this,
          [this] { run(&TForm1::SpeedButton1Click); });
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { run(&TForm1::Button1Click); });
  connect(ui_->Button3, &QPushButton::clicked, this, [this] { run(&TForm1::Button3Click); });
  connect(ui_->Button4, &QPushButton::clicked, this, [this] { run(&TForm1::Button4Click); });
  connect(ui_->Button6, &QPushButton::clicked, this, [this] { run(&TForm1::Button6Click); });
  connect(ui_->Button2, &QPushButton::clicked, this, [this] { run(&TForm1::Button2Click); });

  connect(ui_->PageControl1, &QTabWidget::currentChanged, this,
          [this] { run(&TForm1::PageControl1Change); });
  connect(ui_->Copy1, &QAction::triggered, this, [this] { run(&TForm1::Copy1Click); });
  connect(ui_->Cut1, &QAction::triggered, this, [this] { run(&TForm1::Cut1Click); });
  connect(ui_->Paste1, &QAction::triggered, this, [this] { run(&TForm1::Paste1Click); });
  connect(ui_->Exit1, &QAction::triggered, this, [this] { run(&TForm1::mb_quitClick); });

  connect(ui_->Openoligonucleotide1, &QAction::triggered, this,
          [this] { run(&TForm1::Openoligonucleotide1Click); });
  connect(ui_->Saveoligo1, &QAction::triggered, this, [this] { run(&TForm1::Saveoligo1Click); });
  connect(ui_->Exportoligonucleotidedata1, &QAction::triggered, this,
          [this] { run(&TForm1::Exportoligonucleotidedata1Click); });
  connect(ui_->Printresults1, &QAction::triggered, this,
          [this] { run(&TForm1::Printresults1Click); });
  connect(ui_->Options1, &QAction::triggered, this, [this] { run(&TForm1::Options1Click); });
  connect(ui_->informations, &QAction::triggered, this,
          [this] { run(&TForm1::informationsClick); });
  connect(ui_->About1, &QAction::triggered, this, [this] { run(&TForm1::About1Click); });
  connect(ui_->Primercheck1, &QAction::triggered, this,
          [this] { run(&TForm1::Primercheck1Click); });
  connect(ui_->Design1, &QAction::triggered, this, [this] { run(&TForm1::Design1Click); });
  connect(ui_->Button7, &QPushButton::clicked, this, [this] { run(&TForm1::Button7Click); });
  connect(ui_->Button8, &QPushButton::clicked, this, [this] { run(&TForm1::Button8Click); });
}

// The reverse-complement result does not count as up to date before the
// first computation. Then the first command-line argument: an oligo document
// to open, or the sequence to analyse. Runs before the other windows exist.
void TForm1::create() {
  rev_updated = false;
  if (!firstArgument_) return;
  // Classified as Windows-1252 text, but opened under the name the system gave.
  const StartupArgument argument = ClassifyStartupArgument(Utf8ToCp1252(*firstArgument_));
  if (argument.kind == StartupArgument::Kind::document) {
    openOligoDocument(*firstArgument_);
  } else {
    seq_.setText(argument.text);
  }
}

// Runs once, when the window is first shown at start-up, before the user can
// act: whether or not the window manager gives it the focus (with
// focus-stealing prevention, or without a window manager, the first
// activation may come only at the user's first click, and a close before
// then would write the start-up texts over the file). The Options dialog
// exists by then; a window made without one (in tests) has no settings to
// load or save.
void TForm1::loadSettings() {
  Toptions* options = findChild<Toptions*>();
  if (!options && dialogsOnFirstUse_) {
    // Read now, as the file is at start-up; the fields take them when made.
    LoadSettings(std::string(kSettingsFileName), [this](OptionsField field, std::string text) {
      pendingSettings_.emplace_back(static_cast<int>(field), std::move(text));
    });
    return;
  }
  if (!options) return;
  LoadSettings(std::string(kSettingsFileName), [options](OptionsField field, std::string text) {
    switch (field) {
      case OptionsField::Edit1:
        options->setEdit1Text(text);
        break;
      case OptionsField::Edit2:
        options->setEdit2Text(text);
        break;
      case OptionsField::Edit3:
        options->setEdit3Text(text);
        break;
    }
  });
}

// Runs whenever the main window closes, by Exit or the close box. A failed
// save is reported once and the window closes anyway (closeEvent accepts),
// so the user can always quit: also inside Exit's handler the close event
// reports its own error, so the close runs to its end.
void TForm1::close_() {
  const Toptions* options = this->options();
  if (!options) return;
  SaveSettings(std::string(kSettingsFileName),
               {options->edit1Text(), options->edit2Text(), options->edit3Text()});
}

void TForm1::mb_quitClick() {
  close();
}

void TForm1::PageControl1Change() {
  const bool editable = ui_->PageControl1->currentWidget() != ui_->TabSheet3;
  ui_->Copy1->setEnabled(editable);
  ui_->Cut1->setEnabled(editable);
  ui_->Paste1->setEnabled(editable);
}

void TForm1::closeEvent(QCloseEvent* event) {
  guard_.runEvent([this] { close_(); });
  event->accept();
}

void TForm1::showEvent(QShowEvent* event) {
  // Shown again after being minimised, or back from a dialog or another
  // program: only the first showing counts.
  if (!settingsLoaded_) {
    settingsLoaded_ = true;
    run(&TForm1::loadSettings);
  }
  QMainWindow::showEvent(event);
}

void TForm1::setVisible(bool visible) {
  // A page shown with the window takes its look once the window has been
  // handed to the window manager (showing it sends the map request and
  // waits for the display): the set-up runs while the window manager frames
  // and maps the window, and still before the first paint, which waits for
  // the event loop.
  const bool showing = visible && !isVisible();
  if (showing) look_->holdShowings();
  QMainWindow::setVisible(visible);
  if (showing) look_->releaseShowings();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  return filterEditKeys(watched, event) || QMainWindow::eventFilter(watched, event);
}

}  // namespace velorn
