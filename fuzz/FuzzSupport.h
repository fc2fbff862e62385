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

// Draws nothing; measures texts as a fixed-pitch font would.
class NullCanvas : public Canvas {
 public:
  int Width() const override { return 742; }
  int Height() const override { return 447; }
  void SetPenColour(Rgb) override {}
  void SetPenWidth(int) override {}
  void SetBrushColour(Rgb) override {}
  void SetFontColour(Rgb) override {}
  void SetFontBold(bool) override {}
  void SetFontName(const std::string&) override {}
  void SetFontSize(int) override {}
  void FillRect(int, int, int, int) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void TextOut(int, int, const std::string&) override {}
  int TextWidth(const std::string& text) override { return 7 * static_cast<int>(text.size()); }
  int TextHeight(const std::string&) override { return 13; }
};

}  // namespace korvelin::fuzz
