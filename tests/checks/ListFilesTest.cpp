#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "checks/ListFiles.h"
#include "platform/Errors.h"
#include "TempFolder.h"

namespace korvelin {
namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ListFiles, WarningListWithOneWarningHasThreeLines) {
  testing::TempFolder folder;
  std::vector<std::string> lines;
  // Written by hand with LF alone: the loader takes either line end.
  Write(folder.file("Warning.lst"),
        " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:\n a warning\r\n\r\n");
  int count = 0;
  ASSERT_TRUE(LoadWarningList(lines, folder.path(), count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lines,
            (std::vector<std::string>{" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:", " a warning", ""}));

  // The next step has no warning: the header alone leaves the lines of the
  // last warning in place and the count untouched.
  Write(folder.file("Warning.lst"), " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:\r\n");
  EXPECT_FALSE(LoadWarningList(lines, folder.path(), count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lines.size(), 3u);
}

// The list writer's layout: the error list's header and empty line, and
// an empty line after every warning, however many lines it has.
TEST(ListFiles, MessagesFormattedAsTheLists) {
  const RunMessages errors{{3, MessageKind::kError, " Rainfall in season 1 must be >= 0."},
                           {3, MessageKind::kError, " Critical depth Dc must be > rootzone depth Dr."}};
  EXPECT_EQ(ErrorListLines(errors),
            (std::vector<std::string>{" THE FOLLOWING ERRORS WERE FOUND IN THE INPUT FILE:", "",
                                      " Rainfall in season 1 must be >= 0.",
                                      " Critical depth Dc must be > rootzone depth Dr."}));
  EXPECT_EQ(ErrorListLines({}).size(), 2u);

  const RunMessages warnings{{2, MessageKind::kWarning, " one\n two"}, {2, MessageKind::kWarning, " three"},
                             {5, MessageKind::kWarning, " four"}};
  EXPECT_EQ(WarningListLines(warnings),
            (std::vector<std::string>{" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:", " one", " two", "",
                                      " three", "", " four", ""}));
  EXPECT_EQ(WarningListLines({}), std::vector<std::string>{" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:"});
  EXPECT_EQ(SeriesWarningListLines(warnings),
            (std::vector<std::string>{" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:", " Time step 2:", " one",
                                      " two", "", " three", "", " Time step 5:", " four", ""}));

  // Written with CR LF, and read back by the loader as it was formatted.
  testing::TempFolder folder;
  WriteWarningList(folder.file("Warning.lst"), warnings);
  std::vector<std::string> lines;
  int count = 0;
  ASSERT_TRUE(LoadWarningList(lines, folder.path(), count));
  EXPECT_EQ(lines, WarningListLines(warnings));
  WriteErrorList(folder.file("Error.lst"), errors);
  std::ifstream in(folder.file("Error.lst"), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, " THE FOLLOWING ERRORS WERE FOUND IN THE INPUT FILE:\r\n\r\n Rainfall in season 1 must be >= "
                   "0.\r\n Critical depth Dc must be > rootzone depth Dr.\r\n");
}

TEST(ListFiles, MissingListIsAFileError) {
  testing::TempFolder folder;
  std::vector<std::string> lines;
  int count = 0;
  EXPECT_THROW(LoadErrorList(lines, folder.path(), count), FileError);
  EXPECT_THROW(LoadWarningList(lines, folder.path(), count), FileError);
}

TEST(ListFiles, PathsInTheListFolder) {
  EXPECT_EQ(ListFilePath("", "Error.lst"), "Error.lst");
  EXPECT_EQ(ListFilePath("/tmp/run", "Error.lst"), "/tmp/run/Error.lst");
  EXPECT_EQ(ListFilePath("/tmp/run/", "Warning.lst"), "/tmp/run/Warning.lst");
}

}  // namespace
}  // namespace korvelin
