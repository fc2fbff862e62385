#pragma once
// Graph files: a bitmap (.bmp, also for a name without extension), a PNG
// picture (.png) or a vector drawing (.svg), chosen by the file's name. Each
// file is made in memory and then written in one go beside the old one and
// renamed over it, so a failed save never cuts a graph saved before.
#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "graphics/CanvasRecorder.h"

namespace korvelin {

enum class GraphFormat { kBmp, kPng, kSvg };

// The save chooser's filters (the bitmap first: it is the default) and the
// open chooser's, which shows the three together first.
#define KORVELIN_GRAPH_FILTERS "Image files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg"
inline constexpr const char* kGraphSaveFilter = KORVELIN_GRAPH_FILTERS;
inline constexpr const char* kGraphOpenFilter = "Graphs (*.bmp *.png *.svg)|*.bmp;*.png;*.svg|" KORVELIN_GRAPH_FILTERS;
#undef KORVELIN_GRAPH_FILTERS

// The format a graph file's name asks for, by its extension in any case; a
// name without an extension is a bitmap. Nothing for any other extension.
std::optional<GraphFormat> GraphFormatOf(const std::string& path);

// The message for a name whose extension is none of the three.
std::string UnknownGraphFormatMessage(const std::string& path);

// The largest scale a graph file is drawn at (a 29680 x 17880 picture).
inline constexpr double kMaxGraphScale = 40;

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
