#pragma once
// The graph canvas on a QImage of 742 x 447 pixels. Needs a QGuiApplication
// for its fonts.
#include <QImage>
#include <QString>

class QPainter;

#include "qtgui/QtCanvas.h"

namespace korvelin {

// Writes the picture as a 24-bit BMP file, whatever the image's own depth.
// False on failure, with the platform's reason in `error`.
bool SaveBmp24(const QImage& image, const QString& fileName, QString* error = nullptr);

class ImageCanvas : public QtCanvas {
 public:
  // A white picture of the given size.
  ImageCanvas(int width = 742, int height = 447);
  // A white picture of `scale` times the given size on which the graph is
  // laid out in the given size: every coordinate, pen and font is scaled,
  // so a scale of 2 gives the same graph at twice the pixels (a report, or
  // a screen of twice the pixel density).
  ImageCanvas(int width, int height, double scale);
  // Draws on a copy of `picture`, so that a drawing that stops early leaves
  // the picture as it was.
  explicit ImageCanvas(const QImage& picture);

  const QImage& image() const { return image_; }
  bool SaveBmp(const QString& fileName, QString* error = nullptr) const { return SaveBmp24(image_, fileName, error); }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  double Scale() const { return scale_; }
  void SetPenColour(Rgb colour) override { pen_ = colour; }
  void SetPenWidth(int width) override { penWidth_ = width; }
  void FillRect(int left, int top, int right, int bottom) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  void FillPolygon(const CanvasRings& rings) override;

 private:
  // Every painter on the picture draws in the graph's own coordinates.
  void Prepare(QPainter& painter) const;

  QImage image_;
  int width_ = 0, height_ = 0;
  double scale_ = 1;
  Rgb pen_{0, 0, 0};
  int penWidth_ = 1;
  int x_ = 0, y_ = 0;
};

}  // namespace korvelin
