// The entry of libkorvelin-pictures.so: the pictures of
// graphics/PictureFiles.h, drawn with QtGui and Qt SVG. Built only into the
// module; the desktop links qtgui/ directly.
#include <exception>

#include "graphics/CanvasRecorder.h"
#include "graphics/PictureFiles.h"
#include "qtgui/GraphFile.h"
#include "qtgui/GuiApplication.h"
#include "qtgui/ImageCanvas.h"

namespace korvelin {

namespace {

bool Draw(int width, int height, double scale, const std::function<bool(Canvas&)>& draw,
          const std::vector<GraphFormat>& formats, std::vector<std::string>& files, std::string& error) {
  files.clear();
  try {
    EnsureGuiApplication();
    ImageCanvas canvas(width, height);
    CanvasRecorder drawing(canvas);
    if (!draw(drawing)) return false;
    for (const GraphFormat format : formats) files.push_back(GraphBytes(format, canvas.image(), &drawing, scale));
  } catch (const std::exception& e) {
    error = e.what();
  }
  return true;
}

constexpr PictureFiles kPictureFiles{KORVELIN_VERSION, Draw};

}  // namespace

}  // namespace korvelin

extern "C" __attribute__((visibility("default"))) const korvelin::PictureFiles* korvelin_module_pictures() {
  return &korvelin::kPictureFiles;
}
