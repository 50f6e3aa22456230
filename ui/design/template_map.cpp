/*
 * Draws a template as a horizontal map of ruler, marks, GC curve and primer pairs, and turns mouse
 * and key input on it into selections and signals. Data comes in through the setters, which store
 * a copy and ask for a repaint; paintEvent then draws everything from those copies. Drawing and
 * hit testing share the same geometry, from plotArea() down through the tracks to the rows, and
 * convert with xOfBase() and baseAtX(), so a change there moves both together. Intervals are
 * 0-based with an exclusive end, while labels and tooltips show 1-based positions. Dragging a mark
 * changes the map's own copy, but removing one only emits a signal.
 */
#include "ui/design/template_map.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace velorn::design_window {
namespace {

// Sizes in pixels. The ruler, the mark track, the GC track and the pair rows stack downwards in
// that order, and sizeHint() and minimumSizeHint() add up the same values, so a new track has to
// be counted there too.
constexpr int kMargin = 8;
constexpr int kRulerHeight = 26;
constexpr int kTrackHeight = 16;
constexpr int kGcHeight = 40;
constexpr int kGap = 6;
constexpr int kMaxRowHeight = 18;
constexpr int kMinRowHeight = 6;

// 1, 2 or 5 times a power of ten, so that labels keep `room` pixels apart.
int tickStep(int length, int width, int room) {
  // Also keeps the division below from a zero width.
  if (length <= 0 || width <= 0) return 1;
  // The bases that `room` pixels cover. With 1000 bases on 600 pixels and room 50 this is 83.3;
  // the loop tries 1, 2, 5, 10, 20, 50 and stops at 100.
  const double wanted = static_cast<double>(length) * room / width;
  double step = 1;
  while (true) {
    for (double m : {1.0, 2.0, 5.0}) {
      if (m * step >= wanted) return static_cast<int>(m * step);
    }
    step *= 10;
  }
}

}  // namespace

TemplateMap::TemplateMap(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events come only while a button is held, and the cursor would not
  // change when the pointer merely passes over the mark track.
  setMouseTracking(true);
  // The Delete and arrow keys reach keyPressEvent() only with focus, which a click or Tab now
  // gives.
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void TemplateMap::setTemplate(const std::string& bases) {
  length_ = static_cast<int>(bases.size());
  // GC in a window centred on each base, by running sums.
  gc_.assign(bases.size(), 0);
  // sums[i] is the number of G and C among the first i bases, so a window's count is one
  // subtraction however wide it is. Only capital letters count.
  std::vector<int> sums(bases.size() + 1, 0);
  for (std::size_t i = 0; i < bases.size(); ++i) {
    sums[i + 1] = sums[i] + (bases[i] == 'G' || bases[i] == 'C' ? 1 : 0);
  }
  for (int i = 0; i < length_; ++i) {
    // The window is shifted at the ends rather than cut. With a window of 20 on 100 bases, base 95
    // gives from 85, to 100 and start 80, so it still averages 20 bases. A template shorter than
    // the window is averaged whole.
    const int from = std::max(0, i - kGcWindow / 2);
    const int to = std::min(length_, from + kGcWindow);
    const int start = std::max(0, to - kGcWindow);
    gc_[static_cast<std::size_t>(i)] =
        100.0 * (sums[static_cast<std::size_t>(to)] - sums[static_cast<std::size_t>(start)]) /
        std::max(1, to - start);
  }
  // A selection that still fits keeps its positions, even if the bases under it are new.
  if (selection_.start + selection_.length > length_) selection_ = {};
  update();
}

void TemplateMap::setMarks(const std::vector<design::Interval>& targets,
                           const std::vector<design::Interval>& excluded) {
  targets_ = targets;
  excluded_ = excluded;
  // The selected mark is an index into the old lists, which may now mean another mark or none.
  selectedMark_ = {};
  // Lets contextMenuEvent() notice that the lists were replaced while its menu was open.
  ++marksVersion_;
  update();
}

void TemplateMap::setPairs(const std::vector<MapPair>& pairs) {
  pairs_ = pairs;
  // The selection is kept by index, not by primers: if pair 3 was selected, whatever pair is now
  // third stays highlighted. Too high an index becomes -1, no selection.
  if (selectedPair_ >= pairCount()) selectedPair_ = -1;
  update();
}

// Emits no signal, so a handler of pairClicked can call back into this without starting a loop.
// Pass -1 to select nothing.
void TemplateMap::setSelectedPair(int index) {
  if (index == selectedPair_) return;
  selectedPair_ = index;
  update();
}

void TemplateMap::setSelection(design::Interval selection) {
  selection_ = selection;
  update();
}

// Rows count at their full height here, with room for at least five even before there are pairs.
QSize TemplateMap::sizeHint() const {
  return {600, kRulerHeight + kTrackHeight + kGcHeight + 4 * kGap + 2 * kMargin +
                   fontMetrics().height() + std::max(5, pairCount()) * kMaxRowHeight};
}

QSize TemplateMap::minimumSizeHint() const {
  return {200, kRulerHeight + kTrackHeight + kGcHeight + 4 * kGap + 2 * kMargin +
                   fontMetrics().height() + 5 * kMinRowHeight};
}

// The left margin holds the percent labels, the right one three digits for the pair numbers.
QRect TemplateMap::plotArea() const {
  const int labelRoom = fontMetrics().horizontalAdvance(QStringLiteral("100%")) + kMargin;
  // The legend takes a line at the bottom.
  return rect().adjusted(labelRoom, kMargin, -kMargin - fontMetrics().horizontalAdvance(u'0') * 3,
                         -kMargin - fontMetrics().height() - kGap);
}

// Gives the left edge of a base, so start + length gives the first pixel after an interval;
// callers subtract 1 where they need its last pixel. With the area at x 40, 500 wide, and 1000
// bases, base 250 lies at 40 + 125 = 165.
int TemplateMap::xOfBase(double base) const {
  const QRect area = plotArea();
  if (length_ <= 0) return area.left();
  return area.left() + static_cast<int>(std::lround(base * area.width() / length_));
}

// The inverse of xOfBase(): in the same example x 165 gives base 250 again. Points outside the
// plot give the first or last base, so a drag may leave the widget. Without a template the result
// is 0, which is no real base, so callers check length_ first.
int TemplateMap::baseAtX(int x) const {
  const QRect area = plotArea();
  if (length_ <= 0 || area.width() <= 0) return 0;
  const double base = static_cast<double>(x - area.left()) * length_ / area.width();
  return std::clamp(static_cast<int>(std::floor(base)), 0, length_ - 1);
}

QRect TemplateMap::markTrack() const {
  const QRect area = plotArea();
  return {area.left(), area.top() + kRulerHeight, area.width(), kTrackHeight};
}

QRect TemplateMap::gcTrack() const {
  const QRect track = markTrack();
  // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1 before the gap, here
  // and in the rows below.
  return {track.left(), track.bottom() + 1 + kGap, track.width(), kGcHeight};
}

int TemplateMap::rowHeight() const {
  const int top = gcTrack().bottom() + 1 + kGap;
  const int room = plotArea().bottom() - top;
  // Must come before the division by the number of pairs.
  if (pairs_.empty()) return kMaxRowHeight;
  // With 200 pixels of room, 20 pairs get 10 each, while 5 pairs would get 40 and are held at 18.
  return std::clamp(room / pairCount(), kMinRowHeight, kMaxRowHeight);
}

QRect TemplateMap::pairRow(int index) const {
  const QRect gc = gcTrack();
  const int height = rowHeight();
  return {gc.left(), gc.bottom() + 1 + kGap + index * height, gc.width(), height};
}

int TemplateMap::pairAt(QPoint point) const {
  for (int i = 0; i < pairCount(); ++i) {
    const MapPair& pair = pairs_[static_cast<std::size_t>(i)];
    QRect row = pairRow(i);
    // Only the span from the left primer to the end of the right one counts, with 4 pixels to
    // spare, so a click beside a pair in its row hits nothing. right.start is the right primer's
    // lowest position, not its 5' end.
    row.setLeft(xOfBase(pair.left.start) - 4);
    row.setRight(xOfBase(pair.right.start + pair.right.length) + 4);
    if (row.contains(point)) return i;
  }
  return -1;
}

TemplateMap::MarkRef TemplateMap::markAt(QPoint point) const {
  if (length_ <= 0 || !markTrack().contains(point)) return {};
  const int base = baseAtX(point.x());
  // The reverse of the painting order: targets before excluded stretches, and the last in a list
  // first, so that where marks overlap the one on top is taken. No hit gives a MarkRef with a
  // negative index, which callers test for.
  for (bool target : {true, false}) {
    const auto& marks = target ? targets_ : excluded_;
    for (int i = static_cast<int>(marks.size()) - 1; i >= 0; --i) {
      const design::Interval& mark = marks[static_cast<std::size_t>(i)];
      if (base >= mark.start && base < mark.start + mark.length) return {target, i};
    }
  }
  return {};
}

void TemplateMap::drawArrow(QPainter& painter, const design::Interval& oligo, int y, bool rightward,
                            const QColor& colour) const {
  const int from = xOfBase(oligo.start);
  // At least 3 pixels, so a primer on a long template doesn't vanish.
  const int to = std::max(from + 3, xOfBase(oligo.start + oligo.length));
  const int half = std::max(2, rowHeight() / 2 - 2);
  // The head shrinks with a short arrow and never outgrows it. With half 7, an arrow 40 pixels
  // long gets a head of 7, one of 6 pixels gets 6 / 2 + 2 = 5, and the shortest, 3 pixels, gets 3,
  // all head and no shaft.
  const int head = std::min(std::max(3, half), (to - from) / 2 + 2);
  QPainterPath path;
  if (rightward) {
    path.moveTo(from, y - half / 2);
    path.lineTo(to - head, y - half / 2);
    path.lineTo(to - head, y - half);
    path.lineTo(to, y);
    path.lineTo(to - head, y + half);
    path.lineTo(to - head, y + half / 2);
    path.lineTo(from, y + half / 2);
  } else {
    path.moveTo(to, y - half / 2);
    path.lineTo(from + head, y - half / 2);
    path.lineTo(from + head, y - half);
    path.lineTo(from, y);
    path.lineTo(from + head, y + half);
    path.lineTo(from + head, y + half / 2);
    path.lineTo(to, y + half / 2);
  }
  path.closeSubpath();
  painter.fillPath(path, colour);
}

void TemplateMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = plotArea();
  const QColor text = palette().color(QPalette::Text);
  // Must return before the GC curve, which would otherwise read gc_ at index 0 while it is empty.
  if (length_ <= 0) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter, tr("No template: paste, type or open one."));
    return;
  }
  const QRect track = markTrack();
  const QRect gc = gcTrack();
  // The columns of marks and selection reach down to the last pair row, or to the GC track when
  // there are no pairs.
  const int bottom = pairCount() > 0 ? pairRow(pairCount() - 1).bottom() : gc.bottom();

  // Marks: a band on the track and a light column down through the pairs.
  const auto band = [&](const design::Interval& stretch, const QColor& colour, bool hatched) {
    const int from = xOfBase(stretch.start);
    // At least 2 pixels: one base of 10000 on a 500-pixel plot would be 0.05 wide. A QRect made
    // from two points includes both, hence to - 1 below.
    const int to = std::max(from + 2, xOfBase(stretch.start + stretch.length));
    QColor light = colour;
    light.setAlpha(40);
    painter.fillRect(QRect(QPoint(from, track.top()), QPoint(to - 1, bottom)), light);
    painter.fillRect(QRect(QPoint(from, track.top()), QPoint(to - 1, track.bottom())), colour);
    if (hatched) {
      painter.fillRect(QRect(QPoint(from, track.top()), QPoint(to - 1, track.bottom())),
                       QBrush(Qt::white, Qt::BDiagPattern));
    }
  };
  // markAt() relies on this order; change both together.
  for (const design::Interval& stretch : excluded_) band(stretch, kExcludedColour, true);
  for (const design::Interval& stretch : targets_) band(stretch, kTargetColour, false);
  // Drawn after the bands, so an overlapping mark can't hide the outline.
  if (selectedMark_.index >= 0) {
    // The selected mark, the one Delete removes: outlined on the track.
    const design::Interval& mark =
        (selectedMark_.target ? targets_
                              : excluded_)[static_cast<std::size_t>(selectedMark_.index)];
    const int from = xOfBase(mark.start);
    const int to = std::max(from + 2, xOfBase(mark.start + mark.length));
    painter.setPen(QPen(palette().color(QPalette::Text), 2));
    painter.drawRect(QRect(QPoint(from, track.top()), QPoint(to - 1, track.bottom())));
  }
  if (selection_.length > 0) {
    QColor colour = kSelectionColour;
    colour.setAlpha(90);
    painter.fillRect(QRect(QPoint(xOfBase(selection_.start), area.top() + kRulerHeight - 4),
                           QPoint(xOfBase(selection_.start + selection_.length) - 1, bottom)),
                     colour);
  }

  // Ruler: the template as a line, ticks at round positions (1-based labels).
  painter.setPen(text);
  const int lineY = area.top() + kRulerHeight - 6;
  painter.drawLine(area.left(), lineY, area.right(), lineY);
  const QFontMetrics metrics = fontMetrics();
  // The template's length has the widest label, so its width plus 16 pixels of air is enough room
  // for the others.
  const int step =
      tickStep(length_, area.width(), metrics.horizontalAdvance(QString::number(length_)) + 16);
  for (int position = 0; position <= length_; position += step) {
    const int x = xOfBase(position);
    painter.drawLine(x, lineY - 4, x, lineY);
    // A tick at position n stands on the right edge of the n-th base. Position 0, the left edge of
    // the first base, is labelled 1 because labels count from 1.
    const QString label = QString::number(position == 0 ? 1 : position);
    const int width = metrics.horizontalAdvance(label);
    painter.drawText(std::clamp(x - width / 2, 0, this->width() - width), lineY - 6, label);
  }

  // GC content, 0 to 100 %, 50 % dashed.
  painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
  painter.drawLine(gc.left(), gc.center().y(), gc.right(), gc.center().y());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(gc.adjusted(0, 0, -1, -1));
  painter.setPen(text);
  painter.drawText(QRect(0, gc.top(), gc.left() - 4, metrics.height()),
                   Qt::AlignRight | Qt::AlignTop, QStringLiteral("100%"));
  painter.setPen(kGcColour);
  painter.drawText(gc.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("GC, %1-base window").arg(kGcWindow));
  painter.setPen(text);
  painter.drawText(QRect(0, gc.bottom() - metrics.height(), gc.left() - 4, metrics.height()),
                   Qt::AlignRight | Qt::AlignBottom, QStringLiteral("0%"));
  QPainterPath curve;
  // One point per pixel column, so the cost follows the widget's width and not the template's
  // length; on a long template the bases between columns are skipped.
  for (int x = gc.left(); x <= gc.right(); ++x) {
    const int base = baseAtX(x);
    // 0 % falls on the track's last pixel row and 100 % on its first: with a height of 40 the
    // curve spans 39 pixels.
    const double y = gc.bottom() - gc_[static_cast<std::size_t>(base)] / 100.0 * (gc.height() - 1);
    if (x == gc.left()) {
      curve.moveTo(x, y);
    } else {
      curve.lineTo(x, y);
    }
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.strokePath(curve, QPen(kGcColour, 1.5));
  // Off again, so that the bars and arrows below keep sharp pixel edges.
  painter.setRenderHint(QPainter::Antialiasing, false);

  // Pairs: product bar, left arrow to the right, right arrow to the left.
  for (int i = 0; i < pairCount(); ++i) {
    const MapPair& pair = pairs_[static_cast<std::size_t>(i)];
    const QRect row = pairRow(i);
    const int y = row.center().y();
    const bool selected = i == selectedPair_;
    const QColor colour = selected ? kSelectedColour : kPrimerColour;
    if (selected) {
      QColor shade = kSelectedColour;
      shade.setAlpha(50);
      painter.fillRect(QRect(area.left(), row.top(), area.width(), row.height()), shade);
    }
    // The bar fills the space between the primers' inner ends. Where they touch or overlap,
    // std::max leaves it one pixel wide instead of giving a rectangle with swapped corners.
    const int from = xOfBase(pair.left.start + pair.left.length);
    const int to = xOfBase(pair.right.start);
    painter.fillRect(QRect(QPoint(from, y - 1), QPoint(std::max(from, to - 1), y)),
                     selected ? kSelectedColour : kProductColour);
    drawArrow(painter, pair.left, y, true, colour);
    drawArrow(painter, pair.right, y, false, colour);
    // Length 0 means the pair has no internal oligo. It is drawn after the bar and arrows so that
    // it stays visible on them.
    if (pair.internal.length > 0) {
      const int a = xOfBase(pair.internal.start);
      const int b = std::max(a + 3, xOfBase(pair.internal.start + pair.internal.length));
      painter.fillRect(QRect(QPoint(a, y - 2), QPoint(b - 1, y + 2)), text);
    }
    painter.setPen(text);
    painter.drawText(
        QRect(area.right() + 2, row.top(), this->width() - area.right() - 2, row.height()),
        Qt::AlignLeft | Qt::AlignVCenter, QString::number(i + 1));
  }
  // Legend: what each colour means.
  {
    int x = area.left();
    const int height = metrics.height();
    const int y = this->height() - kMargin - height;
    // Each call moves x past its own swatch and label, so the order of the calls is the order on
    // screen. With a line height of 15 and a label of 40, the next entry starts 15 + 4 + 40 + 30 =
    // 89 pixels further on.
    const auto entry = [&](const QColor& colour, bool hatched, const QString& label) {
      const QRect swatch(x, y + height / 4, height, height / 2);
      painter.fillRect(swatch, colour);
      if (hatched) painter.fillRect(swatch, QBrush(Qt::white, Qt::BDiagPattern));
      painter.setPen(text);
      painter.drawText(QPoint(x + height + 4, y + metrics.ascent()), label);
      x += height + 4 + metrics.horizontalAdvance(label) + 2 * height;
    };
    entry(kTargetColour, false, tr("Target"));
    entry(kExcludedColour, true, tr("Excluded"));
    entry(kPrimerColour, false, tr("Primers"));
    entry(kSelectedColour, false, tr("Selected pair"));
    entry(kProductColour, false, tr("Product"));
  }
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TemplateMap::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
      selectedMark_.index >= 0) {
    // Copied and deselected before the signal, so a second Delete can't name the same index again.
    // The lists stay as they are here; new ones come through setMarks().
    const MarkRef mark = selectedMark_;
    selectedMark_ = {};
    update();
    emit markRemoved(mark.target, mark.index);
    return;
  }
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
      event->modifiers() == Qt::NoModifier && !(targets_.empty() && excluded_.empty())) {
    // Left and Right go from mark to mark along the template, for Delete.
    std::vector<MarkRef> order;
    for (bool target : {true, false}) {
      const auto& marks = target ? targets_ : excluded_;
      for (int i = 0; i < static_cast<int>(marks.size()); ++i) order.push_back({target, i});
    }
    const auto start = [&](const MarkRef& m) {
      return (m.target ? targets_ : excluded_)[static_cast<std::size_t>(m.index)].start;
    };
    // Sorts references, so each keeps its index in its own list. Targets starting at 300 and 50
    // and an excluded stretch at 100 give target 1, excluded 0, target 0. Marks with equal starts
    // stay in list order, targets first.
    std::stable_sort(order.begin(), order.end(),
                     [&](const MarkRef& a, const MarkRef& b) { return start(a) < start(b); });
    int at = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
      if (order[static_cast<std::size_t>(i)].target == selectedMark_.target &&
          order[static_cast<std::size_t>(i)].index == selectedMark_.index) {
        at = i;
      }
    }
    const int last = static_cast<int>(order.size()) - 1;
    const bool right = event->key() == Qt::Key_Right;
    // With no mark selected, Right begins at the first and Left at the last; at either end the
    // selection stays put instead of wrapping round.
    at = at < 0 ? (right ? 0 : last) : std::clamp(at + (right ? 1 : -1), 0, last);
    selectedMark_ = order[static_cast<std::size_t>(at)];
    update();
    return;
  }
  const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
  // Keys not used here go to the base class, which ignores them so that the parent widget can have
  // them.
  if (step == 0 || event->modifiers() != Qt::NoModifier || pairs_.empty()) {
    return QWidget::keyPressEvent(event);
  }
  // Works like the marks above: Down begins at the first pair, Up at the last, without wrapping.
  const int next = selectedPair_ < 0 ? (step > 0 ? 0 : pairCount() - 1)
                                     : std::clamp(selectedPair_ + step, 0, pairCount() - 1);
  setSelectedPair(next);
  emit pairClicked(next);
}

void TemplateMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || length_ <= 0) return QWidget::mousePressEvent(event);
  pressedAt_ = event->position().toPoint();
  const int base = baseAtX(pressedAt_.x());
  // Targets are drawn over excluded stretches: they are taken first.
  if (const MarkRef mark = markAt(pressedAt_); mark.index >= 0) {
    const auto& marks = mark.target ? targets_ : excluded_;
    // The last value is how many bases into the mark it was grabbed, so that it doesn't jump to
    // the pointer. A mark at 100 pressed on base 130 has a grab of 30; with the pointer at 180 it
    // starts at 150.
    moving_ = {mark.target, mark.index, base - marks[static_cast<std::size_t>(mark.index)].start};
    selectedMark_ = mark;
    update();
    return;
  }
  if (selectedMark_.index >= 0) {
    selectedMark_ = {};
    update();
  }
  // Whether this is a click or a drag is settled at release, by the distance from pressedAt_.
  dragging_ = true;
  dragFrom_ = base;
}

void TemplateMap::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (moving_.index >= 0) {
    auto& marks = moving_.target ? targets_ : excluded_;
    design::Interval& mark = marks[static_cast<std::size_t>(moving_.index)];
    // Keeps the whole mark on the template: 50 bases on 1000 can start at 950 at most. The inner
    // max keeps the upper limit from falling below 0, which std::clamp does not allow.
    const int start =
        std::clamp(baseAtX(at.x()) - moving_.grab, 0, std::max(0, length_ - mark.length));
    // Several pixels can fall on one base; the signal goes out only when the start really changes.
    if (start != mark.start) {
      mark.start = start;
      ++marksVersion_;
      update();
      emit markMoved(moving_.target, moving_.index, mark);
    }
    return;
  }
  // Under 4 pixels the movement is taken as a shaky click; mouseReleaseEvent() uses the same
  // limit.
  if (dragging_ && (at - pressedAt_).manhattanLength() >= 4) {
    const int here = baseAtX(at.x());
    const int start = std::min(dragFrom_, here);
    // Both end bases belong to the selection, in either direction: from base 20 back to 10 gives
    // start 10 and length 11.
    setSelection({start, std::max(dragFrom_, here) - start + 1});
  }
  setCursor(markTrack().contains(at) ? Qt::SizeHorCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

void TemplateMap::mouseReleaseEvent(QMouseEvent* event) {
  // Nothing is emitted here, since markMoved has already reported each step of the move.
  if (moving_.index >= 0 && event->button() == Qt::LeftButton) {
    moving_ = {};
    return;
  }
  if (!dragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  const QPoint at = event->position().toPoint();
  if ((at - pressedAt_).manhattanLength() < 4) {
    const int pair = pairAt(at);
    if (pair >= 0) {
      setSelectedPair(pair);
      emit pairClicked(pair);
    }
    return;
  }
  // The selection was set during the drag; the signal waits for the release, so listeners get one
  // finished stretch.
  emit stretchSelected(selection_);
}

void TemplateMap::contextMenuEvent(QContextMenuEvent* event) {
  const MarkRef mark = markAt(event->pos());
  if (mark.index < 0) return QWidget::contextMenuEvent(event);
  // Selected first, so that the outline shows which mark the menu is about.
  selectedMark_ = mark;
  update();
  QMenu menu(this);
  QAction* remove =
      menu.addAction(mark.target ? tr("&Remove this target") : tr("&Remove this excluded stretch"));
  // The marks may change while the menu is open (a design shown): the
  // choice holds only for the mark it was offered for.
  const int version = marksVersion_;
  // exec() runs its own event loop, which is how the marks can change meanwhile; it returns null
  // when the menu is dismissed. setMarks() raises the version even for equal lists, so the choice
  // is then dropped as well.
  if (menu.exec(event->globalPos()) == remove && version == marksVersion_) {
    selectedMark_ = {};
    update();
    emit markRemoved(mark.target, mark.index);
  }
}

bool TemplateMap::event(QEvent* event) {
  // QWidget has no separate handler for tooltip events, so they are caught here.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int pair = pairAt(help->pos());
    if (pair >= 0) {
      // The rectangle passed last hides the tip once the pointer leaves that row.
      QToolTip::showText(help->globalPos(), pairs_[static_cast<std::size_t>(pair)].figures, this,
                         pairRow(pair));
    } else if (const MarkRef mark = markAt(help->pos()); mark.index >= 0) {
      // Shown 1-based with both ends included: start 99 and length 20 read as 100-119.
      const design::Interval& stretch =
          (mark.target ? targets_ : excluded_)[static_cast<std::size_t>(mark.index)];
      QToolTip::showText(help->globalPos(),
                         tr("%1 %2-%3: drag to move it; click it and press Delete, or "
                            "right-click it, to remove it")
                             .arg(mark.target ? tr("Target") : tr("Excluded"))
                             .arg(stretch.start + 1)
                             .arg(stretch.start + stretch.length),
                         this, markTrack());
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace velorn::design_window
