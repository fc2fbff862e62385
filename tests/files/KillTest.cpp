// A save killed at any moment leaves the old file or the new one, never a
// cut or mixed file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "FilesSupport.h"
#include "platform/Files.h"
#include "helpers/SaveVersions.h"
#include "platform/Dialogs.h"

namespace korvelin::files_test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kKills = 40;  // the sanitizers slow every start of the loop
#else
constexpr int kKills = 200;
#endif

TEST(Kill, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewFile) {
  Scratch scratch;
  const std::string result = std::string(KORVELIN_FIXTURES) + "/groups/month2.res";
  const std::string input = scratch.file("data.inp"), group = scratch.file("group.prn");

  // The bytes of both versions, saved by the same code in this process.
  ScriptedDialogs dialogs;
  TDataMod versions[2];
  TOutputGroup groups[2];
  std::string inputBytes[2], groupBytes[2];
  for (int v = 0; v < 2; ++v) {
    ASSERT_TRUE(PrepareVersion(versions[v], groups[v], v, result, dialogs));
    ASSERT_TRUE(SaveVersion(versions[v], groups[v], input, group, dialogs));
    inputBytes[v] = ReadBytes(input);
    groupBytes[v] = ReadBytes(group);
  }
  ASSERT_NE(inputBytes[0], inputBytes[1]);
  ASSERT_NE(groupBytes[0], groupBytes[1]);

  // Each kill falls at a random moment of one of the first three saves of
  // the loop: after 0, 1 or 2 saves reported, within the time that one save
  // of both files takes on this machine.
  const auto start = std::chrono::steady_clock::now();
#if KORVELIN_SAVE_GRAPHS
  // The loop's graph beside the group file, in the same two versions.
  const std::string graph = group + ".png";
  const QImage graphs[2] = {GraphVersion(0), GraphVersion(1)};
  std::string graphBytes[2];
  for (int v = 0; v < 2; ++v) {
    ASSERT_TRUE(SaveGraphVersion(graphs[v], graph, dialogs));
    graphBytes[v] = ReadBytes(graph);
  }
  ASSERT_NE(graphBytes[0], graphBytes[1]);
#endif
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(SaveVersion(versions[i % 2], groups[i % 2], input, group, dialogs));
#if KORVELIN_SAVE_GRAPHS
    ASSERT_TRUE(SaveGraphVersion(graphs[i % 2], graph, dialogs));
#endif
  }
  const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 10;
  ASSERT_TRUE(SaveVersion(versions[0], groups[0], input, group, dialogs));
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> delayMicroseconds(0, std::max<long long>(cycle.count(), 100));
  std::uniform_int_distribution<int> savesBefore(0, 2);
  int seen[2][2] = {{0, 0}, {0, 0}};
  int graphsSeen[2] = {0, 0};
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(ready[1], 1);
      ::close(ready[0]);
      ::close(ready[1]);
      ::execl(KORVELIN_SAVE_LOOP, KORVELIN_SAVE_LOOP, input.c_str(), group.c_str(), result.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    // "ready\n", then one dot per save.
    const int wait = 6 + savesBefore(random);
    bool started = true;
    for (int i = 0; i < wait && started; ++i) {
      char said = 0;
      started = ::read(ready[0], &said, 1) == 1;
    }
    ASSERT_TRUE(started) << "the save loop did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself, status " << status;

    const std::string in = ReadBytes(input), gr = ReadBytes(group);
    const int inputVersion = in == inputBytes[0] ? 0 : in == inputBytes[1] ? 1 : -1;
    const int groupVersion = gr == groupBytes[0] ? 0 : gr == groupBytes[1] ? 1 : -1;
    ASSERT_NE(inputVersion, -1) << "the input file is neither version (" << in.size() << " bytes)";
    ASSERT_NE(groupVersion, -1) << "the group file is neither version (" << gr.size() << " bytes)";
    ++seen[0][inputVersion];
    ++seen[1][groupVersion];
#if KORVELIN_SAVE_GRAPHS
    if (FileExists(graph)) {
      const std::string gf = ReadBytes(graph);
      ASSERT_TRUE(gf == graphBytes[0] || gf == graphBytes[1]) << "the graph is neither version (" << gf.size() << " bytes)";
      ++graphsSeen[gf == graphBytes[0] ? 0 : 1];
    }
#endif
  }
  // Files the killed saves were writing under their temporary names.
  int temporaries = 0;
  for (const auto& name : Names(scratch.path()))
    if (name != "data.inp" && name != "group.prn" && name != "group.prn.png") ++temporaries;
  std::cout << "[ " << kKills << " kills (seed " << seed << ", saves of " << cycle.count() << " us): input file A " << seen[0][0] << ", B "
            << seen[0][1] << "; group file A " << seen[1][0] << ", B " << seen[1][1]
            << "; graph A " << graphsSeen[0] << ", B " << graphsSeen[1]
            << "; temporary files of killed saves: " << temporaries << " ]" << std::endl;
  // The loop did save between kills: both versions were found.
  EXPECT_GT(seen[0][0], 0);
  EXPECT_GT(seen[0][1], 0);
  EXPECT_GT(seen[1][0], 0);
  EXPECT_GT(seen[1][1], 0);
#if KORVELIN_SAVE_GRAPHS
  EXPECT_GT(graphsSeen[0], 0);
  EXPECT_GT(graphsSeen[1], 0);
#endif
}

}  // namespace
}  // namespace korvelin::files_test
