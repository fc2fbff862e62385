// korvelin-batch group: the group files of a result file, to the byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

namespace {

// Holds both month2.res and the expected month2_KEY.prn files. Commands run in this folder, so the
// tests give their output files absolute paths elsewhere.
const std::string kGroups = std::string(KORVELIN_FIXTURES) + "/groups";

// Binary mode keeps the CR LF pairs that the byte comparisons and CrLfLines depend on.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the command in the fixture folder, so that the data-from line names
// the result file as given.
int Group(const std::string& arguments) {
  const std::string command = "cd '" + kGroups + "' && '" + KORVELIN_BATCH + "' group " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folder is shared by successive runs and not emptied, so a test must remove an old file
// itself where a stale one could pass for new output.
std::filesystem::path Temp(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "korvelin_group_command";
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(GroupCommand, GroupFilesAreExactToTheByte) {
  for (const char* key : {"CrA", "Dw", "FfA"}) {
    const auto out = Temp(std::string(key) + ".prn");
    // Without this, a matching file from an earlier run would hide a command that writes nothing.
    std::filesystem::remove(out);
    ASSERT_EQ(Group(std::string(key) + " month2.res -o '" + out.string() + "'"), exit_code::kDone) << key;
    EXPECT_EQ(Bytes(out), Bytes(kGroups + "/month2_" + key + ".prn")) << key;
    // The same bytes on standard output.
    const auto piped = Temp(std::string(key) + ".stdout");
    // No removal is needed here: the shell empties the target of a redirection before the command
    // starts.
    ASSERT_EQ(Group(std::string(key) + " month2.res > '" + piped.string() + "'"), exit_code::kDone) << key;
    EXPECT_EQ(Bytes(piped), Bytes(out)) << key;
  }
}

TEST(GroupCommand, RefusesWhatItCannotRead) {
  const auto err = Temp("stderr.txt");
  EXPECT_EQ(Group("CrA missing.res 2> '" + err.string() + "'"), exit_code::kUsageOrFile);
  // The match is exact, down to the missing space after the closing quote.
  EXPECT_NE(Bytes(err).find("\"missing.res\"could not be opened"), std::string::npos);
  EXPECT_EQ(Group("Cr month2.res 2> /dev/null"), exit_code::kUsageOrFile);
  EXPECT_EQ(Group("CrA 2> /dev/null"), exit_code::kUsageOrFile);
}

}  // namespace

namespace {

// Only text ended by CR LF counts as a line: "a\r\nb" gives just "a". A file whose last line lacks
// its ending therefore comes out one line short.
std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p; (p = bytes.find("\r\n", start)) != std::string::npos; start = p + 2)
    lines.push_back(bytes.substr(start, p - start));
  return lines;
}

// Runs the example data set for 12 steps of `unit` and returns the folder.
std::filesystem::path EngineRun(const std::string& unit) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvelin_group_engine_" + unit + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string input = Bytes(std::string(KORVELIN_SOURCE_DIR) + "/examples/default.inp");
  const auto at = input.find("Month");
  // An empty path tells the caller that the run could not be prepared or failed.
  if (at == std::string::npos) return {};
  // Only the first "Month" is replaced. The number of steps is not set here; it comes from the
  // example file.
  input.replace(at, 5, unit);
  std::ofstream(dir / "run.inp", std::ios::binary) << input;
  const std::string command =
      "cd '" + dir.string() + "' && '" + KORVELIN_BATCH + "' run run.inp --quiet > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return dir;
}

}  // namespace

TEST(GroupCommand, EveryGroupOfAnEngineRun) {
  for (const std::string unit : {"Month", "Week", "Day"}) {
    const auto dir = EngineRun(unit);
    ASSERT_FALSE(dir.empty()) << unit;
    for (const char* key : {"CrA", "Cxf", "Zs", "Gd", "Dw", "LrA", "RrA", "It", "FfA", "EaU", "A"}) {
      const auto out = dir / (std::string(key) + ".prn");
      const std::string command = "cd '" + dir.string() + "' && '" + KORVELIN_BATCH + "' group " + key +
                                  " run.res -o '" + out.string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << unit << " " << key;
      const auto lines = CrLfLines(Bytes(out));
      // 12 steps: 13 rows (steps 0 to 12) between the four head lines and "#".
      ASSERT_EQ(lines.size(), 18u) << unit << " " << key;
      EXPECT_EQ(lines[0], "\"Data from: run.res\"");
      // The headings are padded to six characters each, so one substr length serves all three
      // units.
      const std::string heading = unit == "Month" ? " Month" : unit == "Week" ? "  Week" : "  Day ";
      EXPECT_EQ(lines[3].substr(0, 6), heading) << key;
      for (int r = 0; r <= 12; ++r) {
        // Step number right-aligned in three characters, then four blanks: seven in all for both
        // step 5 and step 12.
        const std::string label = (r < 10 ? "  " : " ") + std::to_string(r) + "    ";
        EXPECT_EQ(lines[4 + r].substr(0, 7), label) << key;
        // After the label come columns ten characters wide. Their number differs between groups,
        // so only the multiple of ten is checked.
        EXPECT_EQ((lines[4 + r].size() - 7) % 10, 0u) << key << " " << r;
      }
      EXPECT_EQ(lines[17], "#");
    }
  }
}
