#include "qtgui/SvgCanvas.h"

#include <QPainter>
#include <QPen>
#include <QSvgGenerator>
#include <algorithm>


namespace korvelin {

SvgCanvas::SvgCanvas(int width, int height, const QString& title)
    : width_(width), height_(height), generator_(std::make_unique<QSvgGenerator>()) {
  buffer_.open(QIODevice::WriteOnly);
  generator_->setOutputDevice(&buffer_);
  generator_->setSize(QSize(width, height));
  generator_->setViewBox(QRect(0, 0, width, height));
  // At 72 dots per inch a point is a pixel: the texts keep the pixel sizes
  // the graph was laid out for.
  generator_->setResolution(72);
  if (!title.isEmpty()) generator_->setTitle(title);
  generator_->setDescription(QStringLiteral("Korvelin graph"));
  painter_ = std::make_unique<QPainter>(generator_.get());
  painter_->fillRect(QRect(0, 0, width, height), Qt::white);
}

SvgCanvas::~SvgCanvas() {
  if (!finished_) Finish();
}

QByteArray SvgCanvas::Finish() {
  if (!finished_) {
    Flush();
    painter_->end();
    finished_ = true;
    const QByteArray svg = WithPixelSize(buffer_.data(), width_, height_);
    buffer_.close();
    buffer_.setData(svg);
  }
  return buffer_.data();
}

void SvgCanvas::SetPenColour(Rgb colour) {
  if (!(colour == pen_)) Flush();
  pen_ = colour;
}

void SvgCanvas::SetPenWidth(int width) {
  if (width != penWidth_) Flush();
  penWidth_ = width;
}

QByteArray WithPixelSize(QByteArray svg, int width, int height) {
  const qsizetype start = svg.indexOf("<svg width=\"");
  const qsizetype end = start < 0 ? -1 : svg.indexOf("\n", start);
  if (end > start)
    svg.replace(start, end - start, QStringLiteral("<svg width=\"%1\" height=\"%2\"").arg(width).arg(height).toUtf8());
  return svg;
}

void SvgCanvas::Flush() {
  if (pending_.elementCount() < 2 || finished_) {
    pending_.clear();
    return;
  }
  QPen pen(ToQColor(pen_));
  pen.setWidth(std::max(penWidth_, 1));
  pen.setCapStyle(penWidth_ > 1 ? Qt::RoundCap : Qt::SquareCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  // The bitmap sets the pixel right and below a line's coordinates; the
  // drawing puts its lines through the middle of those pixels.
  painter_->translate(0.5, 0.5);
  painter_->drawPath(pending_);
  painter_->translate(-0.5, -0.5);
  pending_.clear();
}

void SvgCanvas::FillRect(int left, int top, int right, int bottom) {
  Flush();
  if (right <= left || bottom <= top) return;
  painter_->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brush_));
}

void SvgCanvas::FillPolygon(const CanvasRings& rings) {
  Flush();
  painter_->save();
  PaintPolygon(*painter_, rings, pen_, penWidth_);
  painter_->restore();
}

void SvgCanvas::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void SvgCanvas::LineTo(int x, int y) {
  if (pending_.elementCount() == 0 || pending_.currentPosition() != QPointF(x_, y_)) pending_.moveTo(x_, y_);
  pending_.lineTo(x, y);
  x_ = x;
  y_ = y;
}

void SvgCanvas::TextOut(int x, int y, const std::string& text) {
  Flush();
  PaintText(*painter_, x, y, text);
}

}  // namespace korvelin
