/*
 * Runs the defaults command through the shell and compares the files it writes byte for byte with
 * a stored data set. Each test has a folder of its own, made before it and removed after it, which
 * also receives the program's standard error. Besides the normal output, the tests cover paths
 * that cannot be written and calls that must be refused before a file is created.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

namespace fs = std::filesystem;

namespace {

const std::string kExample = std::string(KORVELIN_FIXTURES) + "/inputs/default.inp";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Single quotes keep every argument one word for the shell.
std::string Quote(const std::string& s) {
  std::string q = "'";
  // A quote inside the text closes the quoted part, adds an escaped quote and opens a new part:
  // it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Outcome {
  int exit;
  std::string err;
};

class DefaultsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korvelin_defaults_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier process could have the same name; its
    // files would upset the checks that a file does not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Every call overwrites stderr.txt, so the text is read at once into the outcome.
  Outcome Batch(const std::vector<std::string>& args) {
    std::string cmd = Quote(KORVELIN_BATCH) + " defaults";
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " 2>" + Quote(Path("stderr.txt"));
    const int status = std::system(cmd.c_str());
    // An exit code exists only after a normal end; -1 stands for the rest, such as a signal, and
    // matches no expected code.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(Path("stderr.txt"))};
  }

  fs::path dir_;
};

TEST_F(DefaultsCommandTest, WritesTheDefaultDataSet) {
  const std::string golden = ReadBytes(kExample);
  const Outcome titled = Batch({Path("a.inp"), "--title1", "Example data", "--title2",
                                "Defaults of the Input page"});
  EXPECT_EQ(titled.exit, exit_code::kDone) << titled.err;
  EXPECT_EQ(titled.err, "");
  EXPECT_EQ(ReadBytes(Path("a.inp")), golden);

  // Without titles the first two lines are empty; options may come first.
  const Outcome plain = Batch({"--title2", "", Path("b.inp")});
  EXPECT_EQ(plain.exit, exit_code::kDone) << plain.err;
  // The two title lines are cut off at the first numbered heading, and two empty lines take their
  // place in the comparison.
  const std::string rest = golden.substr(golden.find("1.      Area"));
  EXPECT_EQ(ReadBytes(Path("b.inp")), "\r\n\r\n" + rest);
}

TEST_F(DefaultsCommandTest, TheShippedExampleIsTheDefaultDataSet) {
  EXPECT_EQ(ReadBytes(std::string(KORVELIN_SOURCE_DIR) + "/examples/default.inp"),
            ReadBytes(kExample));
}

TEST_F(DefaultsCommandTest, AFileThatCannotBeWrittenFails) {
  const std::string name = Path("no/such/folder/x.inp");
  const Outcome o = Batch({name});
  EXPECT_NE(o.exit, exit_code::kDone);
  EXPECT_NE(o.err.find("\"" + name + "\"could not be opened"), std::string::npos) << o.err;
  // This Linux device can be opened, but writing to it fails as on a full disk. It tests a failure
  // after opening, and is skipped where the device does not exist.
  if (fs::exists("/dev/full")) {
    const Outcome full = Batch({"/dev/full"});
    EXPECT_NE(full.exit, exit_code::kDone);
    EXPECT_NE(full.err.find("/dev/full"), std::string::npos) << full.err;
  }
}

TEST_F(DefaultsCommandTest, BadUsageExitsWith2AndShowsTheUsage) {
  // In turn: no file, an option without its value, an unknown option, a second file, and a title
  // whose line break would add a line to the file.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {Path("a.inp"), "--title1"},
      {Path("a.inp"), "--colour", "red"},
      {Path("a.inp"), Path("b.inp")},
      {Path("a.inp"), "--title1", "two\nlines"},
  };
  for (const auto& args : cases) {
    const Outcome o = Batch(args);
    EXPECT_EQ(o.exit, exit_code::kUsageOrFile) << args.size() << " arguments";
    EXPECT_NE(o.err.find("Usage: korvelin-batch defaults OUT.inp"), std::string::npos) << o.err;
  }
  // Four of the cases name a.inp, so its absence shows that the words are checked before the file
  // is opened.
  EXPECT_FALSE(fs::exists(Path("a.inp")));
}

}  // namespace
