// Read-only folders and files as an unprivileged user, symbolic links,
// permissions and owners: what a save over a user's file keeps.
#include <gtest/gtest.h>

#include <pwd.h>
#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <iostream>

#include "FilesSupport.h"
#include "SaveCases.h"

namespace korvelin::files_test {
namespace {

// With `follow` left true a symbolic link reports on the file it finally names; false would report
// on the link itself. A failed call throws, so a missing file cannot pass for one with inode 0 or
// mode 0.
struct stat StatOf(const std::string& path, bool follow = true) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    throw std::runtime_error("cannot stat " + path);
  return st;
}

// The mode is set after the owner because changing the owner may clear the set-user and set-group
// bits. Without root this works only for files the caller already owns, given back to the caller.
void Own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  if (::chown(path.c_str(), uid, gid) != 0 || ::chmod(path.c_str(), mode) != 0)
    throw std::runtime_error("cannot set the owner of " + path);
}

// korvelin-batch copied to a folder every user can enter (the build tree
// may lie under one that the nobody user cannot), run as that user: root
// would ignore every permission.
TEST(Permissions, ReadOnlyFoldersAndFilesAsAnUnprivilegedUser) {
  const passwd* nobody = ::getpwnam("nobody");
  const group* nogroup = ::getgrnam("nogroup");
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && (!nobody || !nogroup || !std::filesystem::exists("/usr/bin/setpriv")))
    GTEST_SKIP() << "no nobody user, nogroup group or setpriv";
  // The two lookups above are dereferenced only when running as root, where the skip has ruled out
  // null. Otherwise the test's own ids serve and setpriv is not needed.
  const uid_t user = asRoot ? nobody->pw_uid : ::geteuid();
  const gid_t userGroup = asRoot ? nogroup->gr_gid : ::getegid();
  std::cout << (asRoot ? "[ as the nobody user through setpriv ]" : "[ as the unprivileged user running the test ]")
            << std::endl;

  Scratch scratch;  // root's: expected contents and the programs' output
  Scratch base;
  // mkdtemp makes the folder 0700, which would stop the other user from reaching the program. With
  // 0755 that user can enter and read but not write.
  Own(base.path(), ::geteuid(), ::getegid(), 0755);
  const std::string batch = base.file("korvelin-batch");
  std::filesystem::copy_file(KORVELIN_BATCH, batch);
  Own(batch, ::geteuid(), ::getegid(), 0755);
  const std::string result = base.file("month2.res");
  std::filesystem::copy_file(std::string(KORVELIN_FIXTURES) + "/groups/month2.res", result);
  Own(result, ::geteuid(), ::getegid(), 0644);

  // Gives the program's stderr followed by its exit code, so a result of exactly "exit 0" also
  // proves that nothing was written to stderr. RunProgram opens the output files before setpriv
  // changes the user, so that user needs no access to `scratch`.
  auto runAsUser = [&](std::vector<std::string> args) {
    std::vector<std::string> argv;
    if (asRoot) argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    argv.push_back(batch);
    argv.insert(argv.end(), args.begin(), args.end());
    const Outcome o = RunProgram(argv, scratch.path());
    return o.err + "exit " + std::to_string(o.exit);
  };
  struct Command {
    const char* name;
    std::function<std::string(const std::string& path)> run;
    int failureExit;
  };
  const Command commands[] = {
      // --force: the cases replace a file of the user's where they may.
      {"defaults", [&](const std::string& path) { return runAsUser({"defaults", path, "--force", "--title1", "New"}); },
       batch::exit_code::kUsageOrFile},
      {"group", [&](const std::string& path) { return runAsUser({"group", "CrA", result, "-o", path, "--force"}); },
       batch::exit_code::kUsageOrFile},
  };

  struct Case {
    const char* name;
    bool folderWritable;
    bool fileExists;
    bool fileWritable;
    bool saved;
    bool inPlace;  // the same file (inode) written over
  };
  // The third case is refused although a writable folder would allow a rename over the file: the
  // file's own permission decides. In the fourth no new file can be created beside the old one, so
  // the old inode is written over; in the fifth it is replaced and the inode changes.
  const Case cases[] = {
      {"read-only folder, new file", false, false, false, false, false},
      {"read-only folder, read-only file", false, true, false, false, false},
      {"writable folder, read-only file", true, true, false, false, false},
      {"read-only folder, writable file", false, true, true, true, true},
      {"writable folder, writable file", true, true, true, true, false},
  };
  const std::string old = "old contents the user keeps\r\n";
  const std::string expectedFolder = base.file("expected");
  // The user must own this folder, as the reference output is made by the same command under the
  // same user.
  std::filesystem::create_directory(expectedFolder);
  Own(expectedFolder, user, userGroup, 0755);
  // Counts on across both commands, so the ten runs use case1 to case10 and none finds files of an
  // earlier one.
  int n = 0;
  for (const Command& command : commands) {
    // What the command writes where it may.
    const std::string expectedName = expectedFolder + "/" + command.name;
    ASSERT_EQ(command.run(expectedName), "exit 0");
    const std::string expected = ReadBytes(expectedName);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command.name) + ": " + c.name);
      const std::string folder = base.file("case" + std::to_string(++n));
      std::filesystem::create_directory(folder);
      const std::string path = folder + "/user.file";
      if (c.fileExists) {
        WriteBytes(path, old);
        // A file of the user's own, or of another user's.
        if (c.fileWritable) Own(path, user, userGroup, 0644);
        else Own(path, user, userGroup, 0444);
      }
      // Folder permissions come after the file is made, since without root a read-only folder
      // would refuse the file too. Under root, a folder owned by root with 0755 is already
      // read-only for nobody.
      if (c.folderWritable) Own(folder, user, userGroup, 0755);
      else Own(folder, ::geteuid(), ::getegid(), 0755);
      // Without root the user owns the folder, and 0755 would leave it writable, so the write bits
      // must go. The Scratch destructor adds the owner's rights again before removing it.
      if (!asRoot && !c.folderWritable) Own(folder, user, userGroup, 0555);
      // The 0 for an absent file is never compared: both cases that expect a save start with an
      // existing file.
      const ino_t inode = c.fileExists ? StatOf(path).st_ino : 0;

      const std::string told = command.run(path);
      if (c.saved) {
        EXPECT_EQ(told, "exit 0");
        EXPECT_EQ(ReadBytes(path), expected);
        EXPECT_EQ(StatOf(path).st_ino == inode, c.inPlace);
        EXPECT_EQ(StatOf(path).st_mode & 07777, 0644u);
        EXPECT_EQ(StatOf(path).st_uid, user);
      } else {
        // The whole text is compared, so any additional line on stderr fails the case as well.
        EXPECT_EQ(told, CouldNotOpen(path) + "\nexit " + std::to_string(command.failureExit));
        if (c.fileExists) EXPECT_EQ(ReadBytes(path), old);
        else EXPECT_FALSE(std::filesystem::exists(path));
      }
      EXPECT_EQ(Names(folder), c.fileExists || c.saved ? std::vector<std::string>{"user.file"}
                                                        : std::vector<std::string>{});
    }
  }
}

TEST(Permissions, LinksArefollowedAndModesKept) {
  Scratch scratch;
  const std::string real = scratch.file("real");
  std::filesystem::create_directory(real);
  const std::string target = real + "/data.inp";
  WriteBytes(target, "old\r\n");
  ::chmod(target.c_str(), 0640);
  // Relative targets are resolved from the folder of the link, so this leads to data.inp inside
  // `real`. chain.inp reaches the same file through two links.
  std::filesystem::create_symlink("real/data.inp", scratch.file("link.inp"));
  std::filesystem::create_symlink("link.inp", scratch.file("chain.inp"));
  std::filesystem::create_symlink("real/absent.inp", scratch.file("dangling.inp"));

  const std::vector<SaveCase> cases = SaveCases();
  // A reference into `cases`, which must therefore stay a named vector that outlives it.
  const SaveCase& input = cases[0];
  for (const char* name : {"link.inp", "chain.inp"}) {
    SCOPED_TRACE(name);
    // Puts the old contents back so the second round cannot pass on what the first one saved.
    // Truncating an existing file leaves its mode at 0640.
    WriteBytes(target, "old\r\n");
    ASSERT_EQ(input.save(scratch.file(name), Version::kNew, "", scratch.path()), "");
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.file("link.inp")));
    EXPECT_EQ(std::filesystem::read_symlink(scratch.file("link.inp")), "real/data.inp");
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.file("chain.inp")));
    EXPECT_EQ(ReadBytes(target).substr(0, 10), "New data, ");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
  }
  // A link to nothing: the file it names is created, the link stays.
  ASSERT_EQ(input.save(scratch.file("dangling.inp"), Version::kNew, "", scratch.path()), "");
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.file("dangling.inp")));
  EXPECT_EQ(ReadBytes(real + "/absent.inp"), ReadBytes(target));
  // The listing would also show a temporary file left beside the target.
  EXPECT_EQ(Names(real), (std::vector<std::string>{"absent.inp", "data.inp"}));

  // A loop of links is refused, and nothing is created.
  std::filesystem::create_symlink("loop2", scratch.file("loop1"));
  std::filesystem::create_symlink("loop1", scratch.file("loop2"));
  try {
    WriteFileReplacing(scratch.file("loop1"), "x");
    ADD_FAILURE() << "a loop of links was written";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.code(), ELOOP);
    EXPECT_FALSE(e.opened());
  }
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.file("loop1")));

  // A new file takes the permissions of the user's mask; an existing one
  // keeps its own, set-group bit included.
  const mode_t mask = ::umask(027);
  // A request for 0666 under mask 027 leaves 0640. The mask belongs to the whole process, so it is
  // put back directly after this write.
  WriteFileReplacing(scratch.file("new.txt"), "new");
  ::umask(mask);
  EXPECT_EQ(StatOf(scratch.file("new.txt")).st_mode & 07777, 0640u);
  ::chmod(scratch.file("new.txt").c_str(), 02604);
  // Mode 02604 denies the group what it grants to others, which no usual mask gives a new file, so
  // finding it afterwards shows that it was carried over.
  WriteFileReplacing(scratch.file("new.txt"), "newer");
  EXPECT_EQ(StatOf(scratch.file("new.txt")).st_mode & 07777, 02604u);

  // A device is written where it is, never replaced.
  WriteFileReplacing("/dev/null", "nothing");
  // Root could rename a regular file over the device, and this check would then fail.
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
  // A folder given as the file.
  try {
    WriteFileReplacing(real, "x");
    ADD_FAILURE() << "a folder was written";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.code(), EISDIR);
  }
}

TEST(Permissions, TheOwnerIsKeptWhereAllowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no nobody user";
  Scratch scratch;
  const std::string path = scratch.file("theirs.prn");
  WriteBytes(path, "old\r\n");
  Own(path, nobody->pw_uid, nobody->pw_gid, 0664);
  // Taken before the save, to show below that the owner and mode belong to a new inode. Root
  // created that one, so finding nobody as its owner means the ownership was handed over.
  const ino_t inode = StatOf(path).st_ino;
  WriteFileReplacing(path, "new\r\n");
  EXPECT_NE(StatOf(path).st_ino, inode);  // replaced, not written over
  EXPECT_EQ(StatOf(path).st_uid, nobody->pw_uid);
  EXPECT_EQ(StatOf(path).st_gid, nobody->pw_gid);
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0664u);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
}

}  // namespace
}  // namespace korvelin::files_test
