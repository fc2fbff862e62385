#include "qtgui/ImageCanvas.h"

#include <QFile>
#include <QLine>
#include <QImageWriter>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace korvelin {

ImageCanvas::ImageCanvas(int width, int height)
    : image_(width, height, QImage::Format_RGB32), width_(width), height_(height) {
  image_.fill(Qt::white);
}

ImageCanvas::ImageCanvas(int width, int height, double scale)
    : image_(std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale))),
             QImage::Format_RGB32),
      width_(width),
      height_(height),
      scale_(scale) {
  image_.fill(Qt::white);
}

ImageCanvas::ImageCanvas(const QImage& picture)
    : image_(picture.convertToFormat(QImage::Format_RGB32)),
      width_(image_.width()),
      height_(image_.height()) {}

void ImageCanvas::Prepare(QPainter& painter) const {
  if (scale_ != 1) painter.scale(scale_, scale_);
}

void ImageCanvas::FillRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  QPainter p(&image_);
  Prepare(p);
  p.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brush_));
}

void ImageCanvas::FillPolygon(const CanvasRings& rings) {
  QPainter p(&image_);
  Prepare(p);
  PaintPolygon(p, rings, pen_, penWidth_);
}

void ImageCanvas::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void ImageCanvas::LineTo(int x, int y) {
  QPainter p(&image_);
  Prepare(p);
  const int w = std::max(penWidth_, 1);
  if (x == x_ || y == y_) {
    // Like the canvas the graphs were laid out for, a straight line covers
    // the pixels from its start up to, not including, its end: a tick from
    // y 370 to 376 covers 370 to 375, and the one-pixel segments of a daily
    // step curve join up.
    const int lead = (w - 1) / 2;
    QRect r;
    if (y == y_)
      r = x > x_ ? QRect(x_, y - lead, x - x_, w) : QRect(x + 1, y - lead, x_ - x, w);
    else
      r = y > y_ ? QRect(x - lead, y_, w, y - y_) : QRect(x - lead, y + 1, w, y_ - y);
    if (!r.isEmpty()) p.fillRect(r, ToQColor(pen_));
  } else {
    QPen pen(ToQColor(pen_));
    pen.setWidth(w);
    // Wide pens have round ends, so that the short segments of a daily curve
    // join up.
    pen.setCapStyle(w > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(QPoint(x_, y_), QPoint(x, y));
  }
  x_ = x;
  y_ = y;
}

void ImageCanvas::TextOut(int x, int y, const std::string& text) {
  QPainter p(&image_);
  Prepare(p);
  PaintText(p, x, y, text);
}

bool SaveBmp24(const QImage& image, const QString& fileName, QString* error) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  // Opening the file ourselves gives the platform's reason ("Permission
  // denied", "No such file or directory") when it cannot be created.
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error) *error = file.errorString();
    return false;
  }
  QImageWriter writer(&file, "bmp");
  if (writer.write(rgb) && file.flush()) {
    file.close();
    if (file.error() == QFileDevice::NoError) return true;
  }
  if (error) *error = writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
  file.close();
  file.remove();
  return false;
}

}  // namespace korvelin
