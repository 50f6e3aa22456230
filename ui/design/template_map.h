#pragma once

// The map of the template: a ruler with positions, the targets and excluded
// stretches as coloured bands, the GC content along the template, and every
// returned pair as two arrows with its product as a bar. Drawn with
// QPainter at whatever size the window gives it. A drag selects a stretch,
// a click on a pair selects it, hovering a pair shows its figures. A click
// on a mark's band, or Left and Right, select a mark (Delete removes it); a
// drag moves it, a right-click offers to remove it.
//
// Colours from Okabe & Ito's palette, which readers with any common colour
// vision tell apart; excluded stretches are hatched as well, so that even
// grey print keeps them apart from targets.

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

#include "core/design/design.h"

namespace velorn::design_window {

inline const QColor kTargetColour{0x00, 0x72, 0xB2};     // blue
inline const QColor kExcludedColour{0xD5, 0x5E, 0x00};   // vermillion
inline const QColor kPrimerColour{0x00, 0x9E, 0x73};     // bluish green
inline const QColor kSelectedColour{0xE6, 0x9F, 0x00};   // orange
inline const QColor kProductColour{0x99, 0x99, 0x99};    // grey
inline const QColor kGcColour{0xCC, 0x79, 0xA7};         // reddish purple
inline const QColor kSelectionColour{0x56, 0xB4, 0xE9};  // sky blue

// Bases of the GC content's sliding window.
inline constexpr int kGcWindow = 50;

struct MapPair {
  design::Interval left, right, internal;  // internal.length 0: none
  QString figures;                         // shown on hover
};

class TemplateMap : public QWidget {
  Q_OBJECT

 public:
  explicit TemplateMap(QWidget* parent = nullptr);

  void setTemplate(const std::string& bases);
  void setMarks(const std::vector<design::Interval>& targets,
                const std::vector<design::Interval>& excluded);
  void setPairs(const std::vector<MapPair>& pairs);
  void setSelectedPair(int index);
  int selectedPair() const { return selectedPair_; }
  // The stretch selected by a drag (length 0: none).
  design::Interval selection() const { return selection_; }
  void setSelection(design::Interval selection);
  int pairCount() const { return static_cast<int>(pairs_.size()); }

  // Where things are drawn, for the window's tests and the tooltips.
  int xOfBase(double base) const;  // base: 0-based, may be fractional
  int baseAtX(int x) const;
  int plotLeft() const { return plotArea().left(); }
  QRect markTrack() const;  // the band of targets and excluded stretches
  QRect pairRow(int index) const;
  int pairAt(QPoint point) const;  // -1: none
  struct MarkRef {
    bool target = true;
    int index = -1;  // -1: none
  };
  // The mark whose band is at `point` on the track (targets first, as drawn).
  MarkRef markAt(QPoint point) const;
  // The mark a click on its band selected; none after the marks change.
  MarkRef selectedMark() const { return selectedMark_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void pairClicked(int index);
  // A drag selected a stretch of the template (0-based start and length).
  void stretchSelected(design::Interval stretch);
  // A mark dragged along the track, at every step of the drag.
  void markMoved(bool target, int index, design::Interval stretch);
  // The user asked to remove this mark (Delete, or the band's context menu).
  void markRemoved(bool target, int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect plotArea() const;
  QRect gcTrack() const;
  int rowHeight() const;
  void drawArrow(QPainter& painter, const design::Interval& oligo, int y, bool rightward,
                 const QColor& colour) const;

  int length_ = 0;
  std::vector<double> gc_;  // percent, per base (the window centred on it)
  std::vector<design::Interval> targets_, excluded_;
  std::vector<MapPair> pairs_;
  int selectedPair_ = -1;
  MarkRef selectedMark_;
  int marksVersion_ = 0;  // counts every change of the marks
  design::Interval selection_;
  bool dragging_ = false;
  struct MovingMark {
    bool target = true;
    int index = -1;  // -1: no mark is being moved
    int grab = 0;    // bases from the mark's start to where it was taken
  } moving_;
  int dragFrom_ = 0;
  QPoint pressedAt_;
};

}  // namespace velorn::design_window
