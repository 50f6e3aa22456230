#pragma once

// The Primers table: one row per primer and an empty last row to type a new
// one into. Every figure is recomputed as soon as a sequence or the
// conditions change. A few rows are computed at once on the GUI thread; more
// go to worker threads in chunks, so typing never waits for a thousand rows.
// Each result carries the revision of the sequence and the generation of the
// conditions it was computed for, and is dropped unless both are still
// current: a row shows its figures, "…" while they are being computed, or the
// reason they cannot be, never a stale number.

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QList>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

#include "ui/primer_check/paste_parser.h"
#include "ui/primer_check/primer_analysis.h"
#include "ui/primer_check/primer_flags.h"

namespace velorn::primer_check {

class PrimerTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kName,
    kSequence,
    kLength,
    kGc,
    kTm,
    kWholeTm,
    kOligoPageTm,
    kHairpinDg,
    kHairpinTm,
    kSelfDg,
    kSelfTm,
    kSelfEndDg,
    kSelfEndTm,
    kEndStability,
    kBound,
    kFlags,
    kColumnCount
  };
  // The value a column sorts by: a double for the figures, text otherwise.
  static constexpr int kSortRole = Qt::UserRole + 1;
  // Rows computed at once on the GUI thread; more go to the workers.
  static constexpr int kImmediateRows = 8;

  explicit PrimerTableModel(QObject* parent = nullptr);
  ~PrimerTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Name and sequence; on the empty last row a new primer is added. Text
  // with line breaks or tabs is read as pasted primers: the row becomes the
  // first of them and the others follow it.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
  bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                const QModelIndex& destinationParent, int destinationChild) override;
  // Stable; rows without the figure go last in either order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Primers only, without the empty last row.
  int primerCount() const { return static_cast<int>(rows_.size()); }
  bool isNewRow(int row) const { return row == primerCount(); }
  void appendPrimers(const QList<PrimerInput>& primers);
  PrimerInput primer(int row) const;
  // The figures of a row, or nullptr while they are being computed.
  const PrimerFigures* figures(int row) const;
  std::vector<PrimerFlag> flagsOf(int row) const;

  const ThermoSettings& settings() const { return settings_; }
  const FlagRules& rules() const { return rules_; }
  // Flags every row again under these rules; the figures stay.
  void setRules(const FlagRules& rules);
  void setSettings(const ThermoSettings& settings);
  // Rows still waiting for their figures.
  int waitingRows() const;
  // Computes the waiting rows here and now (before an export).
  void computeWaitingNow();

  // The text of a cell as the table shows it and the exports write it.
  QString cellText(int row, int column) const;
  static QString columnTitle(int column);
  // Sequences line up in a monospace font.
  static QFont sequenceFont();

 signals:
  // Every row shows figures for the current sequences and conditions.
  void allRowsUpdated();
  // A primer was typed into the empty last row: as a name (`named`), or as
  // a sequence when the text was made of bases only; or a named primer got
  // its first sequence (`named` false).
  void primerTyped(int row, bool named);
  // A name or sequence was changed by an edit.
  void primerEdited();

 private:
  struct Row {
    quint64 id = 0;
    QString name;
    QString sequence;
    quint64 revision = 0;  // bumped at every change of the sequence
    std::shared_ptr<const PrimerFigures> figures;
    quint64 figuresRevision = 0;
    quint64 figuresGeneration = 0;
    std::vector<PrimerFlag> flags;
  };
  struct Job;
  struct Result {
    quint64 id;
    quint64 revision;
    std::shared_ptr<const PrimerFigures> figures;
    std::vector<PrimerFlag> flags;  // under the job's rules, computed by the worker
  };

  bool isCurrent(const Row& row) const;
  // Computes the rows at once when few, else hands them to the workers.
  void recompute(const std::vector<int>& rowIndexes);
  void store(Row& row, quint64 revision, quint64 generation,
             std::shared_ptr<const PrimerFigures> figures);
  // `flags` were made under `rules`; made again here if the rules changed since.
  // Queued, then stored a slice at a time (applyPending), so that a burst of
  // results never holds the window for long.
  void apply(quint64 generation, const FlagRules& rules, std::vector<Result> results);
  // Stores the queued results for about `budgetMs` (all of them when
  // negative), and comes back for the rest after the window's other events.
  void applyPending(double budgetMs);
  // The primer of `row` becomes the first of `primers`, the others follow it.
  void replaceWithPrimers(int row, const QList<PrimerInput>& primers);
  void reindex();
  void emitRowChanged(int row);
  void announceIfDone();

  std::vector<Row> rows_;
  QHash<quint64, int> rowOfId_;
  quint64 nextId_ = 1;
  ThermoSettings settings_;
  FlagRules rules_;
  quint64 generation_ = 1;
  // The generation the workers should still compute for; raised to stop them.
  std::shared_ptr<std::atomic<quint64>> wanted_;
  QThreadPool workers_;
  // Results handed back and not yet stored, oldest first.
  struct Pending {
    quint64 generation;
    std::shared_ptr<const FlagRules> rules;
    Result result;
  };
  std::vector<Pending> pending_;
  std::size_t pendingBegin_ = 0;
  QTimer pendingTimer_;
  // Rows stored and not yet announced: a view repaints all it shows at every
  // announcement of several rows, so they are announced together.
  int changedFirst_ = -1;
  int changedLast_ = -1;
  QElapsedTimer sinceAnnounced_;
};

}  // namespace velorn::primer_check
