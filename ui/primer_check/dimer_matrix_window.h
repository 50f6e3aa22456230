#pragma once

// The dimer matrix of a primer list, in a window of its own: a heat map of
// every pair's worse dG (the dimer anywhere or the 3'-anchored one), in a
// colour-blind-safe sequential palette with its scale; hovering a cell shows
// both figures, clicking it draws the structures; the ten most stable pairs
// listed in text; the whole matrix exported as CSV. The matrix is computed
// on worker threads, so the window keeps taking input.

#include <QColor>
#include <QList>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <memory>

#include "io/file_dialogs.h"
#include "ui/primer_check/dimer_matrix.h"
#include "ui/primer_check/paste_parser.h"
#include "ui/primer_check/primer_analysis.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velorn {
class UserDialogs;
}

namespace velorn::primer_check {

// The colour of a dG in kcal/mol: viridis (van der Walt & Smith), yellow for
// 0 and above, through green and blue to dark violet at kStrongestShownDg
// and below; readable with any colour vision and in grey.
QColor DimerColour(double dg);
inline constexpr double kStrongestShownDg = -15.0;  // kcal/mol
// A pair where nothing forms.
extern const QColor kNoDimerColour;

class DimerMatrixView : public QWidget {
  Q_OBJECT

 public:
  explicit DimerMatrixView(QWidget* parent = nullptr);
  void setMatrix(std::shared_ptr<const DimerMatrix> matrix, QStringList names);
  // The area of a cell, for tests and the tooltip.
  QRect cellRect(int row, int column) const;
  QSize sizeHint() const override;

 signals:
  void cellClicked(int row, int column);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int cellSize() const;
  QRect scaleRect() const;
  bool cellAt(QPoint point, int& row, int& column) const;

  std::shared_ptr<const DimerMatrix> matrix_;
  QStringList names_;
};

class DimerMatrixWindow : public QWidget {
  Q_OBJECT

 public:
  DimerMatrixWindow(UserDialogs& dialogs, QWidget* parent = nullptr);
  ~DimerMatrixWindow() override;

  // Computes the matrix of these primers again, off the event loop.
  void setPrimers(const QList<PrimerInput>& primers, const ThermoSettings& settings,
                  const QString& conditionsLine);
  bool computing() const { return computing_; }
  const DimerMatrix* matrix() const { return matrix_.get(); }
  DimerMatrixView& view() { return *view_; }
  // The matrix as CSV lines, header first and the conditions line last.
  QStringList csvLines() const;

 signals:
  void computed();

 private:
  void showCell(int row, int column);
  void finished(quint64 generation, std::shared_ptr<DimerMatrix> matrix);
  void exportClick();

  UserDialogs& dialogs_;
  DimerMatrixView* view_;
  QPlainTextEdit* worst_;
  QPlainTextEdit* structure_;
  QLabel* status_;
  QPushButton* export_;
  QStringList names_;
  ThermoSettings settings_;
  QString conditionsLine_;
  std::shared_ptr<const DimerMatrix> matrix_;
  quint64 generation_ = 0;
  std::shared_ptr<std::atomic<bool>> stop_;
  bool computing_ = false;
  QThreadPool workers_;
  FileDialogSettings saveDialog_{"Save the dimer matrix as CSV", "CSV|*.csv", "csv", ""};
};

}  // namespace velorn::primer_check
