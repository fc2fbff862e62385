#include "qtgui/QtCanvas.h"

#include <QPainterPath>
#include <QPen>

#include <QFontMetrics>
#include <QPainter>

#include "qtgui/QtText.h"

namespace korvelin {

QFont QtCanvas::DefaultFont() {
  QFont font;
  font.setFamily(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  // 10 pixels (an 11-pixel line) with the letters drawn a little closer:
  // titles 15 pixels apart, the note beside the heading and legend labels
  // 50 pixels apart such as "CrA*1000" then keep clear of each other.
  font.setPixelSize(10);
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.75);
  return font;
}

void QtCanvas::SetFontName(const std::string& name) { font_.setFamily(FromLocal(name)); }

int QtCanvas::TextWidth(const std::string& text) { return QFontMetrics(font_).horizontalAdvance(FromLocal(text)); }

int QtCanvas::TextHeight(const std::string&) { return QFontMetrics(font_).height(); }

void QtCanvas::PaintText(QPainter& painter, int x, int y, const std::string& text) const {
  const QString s = FromLocal(text);
  const QFontMetrics fm(font_);
  painter.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(brush_));
  painter.setFont(font_);
  painter.setPen(ToQColor(fontColour_));
  painter.drawText(QPoint(x, y + fm.ascent()), s);
}

void QtCanvas::PaintPolygon(QPainter& painter, const CanvasRings& rings, Rgb pen, int penWidth) const {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    QPolygonF polygon;
    for (const CanvasPoint& p : ring) polygon << QPointF(p.x, p.y);
    path.addPolygon(polygon);
    path.closeSubpath();
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen outline(ToQColor(pen));
  outline.setWidth(std::max(penWidth, 1));
  outline.setJoinStyle(Qt::RoundJoin);
  painter.setPen(outline);
  painter.setBrush(ToQColor(brush_));
  painter.drawPath(path);
}

}  // namespace korvelin
