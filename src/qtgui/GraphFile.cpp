#include "qtgui/GraphFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "qtgui/GuiApplication.h"
#include "qtgui/ImageCanvas.h"
#include "qtgui/SvgCanvas.h"
#include "qtgui/QtText.h"

namespace korvelin {

namespace {

std::string Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // A bitmap is always 24 bits per pixel, whatever the picture's own depth.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  if (!writer.write(rgb)) throw FileError(ToLocal(writer.errorString()));
  return bytes.toStdString();
}

}  // namespace

std::string GraphBytes(GraphFormat format, const QImage& picture, const CanvasRecorder* drawing, double scale) {
  if (format == GraphFormat::kSvg) {
    const int width = drawing ? drawing->Width() : picture.width();
    const int height = drawing ? drawing->Height() : picture.height();
    if (drawing) {
      SvgCanvas svg(width, height, QStringLiteral("Korvelin graph"));
      drawing->Replay(svg);
      return svg.Finish().toStdString();
    }
    // An opened picture has no drawing behind it: the file holds the
    // picture itself.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(picture.size());
    generator.setViewBox(QRect(QPoint(0, 0), picture.size()));
    QPainter painter(&generator);
    painter.drawImage(QPoint(0, 0), picture);
    painter.end();
    return WithPixelSize(bytes, picture.width(), picture.height()).toStdString();
  }
  QImage image = picture;
  if (drawing && scale != 1) {
    ImageCanvas canvas(drawing->Width(), drawing->Height(), scale);
    drawing->Replay(canvas);
    image = canvas.image();
  }
  return Encode(image, format == GraphFormat::kPng ? "png" : "bmp");
}

void SaveGraph(const std::string& path, GraphFormat format, const QImage& picture, const CanvasRecorder* drawing,
               double scale) {
  std::string bytes;
  try {
    bytes = GraphBytes(format, picture, drawing, scale);
  } catch (const FileError& e) {
    throw FileError(path + ": " + e.what());
  }
  WriteFileReplacing(path, bytes);
}

bool ReadGraphPicture(const std::string& path, QImage* picture, QString* error, double pixelRatio) {
  if (LowerExtension(path) == "svg") {
    QFile file(FromLocal(path));
    if (!file.open(QIODevice::ReadOnly)) {
      if (error) *error = file.errorString();
      return false;
    }
    QSvgRenderer renderer(file.readAll());
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty() || size.width() > 30000 || size.height() > 30000) {
      if (error) *error = QStringLiteral("not an SVG drawing of a usable size");
      return false;
    }
    QImage image(size * pixelRatio, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(pixelRatio);
    *picture = image;
    return true;
  }
  QImageReader reader(FromLocal(path));
  QImage image;
  if (!reader.read(&image)) {
    if (error) *error = reader.errorString();
    return false;
  }
  *picture = image;
  return true;
}

void SaveDrawingAsPngAndSvg(const std::string& stem, int width, int height,
                            const std::function<void(Canvas&)>& draw) {
  EnsureGuiApplication();
  ImageCanvas canvas(width, height);
  CanvasRecorder drawing(canvas);
  draw(drawing);
  SaveGraph(stem + ".png", GraphFormat::kPng, canvas.image(), &drawing);
  SaveGraph(stem + ".svg", GraphFormat::kSvg, canvas.image(), &drawing);
}

}  // namespace korvelin
