// The entry of libkorvelin-pictures.so: the picture files of
// graphics/PictureFiles.h, drawn with QtGui and Qt SVG. Built only into the
// module; the desktop links qtgui/ directly.
#include "graphics/CanvasRecorder.h"
#include "graphics/PictureFiles.h"
#include "qtgui/GraphFile.h"
#include "qtgui/GuiApplication.h"
#include "qtgui/ImageCanvas.h"

namespace korvelin {

namespace {

bool DrawAndSave(const std::string& path, GraphFormat format, int width, int height, double scale,
                 const std::function<bool(Canvas&)>& draw) {
  EnsureGuiApplication();
  ImageCanvas canvas(width, height);
  CanvasRecorder drawing(canvas);
  if (!draw(drawing)) return false;
  SaveGraph(path, format, canvas.image(), &drawing, scale);
  return true;
}

constexpr PictureFiles kPictureFiles{KORVELIN_VERSION, DrawAndSave, SaveDrawingAsPngAndSvg};

}  // namespace

}  // namespace korvelin

extern "C" __attribute__((visibility("default"))) const korvelin::PictureFiles* korvelin_module_pictures() {
  return &korvelin::kPictureFiles;
}
