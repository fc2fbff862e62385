#pragma once
// A fresh data set, engine state and scratch folder for each engine test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "checks/ListFiles.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "run/Run.h"

namespace korvelin::test {

// The data set of the Input page's initial texts: 100 ha, monthly, drains.
inline void FillDefaults(TDataMod& dm) { SetInputDefaults(dm); }

// Where a run's warning list is written in the scratch folder `dir`.
inline std::string WarningListPath(const std::filesystem::path& dir) {
  return ListFilePath(dir.string(), kWarningListName);
}

// The warnings of an engine call as the list writer writes Warning.lst.
inline void WriteWarningList(const TEngine& e, const std::filesystem::path& dir) {
  WriteWarningList(WarningListPath(dir), e.Warnings);
}

// One run's worth of state in its own scratch folder: the result and
// frequency files and Warning.lst are written there.
class EngineRun {
 public:
  explicit EngineRun(const std::string& name = "run") {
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
    run.StepMode = 1;
    e.RunBaseName = (dir / (name + ".INP")).string();
  }
  ~EngineRun() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // What the run control does before the first step of a run.
  void StartRun() {
    Series(dm, run, e).Start(e.RunBaseName);
    e.AquiferBottomReached = false;
  }
  // One engine call into the result files, then what the run control does
  // after it.
  void Step() {
    e.AquiferBottomReached = false;
    {
      ResultFileSink sink;
      ComputeStep(e, dm, run, sink);
      sink.Close();
    }
    WriteWarningList(e, dir);
    warnings = ReadTextLines(WarningListPath(dir));
    ++run.StepCounter;
  }

  // The end of one block from the state as it stands, written to the
  // result files as the engine call writes it, and the call's warning list.
  StepRecord WriteBlock() {
    StepRecord record;
    FinishStep(e, dm, record);
    ResultFileSink sink;
    sink.Put(record);
    sink.Close();
    WriteWarningList(e, dir);
    return record;
  }

  TDataMod dm;
  RunCounters run;
  TEngine e;
  std::filesystem::path dir;
  std::vector<std::string> warnings;  // Warning.lst of the last call
};

}  // namespace korvelin::test
