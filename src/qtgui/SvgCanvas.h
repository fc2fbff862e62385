#pragma once
// The graph canvas as a vector drawing (SVG), for reports that scale the
// graph to any size. The same coordinates, colours and texts as the bitmap
// canvas; the lines drawn one after another in one pen become one path, so
// every curve of a graph (a line, or the treads of a step graph) is one
// element of the drawing. Needs a QGuiApplication for its fonts.
#include <QBuffer>
#include <QByteArray>
#include <QPainterPath>
#include <QString>
#include <memory>

#include "qtgui/QtCanvas.h"

class QPainter;
class QSvgGenerator;

namespace korvelin {

class SvgCanvas : public QtCanvas {
 public:
  // A white drawing of the given size in pixels.
  explicit SvgCanvas(int width = 742, int height = 447, const QString& title = {});
  ~SvgCanvas() override;

  // Ends the drawing; the SVG document (UTF-8 XML).
  QByteArray Finish();

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetPenColour(Rgb colour) override;
  void SetPenWidth(int width) override;
  void FillRect(int left, int top, int right, int bottom) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  void FillPolygon(const CanvasRings& rings) override;

 private:
  // Draws the path gathered so far.
  void Flush();

  int width_, height_;
  QBuffer buffer_;
  std::unique_ptr<QSvgGenerator> generator_;
  std::unique_ptr<QPainter> painter_;
  Rgb pen_{0, 0, 0};
  int penWidth_ = 1;
  int x_ = 0, y_ = 0;
  QPainterPath pending_;
  bool finished_ = false;
};

// The SVG document with its width and height in pixels (Qt's generator
// gives millimetres, which viewers turn into another number of pixels).
QByteArray WithPixelSize(QByteArray svg, int width, int height);

}  // namespace korvelin
