/*
 * Holds the primers as rows of a Qt table, computes their figures and flags, and serves both to
 * views. An edit, a paste or new conditions lead to recompute, which works out a few rows at once
 * and hands larger batches to worker threads. Workers see only a copied Job; their results come
 * back through the event loop to apply, wait in pending_ and are stored in short slices by
 * applyPending. A row's revision and the table's generation decide whether a result still fits.
 * rows_ is touched on the GUI thread alone, and rowOfId_ must follow every change of row order.
 */
#include "ui/primer_check/primer_table_model.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "core/thermo/structure.h"
#include "ui/primer_check/primer_columns.h"
#include "ui/primer_check/worker_priority.h"

namespace velorn::primer_check {
namespace {

// Rows a worker computes before it hands them back.
constexpr std::size_t kChunkRows = 16;
// How long the GUI thread stores results before it lets other events in.
constexpr double kApplySliceMs = 2.0;
// Stored rows are announced at most this often while more are coming.
constexpr qint64 kAnnounceEveryMs = 40;

// The core reads bytes; a letter outside ASCII is named here, whole.
std::optional<std::string> nonAsciiProblem(const QString& sequence) {
  for (qsizetype i = 0; i < sequence.size(); ++i) {
    if (sequence[i].unicode() >= 0x80) {
      // Positions are counted from 1, as a user counts bases.
      return QStringLiteral("'%1' at position %2 is not a base (A, C, G, T or U)")
          .arg(sequence[i])
          .arg(i + 1)
          .toStdString();
    }
  }
  return std::nullopt;
}

// The figures are const and shared, so they pass from a worker to the GUI thread without a copy.
std::shared_ptr<const PrimerFigures> compute(const std::string& sequence,
                                             const ThermoSettings& settings) {
  return std::make_shared<const PrimerFigures>(ComputePrimer(sequence, settings));
}

std::shared_ptr<const PrimerFigures> computeRow(const QString& sequence,
                                                const ThermoSettings& settings) {
  // The row gets figures that hold nothing but the problem. It then counts as computed and does
  // not wait for ever.
  if (auto problem = nonAsciiProblem(sequence)) {
    auto figures = std::make_shared<PrimerFigures>();
    figures->problem = *problem;
    return figures;
  }
  return compute(sequence.toStdString(), settings);
}

}  // namespace

// A snapshot of all that a batch needs. The workers share it as const and never look at the
// model's rows, settings or rules, which the user may change meanwhile.
struct PrimerTableModel::Job {
  struct Item {
    // Stays with its row through sorting, moving and deleting; a row number would not.
    quint64 id;
    // The row's revision when the job was made. applyPending drops the result if the row has been
    // edited since.
    quint64 revision;
    std::string sequence;
  };
  quint64 generation;
  ThermoSettings settings;
  FlagRules rules;
  std::vector<Item> items;
};

PrimerTableModel::PrimerTableModel(QObject* parent)
    : QAbstractTableModel(parent), wanted_(std::make_shared<std::atomic<quint64>>(generation_)) {
  // One core stays free for the window itself.
  workers_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
  pendingTimer_.setSingleShot(true);
  // An interval of zero fires once the waiting events are handled, so storing results takes turns
  // with input and painting.
  pendingTimer_.setInterval(0);
  connect(&pendingTimer_, &QTimer::timeout, this, [this] { applyPending(kApplySliceMs); });
}

PrimerTableModel::~PrimerTableModel() {
  // The workers post their results to this object: none may still run once it goes.
  wanted_->store(0);
  // Tasks not yet started are dropped here. Those running see the changed wanted_ before their
  // next row and return, so the wait is about one row long.
  workers_.clear();
  workers_.waitForDone();
}

int PrimerTableModel::rowCount(const QModelIndex& parent) const {
  // The extra row is the empty one at the end, where new primers are typed; it has no entry in
  // rows_. A valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : primerCount() + 1;
}

int PrimerTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString PrimerTableModel::columnTitle(int column) {
  switch (column) {
    case kName:
      return QStringLiteral("Name");
    case kSequence:
      return QStringLiteral("Sequence (5'\u21923')");
    case kLength:
      return QStringLiteral("Length");
    case kGc:
      return QStringLiteral("GC %");
    case kTm:
      return QStringLiteral("Tm \u00B0C");
    case kWholeTm:
      return QStringLiteral("Whole-oligo Tm \u00B0C");
    case kOligoPageTm:
      return QStringLiteral("Oligo-page Tm \u00B0C");
    case kHairpinDg:
      return QStringLiteral("Hairpin \u0394G");
    case kHairpinTm:
      return QStringLiteral("Hairpin Tm \u00B0C");
    case kSelfDg:
      return QStringLiteral("Self-dimer \u0394G");
    case kSelfTm:
      return QStringLiteral("Self-dimer Tm \u00B0C");
    case kSelfEndDg:
      return QStringLiteral("3' self-dimer \u0394G");
    case kSelfEndTm:
      return QStringLiteral("3' self-dimer Tm \u00B0C");
    case kEndStability:
      return QStringLiteral("3' end stability");
    case kBound:
      return QStringLiteral("Bound %");
    case kFlags:
      return QStringLiteral("Flags");
  }
  return {};
}

QFont PrimerTableModel::sequenceFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  return font;
}

QVariant PrimerTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role == Qt::DisplayRole) {
      return section < primerCount() ? QVariant(section + 1) : QVariant(QStringLiteral("*"));
    }
    return {};
  }
  if (role == Qt::DisplayRole) {
    // Two lines keep the figure columns narrow; the exports use one.
    QString title = columnTitle(section);
    // The range relies on the order of the column constants: "Whole-oligo Tm °C" breaks before
    // "Tm", while the plain Tm column lies outside and stays on one line.
    if (section >= kWholeTm && section <= kSelfEndTm) {
      title.replace(QStringLiteral(" Tm"), QStringLiteral("\nTm"));
      title.replace(QStringLiteral(" \u0394G"), QStringLiteral("\n\u0394G"));
    }
    if (section == kEndStability) {
      title.replace(QStringLiteral(" stability"), QStringLiteral("\nstability"));
    }
    if (section == kBound) title.replace(QStringLiteral(" %"), QStringLiteral("\n%"));
    return title;
  }
  if (role == Qt::ToolTipRole) {
    switch (section) {
      case kTm:
        return QStringLiteral(
            "Duplex Tm, by the chosen table (SantaLucia 1998 or 2004) and salt correction, "
            "Mg\u00B2\u207A, dNTP, DMSO and formamide");
      case kWholeTm:
        return QStringLiteral(
            "For a primer with a 5' tail (lower-case letters at the start): the Tm of the "
            "whole oligo, tail included. Every other figure is of the upper-case part.");
      case kOligoPageTm:
        return QStringLiteral(
            "Tm as the Oligo analysis page computes it (Breslauer 1986, "
            "Rychlik 1990) from the Na\u207A and oligo concentrations");
      case kHairpinDg:
      case kSelfDg:
      case kSelfEndDg:
        return QStringLiteral("kcal/mol at the annealing temperature; \u2014 when none forms");
      case kSelfEndTm:
        return QStringLiteral("Tm of the self-dimer anchored at the 3' end");
      case kEndStability:
        return QStringLiteral(
            "kcal/mol at 37 \u00B0C to melt the last five 3' bases from their complement "
            "(SantaLucia 1998; primer3's end stability, velorn-calc check's end_stability): "
            "the bigger, the more readily the 3' end primes on its own. The 3' stable flag "
            "is on its \u0394G, this figure with the sign changed.");
      case kBound:
        return QStringLiteral(
            "Percentage of the primer bound to its perfect target at the annealing "
            "temperature: two-state equilibrium of primer and target, each at half the oligo "
            "concentration, from the duplex's \u0394H and \u0394S (the chosen table and salt "
            "correction; 50 % at the Tm without DMSO and formamide, which do not enter). "
            "With the SantaLucia salt correction, velorn-calc check --anneal gives the same.");
      case kFlags:
        return QStringLiteral("What needs a look; the reasons are in the tooltips");
      default:
        return {};
    }
  }
  return {};
}

Qt::ItemFlags PrimerTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kName || index.column() == kSequence) result |= Qt::ItemIsEditable;
  return result;
}

// Figures fit only if they were computed from this sequence (revision) and under these conditions
// (generation). Old figures may stay in the row until new ones replace them, so readers go through
// this test.
bool PrimerTableModel::isCurrent(const Row& row) const {
  return row.figures && row.figuresRevision == row.revision && row.figuresGeneration == generation_;
}

// Null for a row out of range, for the empty row and for one still waiting. The pointer belongs to
// the row and lasts only until its figures are replaced or the row goes.
const PrimerFigures* PrimerTableModel::figures(int row) const {
  if (row < 0 || row >= primerCount()) return nullptr;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  return isCurrent(r) ? r.figures.get() : nullptr;
}

std::vector<PrimerFlag> PrimerTableModel::flagsOf(int row) const {
  // Flags of outdated figures are held back like the figures themselves.
  if (!figures(row)) return {};
  return rows_[static_cast<std::size_t>(row)].flags;
}

PrimerInput PrimerTableModel::primer(int row) const {
  if (row < 0 || row >= primerCount()) return {};
  const Row& r = rows_[static_cast<std::size_t>(row)];
  return {r.name, r.sequence};
}

int PrimerTableModel::waitingRows() const {
  return static_cast<int>(
      std::count_if(rows_.begin(), rows_.end(), [this](const Row& r) { return !isCurrent(r); }));
}

// Name and sequence show at once, whatever the state of the computation. Other columns give the
// waiting text until the figures are current, an empty text where there is no value, and the
// "none" text where no structure forms.
QString PrimerTableModel::cellText(int row, int column) const {
  if (row < 0 || row >= primerCount()) return {};
  const Row& r = rows_[static_cast<std::size_t>(row)];
  if (column == kName) return r.name;
  if (column == kSequence) return r.sequence;
  const PrimerFigures* f = figures(row);
  if (!f) return kWaitingText;
  if (column == kFlags) {
    QStringList parts;
    // A sentence's full stop would stand before the "; " that joins the parts.
    if (!f->problem.empty()) {
      QString problem = QString::fromStdString(f->problem);
      if (problem.endsWith(u'.')) problem.chop(1);
      parts << problem;
    }
    QStringList words;
    for (const PrimerFlag& flag : r.flags) words << QString::fromStdString(flag.word);
    if (!words.isEmpty()) parts << words.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
  }
  if (IsStructureColumn(column)) {
    const auto& structure = StructureOfColumn(*f, column);
    if (!structure) return {};
    // A structure that melts below 0 °C forms at no temperature a sample
    // sees: shown as none (the drawing still shows it, marked so).
    if (!thermo::Forms(*structure)) return kNoStructureText;
  }
  const std::optional<double> value = FigureOfColumn(*f, column);
  if (!value) return {};
  // The length is a count and is shown without the two decimals of the other figures.
  if (column == kLength) return QString::number(*f->length);
  return QString::fromStdString(FormatFixed(*value, 2));
}

QVariant PrimerTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  const int column = index.column();
  // The empty row must be dealt with before rows_ is indexed below, since it lies one past the
  // end.
  if (isNewRow(row)) {
    if (column != kName) return {};
    if (role == Qt::DisplayRole) return QStringLiteral("New primer\u2026");
    if (role == Qt::ForegroundRole) return kPlaceholderColour;
    if (role == Qt::ToolTipRole) {
      return QStringLiteral("Type a name or a sequence here, or paste lines, to add primers");
    }
    if (role == Qt::EditRole) return QString();
    return {};
  }
  const Row& r = rows_[static_cast<std::size_t>(row)];
  const PrimerFigures* f = figures(row);
  switch (role) {
    case Qt::DisplayRole:
      return cellText(row, column);
    case Qt::EditRole:
      if (column == kName) return r.name;
      if (column == kSequence) return r.sequence;
      return cellText(row, column);
    case kSortRole: {
      if (column == kName) return r.name;
      if (column == kSequence) return r.sequence;
      if (column == kFlags) return cellText(row, column);
      // An invalid value marks a missing figure; sort puts such rows last.
      if (!f) return {};
      const std::optional<double> value = FigureOfColumn(*f, column);
      return value ? QVariant(*value) : QVariant();
    }
    case Qt::TextAlignmentRole:
      if (IsFigureColumn(column)) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
      if (column == kSequence) return sequenceFont();
      return {};
    default:
      break;
  }
  // Everything below depends on the figures, so a waiting row gets no colour or icon, only a
  // tooltip saying why.
  if (!f) {
    if (role == Qt::ToolTipRole && column > kSequence) {
      return QStringLiteral("Being computed for the current sequence and conditions");
    }
    return {};
  }
  // A problem marks the sequence cell as well when it left no bases to work with; otherwise it
  // shows only under Flags.
  const bool problemCell =
      !f->problem.empty() && (column == kFlags || (column == kSequence && f->bases.empty()));
  QStringList reasons;
  for (const PrimerFlag& flag : r.flags) {
    // The Flags cell collects all the reasons, a figure's cell just those that concern it.
    if (column == kFlags || FlagMarks(flag.kind, column)) {
      reasons << QString::fromStdString(flag.reason);
    }
  }
  // The problem leads the tooltip, before the reasons of the flags.
  if (problemCell) reasons.prepend(QString::fromStdString(f->problem));
  switch (role) {
    case Qt::BackgroundRole:
      if (problemCell) return kProblemColour;
      if (!reasons.isEmpty()) return kFlagColour;
      return {};
    case Qt::DecorationRole:
      if (problemCell) return ProblemIcon();
      if (!reasons.isEmpty()) return FlagIcon();
      return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      if (!reasons.isEmpty()) return reasons.join(u'\n');
      if (IsStructureColumn(column) && cellText(row, column) == kNoStructureText) {
        // Relies on the hairpin columns standing before the dimer columns.
        return column <= kHairpinTm ? QStringLiteral("No hairpin forms")
                                    : QStringLiteral("No dimer forms");
      }
      return {};
    default:
      return {};
  }
}

// Takes three kinds of input: several lines, which go to replaceWithPrimers; text on the empty
// row, which creates a primer; and an edit of an existing cell. It returns false when nothing was
// accepted, and true without any signal when the text is unchanged.
bool PrimerTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  int column = index.column();
  if (column != kName && column != kSequence) return false;
  QString text = value.toString();
  const int row = index.row();
  // Lines pasted into a cell are primers, as pasted into the table.
  if (text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\t')) {
    const QList<PrimerInput> primers = ParsePrimers(text);
    if (primers.isEmpty()) return false;
    replaceWithPrimers(row, primers);
    emit primerEdited();
    return true;
  }
  const bool added = isNewRow(row);
  // On the empty row a text of bases is a sequence, whichever cell it was typed in.
  if (added && column == kName && IsBases(text)) column = kSequence;
  text = column == kSequence ? NormaliseSequence(text) : text.trimmed();
  if (added) {
    if (text.isEmpty()) return false;
    // The empty row becomes the primer and a new empty row follows it, so
    // the cell being edited stays the current one.
    beginInsertRows({}, row + 1, row + 1);
    Row primer;
    primer.id = nextId_++;
    // The new row goes in with its name and sequence still empty; the code below fills them in as
    // for an existing row.
    rows_.push_back(primer);
    rowOfId_.insert(primer.id, row);
    endInsertRows();
    // The old empty row's header turns from "*" into a number, and the row after it now has the
    // "*".
    emit headerDataChanged(Qt::Vertical, row, row + 1);
  }
  // Taken only after the push_back above, which may move the rows in memory.
  Row& r = rows_[static_cast<std::size_t>(row)];
  if (column == kName) {
    if (r.name == text && !added) return true;
    r.name = text;
    // A primer named before its sequence is typed shows that it has none.
    if (added) {
      recompute({row});
      emit primerTyped(row, true);
    } else {
      emit dataChanged(index, index);
    }
    emit primerEdited();
    return true;
  }
  // Confirming a cell unchanged keeps the figures and computes nothing.
  if (r.sequence == text && !added) return true;
  // A named primer's first sequence completes it, as one typed whole.
  const bool completed = added || r.sequence.isEmpty();
  r.sequence = text;
  // Raised before recompute, so that a result still on its way for the old sequence is refused.
  ++r.revision;
  recompute({row});
  if (completed) emit primerTyped(row, false);
  emit primerEdited();
  return true;
}

void PrimerTableModel::appendPrimers(const QList<PrimerInput>& primers) {
  if (primers.isEmpty()) return;
  const int first = primerCount();
  beginInsertRows({}, first, first + static_cast<int>(primers.size()) - 1);
  for (const PrimerInput& input : primers) {
    Row added;
    added.id = nextId_++;
    added.name = input.name.trimmed();
    added.sequence = NormaliseSequence(input.sequence);
    added.revision = 1;
    // Appending shifts no other row, so the map is extended here instead of being rebuilt by
    // reindex.
    rowOfId_.insert(added.id, static_cast<int>(rows_.size()));
    rows_.push_back(std::move(added));
  }
  endInsertRows();
  std::vector<int> added;
  for (int row = first; row < primerCount(); ++row) added.push_back(row);
  recompute(added);
}

// The first primer overwrites the given row, which keeps its id, and the others are inserted below
// it. `primers` must not be empty, as front() is read without a test; setData checks this first.
void PrimerTableModel::replaceWithPrimers(int row, const QList<PrimerInput>& primers) {
  if (isNewRow(row)) {
    appendPrimers(primers);
    return;
  }
  Row& first = rows_[static_cast<std::size_t>(row)];
  first.name = primers.front().name.trimmed();
  first.sequence = NormaliseSequence(primers.front().sequence);
  ++first.revision;
  const int more = static_cast<int>(primers.size()) - 1;
  if (more > 0) {
    beginInsertRows({}, row + 1, row + more);
    std::vector<Row> added;
    for (qsizetype i = 1; i < primers.size(); ++i) {
      Row primer;
      primer.id = nextId_++;
      primer.name = primers[i].name.trimmed();
      primer.sequence = NormaliseSequence(primers[i].sequence);
      primer.revision = 1;
      added.push_back(std::move(primer));
    }
    // This may move the rows in memory, so `first` must not be used from here on.
    rows_.insert(rows_.begin() + row + 1, std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
    // The rows below have shifted, and with them the numbers in rowOfId_.
    reindex();
    endInsertRows();
  }
  std::vector<int> changed;
  for (int i = row; i <= row + more; ++i) changed.push_back(i);
  recompute(changed);
  // A large batch is announced only as its results are stored, but the new name and sequence
  // should show now.
  emitRowChanged(row);
}

bool PrimerTableModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0) return false;
  // Cuts the range off at the last primer, so the empty row cannot be removed. With 5 primers, row
  // 3 and count 4, two rows go.
  count = std::min(count, primerCount() - row);
  if (count <= 0) return false;
  beginRemoveRows({}, row, row + count - 1);
  rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
  reindex();
  endRemoveRows();
  // The rows removed may have been the last ones waiting.
  announceIfDone();
  return true;
}

// destinationChild is, as Qt defines it, the row before which the block lands, numbered as before
// the move; primerCount() puts it after the last primer.
bool PrimerTableModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                const QModelIndex& destinationParent, int destinationChild) {
  if (sourceParent.isValid() || destinationParent.isValid()) return false;
  if (sourceRow < 0 || count <= 0 || sourceRow + count > primerCount()) return false;
  if (destinationChild < 0 || destinationChild > primerCount()) return false;
  // A target inside the block or at either edge would change nothing, and beginMoveRows refuses
  // it.
  if (destinationChild >= sourceRow && destinationChild <= sourceRow + count) return false;
  if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild)) return false;
  const auto first = rows_.begin() + sourceRow;
  const auto last = first + count;
  if (destinationChild < sourceRow) {
    // Moving up: from A B C D, row 3 to 1 gives A D B C.
    std::rotate(rows_.begin() + destinationChild, first, last);
  } else {
    // Moving down: from A B C D, row 0 to 3 gives B C A D, so the block ends just before the old
    // row 3.
    std::rotate(first, last, rows_.begin() + destinationChild);
  }
  reindex();
  endMoveRows();
  return true;
}

// Sorts the rows themselves, so the exports and the lists see the same order. Persistent indexes,
// which views use for the selection and the current cell, are noted by row id before and pointed
// at the new rows after.
void PrimerTableModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumnCount || rows_.size() < 2) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<quint64> idsBefore;
  for (const QModelIndex& index : before) {
    // 0 stands for the empty row, which has no id and stays at the end.
    idsBefore.push_back(
        index.row() < primerCount() ? rows_[static_cast<std::size_t>(index.row())].id : 0);
  }
  // Keys once per row, then a stable sort of the rows by them.
  struct Keyed {
    bool missing;
    double number;
    QString text;
    std::size_t row;
  };
  std::vector<Keyed> keys;
  const bool textColumn = column == kName || column == kSequence || column == kFlags;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const QVariant key = data(index(static_cast<int>(i), column), kSortRole);
    keys.push_back({!key.isValid(), textColumn ? 0.0 : key.toDouble(),
                    textColumn ? key.toString() : QString(), i});
  }
  const bool ascending = order == Qt::AscendingOrder;
  std::stable_sort(keys.begin(), keys.end(), [&](const Keyed& a, const Keyed& b) {
    // Rows without a figure go last in both directions, so this comes before the order is looked
    // at. Two such rows compare as equal and keep their order.
    if (a.missing != b.missing) return b.missing;
    if (a.missing) return false;
    if (textColumn) {
      const int c = a.text.compare(b.text, Qt::CaseInsensitive);
      return ascending ? c < 0 : c > 0;
    }
    return ascending ? a.number < b.number : a.number > b.number;
  });
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  // Each row number occurs once among the keys, so each row is moved out exactly once.
  for (const Keyed& key : keys) sorted.push_back(std::move(rows_[key.row]));
  rows_ = std::move(sorted);
  reindex();
  QModelIndexList after;
  for (std::size_t i = 0; i < static_cast<std::size_t>(before.size()); ++i) {
    const int row = idsBefore[i] ? rowOfId_.value(idsBefore[i]) : primerCount();
    after << index(row, before[static_cast<qsizetype>(i)].column());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The generation must rise before recompute: that makes the present figures outdated, and the job
// takes the new number. Storing it in wanted_ stops workers that are busy with the old conditions
// at their next row.
void PrimerTableModel::setSettings(const ThermoSettings& settings) {
  if (settings == settings_) return;
  settings_ = settings;
  ++generation_;
  wanted_->store(generation_);
  std::vector<int> all;
  for (int row = 0; row < primerCount(); ++row) all.push_back(row);
  recompute(all);
  if (!rows_.empty()) {
    // Starts at the length column, as names and sequences do not depend on the conditions.
    emit dataChanged(index(0, kLength), index(primerCount() - 1, kColumnCount - 1));
  }
}

// Rules do not enter the figures, so only the flags are worked out again. Jobs under way carry the
// old rules; applyPending notices that and flags their rows anew.
void PrimerTableModel::setRules(const FlagRules& rules) {
  if (rules == rules_) return;
  rules_ = rules;
  for (Row& r : rows_) {
    if (r.figures) r.flags = FlagsOf(*r.figures, settings_.conditions.temperature, rules_);
  }
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(primerCount() - 1, kColumnCount - 1));
}

// Puts figures and flags into a row together, with the marks isCurrent tests. It emits nothing;
// announcing the change is left to the caller.
void PrimerTableModel::store(Row& row, quint64 revision, quint64 generation,
                             std::shared_ptr<const PrimerFigures> figures) {
  row.figures = std::move(figures);
  row.figuresRevision = revision;
  row.figuresGeneration = generation;
  row.flags = FlagsOf(*row.figures, settings_.conditions.temperature, rules_);
}

// Brings the given rows up to date. Up to kImmediateRows are computed here, on the GUI thread, and
// are ready on return; more than that go to the workers and are stored later.
void PrimerTableModel::recompute(const std::vector<int>& rowIndexes) {
  if (rowIndexes.empty()) return;
  if (rowIndexes.size() <= static_cast<std::size_t>(kImmediateRows)) {
    for (int row : rowIndexes) {
      Row& r = rows_[static_cast<std::size_t>(row)];
      store(r, r.revision, generation_, computeRow(r.sequence, settings_));
      emitRowChanged(row);
    }
    announceIfDone();
    return;
  }
  auto job = std::make_shared<Job>();
  job->generation = generation_;
  job->settings = settings_;
  job->rules = rules_;
  for (int row : rowIndexes) {
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (auto problem = nonAsciiProblem(r.sequence)) {
      // Such a sequence never goes to a worker, because a job carries bytes for the core. Storing
      // it costs no computation.
      store(r, r.revision, generation_, computeRow(r.sequence, settings_));
      continue;
    }
    job->items.push_back({r.id, r.revision, r.sequence.toStdString()});
  }
  std::shared_ptr<const Job> shared = job;
  // A few tasks that take chunk after chunk, rather than a task per chunk:
  // the pool's lock, which the GUI thread takes for every task it starts, is
  // then rarely held by a worker that a busy machine has put aside.
  const std::size_t chunks = (shared->items.size() + kChunkRows - 1) / kChunkRows;
  const auto next = std::make_shared<std::atomic<std::size_t>>(0);
  const std::size_t tasks =
      std::min(chunks, static_cast<std::size_t>(std::max(1, workers_.maxThreadCount())));
  for (std::size_t task = 0; task < tasks; ++task) {
    workers_.start([this, shared, next, chunks, wanted = wanted_] {
      LowerWorkerPriority();
      // The shared counter gives each chunk to one task only, and a fast task simply takes more of
      // them.
      for (std::size_t chunk = next->fetch_add(1); chunk < chunks; chunk = next->fetch_add(1)) {
        const std::size_t begin = chunk * kChunkRows;
        const std::size_t end = std::min(shared->items.size(), begin + kChunkRows);
        std::vector<Result> results;
        results.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
          // Newer conditions make the rest worthless.
          if (wanted->load() != shared->generation) return;
          const Job::Item& item = shared->items[i];
          auto figures = compute(item.sequence, shared->settings);
          // The flags here too: the GUI thread only stores what it is handed.
          auto flags = FlagsOf(*figures, shared->settings.conditions.temperature, shared->rules);
          results.push_back({item.id, item.revision, std::move(figures), std::move(flags)});
        }
        // Hands the chunk to the thread this object lives in; the model must not be touched from
        // here. The captured job keeps the rules alive until apply has run.
        QMetaObject::invokeMethod(
            this,
            [this, shared, results = std::move(results)]() mutable {
              apply(shared->generation, shared->rules, std::move(results));
            },
            Qt::QueuedConnection);
      }
    });
  }
  // If no row had to go to a worker, no result will arrive to announce the end, so it is done
  // here.
  announceIfDone();
}

// Only queues the results, so that many chunks arriving together cannot hold up the window. The
// rules travel along, shared by the chunk's results, for applyPending to compare.
void PrimerTableModel::apply(quint64 generation, const FlagRules& rules,
                             std::vector<Result> results) {
  if (generation != generation_) return;
  auto shared = std::make_shared<const FlagRules>(rules);
  for (Result& result : results) pending_.push_back({generation, shared, std::move(result)});
  if (!pendingTimer_.isActive()) pendingTimer_.start();
}

// Stores waiting results until the budget in milliseconds is spent, then restarts the timer for
// the rest. A negative budget stores them all.
void PrimerTableModel::applyPending(double budgetMs) {
  QElapsedTimer clock;
  clock.start();
  // An empty range to begin with: last stays below first if no result is stored.
  int first = primerCount();
  int last = -1;
  // The figures replaced are freed by a worker: thousands of frees would
  // hold the window as long as the storing itself.
  std::vector<std::shared_ptr<const PrimerFigures>> replaced;
  std::size_t i = pendingBegin_;
  for (; i < pending_.size(); ++i) {
    // The clock is read only at every eighth result, and not at the first, so each slice makes
    // progress even when the budget is tiny.
    if (budgetMs >= 0 && (i - pendingBegin_) % 8 == 0 && i != pendingBegin_ &&
        static_cast<double>(clock.nsecsElapsed()) / 1e6 >= budgetMs) {
      break;
    }
    Pending& item = pending_[i];
    // apply tested this on arrival, but the conditions may have changed while the result was
    // queued.
    if (item.generation != generation_) continue;  // newer conditions came
    Result& result = item.result;
    const auto found = rowOfId_.constFind(result.id);
    if (found == rowOfId_.cend()) continue;  // deleted meanwhile
    Row& r = rows_[static_cast<std::size_t>(*found)];
    if (r.revision != result.revision) continue;  // edited meanwhile
    if (r.figures) replaced.push_back(std::move(r.figures));
    r.figures = std::move(result.figures);
    r.figuresRevision = result.revision;
    r.figuresGeneration = item.generation;
    // Equal rules mean the worker's flags still hold; otherwise setRules was called after the job
    // was made.
    if (*item.rules == rules_) {
      r.flags = std::move(result.flags);
    } else {
      r.flags = FlagsOf(*r.figures, settings_.conditions.temperature, rules_);
    }
    first = std::min(first, *found);
    last = std::max(last, *found);
  }
  if (i >= pending_.size()) {
    pending_.clear();
    pendingBegin_ = 0;
  } else {
    // Results already handled stay in the vector until all are done, as erasing them from the
    // front would move the rest at each slice.
    pendingBegin_ = i;
    pendingTimer_.start();
  }
  if (!replaced.empty()) {
    workers_.start([old = std::move(replaced)]() mutable { old.clear(); });
  }
  if (last >= first) {
    // The span widens over several slices until it is announced. It may take in rows that did not
    // change, which costs only a repaint.
    changedFirst_ = changedFirst_ < 0 ? first : std::min(changedFirst_, first);
    changedLast_ = std::max(changedLast_, last);
  }
  const bool more = pendingBegin_ != 0;
  // The last slice is announced at once, the earlier ones at most every kAnnounceEveryMs, so that
  // views do not repaint for each slice.
  if (changedLast_ >= 0 && changedLast_ < primerCount() &&
      (!more || !sinceAnnounced_.isValid() || sinceAnnounced_.elapsed() >= kAnnounceEveryMs)) {
    emit dataChanged(index(changedFirst_, 0), index(changedLast_, kColumnCount - 1));
    changedFirst_ = changedLast_ = -1;
    sinceAnnounced_.start();
  }
  announceIfDone();
}

// For a caller that needs all figures now. It first stores what the workers have delivered, then
// computes the remaining rows here, blocking until done. With nothing left to compute,
// applyPending has already announced the end.
void PrimerTableModel::computeWaitingNow() {
  applyPending(-1);
  bool changed = false;
  for (Row& r : rows_) {
    if (isCurrent(r)) continue;
    store(r, r.revision, generation_, computeRow(r.sequence, settings_));
    changed = true;
  }
  if (!changed) return;
  emit dataChanged(index(0, 0), index(primerCount() - 1, kColumnCount - 1));
  emit allRowsUpdated();
}

// Needed after each change that shifts rows; with stale numbers applyPending would put figures
// into the wrong rows.
void PrimerTableModel::reindex() {
  rowOfId_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) rowOfId_.insert(rows_[i].id, static_cast<int>(i));
}

void PrimerTableModel::emitRowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

// Counts over all rows each time, so it is called once per batch or slice, not per row. An empty
// table counts as done.
void PrimerTableModel::announceIfDone() {
  if (waitingRows() == 0) emit allRowsUpdated();
}

}  // namespace velorn::primer_check
