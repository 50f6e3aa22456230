#include "dialogs/helix_picture.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

namespace velorn {
namespace {

constexpr int kSide = 64;
constexpr double kAxis = 31.5;       // the helix axis, x in pixels
constexpr double kRadius = 20.0;     // strand distance from the axis
constexpr double kTurn = 36.0;       // pixels of height per full turn
constexpr int kRungEvery = 4;        // pixels between base pairs
constexpr double kTwistStart = 0.6;  // phase at the top, so the ends do not cross

constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kDarkRed = 0xff800000;
constexpr QRgb kDarkGreen = 0xff008000;
constexpr QRgb kDarkBlue = 0xff000080;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kBlue = 0xff0000ff;

double Phase(double y) {
  return kTwistStart + 2.0 * std::numbers::pi * y / kTurn;
}

// One strand's x at height y, and whether that point faces the viewer.
double StrandX(double y, double offset) {
  return kAxis + kRadius * std::sin(Phase(y) + offset);
}
bool InFront(double y, double offset) {
  return std::cos(Phase(y) + offset) >= 0.0;
}

void DrawStrand(QPainter& painter, double offset, QRgb front, QRgb back, bool frontPass) {
  for (int y = 0; y < kSide; ++y) {
    const double mid = y + 0.5;
    if (InFront(mid, offset) != frontPass) continue;
    painter.setPen(QPen(QColor(frontPass ? front : back), 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(StrandX(y, offset), y), QPointF(StrandX(y + 1, offset), y + 1));
  }
}

}  // namespace

QList<QRgb> SixteenColours() {
  return {kBlack,     kDarkRed,   kDarkGreen, 0xff808000, kDarkBlue, 0xff800080,
          0xff008080, 0xffc0c0c0, 0xff808080, kRed,       kGreen,    0xffffff00,
          kBlue,      0xffff00ff, 0xff00ffff, 0xffffffff};
}

QImage DrawHelixPicture() {
  constexpr double kOther = std::numbers::pi;  // the second strand, half a turn on
  QImage canvas(kSide, kSide, QImage::Format_RGB32);
  canvas.fill(QColor(kBlack));
  {
    QPainter painter(&canvas);
    // No smoothing: every pixel must be one of the sixteen colours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Back halves first, then the base pairs, then the front halves over them.
    DrawStrand(painter, 0.0, kRed, kDarkRed, false);
    DrawStrand(painter, kOther, kBlue, kDarkBlue, false);
    for (int y = kRungEvery / 2; y < kSide; y += kRungEvery) {
      const double a = StrandX(y, 0.0);
      const double b = StrandX(y, kOther);
      if (std::abs(a - b) < 6.0) continue;  // the strands cross here: no room for a pair
      const bool facing = InFront(y, 0.0) || InFront(y, kOther);
      painter.setPen(QPen(QColor(facing ? kGreen : kDarkGreen), 1.0));
      painter.drawLine(QPointF(a, y), QPointF(b, y));
    }
    DrawStrand(painter, 0.0, kRed, kDarkRed, true);
    DrawStrand(painter, kOther, kBlue, kDarkBlue, true);
  }
  return canvas.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

}  // namespace velorn
