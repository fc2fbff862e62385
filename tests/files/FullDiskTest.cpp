// Saves over an existing file on a full disk, and every other failure of the
// replacing write: the user's old file stays byte for byte, no temporary
// file is left, and the message names the file and the system's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "FilesSupport.h"
#include "SaveCases.h"

namespace korvelin::files_test {
namespace {

TEST(FullDisk, FailedSavesKeepTheOldFile) {
  Scratch scratch;  // for the expected contents and the programs' output
  Scratch diskFolder;
  SmallDisk disk;
  const bool mounted = disk.Mount(diskFolder.path(), 64 * 1024);
  // On a real full disk the failing write is the kernel's; where mounting
  // is refused, the fault seam makes the first write of the save fail.
  const std::string fault = mounted ? "" : "write:1:ENOSPC";
  std::cout << (mounted ? "[ full disk: a 64 KB tmpfs in the test's own mount namespace ]"
                        : "[ full disk: the fault seam (mounting refused: " + disk.why() + ") ]")
            << std::endl;
  RecordProperty("full_disk", mounted ? "tmpfs" : "fault seam");

  const std::string reason = std::strerror(ENOSPC);
  ASSERT_EQ(reason, "No space left on device");
  const std::string filler = diskFolder.file("filler");

  for (const SaveCase& c : SaveCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = diskFolder.file(c.file);
    const std::string expectedNew = scratch.file(c.file);
    ASSERT_EQ(c.save(expectedNew, Version::kNew, "", scratch.path()), "");
    ASSERT_EQ(c.save(path, Version::kOld, "", scratch.path()), "");
    const std::string old = ReadBytes(path);
    ASSERT_NE(old, ReadBytes(expectedNew));

    if (mounted) Fill(filler);
    EXPECT_EQ(c.save(path, Version::kNew, fault, scratch.path()), c.writeFailed(path, reason));
    EXPECT_EQ(ReadBytes(path), old);
    std::vector<std::string> names = Names(diskFolder.path());
    std::erase(names, std::string("filler"));
    EXPECT_EQ(names, std::vector<std::string>{c.file}) << "a temporary file was left";

    // Once there is room, the same save gives the whole new file.
    std::filesystem::remove(filler);
    EXPECT_EQ(c.save(path, Version::kNew, "", scratch.path()), "");
    EXPECT_EQ(ReadBytes(path), ReadBytes(expectedNew));
    std::filesystem::remove(path);
  }
}

// Every step of the replacing write failing in turn, through the seam: what
// the user is told, and the old file untouched.
TEST(FullDisk, EveryFailingStepKeepsTheOldFile) {
  struct Fault {
    const char* spec;
    int error;         // what the message says
    bool opened;       // the file was opened before the failure
  };
  const Fault faults[] = {
      {"open:1", EACCES, false},          {"write:1", ENOSPC, true}, {"write:1:EDQUOT", EDQUOT, true},
      {"write:1:EIO", EIO, true},         {"fsync:1", EIO, true},    {"fsync:1:ENOSPC", ENOSPC, true},
      {"rename:1:EIO", EIO, true},        {"rename:1:EROFS", EROFS, true},
  };
  for (const SaveCase& c : SaveCases()) {
    for (const Fault& f : faults) {
      SCOPED_TRACE(std::string(c.name) + ", " + f.spec);
      Scratch scratch;
      const std::string path = scratch.file(c.file);
      ASSERT_EQ(c.save(path, Version::kOld, "", scratch.path()), "");
      const std::string old = ReadBytes(path);
      const std::string told = c.save(path, Version::kNew, f.spec, scratch.path());
      EXPECT_EQ(told, f.opened ? c.writeFailed(path, std::strerror(f.error)) : c.openFailed(path));
      EXPECT_EQ(ReadBytes(path), old);
      EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{c.file}) << "a temporary file was left";
    }
  }
}

TEST(FullDisk, TheSeamCountsCallsAndRefusesWhatItDoesNotKnow) {
  Scratch scratch;
  const std::string path = scratch.file("a.txt");
  // The second write fails: the first file is saved, the second is not.
  ASSERT_TRUE(SetFileFault("write:2"));
  WriteFileReplacing(path, "first");
  try {
    WriteFileReplacing(path, "second, longer");
    ADD_FAILURE() << "the second write did not fail";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": No space left on device");
    EXPECT_EQ(e.code(), ENOSPC);
    EXPECT_TRUE(e.opened());
    EXPECT_EQ(e.path(), path);
  }
  EXPECT_EQ(ReadBytes(path), "first");
  EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"a.txt"});
  // Only the second call fails.
  WriteFileReplacing(path, "third");
  EXPECT_EQ(ReadBytes(path), "third");
  for (const char* bad : {"write", "write:0", "write:x", "seek:1", "write:1:EPIPE", "write:1:"})
    EXPECT_FALSE(SetFileFault(bad)) << bad;
  EXPECT_TRUE(SetFileFault(""));
}

}  // namespace
}  // namespace korvelin::files_test
