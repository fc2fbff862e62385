#include "app/batch/Pictures.h"

#include <memory>
#include <mutex>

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
      if (!entry)
        error = module->path() + ": not the program's pictures module (no " + kPictureFilesEntry + ")";
      else if (!pictures || std::string(pictures->version) != KORVELIN_VERSION)
        error = module->path() + ": a pictures module of another build of the program", pictures = nullptr;
    }
  }
  if (!pictures) why = "graphs are drawn by the pictures module: " + error;
  return pictures;
#else
  why = "graphs need QtGui, which this build lacks";
  return nullptr;
#endif
}

}  // namespace korvelin::batch
