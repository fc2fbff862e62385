#include "gis/Features.h"

#include <mutex>

#include "platform/Module.h"

namespace korvelin::gis {

FeatureLibrary* OpenFeatureLibrary(std::string& error) {
  static std::mutex mutex;
  static std::unique_ptr<Module> module;
  static FeatureLibrary* library = nullptr;
  std::lock_guard lock(mutex);
  if (library) return library;
  if (!module) module = Module::Open("gis", error);
  if (!module) return nullptr;
  const auto entry = module->Entry<FeatureLibraryEntry>(kFeatureLibraryEntry);
  if (!entry) {
    error = module->path() + ": not the program's GIS module (no " + kFeatureLibraryEntry + ")";
    return nullptr;
  }
  library = entry(kFeatureLibraryVersion);
  if (!library) error = module->path() + ": a GIS module of another build of the program";
  return library;
}

}  // namespace korvelin::gis
