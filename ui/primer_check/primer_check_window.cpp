/*
 * Runs the primer table's window: it joins the table model, the conditions panel, the pair text,
 * the structure view and the dialogs opened from it. Input from buttons, keys and cell editors
 * goes to model_, and the model's signals come back to refresh the details and the status line and
 * to start two timers. One timer writes settings and rows once changes pause, the other brings an
 * open dimer matrix up to date. A change of conditions goes from the panel to the model first, and
 * the texts are then built from the model. The current selection decides what the details show,
 * and the last pair computed is cached.
 */
#include "ui/primer_check/primer_check_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <algorithm>
#include <exception>

#include "core/errors.h"
#include "io/text_file.h"
#include "ui/primer_check/conditions_panel.h"
#include "ui/primer_check/dimer_matrix_window.h"
#include "ui/primer_check/flag_rules_dialog.h"
#include "ui/primer_check/pair_panel.h"
#include "ui/primer_check/primer_columns.h"
#include "ui/primer_check/primer_export.h"
#include "ui/primer_check/primer_list.h"
#include "ui/primer_check/primer_table_model.h"
#include "ui/primer_check/resuspend_dialog.h"
#include "ui/primer_check/structure_view.h"
#include "ui/user_dialogs.h"

#include "ui_primer_check_window.h"

namespace velorn::primer_check {
namespace {

// Used by both the save timer and the matrix timer. Starting a running timer begins its wait
// again, so edits less than 500 ms apart end in a single save.
constexpr int kSaveDelayMs = 500;

// Widths of the text columns in characters; the figure columns are as wide
// as their titles.
int columnCharacters(int column) {
  switch (column) {
    case PrimerTableModel::kName:
      return 12;
    case PrimerTableModel::kSequence:
      return 30;
    case PrimerTableModel::kFlags:
      return 24;
    default:
      // With 0 the text part of the width drops out, and prepareTable takes the widest figure or
      // the title instead.
      return 0;
  }
}

// "1 primer", "3 primers".
QString primers(qsizetype count) {
  return count == 1 ? QStringLiteral("1 primer") : QStringLiteral("%1 primers").arg(count);
}

}  // namespace

// The order matters. prepareTable sets the model before connectHandlers asks the table for its
// selection model, as setModel replaces that object. Settings are loaded before the handlers are
// connected, so loading them does not count as a change to save. The rows come after both, when
// the model already has its conditions.
PrimerCheckWindow::PrimerCheckWindow(UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      ui_(std::make_unique<Ui::PrimerCheckWindow>()),
      dialogs_(dialogs),
      store_(dialogs) {
  ui_->setupUi(this);
  // The main window alone ends the program; this one goes with it.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Selectable labels take only clicks; Tab reaches them too, so a keyboard
  // or screen-reader user can read and copy the figures.
  ui_->conditionsLine->setFocusPolicy(Qt::StrongFocus);
  ui_->pairText->setFocusPolicy(Qt::StrongFocus);
  ui_->selectionText->setFocusPolicy(Qt::StrongFocus);
  ui_->flagsLegend->setFocusPolicy(Qt::StrongFocus);
  model_ = new PrimerTableModel(this);
  conditions_ = new ConditionsPanel(
      {ui_->monovalent, ui_->divalent, ui_->dntp, ui_->oligo, ui_->dmso, ui_->formamide,
       ui_->temperature, ui_->saltCorrection, ui_->nnTable, ui_->defaultsButton},
      this);
  structure_ = new StructureView(*ui_->structureText, *ui_->copyStructureButton, this);
  prepareTable();
  {
    // Without a store the panel and the rules keep their defaults, and restoreWindow gets null and
    // picks its own size. The inner block closes the store once loading is done.
    const std::unique_ptr<QSettings> store = store_.open();
    if (store) {
      conditions_->load(*store);
      model_->setRules(LoadFlagRules(*store));
    }
    restoreWindow(store.get());
  }
  model_->setSettings(conditions_->settings());
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &PrimerCheckWindow::saveSettings);
  connectHandlers();
  // conditionsChanged was not connected while the settings were loaded, so the line, the problem
  // text and the legend are filled here for the first time.
  ui_->conditionsLine->setText(ConditionsLine(model_->settings()));
  conditions_->showProblem(thermo::CheckConditions(model_->settings().conditions));
  updateLegend();
  restoreRows();
  updateDetails();
  updateStatus();
}

// Window size first, then the splitter, because the fallback split is worked out from the window's
// height. A null store reads as no saved state for both.
void PrimerCheckWindow::restoreWindow(QSettings* store) {
  // The table takes what the window gains; the details keep their height.
  ui_->tableSplitter->setStretchFactor(0, 1);
  ui_->tableSplitter->setStretchFactor(1, 0);
  const QByteArray geometry =
      store ? store->value(QStringLiteral("window/geometry")).toByteArray() : QByteArray();
  // Qt moves a restored window that would lie off this screen back onto it.
  if (geometry.isEmpty() || !restoreGeometry(geometry)) fitToScreen();
  // A geometry can be restored and still be too large, such as one saved at 2560 pixels wide and
  // opened on a screen of 1920; it is then replaced by the default fit.
  const QRect available = screen()->availableGeometry();
  if (width() > available.width() || height() > available.height()) fitToScreen();
  // The table gets what the details do not need; the splitter moves it.
  const QByteArray splitter =
      store ? store->value(QStringLiteral("window/splitter")).toByteArray() : QByteArray();
  if (splitter.isEmpty() || !ui_->tableSplitter->restoreState(splitter)) {
    // The table first gets room for ten rows; the details get the rest, as
    // much as they like at most and their smallest size at least.
    QTableView& table = *ui_->primers;
    const int tableWanted = table.horizontalHeader()->sizeHint().height() +
                            10 * table.verticalHeader()->defaultSectionSize() +
                            table.horizontalScrollBar()->sizeHint().height() +
                            2 * table.frameWidth();
    // The splitter's share is estimated from size hints: its own hint plus whatever the window has
    // beyond its hint. With a splitter hint of 500, a window hint of 700 and a height of 900, the
    // total is 700. If the table wants 320, 380 is left, and a details hint of 300 caps that, so
    // the table gets 400.
    const int total = ui_->tableSplitter->sizeHint().height() + (height() - sizeHint().height());
    const int details =
        std::clamp(total - tableWanted, ui_->detailsPane->minimumSizeHint().height(),
                   ui_->detailsPane->sizeHint().height());
    ui_->tableSplitter->setSizes({std::max(0, total - details), details});
  }
}

// Adds up the present column widths, so prepareTable must have sized the columns before.
// kPreferredWidth is the lower bound, and wider columns push the window beyond it.
QSize PrimerCheckWindow::preferredSize() const {
  const QTableView& table = *ui_->primers;
  const QMargins outer = layout()->contentsMargins();
  const QMargins pane = ui_->tablePane->layout()->contentsMargins();
  // Every column, the row numbers, the frame and room for the scroll bar of a long list.
  const int columns = table.horizontalHeader()->length() +
                      table.verticalHeader()->sizeHint().width() + 2 * table.frameWidth() +
                      table.verticalScrollBar()->sizeHint().width();
  const int width = columns + outer.left() + outer.right() + pane.left() + pane.right();
  return {std::max(kPreferredWidth, width), kPreferredHeight};
}

void PrimerCheckWindow::fitToScreen() {
  const QRect available = screen()->availableGeometry();
  // The window manager's frame is not known before the window is shown:
  // leave room for a usual one.
  const QSize frame(16, 48);
  // The minimum size is applied last and so wins over the screen. On an available area of 1280 by
  // 720 the window gets at most 1264 by 672, unless its minimum is larger.
  const QSize size =
      preferredSize().boundedTo(available.size() - frame).expandedTo(minimumSizeHint());
  resize(size);
  // Centres the window together with its assumed frame: 1000 wide on 1280 leaves (1280 - 1000 -
  // 16) / 2 = 132 on the left.
  move(available.x() + (available.width() - size.width() - frame.width()) / 2,
       available.y() + (available.height() - size.height() - frame.height()) / 2);
}

// An active timer means a change has not been written yet. After a normal close saveSettings has
// already stopped it, so nothing is written twice. The widgets that saveSettings reads still exist
// while this body runs.
PrimerCheckWindow::~PrimerCheckWindow() {
  if (saveTimer_.isActive()) saveSettings();
}

void PrimerCheckWindow::prepareTable() {
  QTableView& table = *ui_->primers;
  table.setModel(model_);
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  table.setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Tab leaves the table, so every control stays reachable; the arrows move
  // between cells, typing or F2 edits the current one.
  table.setTabKeyNavigation(false);
  // A click selects; only a double click, F2 or typing opens a cell.
  table.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  table.setWordWrap(false);
  // The filter sees key presses before the table does; eventFilter decides which ones the window
  // takes over.
  table.installEventFilter(this);
  QHeaderView& header = *table.horizontalHeader();
  header.setSectionsClickable(true);
  header.setSortIndicatorShown(false);
  header.setStretchLastSection(true);
  const QFontMetrics metrics(table.font());
  const QFontMetrics titles(header.font());
  const QFontMetrics sequences(PrimerTableModel::sequenceFont());
  // A cell holds the flag icon, the gap after it and the margins on both sides.
  const int cellPadding = table.iconSize().isValid() ? table.iconSize().width() : 16;
  const int margins = 3 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 6;
  // A title keeps room for the sort arrow.
  const int arrow = table.style()->pixelMetric(QStyle::PM_HeaderMarkSize) +
                    2 * table.style()->pixelMetric(QStyle::PM_HeaderMargin);
  // The widest figure a column can show: a negative three-digit figure.
  const int figure = metrics.horizontalAdvance(QStringLiteral("-888.88"));
  for (int column = 0; column < PrimerTableModel::kColumnCount; ++column) {
    int title = 0;
    // A title may have several lines; the widest of them sets the width it needs.
    for (const QString& line : model_->headerData(column, Qt::Horizontal).toString().split(u'\n')) {
      title = std::max(title, titles.horizontalAdvance(line));
    }
    // Sequences are drawn in a font of their own, so their column is measured with that font.
    const QFontMetrics& cells = column == PrimerTableModel::kSequence ? sequences : metrics;
    int content = columnCharacters(column) * cells.averageCharWidth();
    if (IsFigureColumn(column)) content = figure;
    // The larger need wins: a title of 60 with an arrow of 20 needs 80, a content of 50 with 16
    // for the icon and 15 for margins needs 81, so the column becomes 81.
    header.resizeSection(column, std::max(title + arrow, content + cellPadding + margins));
  }
  // Flags beside the name, so that a narrow screen shows them without scrolling.
  header.moveSection(header.visualIndex(PrimerTableModel::kFlags), 1);
  // The same row height, text plus 5, goes into the minimum height below, which makes room for
  // three rows. The two have to change together.
  table.verticalHeader()->setDefaultSectionSize(metrics.height() + 5);
  // However far the splitter goes, a few rows stay in view.
  table.setMinimumHeight(header.sizeHint().height() + 3 * (metrics.height() + 5) +
                         table.horizontalScrollBar()->sizeHint().height() + 2 * table.frameWidth());
  // The table has no primers yet, so row 0 is the blank row, and typing can start a first primer
  // at once.
  table.setCurrentIndex(model_->index(0, PrimerTableModel::kName));
}

// Needs the model and its selection model in place. Slots connected to one signal run in the order
// they are connected here.
void PrimerCheckWindow::connectHandlers() {
  connect(conditions_, &ConditionsPanel::changed, this, &PrimerCheckWindow::conditionsChanged);
  connect(ui_->pasteButton, &QPushButton::clicked, this, &PrimerCheckWindow::pasteClick);
  connect(ui_->addFromOligoButton, &QPushButton::clicked, this,
          &PrimerCheckWindow::addFromOligoClick);
  connect(ui_->deleteButton, &QPushButton::clicked, this, &PrimerCheckWindow::deleteClick);
  connect(ui_->moveUpButton, &QPushButton::clicked, this, [this] { moveClick(-1); });
  connect(ui_->moveDownButton, &QPushButton::clicked, this, [this] { moveClick(1); });
  connect(ui_->copyButton, &QPushButton::clicked, this, &PrimerCheckWindow::copyClick);
  connect(ui_->saveCsvButton, &QPushButton::clicked, this, &PrimerCheckWindow::saveCsvClick);
  connect(ui_->openListButton, &QPushButton::clicked, this, &PrimerCheckWindow::openListClick);
  connect(ui_->flagRulesButton, &QPushButton::clicked, this, &PrimerCheckWindow::flagRulesClick);
  connect(ui_->dimerMatrixButton, &QPushButton::clicked, this,
          &PrimerCheckWindow::dimerMatrixClick);
  connect(ui_->resuspendButton, &QPushButton::clicked, this, &PrimerCheckWindow::resuspendClick);
  matrixTimer_.setSingleShot(true);
  matrixTimer_.setInterval(kSaveDelayMs);
  connect(&matrixTimer_, &QTimer::timeout, this, &PrimerCheckWindow::updateDimerMatrix);
  // These two signals have the same parameter types, so one loop can hold both. rowsMoved has
  // others and needs its own connect further down.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(model_, signal, this, [this] { matrixTimer_.start(); });
  }
  connect(model_, &PrimerTableModel::primerEdited, this, [this] { matrixTimer_.start(); });
  connect(conditions_, &ConditionsPanel::changed, this, [this] { matrixTimer_.start(); });
  connect(ui_->saveListButton, &QPushButton::clicked, this, &PrimerCheckWindow::saveListClick);
  auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
  connect(closeKey, &QShortcut::activated, this, &QWidget::close);
  connect(model_, &PrimerTableModel::primerTyped, this, &PrimerCheckWindow::primerTyped);
  // The list is kept as it changes, once the changes pause.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(model_, signal, this, [this] { saveTimer_.start(); });
  }
  connect(model_, &QAbstractItemModel::rowsMoved, this, [this] { saveTimer_.start(); });
  // New rows go at the end, unsorted: the arrow would claim an order that is gone.
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
    sortColumn_ = -1;
    ui_->primers->horizontalHeader()->setSortIndicatorShown(false);
  });
  // allPrimers gives the rows in table order, so a new order has to reach the file just as a new
  // primer does.
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { saveTimer_.start(); });
  connect(model_, &PrimerTableModel::primerEdited, this, [this] { saveTimer_.start(); });
  connect(ui_->primers->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &PrimerCheckWindow::headerClick);
  connect(ui_->primers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PrimerCheckWindow::updateDetails);
  // Figures arriving for rows that are not selected change nothing below the table.
  connect(model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex& last) {
            // An update may cover a range of rows: one for rows 3 to 8 refreshes the details when
            // row 5 is selected, and does not when row 9 alone is.
            const QList<int> rows = selectedRows();
            if (std::any_of(rows.begin(), rows.end(),
                            [&](int row) { return row >= first.row() && row <= last.row(); })) {
              updateDetails();
            }
          });
  connect(model_, &QAbstractItemModel::dataChanged, this, &PrimerCheckWindow::updateStatus);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &PrimerCheckWindow::updateDetails);
  connect(model_, &QAbstractItemModel::layoutChanged, this, &PrimerCheckWindow::updateDetails);
  connect(model_, &PrimerTableModel::allRowsUpdated, this, &PrimerCheckWindow::updateStatus);
}

// The model takes the settings first, because the steps below read them back from it. Conditions
// that fail the check are passed on as well: the panel shows the problem, and ComputePrimer puts
// it into the rows.
void PrimerCheckWindow::conditionsChanged() {
  model_->setSettings(conditions_->settings());
  conditions_->showProblem(thermo::CheckConditions(model_->settings().conditions));
  ui_->conditionsLine->setText(ConditionsLine(model_->settings()));
  updateLegend();
  // Written once the typing pauses (and when the window goes), not at every key.
  saveTimer_.start();
  updateDetails();
  updateStatus();
}

void PrimerCheckWindow::saveSettings() {
  // Stopped first, so that a direct call, as from closeEvent or flagRulesClick, also settles a
  // pending save and the destructor finds nothing left to do.
  saveTimer_.stop();
  if (const std::unique_ptr<QSettings> store = store_.open()) {
    conditions_->save(*store);
    SaveFlagRules(*store, model_->rules());
    store->setValue(QStringLiteral("window/geometry"), saveGeometry());
    store->setValue(QStringLiteral("window/splitter"), ui_->tableSplitter->saveState());
    store_.sync(*store);
    // The rows live in a file of their own but are written in the same go, inside the branch for
    // an open store. saveRows skips the write when the list has not changed.
    saveRows();
  }
}

// The rules reach the model only when the dialog is accepted. The cached pair stays valid, since
// ComputePair does not use the rules; updateDetails hands them to SummarisePair afresh. The save
// is made at once, without the timer.
void PrimerCheckWindow::flagRulesClick() {
  FlagRulesDialog dialog(model_->rules(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  model_->setRules(dialog.rules());
  updateLegend();
  updateDetails();
  saveSettings();
}

void PrimerCheckWindow::dimerMatrixClick() {
  // Made at the first click and kept, so later clicks bring back the same window with the present
  // list.
  if (!dimerMatrix_) dimerMatrix_ = std::make_unique<DimerMatrixWindow>(dialogs_);
  // A refresh still waiting would only repeat the setPrimers call below.
  matrixTimer_.stop();
  dimerMatrix_->setPrimers(allPrimers(), model_->settings(), ConditionsLine(model_->settings()));
  dimerMatrix_->show();
  dimerMatrix_->raise();
  dimerMatrix_->activateWindow();
}

void PrimerCheckWindow::resuspendClick() {
  // The OD260 of the first selected primer that can be read gives its nmol.
  QString name;
  double nmolPerOd = 0;
  for (int row : selectedRows()) {
    const PrimerFigures* figures = model_->figures(row);
    // A row is passed over while its figures are not computed yet or when its sequence could not
    // be read. If no selected row is left, the dialog opens with an empty name and 0 nmol per OD.
    if (!figures || figures->bases.empty()) continue;
    name = model_->primer(row).name.isEmpty() ? QStringLiteral("row %1").arg(row + 1)
                                              : model_->primer(row).name;
    // The whole oligo absorbs, its tail too.
    nmolPerOd = AmountsOfWholeOligo(model_->primer(row).sequence).nmolPerOd;
    break;
  }
  ResuspendDialog dialog(name, nmolPerOd, this);
  dialog.exec();
}

void PrimerCheckWindow::updateDimerMatrix() {
  // A hidden matrix is not kept up to date; dimerMatrixClick gives it the whole list again before
  // showing it.
  if (!dimerMatrix_ || !dimerMatrix_->isVisible()) return;
  dimerMatrix_->setPrimers(allPrimers(), model_->settings(), ConditionsLine(model_->settings()));
}

// The text depends on both the flag rules and the annealing temperature, so it has to be called
// after a change of either.
void PrimerCheckWindow::updateLegend() {
  ui_->flagsLegend->setText(QString::fromStdString(
      FlagLegend(model_->rules(), model_->settings().conditions.temperature)));
}

void PrimerCheckWindow::keyPressEvent(QKeyEvent* event) {
  // Esc that no field used (a cell editor takes its own) closes the window.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Goes through closeEvent, so leaving with Esc saves like any other way of closing.
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Saves at once rather than leaving it to the timer. The matrix was created without this window
// being passed as its parent, so it is closed here explicitly.
void PrimerCheckWindow::closeEvent(QCloseEvent* event) {
  saveSettings();
  if (dimerMatrix_) dimerMatrix_->close();
  QWidget::closeEvent(event);
}

// Returning true ends the key press here, so the table does not act on it as well, for example
// with its own copy of the current cell. Keys not listed go on to the table, where they move the
// cursor or open an editor.
bool PrimerCheckWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ui_->primers || event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  // Keys of the table itself; an open cell editor has the keys to itself.
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->matches(QKeySequence::Paste)) {
    pasteClick();
  } else if (key->matches(QKeySequence::Copy)) {
    // The Delete key is also tested by its code, because the platform's standard binding may not
    // cover it in combination with a modifier.
    copyClick();
  } else if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Delete) {
    deleteClick();
  } else if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Up) {
    moveClick(-1);
  } else if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Down) {
    moveClick(1);
  } else {
    return QWidget::eventFilter(watched, event);
  }
  return true;
}

// The zero timer puts the step off until control is back in the event loop. With `this` as its
// context the call is dropped if the window is destroyed first.
void PrimerCheckWindow::primerTyped(int row, bool named) {
  // After the editor closed: a name typed opens its sequence, a sequence
  // typed moves on to the next empty row.
  QTimer::singleShot(0, this, [this, row, named] {
    // The row may have been deleted in the meantime. Index primerCount, used below, is the blank
    // row after the last primer.
    if (row >= model_->primerCount()) return;
    if (named) {
      const QModelIndex sequence = model_->index(row, PrimerTableModel::kSequence);
      ui_->primers->setCurrentIndex(sequence);
      ui_->primers->edit(sequence);
    } else {
      ui_->primers->setCurrentIndex(model_->index(model_->primerCount(), PrimerTableModel::kName));
    }
  });
}

void PrimerCheckWindow::addFromOligoClick() {
  // Without a connected Oligo page an empty primer stands in and leads to the same message as an
  // empty page. The check is made on the normalised text, so a sequence of blanks counts as none.
  const PrimerInput primer = oligoPage_ ? oligoPage_() : PrimerInput{};
  if (NormaliseSequence(primer.sequence).isEmpty()) {
    ui_->statusText->setText(QStringLiteral("The Oligo analysis page has no sequence."));
    return;
  }
  model_->appendPrimers({primer});
  const int row = model_->primerCount() - 1;
  ui_->primers->selectRow(row);
  ui_->primers->scrollTo(model_->index(row, 0));
  updateStatus();
}

// Gives the selected primers from top to bottom and leaves out the blank last row. The callers
// rely on the order: deleteClick walks it backwards, moveClick reads the block's ends from it, and
// updateDetails takes the upper row as the first of a pair.
QList<int> PrimerCheckWindow::selectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : ui_->primers->selectionModel()->selectedRows()) {
    if (index.row() < model_->primerCount()) rows << index.row();
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void PrimerCheckWindow::deleteClick() {
  const QList<int> rows = selectedRows();
  if (rows.isEmpty()) return;
  // From the bottom up, so that a removal does not shift the rows still to go: with rows 2 and 5,
  // removing 2 first would turn 5 into 4.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) model_->removeRow(*row);
  // The row that moved up into the first gap is selected next. Deleting rows 4 and 5 of six leaves
  // four primers, and the limit gives 4, the blank row.
  const int next = std::min(rows.front(), model_->primerCount());
  ui_->primers->setCurrentIndex(model_->index(next, PrimerTableModel::kName));
  ui_->primers->selectRow(next);
  updateStatus();
}

void PrimerCheckWindow::moveClick(int step) {
  const QList<int> rows = selectedRows();
  if (rows.isEmpty()) return;
  const int first = rows.front();
  // The span from first to last row equals the number selected only without gaps: rows 2, 3 and 5
  // span 4 but are 3, so nothing moves.
  const int count = rows.back() - first + 1;
  // Only a block of neighbours moves together.
  if (count != rows.size()) return;
  const int target = first + step;
  if (target < 0 || target + count > model_->primerCount()) return;
  // Qt counts the destination before the move, as the row the block is to stand in front of.
  // Moving rows 2 and 3 down by one gives a target of 3 but a destination of 5, past row 4; moving
  // them up gives 1 for both. A destination inside the block or right behind it would be refused.
  const int destination = step < 0 ? target : first + count + 1;
  if (!model_->moveRows({}, first, count, {}, destination)) return;
  // Hand-made order: the table is no longer sorted by a column.
  sortColumn_ = -1;
  ui_->primers->horizontalHeader()->setSortIndicatorShown(false);
  // Setting the current cell makes a selection of its own, so the moved block has to be selected
  // afterwards. That also lets the button be pressed again to move the same block further.
  ui_->primers->setCurrentIndex(model_->index(target, ui_->primers->currentIndex().column()));
  ui_->primers->selectionModel()->select(
      QItemSelection(model_->index(target, 0),
                     model_->index(target + count - 1, PrimerTableModel::kColumnCount - 1)),
      QItemSelectionModel::ClearAndSelect);
}

// A second click on the same column turns the order round; another column starts ascending. After
// rows are added or moved sortColumn_ is -1, which matches no column, so the next click sorts
// ascending again.
void PrimerCheckWindow::headerClick(int column) {
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder;
  sortColumn_ = column;
  model_->sort(column, sortOrder_);
  QHeaderView& header = *ui_->primers->horizontalHeader();
  header.setSortIndicator(column, sortOrder_);
  header.setSortIndicatorShown(true);
}

void PrimerCheckWindow::copyClick() {
  // Rows still waiting are computed first, so that the copied lines carry their figures.
  model_->computeWaitingNow();
  const QStringList lines = TsvLines(*model_, ConditionsLine(model_->settings()), selectedRows());
  QApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
  // Two of the lines are not primers, the conditions and the column titles: 5 lines are reported
  // as 3 primers.
  ui_->statusText->setText(QStringLiteral("Copied %1.").arg(primers(lines.size() - 2)));
}

// Overwrites whatever message the label holds, so a method that calls this and has something to
// say sets its own text afterwards.
void PrimerCheckWindow::updateStatus() {
  const int waiting = model_->waitingRows();
  if (waiting > 0) {
    ui_->statusText->setText(
        QStringLiteral("Computing %1 of %2 primers\u2026").arg(waiting).arg(model_->primerCount()));
  } else {
    ui_->statusText->setText(primers(model_->primerCount()) + u'.');
  }
}

// The reference leads into pairCache_ and holds until a call with another pair or other settings
// replaces the entry.
const PairFigures& PrimerCheckWindow::pairFigures(const PrimerFigures& first,
                                                  const PrimerFigures& second) {
  const ThermoSettings& settings = model_->settings();
  // The key is the bases and the settings, not the row numbers, so renaming or moving a row needs
  // no new computation. The order counts: the same two primers swapped are computed again, because
  // heteroEndStrand tells the first from the second.
  if (!pairCache_ || pairCache_->first != first.bases || pairCache_->second != second.bases ||
      !(pairCache_->settings == settings)) {
    pairCache_ =
        PairCache{first.bases, second.bases, settings, ComputePair(first, second, settings)};
  }
  return pairCache_->figures;
}

// Fills the selection text for any number of rows, then branches: one row shows its own
// structures, two show the pair, and any other number shows a hint. It runs again when figures
// arrive for a selected row, so a "Computing" text is replaced then.
void PrimerCheckWindow::updateDetails() {
  const QList<int> rows = selectedRows();
  {
    QList<SelectedPrimer> selected;
    for (int row : rows) {
      const QString name = model_->primer(row).name;
      // The figures pointer may be null while the row is still being computed. Unnamed primers go
      // by their row number, counted from 1 as the user sees it.
      selected.append({name.isEmpty() ? QStringLiteral("row %1").arg(row + 1) : name,
                       model_->figures(row), model_->primer(row).sequence});
    }
    ui_->selectionText->setText(SelectionText(selected, model_->settings()));
  }
  const double temperature = model_->settings().conditions.temperature;
  QPalette palette = ui_->pairText->palette();
  // Starts from the background of the surrounding box, so the highlight of an earlier pair is gone
  // unless the new pair earns it again.
  palette.setColor(QPalette::Window, ui_->pairBox->palette().color(QPalette::Window));
  if (rows.size() != 2) {
    ui_->pairText->setText(QStringLiteral("Select two primers to see them as a pair."));
    ui_->pairText->setPalette(palette);
  }
  const auto nameOf = [this](int row) {
    const QString name = model_->primer(row).name;
    return name.isEmpty() ? QStringLiteral("row %1").arg(row + 1) : name;
  };
  if (rows.size() == 1) {
    // Three cases: no figures yet, a problem that stopped the work before the hairpin, or
    // structures to draw. ComputePrimer returns at each problem it sets, so a result with a
    // hairpin has the self-dimers too.
    const PrimerFigures* figures = model_->figures(rows.front());
    if (!figures) {
      structure_->showMessage(QStringLiteral("Computing\u2026"));
    } else if (!figures->problem.empty() && !figures->hairpin) {
      structure_->showMessage(QString::fromStdString(figures->problem));
    } else {
      QList<StructureView::Shown> shown;
      for (const NamedStructure& named : StructuresByStability(*figures)) {
        // The last value marks the hairpin. Comparing addresses works because
        // StructuresByStability returns pointers into this same result.
        shown.append(
            {QStringLiteral("%1 of %2").arg(QLatin1String(named.kind), nameOf(rows.front())),
             named.structure, named.structure == &*figures->hairpin});
      }
      structure_->showStructures(shown, temperature);
    }
    return;
  }
  if (rows.size() != 2) {
    structure_->showMessage(QStringLiteral(
        "Select a primer to see its most stable structure, or two to see their dimer."));
    return;
  }
  const PrimerFigures* first = model_->figures(rows[0]);
  const PrimerFigures* second = model_->figures(rows[1]);
  if (!first || !second) {
    ui_->pairText->setText(QStringLiteral("Computing\u2026"));
    structure_->showMessage(QStringLiteral("Computing\u2026"));
    return;
  }
  const PairFigures& pair = pairFigures(*first, *second);
  const PairSummary summary =
      SummarisePair(nameOf(rows[0]), nameOf(rows[1]), pair, temperature, model_->rules());
  // Set before the problem check below, because the Tm difference can be known even when no dimer
  // was computed.
  ui_->pairText->setText(summary.text);
  if (summary.stable || summary.tmApart) palette.setColor(QPalette::Window, kFlagColour);
  ui_->pairText->setPalette(palette);
  // Must come before the lines below: both hetero-dimers are set only when ComputePair reports no
  // problem, and they are read there without a further test.
  if (!pair.problem.empty()) {
    structure_->showMessage(QString::fromStdString(pair.problem));
    return;
  }
  const QString names = QStringLiteral("%1 and %2").arg(nameOf(rows[0]), nameOf(rows[1]));
  QList<StructureView::Shown> shown{{QStringLiteral("Hetero-dimer of ") + names, &*pair.heteroAny}};
  // When the 3'-anchored dimer has the same drawing as the best one anywhere, it is shown once.
  if (pair.heteroEnd->drawing != pair.heteroAny->drawing) {
    shown.append({QStringLiteral("3' hetero-dimer of ") + names, &*pair.heteroEnd});
  }
  structure_->showStructures(shown, temperature);
}

}  // namespace velorn::primer_check
