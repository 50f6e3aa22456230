/*
 * Shows the dimers of a primer list as a coloured square, with the most stable pairs, the
 * structures of a clicked pair and a CSV export beside it. setPrimers() cancels the previous run,
 * turns the primers into plain bases and queues one task per row; the last task to end posts
 * finished() to the window's thread, which hands the matrix to the view. The stop flag ends old
 * tasks early, and the generation number discards an old result that was already on its way. Tasks
 * share the matrix and the bases by shared_ptr, so a new run can start while old tasks still hold
 * theirs.
 */
#include "ui/primer_check/dimer_matrix_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <variant>

#include "core/numbers.h"
#include "io/text_file.h"
#include "ui/primer_check/primer_export.h"
#include "ui/primer_check/structure_view.h"
#include "ui/primer_check/worker_priority.h"
#include "ui/user_dialogs.h"

namespace velorn::primer_check {
namespace {

constexpr int kScaleWidth = 90;  // pixels right of the cells for the colour scale
// The accessible name of the list says "ten" in words, so the two must change together.
constexpr int kWorstShown = 10;

QString fixed(double value) {
  return QString::fromStdString(FormatFixed(value, 2));
}

QString figures(const thermo::Structure& structure) {
  if (!structure.found) return QStringLiteral("none forms");
  return QStringLiteral("\u0394G %1 kcal/mol, Tm %2 \u00B0C")
      .arg(fixed(structure.dg), fixed(structure.tm));
}

// Both names go into one arg() call: with chained calls a "%2" typed in a primer's name would be
// filled in. QStringList::value gives an empty string for an index out of range.
QString pairName(const QStringList& names, std::size_t row, std::size_t column) {
  return QStringLiteral("%1 \u00D7 %2")
      .arg(names.value(static_cast<int>(row)), names.value(static_cast<int>(column)));
}

QString cellTip(const QStringList& names, const DimerCell& cell, std::size_t row,
                std::size_t column) {
  const QString title = pairName(names, row, column);
  if (!cell.computed) return title + QStringLiteral(": not computed (a primer cannot be read)");
  return QStringLiteral("%1\nAnywhere: %2\n3' anchored: %3")
      .arg(title, figures(cell.any), figures(cell.end));
}

}  // namespace

// White is none of the scale's colours, so a pair without a dimer stands apart from a weak one,
// which is yellow.
const QColor kNoDimerColour(255, 255, 255);

// Blends linearly between neighbouring stops. At 3/8 of the strongest shown dG, t is 1.5, so the
// colour lies halfway between stops 1 and 2: (64, 173, 119). Anything stronger than the scale
// keeps the last colour.
QColor DimerColour(double dg) {
  // viridis at 0, 1/4, 1/2, 3/4 and 1, from weak (yellow) to strong (violet).
  static const QColor stops[] = {QColor(0xFD, 0xE7, 0x25), QColor(0x5E, 0xC9, 0x62),
                                 QColor(0x21, 0x91, 0x8C), QColor(0x3B, 0x52, 0x8B),
                                 QColor(0x44, 0x01, 0x54)};
  // worstDg() gives infinity when neither structure forms, and that must not reach the arithmetic
  // below.
  if (!std::isfinite(dg)) return kNoDimerColour;
  const double t = std::clamp(dg / kStrongestShownDg, 0.0, 1.0) * 4;
  // At the strong end t is 4; the cap makes that low = 3 and f = 1, which gives the last stop
  // without reading past the array.
  const int low = std::min(3, static_cast<int>(t));
  const double f = t - low;
  const QColor& a = stops[low];
  const QColor& b = stops[low + 1];
  return QColor(static_cast<int>(std::lround(a.red() + f * (b.red() - a.red()))),
                static_cast<int>(std::lround(a.green() + f * (b.green() - a.green()))),
                static_cast<int>(std::lround(a.blue() + f * (b.blue() - a.blue()))));
}

DimerMatrixView::DimerMatrixView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dimerMatrix"));
  setAccessibleName(QStringLiteral("Dimer matrix"));
  // Without tracking, Qt sends move events only while a button is held, and the tooltips would not
  // follow the mouse.
  setMouseTracking(true);
  setMinimumSize(200, 160);
}

// The names must be in the matrix's order, since both are read with the same row and column. The
// view shares the matrix and only reads it.
void DimerMatrixView::setMatrix(std::shared_ptr<const DimerMatrix> matrix, QStringList names) {
  matrix_ = std::move(matrix);
  names_ = std::move(names);
  update();
}

QSize DimerMatrixView::sizeHint() const {
  return {480 + kScaleWidth, 480};
}

// The largest square cell that fits beside the scale, from 2 to 48 pixels; 0 without primers,
// which also avoids a division by zero. In a widget of 570 by 480, 10 primers get 48 pixels and
// 100 get 4. Painting and hit testing both use it, so they agree.
int DimerMatrixView::cellSize() const {
  const int n = matrix_ ? static_cast<int>(matrix_->size()) : 0;
  if (n == 0) return 0;
  return std::clamp(std::min((width() - kScaleWidth) / n, height() / n), 2, 48);
}

QRect DimerMatrixView::cellRect(int row, int column) const {
  const int s = cellSize();
  return {column * s, row * s, s, s};
}

// The lower limit of 100 also keeps the height - 1 that paintEvent divides by above zero.
QRect DimerMatrixView::scaleRect() const {
  const int n = matrix_ ? static_cast<int>(matrix_->size()) : 0;
  return {n * cellSize() + 16, 8, 16, std::max(100, std::min(height() - 40, 240))};
}

// Sets row and column for use only when it returns true.
bool DimerMatrixView::cellAt(QPoint point, int& row, int& column) const {
  const int s = cellSize();
  // Negative points are refused first, because integer division rounds toward zero and would put
  // -3 in row 0.
  if (!matrix_ || s == 0 || point.x() < 0 || point.y() < 0) return false;
  row = point.y() / s;
  column = point.x() / s;
  const int n = static_cast<int>(matrix_->size());
  return row < n && column < n;
}

void DimerMatrixView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (!matrix_ || matrix_->size() == 0) {
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No primers."));
    return;
  }
  const int n = static_cast<int>(matrix_->size());
  const int s = cellSize();
  // Draws the full square although half is stored: at() gives the same cell for either order, so
  // the picture mirrors along the diagonal. Grey marks a pair that was not computed.
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      const DimerCell& cell =
          matrix_->at(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
      painter.fillRect(cellRect(row, column),
                       cell.computed ? DimerColour(cell.worstDg()) : QColor(200, 200, 200));
    }
  }
  // On smaller cells the lines would cover too much of the colour.
  if (s >= 8) {
    painter.setPen(QPen(palette().color(QPalette::Window), 1));
    for (int i = 0; i <= n; ++i) {
      painter.drawLine(i * s, 0, i * s, n * s);
      painter.drawLine(0, i * s, n * s, i * s);
    }
  }
  // The scale: 0 at the top, the strongest at the bottom, and "none".
  const QRect scale = scaleRect();
  for (int y = 0; y < scale.height(); ++y) {
    painter.setPen(DimerColour(kStrongestShownDg * y / (scale.height() - 1)));
    painter.drawLine(scale.left(), scale.top() + y, scale.right(), scale.top() + y);
  }
  painter.setPen(palette().color(QPalette::WindowText));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1.
  painter.drawRect(scale.adjusted(0, 0, -1, -1));
  for (int step = 0; step <= 3; ++step) {
    const int y = scale.top() + (scale.height() - 1) * step / 3;
    const double dg = kStrongestShownDg * step / 3;
    // The sign is written as a typographic minus, so the number after it is given as a positive
    // amount.
    painter.drawText(scale.right() + 4, y + 4,
                     step == 0 ? QStringLiteral("0") : QStringLiteral("\u2212%1").arg(-dg));
  }
  painter.drawText(scale.left(), scale.bottom() + 16, QStringLiteral("kcal/mol"));
  const QRect none(scale.left(), scale.bottom() + 24, 16, 12);
  painter.fillRect(none, kNoDimerColour);
  painter.drawRect(none.adjusted(0, 0, -1, -1));
  painter.drawText(none.right() + 4, none.bottom(), QStringLiteral("none"));
}

void DimerMatrixView::mouseMoveEvent(QMouseEvent* event) {
  int row = 0;
  int column = 0;
  if (!cellAt(event->position().toPoint(), row, column)) {
    QToolTip::hideText();
    return;
  }
  // With the cell's rectangle passed along, Qt hides the tip once the mouse leaves that cell.
  QToolTip::showText(
      event->globalPosition().toPoint(),
      cellTip(names_, matrix_->at(static_cast<std::size_t>(row), static_cast<std::size_t>(column)),
              static_cast<std::size_t>(row), static_cast<std::size_t>(column)),
      this, cellRect(row, column));
}

void DimerMatrixView::mousePressEvent(QMouseEvent* event) {
  int row = 0;
  int column = 0;
  if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), row, column)) {
    emit cellClicked(row, column);
  }
}

DimerMatrixWindow::DimerMatrixWindow(UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      dialogs_(dialogs),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
  setObjectName(QStringLiteral("dimerMatrixWindow"));
  setWindowTitle(QStringLiteral("Velorn - Dimer matrix"));
  setAccessibleName(QStringLiteral("Dimer matrix"));
  // This window alone does not keep the program running after the others are closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  view_ = new DimerMatrixView(this);
  worst_ = new QPlainTextEdit(this);
  worst_->setObjectName(QStringLiteral("worstPairs"));
  worst_->setAccessibleName(QStringLiteral("The ten most stable pairs"));
  worst_->setReadOnly(true);
  worst_->setTabChangesFocus(true);
  structure_ = new QPlainTextEdit(this);
  structure_->setObjectName(QStringLiteral("matrixStructure"));
  structure_->setAccessibleName(QStringLiteral("Structures of the clicked pair"));
  structure_->setReadOnly(true);
  structure_->setTabChangesFocus(true);
  // Unwrapped lines and a fixed-width font keep the strands of a drawing aligned.
  structure_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("Courier New"));
  mono.setStyleHint(QFont::Monospace);
  structure_->setFont(mono);
  structure_->setPlainText(QStringLiteral("Click a cell to see its structures."));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("matrixStatus"));
  status_->setAccessibleName(QStringLiteral("Status"));
  export_ = new QPushButton(QStringLiteral("Save as CSV\u2026"), this);
  export_->setObjectName(QStringLiteral("exportMatrixButton"));
  export_->setAccessibleName(QStringLiteral("Save the matrix as CSV"));
  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(QStringLiteral("Most stable pairs:"), this));
  side->addWidget(worst_, 1);
  side->addWidget(structure_, 1);
  side->addWidget(export_);
  auto* top = new QHBoxLayout;
  top->addWidget(view_, 3);
  top->addLayout(side, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(status_);
  resize(900, 560);
  // Leaves one core for the window's own thread, but always allows one worker.
  workers_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
  connect(view_, &DimerMatrixView::cellClicked, this, &DimerMatrixWindow::showCell);
  connect(export_, &QPushButton::clicked, this, &DimerMatrixWindow::exportClick);
}

// The tasks hold `this`, so none may run on once the members are gone: the flag shortens the
// running ones, clear() drops those still queued, and waitForDone() waits for the rest.
DimerMatrixWindow::~DimerMatrixWindow() {
  stop_->store(true);
  workers_.clear();
  workers_.waitForDone();
}

void DimerMatrixWindow::setPrimers(const QList<PrimerInput>& primers,
                                   const ThermoSettings& settings, const QString& conditionsLine) {
  stop_->store(true);
  // A new flag, not the old one reset: tasks of the previous run keep their own pointer to the old
  // flag, and setting that back to false would set them going again.
  stop_ = std::make_shared<std::atomic<bool>>(false);
  const quint64 generation = ++generation_;
  settings_ = settings;
  conditionsLine_ = conditionsLine;
  names_.clear();
  std::vector<std::string> bases;
  for (qsizetype i = 0; i < primers.size(); ++i) {
    names_ << (primers[i].name.isEmpty() ? QStringLiteral("row %1").arg(i + 1) : primers[i].name);
    // The 5' tail does not anneal: the dimers are of the upper-case part, as in the table.
    const QByteArray latin = primers[i].sequence.toLatin1().mid(
        static_cast<qsizetype>(TailLength(primers[i].sequence.toLatin1().toStdString())));
    auto read = thermo::ReadPlainSequence(std::string_view(latin.constData(), latin.size()));
    // toLatin1() replaces or keeps characters that are no bases, so the test for plain ASCII looks
    // at the original text.
    const bool ascii = std::all_of(primers[i].sequence.begin(), primers[i].sequence.end(),
                                   [](QChar c) { return c.unicode() < 0x80; });
    // An unreadable primer becomes an empty string and is not skipped, so indices still match
    // names_; ComputeDimerCell leaves its cells uncomputed.
    bases.push_back(ascii && std::holds_alternative<thermo::PlainSequence>(read)
                        ? std::get<thermo::PlainSequence>(read).bases
                        : std::string());
  }
  auto matrix = std::make_shared<DimerMatrix>(bases.size());
  computing_ = true;
  // The count includes each primer with itself: 10 primers make 55 pairs.
  status_->setText(
      QStringLiteral("Computing %1 pairs\u2026").arg(bases.size() * (bases.size() + 1) / 2));
  // Without rows there is no last task to report, so the result is delivered at once, and
  // computed() is emitted before setPrimers() returns.
  if (bases.empty()) {
    finished(generation, matrix);
    return;
  }
  auto shared = std::make_shared<const std::vector<std::string>>(std::move(bases));
  auto remaining = std::make_shared<std::atomic<std::size_t>>(shared->size());
  const thermo::Conditions conditions = settings.conditions;
  for (std::size_t row = 0; row < shared->size(); ++row) {
    // Everything but `this` is captured by value, including the current stop flag, so a later
    // setPrimers() cannot change what a queued task works on.
    workers_.start([this, row, shared, matrix, remaining, conditions, generation, stop = stop_] {
      LowerWorkerPriority();
      matrix->computeRow(row, *shared, conditions, *stop);
      // fetch_sub returns the count before the subtraction, so just one task sees 1: the last to
      // end, when all rows are written. A stopped run may have gaps and reports nothing.
      if (remaining->fetch_sub(1) == 1 && !stop->load()) {
        // Queued, so that finished() runs in the window's thread, where widgets may be touched.
        QMetaObject::invokeMethod(
            this, [this, generation, matrix] { finished(generation, matrix); },
            Qt::QueuedConnection);
      }
    });
  }
}

void DimerMatrixWindow::finished(quint64 generation, std::shared_ptr<DimerMatrix> matrix) {
  // A result posted just before a newer setPrimers() arrives after it; its generation is then too
  // low, and it is dropped.
  if (generation != generation_) return;
  matrix_ = std::move(matrix);
  computing_ = false;
  view_->setMatrix(matrix_, names_);
  QStringList lines;
  int rank = 0;
  for (const DimerMatrix::Pair& pair : matrix_->worst(kWorstShown)) {
    const DimerCell& cell = matrix_->at(pair.first, pair.second);
    // On a tie the line names the 3'-anchored dimer. When no anchored one was found, the other
    // must exist, since worst() returns only pairs with a structure.
    const bool anchored = cell.end.found && cell.end.dg <= cell.any.dg;
    const thermo::Structure& shown = anchored ? cell.end : cell.any;
    // The rank is filled in first and the names last, in one pass, so a percent sign within a name
    // is not taken for a place to fill.
    lines << QStringLiteral("%1. %2: %3 (%4)")
                 .arg(++rank)
                 .arg(pairName(names_, pair.first, pair.second), figures(shown),
                      anchored ? QStringLiteral("3' anchored") : QStringLiteral("anywhere"));
  }
  worst_->setPlainText(lines.isEmpty() ? QStringLiteral("No dimer forms.") : lines.join(u'\n'));
  const std::size_t n = matrix_->size();
  status_->setText(QStringLiteral("%1 primers, %2 pairs; \u0394G at %3 \u00B0C, the worse of the "
                                  "dimer anywhere and the 3'-anchored one.")
                       .arg(n)
                       .arg(n * (n + 1) / 2)
                       .arg(QString::number(settings_.conditions.temperature, 'g', 12)));
  emit computed();
}

void DimerMatrixWindow::showCell(int row, int column) {
  if (!matrix_) return;
  const DimerCell& cell =
      matrix_->at(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
  const QString names = QStringLiteral("%1 and %2").arg(names_.value(row), names_.value(column));
  if (!cell.computed) {
    structure_->setPlainText(names + QStringLiteral(": not computed (a primer cannot be read)."));
    return;
  }
  const double t = settings_.conditions.temperature;
  QString text = StructureText(QStringLiteral("Dimer of ") + names, cell.any, t);
  // When the most stable dimer is itself the anchored one, both drawings are the same and one is
  // enough.
  if (cell.end.drawing != cell.any.drawing) {
    text += u'\n' + StructureText(QStringLiteral("3' dimer of ") + names, cell.end, t);
  }
  structure_->setPlainText(text);
}

// Writes each pair once, from the stored half, with the self-dimers. The conditions come last, as
// a line with a single field.
QStringList DimerMatrixWindow::csvLines() const {
  QStringList lines{
      QStringLiteral("Primer 1,Primer 2,Anywhere \u0394G kcal/mol,Anywhere Tm \u00B0C,"
                     "3' \u0394G kcal/mol,3' Tm \u00B0C")};
  if (matrix_) {
    for (std::size_t row = 0; row < matrix_->size(); ++row) {
      for (std::size_t column = row; column < matrix_->size(); ++column) {
        const DimerCell& cell = matrix_->at(row, column);
        QStringList fields{CsvField(names_.value(static_cast<int>(row)), CsvKind::text),
                           CsvField(names_.value(static_cast<int>(column)), CsvKind::text)};
        for (const thermo::Structure* s : {&cell.any, &cell.end}) {
          // A structure that is missing leaves its two fields empty, so each pair's row keeps six
          // columns.
          const bool shown = cell.computed && s->found;
          fields << (shown ? fixed(s->dg) : QString()) << (shown ? fixed(s->tm) : QString());
        }
        lines << fields.join(u',');
      }
    }
  }
  lines << CsvField(conditionsLine_);
  return lines;
}

void DimerMatrixWindow::exportClick() {
  if (!dialogs_.chooseSaveFile(saveDialog_)) return;
  const std::filesystem::path path(saveDialog_.fileName);
  // The decoded name is only for messages; the file is opened by its original bytes, which
  // decoding might not preserve.
  const QString shown = QFile::decodeName(saveDialog_.fileName.c_str());
  if (FileExists(path) &&
      !dialogs_.askWarning(QStringLiteral("%1 already exists.\nReplace it?").arg(shown))) {
    return;
  }
  // A failed save is reported here, since Qt does not support exceptions that pass out of a slot
  // through its event loop.
  try {
    SaveLines(path, csvLines(), kByteOrderMark);
  } catch (const std::exception& failure) {
    dialogs_.reportError(QStringLiteral("Cannot save %1: %2").arg(shown, failure.what()));
    return;
  }
  status_->setText(QStringLiteral("Saved %1.").arg(shown));
}

}  // namespace velorn::primer_check
