// korvelin-batch group: the group files of a result file, to the byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kGroups = std::string(KORVELIN_FIXTURES) + "/groups";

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

std::filesystem::path Temp(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / "korvelin_group_command";
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(GroupCommand, GroupFilesAreExactToTheByte) {
  for (const char* key : {"CrA", "Dw", "FfA"}) {
    const auto out = Temp(std::string(key) + ".prn");
    std::filesystem::remove(out);
    ASSERT_EQ(Group(std::string(key) + " month2.res -o '" + out.string() + "'"), 0) << key;
    EXPECT_EQ(Bytes(out), Bytes(kGroups + "/month2_" + key + ".prn")) << key;
    // The same bytes on standard output.
    const auto piped = Temp(std::string(key) + ".stdout");
    ASSERT_EQ(Group(std::string(key) + " month2.res > '" + piped.string() + "'"), 0) << key;
    EXPECT_EQ(Bytes(piped), Bytes(out)) << key;
  }
}

TEST(GroupCommand, RefusesWhatItCannotRead) {
  const auto err = Temp("stderr.txt");
  EXPECT_EQ(Group("CrA missing.res 2> '" + err.string() + "'"), 2);
  EXPECT_NE(Bytes(err).find("\"missing.res\"could not be opened"), std::string::npos);
  EXPECT_EQ(Group("Cr month2.res 2> /dev/null"), 2);
  EXPECT_EQ(Group("CrA 2> /dev/null"), 2);
}

}  // namespace
