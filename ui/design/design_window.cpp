/*
 * Lets the user edit a template, limits and conditions, and reruns a primer design after every
 * change to them. An edit updates fields_ or templ_ and ends in requestDesign, which drops the old
 * results, raises generation_ and hands a self-contained record text to a one-thread worker. The
 * worker posts its outcome back to the window's own thread, where finished discards it unless its
 * generation is still the current one. So shown_ is set only while the table and map match the
 * inputs, and the four exports go through designReady, which refuses, waits or lets them run on
 * that basis. Settings are stored after a short delay, on closing and on destruction.
 */
#include "ui/design/design_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "core/numbers.h"
#include "io/text_file.h"
#include "ui/design/template_map.h"
#include "ui/design/template_text.h"
#include "ui/primer_check/conditions_panel.h"
#include "ui/primer_check/primer_columns.h"
#include "ui/primer_check/primer_export.h"
#include "ui/primer_check/primer_list.h"
#include "ui/user_dialogs.h"

namespace velorn::design_window {
namespace {

constexpr int kPreferredWidth = 1280;
constexpr int kPreferredHeight = 800;
// Each field change restarts the timer, so a run of quick edits is written once, half a second
// after the last of them.
constexpr int kSaveDelayMs = 500;
// The settings group that loadSettings and saveSettings both use; with a different name the values
// already stored would no longer be found.
const char* const kGroup = "design";

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// File names are bytes in the system's file name encoding, which need not be UTF-8, so they take a
// different path to the screen than fromUtf8.
QString shownPath(const std::string& name) {
  return QFile::decodeName(name.c_str());
}

QString joined(const std::vector<std::string>& parts) {
  QStringList list;
  for (const std::string& part : parts) list << fromUtf8(part);
  return list.join(QStringLiteral("; "));
}

QSpinBox* intBox(int minimum, int maximum, int value, const QString& name) {
  auto* box = new QSpinBox;
  // The range comes before the value because setValue clamps: a fresh QSpinBox ends at 99, so a
  // product size of 1000 set first would be cut to 99.
  box->setRange(minimum, maximum);
  box->setValue(value);
  box->setAccessibleName(name);
  box->setToolTip(name);
  return box;
}

// The C locale gives a decimal point whatever the system's language. The decimals are set before
// the range and the value, since the box rounds both to the precision it has at that moment.
QDoubleSpinBox* realBox(double minimum, double maximum, double value, const QString& name) {
  auto* box = new QDoubleSpinBox;
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::OmitGroupSeparator);
  box->setLocale(c);
  box->setDecimals(1);
  box->setRange(minimum, maximum);
  box->setValue(value);
  box->setAccessibleName(name);
  box->setToolTip(name);
  return box;
}

// Text for one pair on the map: a headline, one line for each oligo that is present, then the
// worst structure. An absent internal oligo leaves no empty line.
QString pairFigures(const PairRow& row) {
  QString text = QStringLiteral("Pair %1, penalty %2, product %3 bp")
                     .arg(row.rank)
                     .arg(fromUtf8(FormatFixed(row.penalty, 3)))
                     .arg(row.productSize);
  const auto oligo = [&](const char* what, const PairRow::Oligo& o) {
    if (!o.present) return;
    // The lone percent sign at the end has no digit after it, so arg leaves it as text. The
    // two-string arg calls fill both places in one pass, so inserted text isn't searched for
    // further places.
    text += QStringLiteral("\n%1 %2 (%3-%4), Tm %5 \u00B0C, GC %6 %")
                .arg(QLatin1String(what), fromUtf8(o.sequence))
                .arg(o.first)
                .arg(o.last)
                .arg(fromUtf8(Fixed2(o.tm)), fromUtf8(Fixed2(o.gc)));
  };
  oligo("Left", row.left);
  oligo("Right", row.right);
  oligo("Internal", row.internal);
  text += QStringLiteral("\nWorst structure: %1").arg(fromUtf8(row.worst));
  return text;
}

}  // namespace

// The order at the end matters: all widgets exist before loadSettings fills them, and the handlers
// are connected only after that. A single fieldsChanged then picks up the whole state.
DesignWindow::DesignWindow(UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), store_(dialogs) {
  setWindowTitle(QStringLiteral("Velorn - Design primers"));
  setObjectName(QStringLiteral("DesignWindow"));
  // The main window alone ends the program; this one goes with it.
  setAttribute(Qt::WA_QuitOnClose, false);
  // One thread means one design at a time. running_ and pending_ count on this: a newer job waits
  // in pending_ instead of in the pool's queue, where it couldn't be replaced.
  worker_.setMaxThreadCount(1);

  auto* form = new QWidget;
  auto* formLayout = new QVBoxLayout(form);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->addWidget(makeFields());
  formLayout->addWidget(makeConditions());
  formLayout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(form);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With no horizontal bar, anything wider than the area would be out of reach. The fixed width
  // below is therefore taken from the form's smallest width, with some pixels over for the
  // vertical bar.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The fields keep their smallest width: the map and the table take the rest.
  for (QAbstractSpinBox* box : form->findChildren<QAbstractSpinBox*>()) {
    box->setMaximumWidth(box->minimumSizeHint().width() + fontMetrics().averageCharWidth() * 3);
  }
  scroll->setFixedWidth(form->minimumSizeHint().width() + 20);

  // The template: its text, and the buttons that fill and mark it.
  templateEdit_ = new QPlainTextEdit;
  templateEdit_->setObjectName(QStringLiteral("templateText"));
  templateEdit_->setAccessibleName(QStringLiteral("Template"));
  templateEdit_->setPlaceholderText(
      QStringLiteral("Paste, type or open the template: plain bases or one FASTA record."));
  // Tab moves on to the next control instead of typing a tab character into the sequence, so the
  // keyboard can leave the editor.
  templateEdit_->setTabChangesFocus(true);
  templateEdit_->setFont(QFont(QStringLiteral("Courier New"), 10));
  templateEdit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A sequence is one long word without spaces, so wrapping at word boundaries alone would find no
  // place to break it.
  templateEdit_->setWordWrapMode(QTextOption::WrapAnywhere);
  auto* pasteButton = new QPushButton(QStringLiteral("&Paste"));
  auto* openButton = new QPushButton(QStringLiteral("&Open\u2026"));
  targetButton_ = new QPushButton(QStringLiteral("Mark as &target"));
  excludedButton_ = new QPushButton(QStringLiteral("Mark as e&xcluded"));
  clearButton_ = new QPushButton(QStringLiteral("C&lear marks"));
  targetButton_->setToolTip(
      QStringLiteral("The stretch selected in the text or on the map must lie inside the product"));
  excludedButton_->setToolTip(
      QStringLiteral("No primer may cover the stretch selected in the text or on the map"));
  pasteButton->setObjectName(QStringLiteral("pasteButton"));
  openButton->setObjectName(QStringLiteral("openButton"));
  targetButton_->setObjectName(QStringLiteral("targetButton"));
  excludedButton_->setObjectName(QStringLiteral("excludedButton"));
  clearButton_->setObjectName(QStringLiteral("clearMarksButton"));
  connect(pasteButton, &QPushButton::clicked, this, &DesignWindow::pasteClick);
  connect(openButton, &QPushButton::clicked, this, &DesignWindow::openClick);
  auto* templateButtons = new QHBoxLayout;
  for (QPushButton* button :
       {pasteButton, openButton, targetButton_, excludedButton_, clearButton_}) {
    templateButtons->addWidget(button);
  }
  templateButtons->addStretch(1);
  auto* templatePane = new QWidget;
  auto* templateLayout = new QVBoxLayout(templatePane);
  templateLayout->setContentsMargins(0, 0, 0, 0);
  templateLayout->addLayout(templateButtons);
  templateLayout->addWidget(templateEdit_, 1);

  map_ = new TemplateMap;
  map_->setObjectName(QStringLiteral("templateMap"));
  map_->setAccessibleName(QStringLiteral("Map of the template"));
  map_->setAccessibleDescription(
      QStringLiteral("Ruler, targets, excluded stretches, GC content and the returned pairs"));

  // The model is filled by showOutcome in the order of rows_, and sorting is not switched on for
  // the table. Row n is therefore always rows_[n], which the exports and the map's pair index rely
  // on.
  model_ = new QStandardItemModel(this);
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("pairs"));
  table_->setAccessibleName(QStringLiteral("Pairs"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // As in the template editor, Tab leaves the table instead of stepping through its cells.
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 5);

  splitter_ = new QSplitter(Qt::Vertical);
  splitter_->setObjectName(QStringLiteral("mapSplitter"));
  splitter_->addWidget(templatePane);
  splitter_->addWidget(map_);
  splitter_->addWidget(table_);
  // Without this a pane could be dragged down to nothing, and that state would then be stored and
  // restored with the splitter.
  splitter_->setChildrenCollapsible(false);
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 2);
  splitter_->setStretchFactor(2, 2);

  message_ = new QLabel;
  message_->setObjectName(QStringLiteral("message"));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // A label takes no focus by default; with it the keyboard can reach the status text, select it
  // and copy it.
  message_->setFocusPolicy(Qt::StrongFocus);
  message_->setAccessibleName(QStringLiteral("Design status"));
  note_ = new QLabel;
  note_->setWordWrap(true);
  note_->setAccessibleName(QStringLiteral("Conditions note"));
  sendButton_ = new QPushButton(QStringLiteral("&Send to Primer check"));
  copyButton_ = new QPushButton(QStringLiteral("Cop&y as TSV"));
  saveBoulderButton_ = new QPushButton(QStringLiteral("Save as &Boulder-IO\u2026"));
  saveCsvButton_ = new QPushButton(QStringLiteral("Save as CS&V\u2026"));
  sendButton_->setObjectName(QStringLiteral("sendButton"));
  copyButton_->setObjectName(QStringLiteral("copyButton"));
  saveBoulderButton_->setObjectName(QStringLiteral("saveBoulderButton"));
  saveCsvButton_->setObjectName(QStringLiteral("saveCsvButton"));
  sendButton_->setToolTip(QStringLiteral("Adds the selected pairs to the Primer check window"));
  copyButton_->setToolTip(QStringLiteral("The selected pairs (all when none is selected)"));
  saveBoulderButton_->setToolTip(
      QStringLiteral("The record and its results as velorn-calc design writes them"));
  auto* resultButtons = new QHBoxLayout;
  for (QPushButton* button : {sendButton_, copyButton_, saveBoulderButton_, saveCsvButton_}) {
    resultButtons->addWidget(button);
  }
  resultButtons->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addWidget(splitter_, 1);
  right->addWidget(message_);
  right->addWidget(note_);
  right->addLayout(resultButtons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(scroll);
  layout->addLayout(right, 1);

  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &DesignWindow::saveSettings);
  // The handlers aren't connected yet, so filling the fields one by one starts neither a design
  // nor the save timer, and no half-loaded set of limits is checked.
  loadSettings();
  connectHandlers();
  // A new window has no template yet: that is what it says, not the design's
  // complaint about a record without a sequence.
  templateProblem_ = ReadTemplateText(templateEdit_->toPlainText()).problem;
  // Reads every field once, checks them and calls requestDesign. templateProblem_ has to be set
  // before this, because textChanged has not fired for the still untouched editor.
  fieldsChanged();
}

// Builds the limits group with the defaults of a fresh DesignFields. The boxes are created without
// a parent; adding them to the grid makes the group box their owner.
QWidget* DesignWindow::makeFields() {
  auto* box = new QGroupBox(QStringLiteral("Design"));
  auto* grid = new QGridLayout(box);
  const DesignFields d;
  productMin_ = intBox(1, 100000, d.productMin, QStringLiteral("Smallest product, bases"));
  productMax_ = intBox(1, 100000, d.productMax, QStringLiteral("Largest product, bases"));
  sizeMin_ = intBox(1, 36, d.sizeMin, QStringLiteral("Smallest primer, bases"));
  sizeOpt_ = intBox(1, 36, d.sizeOpt, QStringLiteral("Best primer size, bases"));
  sizeMax_ = intBox(1, 36, d.sizeMax, QStringLiteral("Largest primer, bases"));
  tmMin_ = realBox(0, 100, d.tmMin, QStringLiteral("Lowest primer Tm, \u00B0C"));
  tmOpt_ = realBox(0, 100, d.tmOpt, QStringLiteral("Best primer Tm, \u00B0C"));
  tmMax_ = realBox(0, 100, d.tmMax, QStringLiteral("Highest primer Tm, \u00B0C"));
  gcMin_ = realBox(0, 100, d.gcMin, QStringLiteral("Lowest primer GC, percent"));
  gcOpt_ = realBox(0, 100, d.gcOpt, QStringLiteral("Best primer GC, percent"));
  gcMax_ = realBox(0, 100, d.gcMax, QStringLiteral("Highest primer GC, percent"));
  pairs_ = intBox(1, 100, d.pairs, QStringLiteral("Number of pairs"));
  internal_ = new QCheckBox(QStringLiteral("Pick an &internal oligo"));
  internal_->setAccessibleName(QStringLiteral("Pick an internal oligo"));
  internal_->setObjectName(QStringLiteral("internalOligo"));
  const std::pair<QWidget*, const char*> names[] = {
      {productMin_, "productMin"}, {productMax_, "productMax"}, {sizeMin_, "sizeMin"},
      {sizeOpt_, "sizeOpt"},       {sizeMax_, "sizeMax"},       {tmMin_, "tmMin"},
      {tmOpt_, "tmOpt"},           {tmMax_, "tmMax"},           {gcMin_, "gcMin"},
      {gcOpt_, "gcOpt"},           {gcMax_, "gcMax"},           {pairs_, "pairs"}};
  // Object names let style sheets and findChild reach a single field; they are separate from the
  // keys used in the settings.
  for (const auto& [field, name] : names) field->setObjectName(QLatin1String(name));
  grid->addWidget(new QLabel(QStringLiteral("Min")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Opt")), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Max")), 0, 3);
  // Puts a label and its minimum, optimum and maximum in one grid row. The optimum may be null, as
  // for the product size, which leaves that cell empty; the minimum and maximum must be given. The
  // label's shortcut goes to the minimum.
  const auto row = [&](int at, const QString& title, QWidget* a, QWidget* b, QWidget* c) {
    auto* label = new QLabel(title);
    label->setBuddy(a);
    grid->addWidget(label, at, 0);
    grid->addWidget(a, at, 1);
    if (b) grid->addWidget(b, at, 2);
    grid->addWidget(c, at, 3);
  };
  row(1, QStringLiteral("Product si&ze"), productMin_, nullptr, productMax_);
  row(2, QStringLiteral("Primer si&ze"), sizeMin_, sizeOpt_, sizeMax_);
  row(3, QStringLiteral("Primer T&m \u00B0C"), tmMin_, tmOpt_, tmMax_);
  row(4, QStringLiteral("Primer &GC %"), gcMin_, gcOpt_, gcMax_);
  auto* pairsLabel = new QLabel(QStringLiteral("P&airs"));
  pairsLabel->setBuddy(pairs_);
  grid->addWidget(pairsLabel, 5, 0);
  grid->addWidget(pairs_, 5, 1);
  grid->addWidget(internal_, 6, 0, 1, 4);
  return box;
}

// Creates the controls and lays them out, then hands them to a ConditionsPanel, through which this
// window reads, stores and shares their values. No range, precision or list entry is set here.
QWidget* DesignWindow::makeConditions() {
  auto* box = new QGroupBox(QStringLiteral("Conditions (shared with Primer check)"));
  auto* grid = new QGridLayout(box);
  const auto spin = [](const QString& name) {
    auto* b = new QDoubleSpinBox;
    b->setAccessibleName(name);
    b->setToolTip(name);
    return b;
  };
  primer_check::ConditionsPanel::Controls c{};
  c.monovalent = spin(QStringLiteral("Monovalent cations, mM"));
  c.monovalent->setObjectName(QStringLiteral("monovalent"));
  c.divalent = spin(QStringLiteral("Mg2+, mM"));
  c.dntp = spin(QStringLiteral("dNTP, mM"));
  c.oligo = spin(QStringLiteral("Oligo, nM"));
  c.dmso = spin(QStringLiteral("DMSO, percent"));
  c.formamide = spin(QStringLiteral("Formamide, mol/l"));
  // Primer check's annealing temperature: kept, not shown (a design's limits are Tm).
  c.temperature = spin(QStringLiteral("Annealing, \u00B0C"));
  // This box gets no place in the grid, so no layout would adopt it. Setting the parent by hand
  // gives it an owner, and hiding it keeps it from appearing in the corner of the group when the
  // window is shown.
  c.temperature->setParent(box);
  c.temperature->hide();
  c.saltCorrection = new QComboBox;
  c.saltCorrection->setAccessibleName(QStringLiteral("Salt correction"));
  c.table = new QComboBox;
  c.table->setAccessibleName(QStringLiteral("Tm table"));
  c.defaults = new QPushButton(QStringLiteral("&Defaults"));
  c.defaults->setAccessibleName(QStringLiteral("Default conditions"));
  const auto add = [&](int row, int column, const QString& title, QWidget* field) {
    auto* label = new QLabel(title);
    label->setBuddy(field);
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1);
  };
  add(0, 0, QStringLiteral("Na\u207A mM"), c.monovalent);
  add(0, 2, QStringLiteral("Mg\u00B2\u207A mM"), c.divalent);
  add(1, 0, QStringLiteral("dNTP mM"), c.dntp);
  add(1, 2, QStringLiteral("Oligo nM"), c.oligo);
  add(2, 0, QStringLiteral("DMSO %"), c.dmso);
  add(2, 2, QStringLiteral("Formamide M"), c.formamide);
  add(3, 0, QStringLiteral("Salt"), c.saltCorrection);
  add(3, 2, QStringLiteral("Tm table"), c.table);
  grid->addWidget(c.defaults, 4, 0, 1, 4);
  // The panel object belongs to the window, while the controls belong to the group box.
  conditions_ = new primer_check::ConditionsPanel(c, this);
  return box;
}

// Flushes a save that is still waiting for its delay, then waits for the worker, so destruction
// can take as long as the running design needs.
DesignWindow::~DesignWindow() {
  if (saveTimer_.isActive()) saveSettings();
  // A design still running writes into nothing of ours after this.
  pending_.reset();
  // The worker's task uses this object to post its result, so the object must outlive it. A result
  // posted meanwhile is not delivered: Qt drops queued calls whose context object is destroyed.
  worker_.waitForDone();
}

// Called once, after loadSettings. Edits lead to templateChanged, fieldsChanged or the mark
// methods, and those lead to requestDesign.
void DesignWindow::connectHandlers() {
  connect(templateEdit_, &QPlainTextEdit::textChanged, this, &DesignWindow::templateChanged);
  connect(templateEdit_, &QPlainTextEdit::selectionChanged, this, [this] {
    // selectStretch is moving the cursor itself and has already set stretch_, so its own change
    // must not come back through here.
    if (syncingSelection_) return;
    const QTextCursor cursor = templateEdit_->textCursor();
    // Losing the selection in the text keeps the last stretch, so clicking a mark button still has
    // something to act on.
    if (!cursor.hasSelection()) return;
    const QString text = templateEdit_->toPlainText();
    // Cursor positions count characters, including a FASTA header and line breaks, while marks
    // count bases from 0, so both ends are converted.
    const int from = BaseIndexAt(text, cursor.selectionStart());
    const int to = BaseIndexAt(text, cursor.selectionEnd());
    // The selection covers no base, for example only part of the header line.
    if (to <= from) return;
    stretch_ = {from, to - from};
    map_->setSelection(stretch_);
  });
  connect(map_, &TemplateMap::stretchSelected, this, &DesignWindow::selectStretch);
  // A mark dragged along the map: the design follows at every step.
  connect(map_, &TemplateMap::markMoved, this,
          [this](bool target, int index, design::Interval stretch) {
            auto& marks = target ? templ_.targets : templ_.excluded;
            // The index is a position in the list last given to setMarks. It is checked because
            // the map is a separate object that keeps its own copy of what to draw.
            if (index < 0 || index >= static_cast<int>(marks.size())) return;
            // Only templ_ is updated. The map reported the move and is not given its marks again,
            // unlike after adding or removing one.
            marks[static_cast<std::size_t>(index)] = stretch;
            requestDesign();
          });
  connect(map_, &TemplateMap::markRemoved, this, &DesignWindow::removeMark);
  connect(map_, &TemplateMap::pairClicked, this, [this](int index) {
    // The map's pairs were set in row order, so its index is the table row. Selecting the row
    // leads through tableSelectionChanged back to the map, which then highlights the pair.
    table_->selectRow(index);
    table_->scrollTo(model_->index(index, 0));
  });
  connect(targetButton_, &QPushButton::clicked, this, [this] { markSelection(true); });
  connect(excludedButton_, &QPushButton::clicked, this, [this] { markSelection(false); });
  connect(clearButton_, &QPushButton::clicked, this, &DesignWindow::clearMarks);
  connect(sendButton_, &QPushButton::clicked, this, &DesignWindow::sendClick);
  connect(copyButton_, &QPushButton::clicked, this, &DesignWindow::copyClick);
  connect(saveBoulderButton_, &QPushButton::clicked, this, &DesignWindow::saveBoulderClick);
  connect(saveCsvButton_, &QPushButton::clicked, this, &DesignWindow::saveCsvClick);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &DesignWindow::tableSelectionChanged);
  for (QSpinBox* box : {productMin_, productMax_, sizeMin_, sizeOpt_, sizeMax_, pairs_}) {
    connect(box, &QSpinBox::valueChanged, this, &DesignWindow::fieldsChanged);
  }
  for (QDoubleSpinBox* box : {tmMin_, tmOpt_, tmMax_, gcMin_, gcOpt_, gcMax_}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, &DesignWindow::fieldsChanged);
  }
  connect(internal_, &QCheckBox::toggled, this, &DesignWindow::fieldsChanged);
  connect(conditions_, &primer_check::ConditionsPanel::changed, this, &DesignWindow::fieldsChanged);
  auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
  connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

// Runs on typing and also after openClick and pasteClick, which only replace the text. An
// unreadable text leaves the last good id and bases in templ_, but inputProblem then keeps
// requestDesign from using them, and the map is emptied.
void DesignWindow::templateChanged() {
  const TemplateText read = ReadTemplateText(templateEdit_->toPlainText());
  templateProblem_ = read.problem;
  if (read.problem.isEmpty()) {
    templ_.id = read.id;
    templ_.bases = read.bases;
  }
  map_->setTemplate(read.problem.isEmpty() ? read.bases : std::string());
  requestDesign();
}

// Reads all fields afresh instead of only the one that changed, so one handler serves every box.
// fields_ must be assigned before checkFields, which takes its numbers from there.
void DesignWindow::fieldsChanged() {
  DesignFields f;
  f.productMin = productMin_->value();
  f.productMax = productMax_->value();
  f.sizeMin = sizeMin_->value();
  f.sizeOpt = sizeOpt_->value();
  f.sizeMax = sizeMax_->value();
  f.tmMin = tmMin_->value();
  f.tmOpt = tmOpt_->value();
  f.tmMax = tmMax_->value();
  f.gcMin = gcMin_->value();
  f.gcOpt = gcOpt_->value();
  f.gcMax = gcMax_->value();
  f.pairs = pairs_->value();
  f.pickInternal = internal_->isChecked();
  f.conditions = conditions_->settings();
  fields_ = f;
  checkFields();
  // A problem with the conditions is shown on the panel itself. It is not part of inputProblem, so
  // the request below still goes to the worker.
  conditions_->showProblem(thermo::CheckConditions(f.conditions.conditions));
  note_->setText(TableIsKept(f.conditions)
                     ? QString()
                     : QStringLiteral("The design takes SantaLucia 1998's table: primer3's "
                                      "records name no other (the 2004 table is Primer check's)."));
  note_->setVisible(!note_->text().isEmpty());
  // Restarts the delay if it is already running.
  saveTimer_.start();
  requestDesign();
}

// Finds at most one problem per row and joins them into fieldsProblem_, which stays empty when all
// limits are in order. With a minimum of 25, an optimum of 20 and a maximum of 18, only the first
// two are reported and marked; the maximum follows once they are corrected.
void DesignWindow::checkFields() {
  // Each limit in order, said in the window's words and marked on its fields
  // (the design would refuse it in primer3's).
  struct Triple {
    const char* what;
    QAbstractSpinBox *min, *opt, *max;
    double a, b, c;
  };
  const Triple triples[] = {
      {"Product size", productMin_, nullptr, productMax_, double(fields_.productMin), 0,
       double(fields_.productMax)},
      {"Primer size", sizeMin_, sizeOpt_, sizeMax_, double(fields_.sizeMin),
       double(fields_.sizeOpt), double(fields_.sizeMax)},
      {"Primer Tm", tmMin_, tmOpt_, tmMax_, fields_.tmMin, fields_.tmOpt, fields_.tmMax},
      {"Primer GC", gcMin_, gcOpt_, gcMax_, fields_.gcMin, fields_.gcOpt, fields_.gcMax}};
  QStringList problems;
  for (const Triple& t : triples) {
    QList<QAbstractSpinBox*> marked;
    QString problem;
    const auto text = [](QAbstractSpinBox* box) { return box->text(); };
    if (t.opt && t.a > t.b) {
      problem = QStringLiteral("%1: the minimum (%2) is above the optimum (%3)")
                    .arg(QLatin1String(t.what), text(t.min), text(t.opt));
      marked = {t.min, t.opt};
    } else if (t.opt && t.b > t.c) {
      problem = QStringLiteral("%1: the optimum (%2) is above the maximum (%3)")
                    .arg(QLatin1String(t.what), text(t.opt), text(t.max));
      marked = {t.opt, t.max};
    } else if (t.a > t.c) {
      problem = QStringLiteral("%1: the minimum (%2) is above the maximum (%3)")
                    .arg(QLatin1String(t.what), text(t.min), text(t.max));
      marked = {t.min, t.max};
    }
    // Goes over all boxes of the row, not just the bad ones, so that a colour and description from
    // an earlier check are taken away again.
    for (QAbstractSpinBox* box : {t.min, t.opt, t.max}) {
      if (!box) continue;
      const bool bad = marked.contains(box);
      QPalette palette = box->palette();
      palette.setColor(QPalette::Base, bad ? primer_check::kFlagColour
                                           : QApplication::palette(box).color(QPalette::Base));
      box->setPalette(palette);
      box->setAccessibleDescription(bad ? problem : QString());
    }
    if (!problem.isEmpty()) problems << problem;
  }
  fieldsProblem_ = problems.isEmpty() ? QString() : problems.join(QStringLiteral("; ")) + u'.';
}

// Ties the two panels together both ways and starts from the other panel's values, which replace
// those loaded here. The constructor has already connected this panel's changed signal, so a
// difference also starts a new design.
void DesignWindow::shareConditionsWith(primer_check::ConditionsPanel& other) {
  // setSettings emits only on a change, so one round trip ends it.
  connect(&other, &primer_check::ConditionsPanel::changed, conditions_,
          [this, &other] { conditions_->setSettings(other.settings()); });
  // The receiving panel is the context object of each connection, so Qt removes the connection
  // when either panel is destroyed and the captured reference is not used afterwards.
  connect(conditions_, &primer_check::ConditionsPanel::changed, &other,
          [this, &other] { other.setSettings(conditions_->settings()); });
  conditions_->setSettings(other.settings());
}

// Turns the last stretch selected in the text or on the map into a mark. marksChanged then clears
// stretch_, so a second click without a new selection ends in the message and doesn't add the same
// mark twice.
void DesignWindow::markSelection(bool target) {
  if (stretch_.length <= 0) {
    message_->setText(
        QStringLiteral("Select a stretch of the template first, in the text or on the map."));
    return;
  }
  if (target) {
    markTarget(stretch_);
  } else {
    markExcluded(stretch_);
  }
}

void DesignWindow::markTarget(design::Interval stretch) {
  templ_.targets.push_back(stretch);
  marksChanged();
}

void DesignWindow::markExcluded(design::Interval stretch) {
  templ_.excluded.push_back(stretch);
  marksChanged();
}

// The index counts within the list that target picks, so target 0 and excluded stretch 0 are
// different marks.
void DesignWindow::removeMark(bool target, int index) {
  auto& marks = target ? templ_.targets : templ_.excluded;
  if (index < 0 || index >= static_cast<int>(marks.size())) return;
  // Copied before the erase, because the message below still needs its ends.
  const design::Interval removed = marks[static_cast<std::size_t>(index)];
  marks.erase(marks.begin() + index);
  marksChanged();
  // After the design's "Designing…": the removal is what the user just did.
  if (!inputProblem().isEmpty() || waitingExport_) return;
  // Intervals start at 0 and carry a length, while the message counts from 1 with both ends
  // included: start 100 and length 20 read as 101-120.
  message_->setText(QStringLiteral("Removed the %1 %2-%3. Designing\u2026")
                        .arg(target ? QStringLiteral("target") : QStringLiteral("excluded stretch"))
                        .arg(removed.start + 1)
                        .arg(removed.start + removed.length));
}

void DesignWindow::clearMarks() {
  templ_.targets.clear();
  templ_.excluded.clear();
  marksChanged();
}

// Common end of adding, removing and clearing marks: the map gets both lists anew, so its indices
// agree with templ_ again before the design is requested.
void DesignWindow::marksChanged() {
  // The stretch is a mark now: the selection would hide its colour.
  stretch_ = {};
  map_->setSelection({});
  map_->setMarks(templ_.targets, templ_.excluded);
  requestDesign();
}

// Takes a stretch picked on the map; the opposite direction, from the text to the map, is the
// selectionChanged handler.
void DesignWindow::selectStretch(design::Interval stretch) {
  stretch_ = stretch;
  map_->setSelection(stretch);
  // The same stretch selected in the text, so both show what a mark takes.
  const QString text = templateEdit_->toPlainText();
  QTextCursor cursor = templateEdit_->textCursor();
  syncingSelection_ = true;
  cursor.setPosition(OffsetOfBase(text, stretch.start));
  // The end is the last base's offset plus one, not the offset of the next base, which may lie
  // beyond a line break or not exist. With ACGT, a line break and ACGT, a stretch from base 2 of
  // length 2 ends at offset 4; the next base would give 5 and take in the break.
  cursor.setPosition(OffsetOfBase(text, stretch.start + stretch.length - 1) + 1,
                     QTextCursor::KeepAnchor);
  templateEdit_->setTextCursor(cursor);
  syncingSelection_ = false;
}

std::string DesignWindow::recordText() const {
  return RecordText(fields_, templ_);
}

// Every change that affects the design ends here. The generation is raised first, even when the
// input turns out to be unusable, so that a design still running for the old input is recognised
// as stale when it comes back.
void DesignWindow::requestDesign() {
  ++generation_;
  shown_.reset();
  clearResults();
  if (const QString problem = inputProblem(); !problem.isEmpty()) {
    // Otherwise finished would start this job, although its input is no longer what the window
    // shows.
    pending_.reset();
    // Nothing will be designed: a waiting export has nothing to wait for.
    endWaiting();
    showProblem(problem);
    // An empty text is where every design starts: a hint, not an error.
    if (fieldsProblem_.isEmpty() && templateEdit_->toPlainText().trimmed().isEmpty()) {
      message_->setPalette(QPalette());
    }
    return;
  }
  message_->setText(waitingExport_ ? waitingText() : QStringLiteral("Designing\u2026"));
  // The job carries its own copy of the whole input as text, so the worker reads none of the
  // window's fields while the user goes on editing them.
  Job job{generation_, recordText()};
  if (running_) {
    // There is one waiting place, not a queue. If generations 6, 7 and 8 are requested while 5
    // runs, only 8 is started afterwards, and 5's result is dropped because 5 is not the current
    // generation.
    pending_ = std::move(job);  // supersedes any older waiting one
    return;
  }
  start(std::move(job));
}

// Must be called on the window's thread with no design running. running_ is set here and cleared
// in finished, both on that thread, so it needs no lock.
void DesignWindow::start(Job job) {
  running_ = true;
  worker_.start([this, job = std::move(job)] {
    auto outcome = std::make_shared<DesignOutcome>(RunRecord(job.record));
    // The queued call brings the outcome back to the thread the window lives in; widgets must not
    // be touched from the worker. The outcome travels as a shared pointer, so it isn't copied on
    // the way.
    QMetaObject::invokeMethod(
        this, [this, generation = job.generation, outcome] { finished(generation, outcome); },
        Qt::QueuedConnection);
  });
}

void DesignWindow::finished(std::uint64_t generation, std::shared_ptr<DesignOutcome> outcome) {
  running_ = false;
  // The next job starts before the check for staleness: a waiting job means that the input
  // changed, so this result is stale and the method returns just below.
  if (pending_) {
    Job next = std::move(*pending_);
    pending_.reset();
    start(std::move(next));
  }
  if (generation != generation_) return;  // what the window shows has changed since
  shown_ = std::move(outcome);
  showOutcome(*shown_);
  // An export that waited goes on with this result, the one of what is shown.
  if (void(DesignWindow::*retry)() = waitingExport_) {
    // Ends the waiting before the export runs: it enables the buttons again and clears
    // waitingExport_, which is why the pointer was copied into retry. The export then finds shown_
    // set and doesn't wait again.
    endWaiting();
    (this->*retry)();
  }
}

void DesignWindow::clearResults() {
  rows_.clear();
  // Clearing the model also removes its columns and headers, so showOutcome sets them up anew each
  // time.
  model_->clear();
  map_->setPairs({});
}

// Shows a text in red as the state of the design. The signal is sent here too, so listeners also
// hear of a design that ended, or never began, because of a problem.
void DesignWindow::showProblem(const QString& problem) {
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
  message_->setPalette(palette);
  message_->setText(problem);
  emit designShown();
}

// Fills the table, the map and the message from one outcome. fields_ still holds the values the
// record was made from, since any change to them would have made this outcome stale before it got
// here.
void DesignWindow::showOutcome(const DesignOutcome& outcome) {
  clearResults();
  if (!outcome.errors.empty()) {
    showProblem(QStringLiteral("The design cannot run: %1.").arg(joined(outcome.errors)));
    // The table and map stay empty, and designReady keeps the exports from running for such an
    // outcome.
    return;
  }
  message_->setPalette(QPalette());
  rows_ = PairRows(outcome.result);
  const bool internal = fields_.pickInternal;
  // The table is cut from the same lines that copyClick puts on the clipboard, so both have the
  // same columns. The first line holds the titles, which puts the cells of rows_[i] in line i + 1.
  const std::vector<std::string> lines = TsvLines(rows_, internal);
  const QStringList titles = fromUtf8(lines.front()).split(u'\t');
  model_->setColumnCount(static_cast<int>(titles.size()));
  model_->setHorizontalHeaderLabels(titles);
  std::vector<MapPair> pairs;
  const QFont sequences(QStringLiteral("Courier New"), 10);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const QStringList cells = fromUtf8(lines[i + 1]).split(u'\t');
    QList<QStandardItem*> items;
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QStandardItem(cells[column]);
      item->setEditable(false);
      // Sequences get a fixed-width font so that their bases line up; other columns are set to the
      // right as figures, except the last one, which stretches and stays on the left.
      if (titles[column].endsWith(QLatin1String("primer")) ||
          titles[column] == QLatin1String("Internal oligo")) {
        item->setFont(sequences);
      } else if (column < cells.size() - 1) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      items << item;
    }
    model_->appendRow(items);
    const PairRow& row = rows_[i];
    const auto interval = [](const PairRow::Oligo& o) {
      // Rows give the first and last base counted from 1, the map wants a start from 0 and a
      // length: 101 to 120 becomes start 100, length 20. An absent oligo becomes a default
      // interval.
      return o.present ? design::Interval{o.first - 1, o.last - o.first + 1} : design::Interval{};
    };
    pairs.push_back(
        {interval(row.left), interval(row.right), interval(row.internal), pairFigures(row)});
  }
  table_->resizeColumnsToContents();
  map_->setPairs(pairs);
  QString text = rows_.empty() ? QStringLiteral("No pair meets the limits.")
                               : QStringLiteral("%1 %2, best first.")
                                     .arg(rows_.size())
                                     .arg(rows_.size() == 1 ? QStringLiteral("pair")
                                                            : QStringLiteral("pairs"));
  if (rows_.empty()) {
    // Why, in primer3's counts: which limit each candidate failed.
    text += QStringLiteral(" Left primers: %1; right primers: %2; pairs: %3.")
                .arg(fromUtf8(design::ExplainText(outcome.result.leftCounts)),
                     fromUtf8(design::ExplainText(outcome.result.rightCounts)),
                     fromUtf8(design::ExplainText(outcome.result.pairCounts)));
  }
  if (!outcome.warnings.empty()) text += QStringLiteral(" Note: %1.").arg(joined(outcome.warnings));
  message_->setText(text);
  emit designShown();
}

// The map highlights one pair while the table may have several selected. The current row is
// preferred; -1 stands for none.
void DesignWindow::tableSelectionChanged() {
  const QModelIndexList selected = table_->selectionModel()->selectedRows();
  map_->setSelectedPair(selected.isEmpty() ? -1 : table_->currentIndex().row());
  // The current row need not be selected: a Ctrl+click that deselects a row leaves it current. The
  // first selected row is then shown instead.
  if (!selected.isEmpty() &&
      !table_->selectionModel()->isRowSelected(table_->currentIndex().row(), QModelIndex())) {
    map_->setSelectedPair(selected.front().row());
  }
}

// Returns row numbers from 0, which index rows_ directly, not the rank shown in the table. They
// are sorted because the selection model doesn't promise the table's order.
QList<int> DesignWindow::selectedRanks() const {
  QList<int> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A problem with the limits comes before one with the template, so only one of them is shown at a
// time. Empty means that a design can be requested.
QString DesignWindow::inputProblem() const {
  return fieldsProblem_.isEmpty() ? templateProblem_ : fieldsProblem_;
}

// Gate that each export calls first, passing itself as retry. False means stop now: the input is
// bad, the design has errors, or it is still running, and in that last case finished calls the
// export again.
bool DesignWindow::designReady(void (DesignWindow::*retry)()) {
  if (const QString problem = inputProblem(); !problem.isEmpty()) {
    endWaiting();
    showProblem(problem);
    return false;
  }
  if (!shown_) {
    // Still designing (seconds for a long template): the export waits for
    // the worker rather than designing again here, and the window works on.
    waitForDesign(retry);
    return false;
  }
  // Its reason, when it cannot run, is on show.
  return shown_->errors.empty();
}

// Reached with usable input and no outcome, which means requestDesign has already started or
// parked a job whose end will release the wait. Only one export can wait, so all four buttons are
// disabled until endWaiting.
void DesignWindow::waitForDesign(void (DesignWindow::*retry)()) {
  waitingExport_ = retry;
  for (QPushButton* button : {sendButton_, copyButton_, saveBoulderButton_, saveCsvButton_}) {
    button->setEnabled(false);
  }
  setCursor(Qt::BusyCursor);
  message_->setPalette(QPalette());
  // waitingText looks up the button through waitingExport_, so that has to be set by now.
  message_->setText(waitingText());
}

// Names the export by its button's label without the shortcut mark and the ellipsis: the CSV
// button gives "Save as CSV". The last branch covers everything that isn't one of the first three,
// so a fifth export needs a branch of its own.
QString DesignWindow::waitingText() const {
  const QPushButton* button = waitingExport_ == &DesignWindow::sendClick   ? sendButton_
                              : waitingExport_ == &DesignWindow::copyClick ? copyButton_
                              : waitingExport_ == &DesignWindow::saveBoulderClick
                                  ? saveBoulderButton_
                                  : saveCsvButton_;
  QString action = button->text();
  action.remove(u'&');
  action.remove(QChar(0x2026));
  return QStringLiteral("Designing\u2026 %1 follows once the design is done.").arg(action);
}

// Does nothing when no export waits, so callers needn't check first.
void DesignWindow::endWaiting() {
  if (!waitingExport_) return;
  waitingExport_ = nullptr;
  for (QPushButton* button : {sendButton_, copyButton_, saveBoulderButton_, saveCsvButton_}) {
    button->setEnabled(true);
  }
  unsetCursor();
}

// Sends the left and right primer of each selected pair, and the internal oligo if there is one,
// named after the template and the rank: id gene1 and rank 2 give "gene1 2 left". Without an id
// the name starts with "pair".
void DesignWindow::sendClick() {
  if (!designReady(&DesignWindow::sendClick)) return;
  const QList<int> rows = selectedRanks();
  if (rows.isEmpty()) {
    message_->setText(QStringLiteral("Select the pairs to send to Primer check."));
    return;
  }
  const QString name = templ_.id.empty() ? QStringLiteral("pair") : fromUtf8(templ_.id);
  QList<primer_check::PrimerInput> primers;
  for (int index : rows) {
    const PairRow& row = rows_[static_cast<std::size_t>(index)];
    const QString base = QStringLiteral("%1 %2").arg(name).arg(row.rank);
    primers << primer_check::PrimerInput{base + QStringLiteral(" left"),
                                         fromUtf8(row.left.sequence)};
    primers << primer_check::PrimerInput{base + QStringLiteral(" right"),
                                         fromUtf8(row.right.sequence)};
    if (row.internal.present) {
      primers << primer_check::PrimerInput{base + QStringLiteral(" internal"),
                                           fromUtf8(row.internal.sequence)};
    }
  }
  // The receiver is optional and set from outside; an empty one must not be called.
  if (sendToPrimerCheck_) sendToPrimerCheck_(primers);
  message_->setText(QStringLiteral("Sent %1 %2 to Primer check.")
                        .arg(rows.size())
                        .arg(rows.size() == 1 ? QStringLiteral("pair") : QStringLiteral("pairs")));
}

// Unlike sending, copying with nothing selected takes all pairs. The text starts with the title
// line, which the count in the message leaves out.
void DesignWindow::copyClick() {
  if (!designReady(&DesignWindow::copyClick)) return;
  QList<int> rows = selectedRanks();
  std::vector<PairRow> chosen;
  if (rows.isEmpty()) {
    chosen = rows_;
  } else {
    for (int index : rows) chosen.push_back(rows_[static_cast<std::size_t>(index)]);
  }
  QString text;
  for (const std::string& line : TsvLines(chosen, fields_.pickInternal)) {
    text += fromUtf8(line) + u'\n';
  }
  QApplication::clipboard()->setText(text);
  message_->setText(
      QStringLiteral("Copied %1 %2 as tab-separated text.")
          .arg(chosen.size())
          .arg(chosen.size() == 1 ? QStringLiteral("pair") : QStringLiteral("pairs")));
}

// Asks only when the file exists; true means that writing may go on.
bool DesignWindow::confirmReplace(const std::string& path) {
  return !FileExists(path) ||
         dialogs_.askWarning(
             QStringLiteral("%1 already exists.\nReplace it?").arg(shownPath(path)));
}

void DesignWindow::saveBoulderClick() {
  if (!designReady(&DesignWindow::saveBoulderClick)) return;
  // The dialogs run an event loop: what is shown may change under them.
  const std::shared_ptr<DesignOutcome> outcome = shown_;
  if (!dialogs_.chooseSaveFile(boulderDialog_)) return;
  const std::string path = boulderDialog_.fileName;
  if (!confirmReplace(path)) return;
  // Also true when shown_ is empty because a new design is under way. The check comes after both
  // dialogs, as either of them can let the input change.
  if (outcome != shown_) {
    message_->setText(
        QStringLiteral("The design changed while the file was chosen: nothing saved. Save again."));
    return;
  }
  try {
    TextFileWriter writer(path, TextFileWriter::Mode::replace);
    writer.writeBytes(outcome->output);
    // Closing stays inside the try so that a failure raised at that point is reported too, instead
    // of being followed by the message that the file was saved.
    writer.close();
  } catch (const std::exception& failure) {
    dialogs_.reportError(QStringLiteral("Cannot save %1: %2").arg(shownPath(path), failure.what()));
    return;
  }
  message_->setText(QStringLiteral("Saved the design as Boulder-IO: velorn-calc design %1 "
                                   "designs it again.")
                        .arg(shownPath(std::filesystem::path(path).filename().string())));
}

// Writes every pair, whatever is selected in the table.
void DesignWindow::saveCsvClick() {
  if (!designReady(&DesignWindow::saveCsvClick)) return;
  const std::shared_ptr<DesignOutcome> outcome = shown_;
  if (!dialogs_.chooseSaveFile(csvDialog_)) return;
  const std::string path = csvDialog_.fileName;
  if (!confirmReplace(path)) return;
  // The lines below come from rows_ and fields_, not from the held outcome, so this check is what
  // ties them to the design the user asked to save.
  if (outcome != shown_) {
    message_->setText(
        QStringLiteral("The design changed while the file was chosen: nothing saved. Save again."));
    return;
  }
  QStringList lines;
  for (const std::string& line : CsvLines(rows_, fields_.pickInternal)) lines << fromUtf8(line);
  try {
    primer_check::SaveLines(path, lines, primer_check::kByteOrderMark);
  } catch (const std::exception& failure) {
    dialogs_.reportError(QStringLiteral("Cannot save %1: %2").arg(shownPath(path), failure.what()));
    return;
  }
  message_->setText(QStringLiteral("Saved %1 %2 as CSV.")
                        .arg(rows_.size())
                        .arg(rows_.size() == 1 ? QStringLiteral("pair") : QStringLiteral("pairs")));
}

// The text is checked before it reaches the editor, so a file that can't be used costs the user
// nothing. The whole text is set, header included, and templateChanged reads it again and starts
// the design.
void DesignWindow::openClick() {
  if (!dialogs_.chooseOpenFile(openDialog_)) return;
  const std::string path = openDialog_.fileName;
  QString text;
  try {
    // The list reader's bounds: a regular file, at most the documents' size.
    text = primer_check::ReadListFile(path);
  } catch (const std::exception& failure) {
    dialogs_.reportError(QStringLiteral("Cannot open %1: %2").arg(shownPath(path), failure.what()));
    return;
  }
  const TemplateText read = ReadTemplateText(text);
  if (!read.problem.isEmpty()) {
    // The text in the window stays as it was.
    dialogs_.reportError(
        QStringLiteral("%1 holds no template the design can take: %2")
            .arg(shownPath(std::filesystem::path(path).filename().string()), read.problem));
    return;
  }
  templateEdit_->setPlainText(text);
}

// Same check as for a file, but a refusal appears in the status line instead of a dialog; the
// editor, the table and the map stay as they are.
void DesignWindow::pasteClick() {
  const QString text = QApplication::clipboard()->text();
  const TemplateText read = ReadTemplateText(text);
  if (!read.problem.isEmpty()) {
    message_->setText(QStringLiteral("The clipboard holds no template the design can take: %1")
                          .arg(read.problem));
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    message_->setPalette(palette);
    return;
  }
  templateEdit_->setPlainText(text);
}

// Fills the fields from the store and places the window; without a store the defaults stay. Must
// run before connectHandlers and after the splitter is built.
void DesignWindow::loadSettings() {
  const std::unique_ptr<QSettings> store = store_.open();
  if (store) {
    // Read before the design group is entered, so the conditions have their keys outside it;
    // saveSettings has to keep the same order.
    conditions_->load(*store);
    store->beginGroup(QLatin1String(kGroup));
    const auto readInt = [&](const char* key, QSpinBox* box) {
      bool ok = false;
      const int value = store->value(QLatin1String(key)).toInt(&ok);
      // A missing or unreadable entry leaves ok false and the default in place. One outside the
      // range is clamped by the box: a stored size of 50 becomes 36.
      if (ok) box->setValue(value);
    };
    const auto readReal = [&](const char* key, QDoubleSpinBox* box) {
      bool ok = false;
      const double value = store->value(QLatin1String(key)).toDouble(&ok);
      // Qt also parses "nan" and "inf" as numbers, so a successful conversion alone doesn't make
      // the value usable as a limit.
      if (ok && std::isfinite(value)) box->setValue(value);
    };
    readInt("product_min", productMin_);
    readInt("product_max", productMax_);
    readInt("size_min", sizeMin_);
    readInt("size_opt", sizeOpt_);
    readInt("size_max", sizeMax_);
    readReal("tm_min", tmMin_);
    readReal("tm_opt", tmOpt_);
    readReal("tm_max", tmMax_);
    readReal("gc_min", gcMin_);
    readReal("gc_opt", gcOpt_);
    readReal("gc_max", gcMax_);
    readInt("pairs", pairs_);
    internal_->setChecked(store->value(QStringLiteral("internal_oligo"), false).toBool());
    const QByteArray geometry = store->value(QStringLiteral("geometry")).toByteArray();
    const QByteArray splitter = store->value(QStringLiteral("splitter")).toByteArray();
    store->endGroup();
    // Covers both a first start, with nothing stored, and data that Qt refuses to restore.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) fitToScreen();
    if (!splitter.isEmpty()) splitter_->restoreState(splitter);
  } else {
    fitToScreen();
  }
  const QRect available = screen()->availableGeometry();
  // The stored size may come from a larger screen than the one in use now.
  if (width() > available.width() || height() > available.height()) fitToScreen();
}

// Called by the timer, on closing and from the destructor. Stopping the timer first keeps a direct
// call from being followed by a second, identical save.
void DesignWindow::saveSettings() {
  saveTimer_.stop();
  const std::unique_ptr<QSettings> store = store_.open();
  if (!store) return;
  conditions_->save(*store);
  store->beginGroup(QLatin1String(kGroup));
  store->setValue(QStringLiteral("product_min"), productMin_->value());
  store->setValue(QStringLiteral("product_max"), productMax_->value());
  store->setValue(QStringLiteral("size_min"), sizeMin_->value());
  store->setValue(QStringLiteral("size_opt"), sizeOpt_->value());
  store->setValue(QStringLiteral("size_max"), sizeMax_->value());
  store->setValue(QStringLiteral("tm_min"), tmMin_->value());
  store->setValue(QStringLiteral("tm_opt"), tmOpt_->value());
  store->setValue(QStringLiteral("tm_max"), tmMax_->value());
  store->setValue(QStringLiteral("gc_min"), gcMin_->value());
  store->setValue(QStringLiteral("gc_opt"), gcOpt_->value());
  store->setValue(QStringLiteral("gc_max"), gcMax_->value());
  store->setValue(QStringLiteral("pairs"), pairs_->value());
  store->setValue(QStringLiteral("internal_oligo"), internal_->isChecked());
  store->setValue(QStringLiteral("geometry"), saveGeometry());
  store->setValue(QStringLiteral("splitter"), splitter_->saveState());
  // The group has to be left before the store is synced and released, as it was entered after the
  // conditions were written.
  store->endGroup();
  store_.sync(*store);
}

// Sizes and centres the window on its screen. The minimum size wins over the preferred one, but
// neither may exceed the screen less the frame.
void DesignWindow::fitToScreen() {
  const QRect available = screen()->availableGeometry();
  // resize counts the inside of the window only, so this is set aside for its frame. On a free
  // area of 1920 by 1040 the window gets 1280 by 800 and sits at 312, 96 from its corner; on 1024
  // by 768 it shrinks to 1008 by 720 and sits at 0, 0.
  const QSize frame(16, 48);
  const QSize size = QSize(kPreferredWidth, kPreferredHeight)
                         .boundedTo(available.size() - frame)
                         .expandedTo(minimumSizeHint().boundedTo(available.size() - frame));
  resize(size);
  move(available.x() + (available.width() - size.width() - frame.width()) / 2,
       available.y() + (available.height() - size.height() - frame.height()) / 2);
}

// Only keys that the focused child left unhandled arrive here, so Escape first closes an open
// list. With a modifier held it is passed on like any other key.
void DesignWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DesignWindow::closeEvent(QCloseEvent* event) {
  // An export still waiting would open its dialog for a closed window.
  endWaiting();
  // Saves at once, without the delay, so the final geometry and splitter position are stored,
  // which no field change would have triggered.
  saveSettings();
  QWidget::closeEvent(event);
}

}  // namespace velorn::design_window
