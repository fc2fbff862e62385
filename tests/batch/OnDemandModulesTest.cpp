// The headless batch maps no GUI library: the pictures are the on-demand
// module libkorvelin-pictures.so, opened only by the commands that save
// pictures, and found beside the program or in the installed module folder.
// What a process has loaded is read from its own memory map at the end of
// the command (KORVELIN_MAPS_AT_EXIT), not from ldd.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/Process.h"

namespace {

namespace fs = std::filesystem;
using korvelin::testing::ReadAll;
namespace process = korvelin::testing;

fs::path ScratchRoot() { return fs::temp_directory_path() / ("korvelin_modules_" + std::to_string(::getpid())); }

// The installed layout copies the program and its modules (about 150 MB a
// run): the process's folder goes when its tests are done, or repeated runs
// fill the disk.
class RemoveScratch : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(ScratchRoot(), ignored);
  }
};
[[maybe_unused]] ::testing::Environment* const kRemoveScratch = ::testing::AddGlobalTestEnvironment(new RemoveScratch);

fs::path TempDir(const std::string& name) {
  const fs::path dir = ScratchRoot() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The shared objects a command of `program` had mapped when it was done.
std::vector<std::string> MappedLibraries(const std::string& program, std::vector<std::string> arguments,
                                         const fs::path& folder, int* code = nullptr) {
  const std::string maps = (folder / "maps.txt").string();
  arguments.insert(arguments.begin(), program);
  const auto r = process::Run(arguments, folder.string(), folder.string(), {"KORVELIN_MAPS_AT_EXIT=" + maps});
  if (code) *code = r.code;
  std::vector<std::string> libraries;
  const std::string text = ReadAll(maps);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (const auto slash = line.find('/'); slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
      const std::string path = line.substr(slash);
      if (libraries.empty() || libraries.back() != path) libraries.push_back(path);
    }
    at = end + 1;
  }
  return libraries;
}

bool Maps(const std::vector<std::string>& libraries, const std::string& part) {
  for (const auto& l : libraries)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

TEST(OnDemandModules, CommandsThatDrawNothingMapNoQtAndGraphMapsQtGui) {
  const fs::path dir = TempDir("maps");
  fs::copy_file(KORVELIN_SOURCE_DIR "/examples/default.inp", dir / "default.inp");
  int code = -1;
  const auto run = MappedLibraries(KORVELIN_BATCH, {"run", "default.inp", "--quiet"}, dir, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(Maps(run, "libstdc++")) << "the memory map was not read";
  for (const char* gui : {"libQt6Gui", "libQt6Svg", "libQt6DBus", "libQt6Core", "libX11", "libEGL", "libfontconfig"})
    EXPECT_FALSE(Maps(run, gui)) << "run maps " << gui;
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--version"}, {"symbols"}, {"defaults", "d.inp"}}) {
    const auto libraries = MappedLibraries(KORVELIN_BATCH, words, dir, &code);
    EXPECT_EQ(code, 0) << words[0];
    EXPECT_FALSE(Maps(libraries, "libQt6")) << words[0] << " maps Qt";
  }
#ifdef KORVELIN_HAVE_QTGUI
  // The method sees a GUI library where there is one.
  const auto graph = MappedLibraries(KORVELIN_BATCH, {"graph", "CrA", "default.res", "cra.svg"}, dir, &code);
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(Maps(graph, "libQt6Gui"));
  EXPECT_TRUE(Maps(graph, "libkorvelin-pictures.so"));
#endif
}

#ifdef KORVELIN_HAVE_QTGUI
// The program copied alone, and copied with its module in the installed
// layout (BINDIR beside lib/<triplet>/korvelin), as the Debian package puts
// them.
TEST(OnDemandModules, TheModuleIsFoundInTheInstalledLayoutAndItsAbsenceIsSaid) {
  struct Case {
    const char* name;
    bool withModule;
  };
  for (const Case c : {Case{"alone", false}, Case{"installed", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path root = TempDir(c.name);
    fs::create_directories(root / "bin");
    const fs::path program = root / "bin" / "korvelin-batch";
    fs::copy_file(KORVELIN_BATCH, program);
    if (c.withModule) {
      const fs::path modules = root / "bin" / KORVELIN_MODULE_DIR_FROM_PROGRAM;
      fs::create_directories(modules);
      fs::copy_file(KORVELIN_PICTURES_MODULE, modules / "libkorvelin-pictures.so");
    }
    fs::copy_file(KORVELIN_SOURCE_DIR "/examples/default.inp", root / "default.inp");
    const auto run = process::Run({program.string(), "run", "default.inp", "--quiet"}, root.string(), root.string());
    ASSERT_EQ(run.code, 0) << run.err;  // a run needs no module
    const auto graph = process::Run({program.string(), "graph", "CrA", "default.res", "cra.png"}, root.string(), root.string());
    if (c.withModule) {
      EXPECT_EQ(graph.code, 0) << graph.err;
      EXPECT_GT(fs::file_size(root / "cra.png"), 1000u);
    } else {
      EXPECT_EQ(graph.code, 2);
      EXPECT_NE(graph.err.find("korvelin-batch: graphs are drawn by the pictures module: libkorvelin-pictures.so not found"), std::string::npos)
          << graph.err;
      EXPECT_FALSE(fs::exists(root / "cra.png"));
    }
  }
}
#endif

}  // namespace
