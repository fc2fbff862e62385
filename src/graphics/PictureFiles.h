#pragma once
// Pictures drawn on Qt's canvases in the on-demand module
// libkorvelin-pictures.so (platform/Module.h): korvelin-batch opens it only
// for the commands that save pictures (graph, the calibration report, the
// sensitivity chart), so that every other command starts without Qt. The
// desktop links the same canvases directly (qtgui/GraphFile.h).
//
// The module paints and encodes, nothing more: the files are written by the
// program (AtomicFile), so a picture is saved as every other file is, and
// no exception crosses between program and module. A command that draws (a
// graph, a chart, a design drawing) writes its drawing against the Canvas
// interface; in korvelin-batch app/batch/Pictures.h saves it.
#include <functional>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/GraphFormat.h"

namespace korvelin {

// The module's one exported function, returning its table.
inline constexpr const char* kPictureFilesEntry = "korvelin_module_pictures";

struct PictureFiles {
  // The program version the module was built with: a module of another
  // build has another table and is refused.
  const char* version;
  // Draws with `draw` once, on a `width` x `height` bitmap canvas, and puts
  // the bytes of the picture's file in each of `formats` into `files` (a
  // bitmap or PNG at `scale` times the size, drawn again from the
  // recording with the same layout). False when `draw` returns false;
  // `error` is set when a picture cannot be encoded.
  bool (*draw)(int width, int height, double scale, const std::function<bool(Canvas&)>& draw,
               const std::vector<GraphFormat>& formats, std::vector<std::string>& files, std::string& error);
};

}  // namespace korvelin
