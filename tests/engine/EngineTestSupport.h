#pragma once
// A fresh data set, engine state and scratch folder for each engine test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "data/DataMod.h"
#include "engine/Engine.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace korvelin::test {

// The data set of the Input page's initial texts: 100 ha, monthly, drains.
inline void FillDefaults(TDataMod& dm) {
  const int s = 1;
  dm.NS = 1;
  dm.StepMode = 1;
  dm.Kr = 0;
  dm.Kf = 0;
  dm.Area = 100;
  dm.Tstep = "Month";
  dm.Ntst = 12;
  dm.Kd = 1;
  dm.A[s] = 0.5;
  dm.B[s] = 0.3;
  dm.IaA[s] = 0.8;
  dm.IaB[s] = 0.7;
  dm.Pp[s] = 0.6;
  dm.EpA[s] = 1.2;
  dm.EpB[s] = 1.1;
  dm.EpU[s] = 0.9;
  dm.FsA[s] = 0.7;
  dm.FsB[s] = 0.8;
  dm.FsU[s] = 0.9;
  dm.Gi[s] = 0;
  dm.Go[s] = 0.1;
  dm.SoA[s] = 0;
  dm.SoB[s] = 0;
  dm.SiU[s] = 0;
  dm.SoU[s] = 0;
  dm.Gw[s] = 0.1;
  dm.Fw[s] = 0;
  dm.Lc[s] = 0.2;
  dm.Io[s] = 0;
  dm.Frd[s] = 0;
  dm.Gu[s] = 0;
  dm.Dr = 0.6;
  dm.Dx = 3;
  dm.Dq = 10;
  dm.Ptr = 0.5;
  dm.Ptx = 0.45;
  dm.Ptq = 0.55;
  dm.Per = 0.05;
  dm.Pex = 0.05;
  dm.Peq = 0.06;
  dm.CA0 = 4;
  dm.CB0 = 5;
  dm.CU0 = 6;
  dm.Cx0 = 7;
  dm.Cxa0 = 6;
  dm.Cxb0 = 8;
  dm.Cq0 = 9;
  dm.Cic = 2;
  dm.Ch = 0;
  dm.Cp = 0;
  dm.Flr = 0.8;
  dm.Flx = 0.9;
  dm.Flq = 1.0;
  dm.Dw0 = 0.8;
  dm.Dc = 1.5;
  dm.Dd = 1.0;
  dm.QH1 = 0.002;
  dm.QH2 = 0.001;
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
