#include "app/batch/Pictures.h"

#include <memory>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Module.h"

namespace korvelin::batch {

const PictureFiles* Pictures(std::string& why) {
#ifdef KORVELIN_HAVE_QTGUI
  static std::mutex mutex;
  static std::unique_ptr<Module> module;
  static const PictureFiles* pictures = nullptr;
  static std::string error;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!pictures && error.empty()) {
    module = Module::Open("pictures", error);
    if (module) {
      const auto entry = module->Entry<const PictureFiles*()>(kPictureFilesEntry);
      pictures = entry ? entry() : nullptr;
      if (!entry) {
        error = module->path() + ": not the program's pictures module (no " + kPictureFilesEntry + ")";
      } else if (!pictures || std::string(pictures->version) != KORVELIN_VERSION) {
        error = module->path() + ": a pictures module of another build of the program";
        pictures = nullptr;
      }
    }
  }
  if (!pictures) why = "graphs are drawn by the pictures module: " + error;
  return pictures;
#else
  why = "graphs need QtGui, which this build lacks";
  return nullptr;
#endif
}

namespace {

// The files of one drawing; false when the drawing stopped.
bool Draw(const PictureFiles& pictures, const std::string& path, int width, int height, double scale,
          const std::function<bool(Canvas&)>& draw, const std::vector<GraphFormat>& formats,
          std::vector<std::string>& files) {
  std::string error;
  if (!pictures.draw(width, height, scale, draw, formats, files, error)) return false;
  if (!error.empty()) throw FileError(path + ": " + error);
  return true;
}

}  // namespace

bool SaveDrawing(const PictureFiles& pictures, const std::string& path, GraphFormat format, int width, int height,
                 double scale, const std::function<bool(Canvas&)>& draw) {
  std::vector<std::string> files;
  if (!Draw(pictures, path, width, height, scale, draw, {format}, files)) return false;
  WriteFileReplacing(path, files[0]);
  return true;
}

void SaveDrawingAsPngAndSvg(const PictureFiles& pictures, const std::string& stem, int width, int height,
                            const std::function<void(Canvas&)>& draw) {
  std::vector<std::string> files;
  Draw(pictures, stem + ".png", width, height, 1, [&](Canvas& c) { return draw(c), true; },
       {GraphFormat::kPng, GraphFormat::kSvg}, files);
  WriteFileReplacing(stem + ".png", files[0]);
  WriteFileReplacing(stem + ".svg", files[1]);
}

}  // namespace korvelin::batch
