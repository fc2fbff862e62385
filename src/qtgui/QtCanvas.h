#pragma once
// What the bitmap and the vector canvas share: the brush, the font and the
// texts, so that a text measures and stands the same in a BMP, a PNG and an
// SVG graph. Needs a QGuiApplication for its fonts.
#include <QColor>
#include <QFont>
#include <string>

#include "graphics/Canvas.h"

class QPainter;

namespace korvelin {

class QtCanvas : public Canvas {
 public:
  void SetBrushColour(Rgb colour) override { brush_ = colour; }
  void SetFontColour(Rgb colour) override { fontColour_ = colour; }
  void SetFontBold(bool bold) override { font_.setBold(bold); }
  void SetFontName(const std::string& name) override;
  void SetFontSize(int pixels) override { font_.setPixelSize(pixels); }
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

  // The graph font: the platform's sans font, small enough for the fixed
  // places of titles, notes and labels.
  static QFont DefaultFont();

 protected:
  QtCanvas() : font_(DefaultFont()) {}
  static QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
  // Draws `text` in the font and its colour on a box of the brush colour,
  // the box's top-left corner at (x, y).
  void PaintText(QPainter& painter, int x, int y, const std::string& text) const;
  // Fills the polygon with the brush and outlines it with the pen.
  void PaintPolygon(QPainter& painter, const CanvasRings& rings, Rgb pen, int penWidth) const;

  Rgb brush_{255, 255, 255}, fontColour_{0, 0, 0};
  QFont font_;
};

}  // namespace korvelin
