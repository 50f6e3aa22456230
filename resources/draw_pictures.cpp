// Draws the program's pictures at build time, so that they need no drawing
// program and stay in step with each other:
//   velorn.svg, velorn-<size>.png  the icon, a red and blue double helix
//   velorn-<size>.argb             the PNG's pixels as X's icon property
//                                  holds them (ARGB, not premultiplied, 32
//                                  bits a pixel in this machine's byte
//                                  order, rows top down): the program's
//                                  window icon, taken without decoding a PNG
//                                  or converting pixels at every start
//   revert_complement[@2x].png     the Rev. comp. button's face (200 x 30)
// Usage: velorn_draw_pictures OUTPUT_DIR

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// The icon is drawn on a 256 x 256 canvas and scaled for each size.
constexpr double kCanvas = 256;
constexpr double kTop = 20;
constexpr double kBottom = 236;
constexpr double kCentre = 128;
constexpr double kAmplitude = 68;
constexpr double kTurns = 1.5;
constexpr double kStrandWidth = 22;
constexpr double kRungWidth = 10;
constexpr int kRungs = 9;
const QColor kRed(0xd0, 0x1c, 0x1c);
const QColor kBlue(0x1c, 0x3c, 0xd0);
const QColor kRung(0x50, 0x50, 0x50);

double strandX(double y, double sign) {
  const double phase = 2 * std::numbers::pi * kTurns * (y - kTop) / (kBottom - kTop);
  return kCentre + sign * kAmplitude * std::sin(phase);
}

QPolygonF strand(double sign) {
  QPolygonF points;
  for (double y = kTop; y <= kBottom + 0.01; y += 2) points << QPointF(strandX(y, sign), y);
  return points;
}

std::vector<QLineF> rungs() {
  std::vector<QLineF> lines;
  for (int i = 0; i < kRungs; ++i) {
    const double y = kTop + (kBottom - kTop) * (i + 0.5) / kRungs;
    lines.emplace_back(strandX(y, 1), y, strandX(y, -1), y);
  }
  return lines;
}

QString svgPath(const QPolygonF& points) {
  QString d;
  for (qsizetype i = 0; i < points.size(); ++i) {
    d += (i == 0 ? QStringLiteral("M") : QStringLiteral(" L")) +
         QString::number(points[i].x(), 'f', 2) + u' ' + QString::number(points[i].y(), 'f', 2);
  }
  return d;
}

bool writeSvg(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QTextStream out(&file);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 256 256\">\n"
      << "  <title>Velorn</title>\n"
      << "  <g fill=\"none\" stroke-linecap=\"round\">\n";
  for (const QLineF& rung : rungs()) {
    out << "    <line x1=\"" << rung.x1() << "\" y1=\"" << rung.y1() << "\" x2=\"" << rung.x2()
        << "\" y2=\"" << rung.y2() << "\" stroke=\"" << kRung.name() << "\" stroke-width=\""
        << kRungWidth << "\"/>\n";
  }
  out << "    <path d=\"" << svgPath(strand(-1)) << "\" stroke=\"" << kBlue.name()
      << "\" stroke-width=\"" << kStrandWidth << "\"/>\n";
  out << "    <path d=\"" << svgPath(strand(1)) << "\" stroke=\"" << kRed.name()
      << "\" stroke-width=\"" << kStrandWidth << "\"/>\n";
  out << "  </g>\n</svg>\n";
  return out.status() == QTextStream::Ok && file.flush();
}

QImage drawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / kCanvas, size / kCanvas);
  // At the smallest sizes rungs only blur the strands; thicker strands keep
  // the shape readable.
  const double boost = size <= 24 ? 1.6 : 1.0;
  if (size > 16) {
    painter.setPen(QPen(kRung, kRungWidth * boost, Qt::SolidLine, Qt::RoundCap));
    for (const QLineF& rung : rungs()) painter.drawLine(rung);
  }
  painter.setPen(QPen(kBlue, kStrandWidth * boost, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(strand(-1));
  painter.setPen(QPen(kRed, kStrandWidth * boost, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(strand(1));
  return image;
}

// A downward arrow beside the words "Revert and complement", in black;
// `scale` 2 gives the picture for screens of twice the pixel density.
QImage drawRevertButton(int scale) {
  QImage image(200 * scale, 30 * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(18, 3), QPointF(18, 18));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawPolygon(QPolygonF({QPointF(10, 16), QPointF(26, 16), QPointF(18, 27)}));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(34, 0, 164, 30), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Revert and complement"));
  return image;
}

// The pixels as the window system takes them from the PNG: decoded by Qt,
// converted to a pixmap's premultiplied format, then back to the plain
// ARGB that X's icon property holds. A pixmap kept in this format is
// handed to X as it is, and premultiplies to the PNG's pixmap exactly.
bool writePixels(const QString& pngName, const QString& fileName) {
  const QImage pixels = QImage(pngName)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .convertToFormat(QImage::Format_ARGB32);
  if (pixels.isNull()) return false;
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const qsizetype rowBytes = qsizetype{pixels.width()} * 4;
  for (int y = 0; y < pixels.height(); ++y) {
    const char* row = reinterpret_cast<const char*>(pixels.constScanLine(y));
    if (file.write(row, rowBytes) != rowBytes) return false;
  }
  return file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: velorn_draw_pictures OUTPUT_DIR\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(dir.path())) return 1;
  bool ok = writeSvg(dir.filePath(QStringLiteral("velorn.svg")));
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString png = dir.filePath(QStringLiteral("velorn-%1.png").arg(size));
    ok = drawIcon(size).save(png) && ok;
    ok = writePixels(png, dir.filePath(QStringLiteral("velorn-%1.argb").arg(size))) && ok;
  }
  ok = drawRevertButton(1).save(dir.filePath(QStringLiteral("revert_complement.png"))) && ok;
  ok = drawRevertButton(2).save(dir.filePath(QStringLiteral("revert_complement@2x.png"))) && ok;
  if (!ok) std::fprintf(stderr, "velorn_draw_pictures: cannot write to %s\n", argv[1]);
  return ok ? 0 : 1;
}
