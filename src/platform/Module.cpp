#include "platform/Module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace korvelin {

#ifndef KORVELIN_MODULE_DIR_FROM_BIN
#define KORVELIN_MODULE_DIR_FROM_BIN "../lib/korvelin"
#endif

std::string Module::FileName(const std::string& name) { return "libkorvelin-" + name + ".so"; }

std::vector<std::string> Module::SearchFolders() {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("KORVELIN_MODULE_PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (!folder.empty()) folders.emplace_back(folder);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path dir = program.parent_path();
    folders.push_back(dir.string());
    folders.push_back((dir / KORVELIN_MODULE_DIR_FROM_BIN).lexically_normal().string());
  }
  return folders;
}

std::unique_ptr<Module> Module::Open(const std::string& name, std::string& error) {
  const std::string file = FileName(name);
  const std::vector<std::string> folders = SearchFolders();
  for (const std::string& folder : folders) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(candidate, ec)) continue;
    // RTLD_LOCAL: the module's libraries serve the module only and cannot
    // stand in for a symbol of the program's. RTLD_NODELETE: a library such
    // as GDAL leaves exit handlers and threads behind, so the code stays
    // mapped until the process ends even after the module is closed.
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      const char* why = ::dlerror();
      error = candidate.string() + ": the module cannot be loaded (" + (why ? why : "unknown reason") + ")";
      return nullptr;
    }
    return std::unique_ptr<Module>(new Module(handle, candidate.string()));
  }
  std::string where;
  for (const std::string& folder : folders) where += (where.empty() ? "" : ", ") + folder;
  error = file + " not found (looked in " + (where.empty() ? "no folder" : where) +
          "; KORVELIN_MODULE_PATH names further folders)";
  return nullptr;
}

Module::~Module() {
  if (handle_) ::dlclose(handle_);
}

void* Module::Symbol(const char* symbol) const { return ::dlsym(handle_, symbol); }

}  // namespace korvelin
