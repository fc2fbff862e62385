#include "ui/Pictures.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace korvelin {

QPixmap LogoPicture(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size / 100.0;
  p.scale(s, s);
  // Sky disc with a sun.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xd8, 0xec, 0xf8));
  p.drawEllipse(QRectF(2, 2, 96, 96));
  p.setBrush(QColor(0xf6, 0xc4, 0x3a));
  p.drawEllipse(QRectF(62, 14, 20, 20));
  // Soil: two layers, the lower one wet.
  QPainterPath clip;
  clip.addEllipse(QRectF(2, 2, 96, 96));
  p.setClipPath(clip);
  p.setBrush(QColor(0x9c, 0x6b, 0x3c));
  p.drawRect(QRectF(0, 60, 100, 40));
  p.setBrush(QColor(0x5a, 0x8f, 0xc8));
  p.drawRect(QRectF(0, 82, 100, 20));
  // Water table: a wavy line.
  QPainterPath wave;
  wave.moveTo(0, 82);
  for (int x = 0; x <= 100; x += 10) wave.quadTo(x + 5, (x / 10) % 2 ? 79 : 85, x + 10, 82);
  p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  // A plant with its roots in the soil.
  p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(40, 62), QPointF(40, 34));
  p.setBrush(QColor(0x43, 0xa0, 0x47));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(40, 32, 18, 9));
  p.drawEllipse(QRectF(22, 42, 18, 9));
  p.drawEllipse(QRectF(40, 48, 15, 8));
  p.setPen(QPen(QColor(0xe8, 0xd3, 0xb0), 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(40, 62), QPointF(34, 74));
  p.drawLine(QPointF(40, 62), QPointF(46, 76));
  p.drawLine(QPointF(40, 62), QPointF(40, 78));
  // Rain drops.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2f, 0x6f, 0xb5));
  for (const QPointF& d : {QPointF(18, 18), QPointF(28, 26), QPointF(14, 32)})
    p.drawEllipse(QRectF(d.x(), d.y(), 3.5, 6));
  p.setClipping(false);
  p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(2, 2, 96, 96));
  return pm;
}

namespace {

const QColor kFlow(0x1f, 0x4e, 0x8c);     // water flows
const QColor kLabel(0x10, 0x10, 0x40);

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour = kFlow, double width = 2) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QLineF line(to, from);
  const double a = std::atan2(-line.dy(), line.dx());
  const double h = 8;
  QPolygonF head;
  head << to << to + QPointF(std::cos(a + 0.45) * h, -std::sin(a + 0.45) * h)
       << to + QPointF(std::cos(a - 0.45) * h, -std::sin(a - 0.45) * h);
  p.setBrush(colour);
  p.setPen(Qt::NoPen);
  p.drawPolygon(head);
  p.setBrush(Qt::NoBrush);
}

void Text(QPainter& p, QPointF at, const QString& text, bool bold = false, int px = 12) {
  QFont f = p.font();
  f.setPixelSize(px);
  f.setBold(bold);
  p.setFont(f);
  p.setPen(kLabel);
  p.drawText(at, text);
}

QPolygonF Quad(QPointF a, QPointF b, QPointF c, QPointF d) { return QPolygonF({a, b, c, d}); }

}  // namespace

QPixmap FigurePicture() {
  QPixmap pm(545, 430);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // The block: front face x 24..320 with the surface at y 200; the depth runs
  // up and to the right by (90, -90).
  const double x0 = 24, x1 = 320, ys = 200, yr = 240, yx = 320, yq = 410;
  const QPointF d(90, -90);
  const QColor root(0xc9, 0xa2, 0x6b), trans(0xe3, 0xcf, 0x9e), aquif(0xa9, 0xc8, 0xe6);
  p.setPen(QPen(Qt::black, 1));

  // Front face with the three soil layers, and the right face.
  const double tops[] = {ys, yr, yx}, bottoms[] = {yr, yx, yq};
  const QColor colours[] = {root, trans, aquif};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(colours[i]);
    p.drawRect(QRectF(QPointF(x0, tops[i]), QPointF(x1, bottoms[i])));
    p.setBrush(colours[i].darker(115));
    p.drawPolygon(Quad({x1, tops[i]}, QPointF(x1, tops[i]) + d, QPointF(x1, bottoms[i]) + d,
                       {x1, bottoms[i]}));
  }
  // The surface: land of A crops, B crops and unirrigated land U, with the
  // canal along the back.
  auto onTop = [&](double u, double v) {  // u along the front edge 0..1, v into the depth 0..1
    return QPointF(x0 + (x1 - x0) * u + d.x() * v, ys + d.y() * v);
  };
  auto strip = [&](double u0, double u1, double v0, double v1, const QColor& c) {
    p.setBrush(c);
    p.drawPolygon(Quad(onTop(u0, v0), onTop(u1, v0), onTop(u1, v1), onTop(u0, v1)));
  };
  strip(0, 1, 0, 1, QColor(0xd7, 0xe8, 0xb8));
  strip(0.0, 0.40, 0.0, 0.80, QColor(0x8b, 0xc3, 0x4a));
  strip(0.42, 0.76, 0.0, 0.80, QColor(0x6a, 0xa8, 0x4f));
  strip(0.78, 1.0, 0.0, 0.80, QColor(0xe6, 0xdc, 0xb4));
  strip(0.0, 1.0, 0.84, 0.96, QColor(0x4f, 0x8f, 0xd8));
  Text(p, onTop(0.06, 0.45), QStringLiteral("A"), true, 16);
  Text(p, onTop(0.46, 0.45), QStringLiteral("B"), true, 16);
  Text(p, onTop(0.84, 0.62), QStringLiteral("U"), true, 15);

  // The canal: inflow at the left, passage along the area, bypass Io
  // leaving at the right, percolation Lc into the ground below it.
  const QPointF canalIn = onTop(0, 0.9), canalOut = onTop(1, 0.9);
  Arrow(p, canalIn + QPointF(-62, 0), canalIn + QPointF(-2, 0));
  Text(p, canalIn + QPointF(-70, -8), QStringLiteral("canal inflow"));
  Arrow(p, canalOut + QPointF(2, 0), canalOut + QPointF(62, 0));
  Text(p, canalOut + QPointF(14, -8), QStringLiteral("Io (bypass)"), true);
  for (double dx : {-14.0, -4.0})
    Arrow(p, canalOut + QPointF(dx, 8), canalOut + QPointF(dx, 32), QColor(0x3a, 0x6f, 0xb0), 1.5);
  Text(p, canalOut + QPointF(-36, 30), QStringLiteral("Lc"), true);

  // Field irrigation from the canal onto the A and B land.
  auto irrigation = [&](double u, const QString& label) {
    const QPointF from = onTop(u, 0.86), to = onTop(u, 0.36);
    QPainterPath path;
    path.moveTo(from);
    const QPointF bend = (from + to) / 2 + QPointF(-18, -34);
    path.quadTo(bend, to);
    p.setPen(QPen(kFlow, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    Arrow(p, to + QPointF(-7, -10), to);
    Text(p, to + QPointF(8, 0), label, true);
  };
  irrigation(0.22, QStringLiteral("IaA"));
  irrigation(0.62, QStringLiteral("IaB"));

  // A well pumping Gw from the aquifer; Fw.Gw goes to irrigation and
  // (1-Fw).Gw leaves the area.
  const double wx = x0 + (x1 - x0) * 0.90;
  p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
  p.setBrush(QColor(0x90, 0x90, 0x90));
  p.drawRect(QRectF(wx - 4, ys - 16, 8, yq - 30 - ys + 16));
  p.setBrush(QColor(0x60, 0x60, 0x60));
  p.drawRect(QRectF(wx - 9, ys - 26, 18, 12));
  Arrow(p, QPointF(wx + 14, yq - 34), QPointF(wx + 14, yx + 6));
  Text(p, QPointF(wx + 19, yq - 44), QStringLiteral("Gw"), true);
  Arrow(p, QPointF(wx - 9, ys - 20), QPointF(wx - 72, ys - 20));
  Text(p, QPointF(wx - 76, ys - 6), QStringLiteral("Fw\u00b7Gw"), true);
  Arrow(p, QPointF(wx + 9, ys - 20), QPointF(x1 + 130, ys - 20));
  Text(p, QPointF(x1 + 66, ys - 27), QStringLiteral("(1\u2212Fw)\u00b7Gw"), true);

  // A drain in the transition zone; its discharge Gd, of which Gu is reused
  // for irrigation and Gd-Gu leaves the area.
  const double yd = yr + 26;
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1, Qt::DashLine));
  p.drawLine(QPointF(x0 + 8, yd), QPointF(x1, yd));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  for (double f : {0.12, 0.36, 0.60, 0.84}) p.drawEllipse(QPointF(x0 + (x1 - x0) * f, yd), 5, 5);
  Text(p, QPointF(x0 + 30, yd - 8), QStringLiteral("drain"));
  const QPointF outlet(x1 + 112, yd - 10);
  Arrow(p, QPointF(x1 + 2, yd), outlet);
  Text(p, QPointF(x1 + 40, yd + 16), QStringLiteral("Gd"), true);
  Arrow(p, outlet, outlet + QPointF(0, -46));
  Text(p, outlet + QPointF(-26, -30), QStringLiteral("Gu"), true);
  Arrow(p, outlet, outlet + QPointF(78, 0));
  Text(p, outlet + QPointF(20, 16), QStringLiteral("Gd\u2212Gu"), true);

  // Water table in the transition zone.
  const double yw = yr + 52;
  p.setPen(QPen(kFlow, 1.5));
  p.drawLine(QPointF(x0, yw), QPointF(x1, yw));
  p.drawLine(QPointF(x1, yw), QPointF(x1, yw) + d);
  Text(p, QPointF(x0 + 120, yw - 4), QStringLiteral("water table"), false, 11);

  // Horizontal ground-water flow at the base of the aquifer.
  Arrow(p, QPointF(2, yq - 18), QPointF(x0 + 56, yq - 18));
  Text(p, QPointF(x0 + 62, yq - 13), QStringLiteral("Gi"), true);
  Arrow(p, QPointF(x1 - 36, yq - 18), QPointF(x1 + 70, yq - 18));
  Text(p, QPointF(x1 - 62, yq - 13), QStringLiteral("Go"), true);

  // Layer names and thicknesses.
  Text(p, QPointF(x0 + 8, ys + 26), QStringLiteral("root zone  (Dr)"));
  Text(p, QPointF(x0 + 8, yx - 10), QStringLiteral("transition zone  (Dx)"));
  Text(p, QPointF(x0 + 8, yx + 24), QStringLiteral("aquifer  (Dq)"));
  p.setPen(QPen(Qt::black, 1));
  for (double y : {ys, yr, yx, yq}) p.drawLine(QPointF(x0 - 14, y), QPointF(x0 - 4, y));
  p.drawLine(QPointF(x0 - 9, ys), QPointF(x0 - 9, yq));

  Text(p, QPointF(16, 28), QStringLiteral("Water flows in an irrigated area"), true, 15);
  return pm;
}

}  // namespace korvelin
