// Runs started at once in one folder do not disturb each other: each gives
// the exit code, output and files it gives alone, and two rejected runs
// leave the whole error list of one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "../reliability/ScratchFolder.h"
#include "../support/Process.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

namespace korvelin {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

struct Case {
  std::string name;
  std::function<void(TDataMod&)> change;
};

void WriteCase(const std::string& path, const Case& c) {
  TDataMod data;
  SetInputDefaults(data);
  data.Title1 = "Runs side by side: " + c.name;
  c.change(data);
  std::vector<std::string> messages;
  ASSERT_TRUE(data.WriteInputFile(path, messages));
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = testing::ReadAll(entry.path().string());
  return files;
}

struct Seen {
  int code = -1;
  std::string out, err, res, frq;
};

TEST(ConcurrentRuns, TwentyFourRunsInOneFolderGiveWhatEachGivesAlone) {
  std::vector<Case> cases;
  for (int i = 0; i < 12; ++i)  // surface drainage beyond what A land gets: a warning every step
    cases.push_back({"warn" + std::to_string(i), [i](TDataMod& d) {
                       d.SoA[1] = 1.2 + 0.05 * i;
                       d.Ntst = 6 + i;
                     }});
  for (int i = 0; i < 12; ++i)
    cases.push_back({"calm" + std::to_string(i), [i](TDataMod& d) { d.Gw[1] = 0.01 * i; }});
  // Rejected by the full check, each with a list of its own.
  cases.push_back({"rootless", [](TDataMod& d) { d.Dr = 0.05; }});
  cases.push_back({"porous", [](TDataMod& d) { d.Ptr = 1.5; d.Ptx = 1.4; }});
  cases.push_back({"leachless", [](TDataMod& d) { d.Flr = 0; }});

  ScratchFolder scratch, together;
  std::map<std::string, Seen> alone;
  std::set<std::string> rejectedLists;
  for (const Case& c : cases) {
    ScratchFolder folder;
    WriteCase(folder.file(c.name + ".inp"), c);
    const auto r = testing::Run({KORVELIN_BATCH, "run", c.name + ".inp"}, folder.path(), scratch.path());
    Seen& s = alone[c.name];
    s.code = r.code;
    s.out = r.out;
    s.err = r.err;
    auto files = Files(folder.path());
    s.res = files[c.name + ".res"];
    s.frq = files[c.name + ".frq"];
    if (files.count("Error.lst")) rejectedLists.insert(files["Error.lst"]);
    for (const auto& [name, bytes] : files) {
      (void)bytes;
      EXPECT_TRUE(name == c.name + ".inp" || name == c.name + ".res" || name == c.name + ".frq" ||
                  name == "Error.lst")
          << c.name << " left " << name;
    }
    WriteCase(together.file(c.name + ".inp"), c);
  }
  // The cases are what they claim: warnings on stderr, clean runs, rejections.
  EXPECT_NE(alone["warn0"].err.find("excessive surface drainage"), std::string::npos);
  EXPECT_EQ(alone["calm3"].err, "");
  EXPECT_EQ(alone["calm3"].code, exit_code::kDone);
  EXPECT_EQ(alone["rootless"].code, exit_code::kRefused);
  EXPECT_EQ(rejectedLists.size(), 3u);

  std::vector<pid_t> pids;
  for (std::size_t i = 0; i < cases.size(); ++i)
    pids.push_back(testing::Start({KORVELIN_BATCH, "run", cases[i].name + ".inp"}, together.path(),
                                  scratch.file("out" + std::to_string(i)),
                                  scratch.file("err" + std::to_string(i))));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Seen& s = alone[c.name];
    EXPECT_EQ(testing::Wait(pids[i]), s.code) << c.name;
    EXPECT_EQ(testing::ReadAll(scratch.file("out" + std::to_string(i))), s.out) << c.name;
    EXPECT_EQ(testing::ReadAll(scratch.file("err" + std::to_string(i))), s.err) << c.name;
  }
  auto files = Files(together.path());
  for (const Case& c : cases) {
    const Seen& s = alone[c.name];
    for (const auto& [ext, bytes] : {std::pair{".res", &s.res}, std::pair{".frq", &s.frq}}) {
      const auto it = files.find(c.name + ext);
      EXPECT_EQ(it != files.end(), !bytes->empty()) << c.name << ext;
      if (it == files.end()) continue;
      EXPECT_EQ(it->second, *bytes) << c.name << ext;
      files.erase(it);
    }
    files.erase(c.name + ".inp");
  }
  // Left besides: one whole error list of one of the rejected runs, nothing else.
  ASSERT_EQ(files.size(), 1u) << files.begin()->first;
  ASSERT_EQ(files.begin()->first, "Error.lst");
  EXPECT_TRUE(rejectedLists.count(files.begin()->second)) << files.begin()->second;
}

}  // namespace
}  // namespace korvelin
