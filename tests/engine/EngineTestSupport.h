#pragma once
// A fresh data set, engine state and scratch folder for each engine test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace korvelin::test {

// The data set of the Input page's initial texts: 100 ha, monthly, drains.
inline void FillDefaults(TDataMod& dm) {
  SetInputDefaults(dm);
  dm.StepMode = 1;
}

// One run's worth of state in its own scratch folder: the result and
// frequency files and Warning.lst are written there.
class EngineRun {
 public:
  explicit EngineRun(const std::string& name = "run") : dm(dialogs) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dirName = std::string("korvelin_engine_") + info->test_suite_name() + "_" + info->name();
    for (char& ch : dirName)
      if (ch == '/') ch = '_';
    // Several runs may live in one test, and ctest runs tests side by side.
    static int count = 0;
    dirName += "_" + std::to_string(::getpid()) + "_" + std::to_string(++count);
    dir = std::filesystem::temp_directory_path() / dirName;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    FillDefaults(dm);
    e.ListFolder = dir.string();
    e.RunBaseName = (dir / (name + ".INP")).string();
  }
  ~EngineRun() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // What the run control does before the first step of a run.
  void StartRun() {
    dm.NewRun = 1;
    dm.StepCounter = 1;
    e.StepsDone = 0;
    e.AquiferBottomReached = false;
  }
  // One engine call, then what the run control does after it.
  void Step() {
    e.AquiferBottomReached = false;
    ComputeTimeStep(e, dm);
    warnings = ReadTextLines(WarningListPath(e));
    ++dm.StepCounter;
  }

  ScriptedDialogs dialogs;
  TDataMod dm;
  TEngine e;
  std::filesystem::path dir;
  std::vector<std::string> warnings;  // Warning.lst of the last call
};

}  // namespace korvelin::test
