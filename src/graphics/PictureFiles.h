#pragma once
// Pictures saved as files, drawn on Qt's canvases in the on-demand module
// libkorvelin-pictures.so (platform/Module.h): korvelin-batch opens it only
// for the commands that save pictures (graph, the calibration report, the
// sensitivity chart), so that every other command starts without Qt. The
// desktop links the same functions directly (qtgui/GraphFile.h).
//
// A command that draws (a graph, a chart, a design drawing) writes its
// drawing against the Canvas interface and hands it to DrawAndSave: the
// picture is drawn once on a bitmap canvas of the given size, then saved
// from the recording, so a scaled bitmap or a vector drawing has the very
// same layout. In korvelin-batch the table is app/batch/Pictures.h's
// `Pictures()`.
#include <functional>
#include <string>

#include "graphics/Canvas.h"
#include "graphics/GraphFormat.h"

namespace korvelin {

// The module's one exported function, returning its table.
inline constexpr const char* kPictureFilesEntry = "korvelin_module_pictures";

struct PictureFiles {
  // The program version the module was built with: a module of another
  // build has another table and is refused.
  const char* version;
  // Draws with `draw` on a `width` x `height` canvas and saves the picture
  // as `path` in `format`, a bitmap or PNG at `scale` times the size. When
  // `draw` returns false nothing is written and false is returned. Throws
  // FileError "<path>: <reason>".
  bool (*drawAndSave)(const std::string& path, GraphFormat format, int width, int height, double scale,
                      const std::function<bool(Canvas&)>& draw);
  // Draws a picture of `width` x `height` and saves it twice, as STEM.png
  // and STEM.svg (the report graphs of calibrations and sensitivity
  // analyses).
  void (*saveDrawingAsPngAndSvg)(const std::string& stem, int width, int height,
                                 const std::function<void(Canvas&)>& draw);
};

}  // namespace korvelin
