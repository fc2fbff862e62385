#include <gtest/gtest.h>

#include <fstream>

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
  TDataMod data;
  // Written by hand with LF alone: the loader takes either line end.
  Write(folder.file("Warning.lst"),
        " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:\n a warning\r\n\r\n");
  int count = 0;
  ASSERT_TRUE(LoadWarningList(data, folder.path(), count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(data.WarningLines,
            (LineSet{" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:", " a warning", ""}));

  // The next step has no warning: the header alone leaves the lines of the
  // last warning in place and the count untouched.
  Write(folder.file("Warning.lst"), " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:\r\n");
  EXPECT_FALSE(LoadWarningList(data, folder.path(), count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(data.WarningLines.size(), 3u);
}

TEST(ListFiles, MissingListIsAFileError) {
  testing::TempFolder folder;
  TDataMod data;
  int count = 0;
  EXPECT_THROW(LoadErrorList(data, folder.path(), count), FileError);
  EXPECT_THROW(LoadWarningList(data, folder.path(), count), FileError);
}

TEST(ListFiles, PathsInTheListFolder) {
  EXPECT_EQ(ListFilePath("", "Error.lst"), "Error.lst");
  EXPECT_EQ(ListFilePath("/tmp/run", "Error.lst"), "/tmp/run/Error.lst");
  EXPECT_EQ(ListFilePath("/tmp/run/", "Warning.lst"), "/tmp/run/Warning.lst");
}

}  // namespace
}  // namespace korvelin
