#pragma once
// Graph files: a bitmap (.bmp, also for a name without extension), a PNG
// picture (.png) or a vector drawing (.svg), chosen by the file's name. Each
// file is made in memory and then written in one go beside the old one and
// renamed over it, so a failed save never cuts a graph saved before.
#include <QImage>
#include <QString>
#include <functional>
#include <string>

#include "graphics/CanvasRecorder.h"
#include "graphics/GraphFormat.h"

namespace korvelin {

// Writes a graph in `format` to `path`. `drawing` is how the picture was
// drawn (null for a picture opened from a file): a scaled bitmap and a
// vector drawing are drawn from it again with the same layout. Without a
// drawing a PNG or BMP is `picture` itself, and an SVG holds `picture` as
// an embedded image. Throws FileError "<path>: <reason>".
void SaveGraph(const std::string& path, GraphFormat format, const QImage& picture,
               const CanvasRecorder* drawing, double scale = 1);

// Draws a picture of `width` x `height` and saves it twice, as STEM.png and
// STEM.svg (the report graphs of calibrations and sensitivity analyses).
void SaveDrawingAsPngAndSvg(const std::string& stem, int width, int height,
                            const std::function<void(Canvas&)>& draw);

// The bytes SaveGraph writes.
std::string GraphBytes(GraphFormat format, const QImage& picture, const CanvasRecorder* drawing, double scale = 1);

// Reads a saved graph of any of the three kinds; an SVG is drawn at its own
// size times `pixelRatio`. False with the reason in `error`.
bool ReadGraphPicture(const std::string& path, QImage* picture, QString* error, double pixelRatio = 1);

}  // namespace korvelin
