#pragma once
// The pictures of the commands that save pictures: drawn by the on-demand
// module libkorvelin-pictures.so (graphics/PictureFiles.h), opened on the
// first call, so that the commands that draw nothing never load Qt; written
// here, as every other file of the program.
//
// A command that draws (graph, the report graphs, a design drawing) asks
// for Pictures() where it would refuse without them, then saves its
// Canvas drawing with SaveDrawing.
#include <functional>
#include <string>

#include "graphics/PictureFiles.h"

namespace korvelin::batch {

// The pictures, or null with the reason in `why` (a build without QtGui, or
// a module that cannot be loaded).
const PictureFiles* Pictures(std::string& why);

// Draws with `draw` on a `width` x `height` canvas and saves the picture as
// `path` in `format` (a bitmap or PNG at `scale` times the size). False,
// with nothing written, when `draw` returns false. Throws FileError
// "<path>: <reason>".
bool SaveDrawing(const PictureFiles& pictures, const std::string& path, GraphFormat format, int width, int height,
                 double scale, const std::function<bool(Canvas&)>& draw);

// Draws a picture of `width` x `height` and saves it twice, as STEM.png and
// STEM.svg (the report graphs of calibrations and sensitivity analyses).
void SaveDrawingAsPngAndSvg(const PictureFiles& pictures, const std::string& stem, int width, int height,
                            const std::function<void(Canvas&)>& draw);

}  // namespace korvelin::batch
