// korvelin-batch graph: the bitmap of an output group's graph.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened comes back as an empty string, not as an error, so callers check
// the size or search for an expected text.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// File names in `arguments` are relative to `folder`. They go to the shell unquoted so that
// redirections such as "2> err.txt" work.
int Batch(const fs::path& folder, const std::string& arguments) {
  const std::string command = "cd '" + folder.string() + "' && '" + KORVELIN_BATCH + "' " + arguments;
  const int status = std::system(command.c_str());
  // WEXITSTATUS has a meaning only after a normal exit; -1 cannot equal a real exit status, which
  // lies in 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path TempDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("korvelin_graph_command_" + std::to_string(::getpid())) / name;
  // Leftovers go first, so a file found here later was made by this test.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A 24-bit BMP: its size and the colour of a pixel (x, y from the top left).
struct Bitmap {
  std::string bytes;
  // Little-endian, and the casts stop bytes above 127 from turning negative: E6 02 00 00 gives 230
  // + 2 * 256 = 742. The caller must know that four bytes exist from `at`.
  int U32(size_t at) const {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
           static_cast<unsigned char>(bytes[at + 2]) << 16 | static_cast<unsigned char>(bytes[at + 3]) << 24;
  }
  int Width() const { return U32(18); }
  int Height() const { return U32(22); }
  int Bits() const { return static_cast<unsigned char>(bytes[28]); }
  // "r,g,b"
  std::string Pixel(int x, int y) const {
    // Rows are padded to a multiple of 4 bytes: 742 pixels take 2226 bytes, stored as 2228.
    const int row = (Width() * 3 + 3) / 4 * 4;
    // Rows are stored bottom up, so y = 0 is the last one; within a pixel the order is blue,
    // green, red.
    const size_t at = U32(10) + static_cast<size_t>(Height() - 1 - y) * row + x * 3;
    return std::to_string(static_cast<unsigned char>(bytes[at + 2])) + "," +
           std::to_string(static_cast<unsigned char>(bytes[at + 1])) + "," +
           std::to_string(static_cast<unsigned char>(bytes[at]));
  }
  bool AnyInColumn(int x, int y0, int y1, const std::string& colour) const {
    for (int y = y0; y <= y1; ++y)
      if (Pixel(x, y) == colour) return true;
    return false;
  }
};

TEST(GraphCommand, DrawsTheGroupIntoA24BitBitmap) {
  const fs::path dir = TempDir("draw");
  fs::copy_file(std::string(KORVELIN_FIXTURES) + "/groups/month2.res", dir / "month2.res");
  ASSERT_EQ(Batch(dir, "graph CrA month2.res crA.bmp 2> /dev/null"), exit_code::kDone);
  Bitmap bmp{Bytes(dir / "crA.bmp")};
  // The two BMP headers take 14 + 40 bytes. Stopping here keeps the header reads below in bounds
  // when the file is absent or cut short.
  ASSERT_GT(bmp.bytes.size(), 54u);
  EXPECT_EQ(bmp.bytes.substr(0, 2), "BM");
  EXPECT_EQ(bmp.Width(), 742);
  EXPECT_EQ(bmp.Height(), 447);
  EXPECT_EQ(bmp.Bits(), 24);
  EXPECT_EQ(bmp.Pixel(2, 2), "255,255,255");
  EXPECT_EQ(bmp.Pixel(70, 200), "0,0,255");   // value axis
  EXPECT_EQ(bmp.Pixel(400, 370), "0,0,255");  // time axis
  // Three blocks at x 270, 470, 670; plot 0..16. CrU (red) runs from 6 to
  // 12.3: y 258 to 139, through y 198.5 at x 370. CrA (blue) from 4 to
  // 4.25: y 295 to 290. CrB does not apply: nothing green.
  EXPECT_TRUE(bmp.AnyInColumn(370, 196, 201, "255,0,0"));
  EXPECT_TRUE(bmp.AnyInColumn(370, 290, 295, "0,0,255"));
  int green = 0;
  // The scan starts just right of the value axis at x 70 and ends above the time axis at y 370.
  for (int x = 71; x < 670; ++x)
    for (int y = 90; y < 370; ++y) green += bmp.Pixel(x, y) == "0,128,0";
  EXPECT_EQ(green, 0);
}

TEST(GraphCommand, NoDataAndUnreadableFiles) {
  const fs::path dir = TempDir("nodata");
  fs::copy_file(std::string(KORVELIN_FIXTURES) + "/inputs/default.inp", dir / "default.inp");
  ASSERT_EQ(Batch(dir, "run default.inp --quiet > /dev/null 2>&1"), exit_code::kDone);
  // The default data set never puts water above the surface: no salt is stored there.
  EXPECT_EQ(Batch(dir, "graph Zs default.res zs.bmp 2> err.txt"), exit_code::kRefused);
  EXPECT_NE(Bytes(dir / "err.txt").find("Only zero data present. Graph is not made"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "zs.bmp"));
  // The same result file still draws another group, so the refusal above belongs to the group's
  // data.
  EXPECT_EQ(Batch(dir, "graph Dw default.res dw.bmp 2> /dev/null"), exit_code::kDone);
  EXPECT_EQ(Bitmap{Bytes(dir / "dw.bmp")}.Bits(), 24);

  EXPECT_EQ(Batch(dir, "graph CrA missing.res out.bmp 2> err.txt"), exit_code::kUsageOrFile);
  EXPECT_NE(Bytes(dir / "err.txt").find("could not be opened"), std::string::npos);
  // A key must match in full: "Cr" does not stand for CrA.
  EXPECT_EQ(Batch(dir, "graph Cr default.res out.bmp 2> /dev/null"), exit_code::kUsageOrFile);
  EXPECT_EQ(Batch(dir, "graph CrA default.res 2> /dev/null"), exit_code::kUsageOrFile);
  EXPECT_EQ(Batch(dir, "graph CrA default.res no-such-folder/out.bmp 2> err.txt"), exit_code::kUsageOrFile);
  EXPECT_NE(Bytes(dir / "err.txt").find("No such file or directory"), std::string::npos);
  // Covers the missing.res and Cr commands above, which both named this file.
  EXPECT_FALSE(fs::exists(dir / "out.bmp"));
}

}  // namespace
