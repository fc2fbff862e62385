#pragma once
// A shared module of the program's own that a command opens only when it
// needs it: the GIS reader and writer, the picture painter. A command that
// does not use one starts without mapping its libraries (GDAL, the GUI
// stack), so the light commands stay as quick to start as a bare program.
//
// A module named "gis" is the file libkorvelin-gis.so, looked for in turn:
//   1. in each folder of KORVELIN_MODULE_PATH (colon-separated), so that
//      tests and a user's own build can point at theirs;
//   2. beside the running program (the build tree puts it there);
//   3. in the program's module folder of an installation, the same path
//      from the program's folder as from the install's bin/ to its
//      lib/korvelin/ (/usr/bin -> /usr/lib/korvelin for the package).
// The first file found is the one opened: a module found but refused by
// the loader (a missing library of its own) is an error, not a reason to
// go on looking.
#include <memory>
#include <string>
#include <vector>

namespace korvelin {

class Module {
 public:
  // Opens the module `name`; nullptr with `error` saying where it was
  // looked for, or why the file found could not be opened.
  static std::unique_ptr<Module> Open(const std::string& name, std::string& error);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The address of the module's exported (extern "C") symbol, or nullptr.
  void* Symbol(const char* symbol) const;
  // The module's entry point as the function type the caller expects.
  template <class Function>
  Function* Entry(const char* symbol) const {
    return reinterpret_cast<Function*>(Symbol(symbol));
  }
  const std::string& path() const { return path_; }

  // The file name of module `name` (libkorvelin-NAME.so) and the folders
  // it is looked for in, in order.
  static std::string FileName(const std::string& name);
  static std::vector<std::string> SearchFolders();

 private:
  Module(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

}  // namespace korvelin
