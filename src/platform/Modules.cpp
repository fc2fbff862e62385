#include "platform/Modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

// The installed module folder relative to the installed program's folder,
// "../lib/korvelin" under a plain prefix (set by CMake from GNUInstallDirs).
#ifndef KORVELIN_MODULE_DIR_FROM_PROGRAM
#define KORVELIN_MODULE_DIR_FROM_PROGRAM "../lib/korvelin"
#endif

namespace korvelin {

namespace {

std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return "";
  path.resize(static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::vector<std::string> Candidates(const std::string& name) {
  const std::string file = "libkorvelin-" + name + ".so";
  std::vector<std::string> out;
  const std::string folder = ProgramFolder();
  if (!folder.empty()) {
    out.push_back(folder + "/" + file);
    out.push_back(folder + "/" KORVELIN_MODULE_DIR_FROM_PROGRAM "/" + file);
  }
  out.push_back(file);  // the loader's own search
  return out;
}

}  // namespace

std::string ModuleSearchText(const std::string& name) {
  std::string text;
  for (const std::string& c : Candidates(name)) text += (text.empty() ? "" : ", ") + c;
  return text;
}

void* ModuleEntry(const std::string& name, const std::string& symbol, std::string& why) {
  static std::mutex lock;
  static std::map<std::string, void*> opened;  // kept open: their code may run until the end
  const std::lock_guard<std::mutex> hold(lock);
  void*& handle = opened[name];
  if (!handle) {
    std::string firstError;
    for (const std::string& path : Candidates(name)) {
      // A file that is there but cannot be loaded is the answer: its reason
      // says more than "not found" further down the list.
      const bool isPath = path.find('/') != std::string::npos;
      if (isPath && access(path.c_str(), F_OK) != 0) continue;
      handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle) break;
      if (const char* e = dlerror(); firstError.empty() && e) firstError = e;
      if (isPath) break;
    }
    if (!handle) {
      why = "the module libkorvelin-" + name + ".so cannot be loaded (" +
            (firstError.empty() ? "looked for " + ModuleSearchText(name) : firstError) + ")";
      return nullptr;
    }
  }
  dlerror();
  void* entry = dlsym(handle, symbol.c_str());
  if (!entry) {
    const char* e = dlerror();
    why = "libkorvelin-" + name + ".so has no " + symbol + (e ? std::string(" (") + e + ")" : "");
  }
  return entry;
}

}  // namespace korvelin
