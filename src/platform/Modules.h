#pragma once
// On-demand modules: the parts of the program that only a few commands need
// (the pictures, which need Qt Gui and Qt SVG; the GIS regions, which need
// GDAL) live in shared modules beside the program and are opened the first
// time a command asks for them. Every other command then starts without
// mapping their libraries, and a headless machine needs none of them.
//
// The module NAME is the file libkorvelin-NAME.so, looked for
//   1. in the folder of the running program (the build tree: CMake puts
//      every module beside korvelin-batch, see korvelin_on_demand_module in
//      the top CMakeLists.txt);
//   2. in the installed module folder, lib/<triplet>/korvelin, found from the
//      program's own folder (BINDIR), so that a package installed under any
//      prefix finds its own modules (/usr/lib/<triplet>/korvelin for the
//      Debian package);
//   3. by the dynamic loader's own search (LD_LIBRARY_PATH, the cache).
//
// A module exports one C function, `korvelin_module_NAME`, which returns its
// table of functions. The table's first member is the program version the
// module was built with (KORVELIN_VERSION): a module of another build is
// refused, since the table's layout is that build's.
//
// To add a module: write the table (a struct of function pointers whose
// first member is `const char* version`), an `extern "C"` entry in the
// module's own source, build it with korvelin_on_demand_module(TARGET NAME)
// and call LoadModule<Table>("NAME", why) where the command needs it.
#include <string>

namespace korvelin {

// The entry function `symbol` of module `name`, opened once per process and
// kept open; null with the reason in `why` when the module or its entry
// cannot be found or opened.
void* ModuleEntry(const std::string& name, const std::string& symbol, std::string& why);

// The folders a module is looked for in, in order (the loader's own search
// comes after them).
std::string ModuleSearchText(const std::string& name);

// The table of module `name`, or null with the reason in `why`. `version` is
// the version the program was built with; a table of another version is
// refused.
template <class Table>
const Table* LoadModule(const std::string& name, const char* version, std::string& why) {
  void* entry = ModuleEntry(name, "korvelin_module_" + name, why);
  if (!entry) return nullptr;
  const Table* table = reinterpret_cast<const Table* (*)()>(entry)();
  if (!table || std::string(table->version) != version) {
    why = "libkorvelin-" + name + ".so was built for version " + (table ? table->version : "?") +
          ", this program is " + version;
    return nullptr;
  }
  return table;
}

}  // namespace korvelin
