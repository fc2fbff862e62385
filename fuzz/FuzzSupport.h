#pragma once
// What the fuzz targets share: a private scratch folder per process (the
// readers take file names, so every input is written to a file first), a
// check that aborts so that libFuzzer and the seed replay both report it,
// and a canvas that only keeps its coordinates in range checks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/DataMod.h"
#include "graphics/Canvas.h"
#include "graphics/DrawGraph.h"

namespace korvelin::fuzz {

// A folder of this process only: parallel fuzz jobs never share a file.
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("korvelin-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return folder;
}

inline std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = (ScratchFolder() / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

// A broken invariant: print what broke and abort (libFuzzer saves the input).
#define KORVELIN_FUZZ_CHECK(cond)                                                    \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

// The canvas of the graph checks.
using korvelin::NullCanvas;

}  // namespace korvelin::fuzz
