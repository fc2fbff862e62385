#pragma once
// The inputs of the model: the symbols of an input file and their values,
// one plain value type. The engine, the checks and the writers read a data
// set through `const InputData&`; what a run changes lives in the run's
// counters and in the engine state, never here.
#include <array>
#include <string>
#include <vector>

namespace korvelin {

using SeasonReal = std::array<double, 3>;        // per-season input, seasons 1..2 (index 0 unused)
using SeasonInt = std::array<int, 3>;

struct InputData {
  // --- fields, in their declared order ---
  std::string Title1;
  std::string Title2;
  std::string Tstep;                 // "Month", "Week" or "Day"
  double Area = 0;
  int Kd = 0;
  int Kf = 0;
  int Kr = 0;
  int NS = 0;
  int Ntst = 0;

  // per-season reals
  SeasonReal A{}, B{}, Lc{}, Io{}, IaA{}, EpA{}, IaB{}, EpB{}, Pp{}, EpU{}, FsA{}, FsB{}, FsU{},
      Gi{}, Go{}, SiU{}, SoU{}, SoA{}, SoB{}, Gw{}, Fw{}, Gu{}, Frd{};
  // per-season integers
  SeasonInt RcA{}, RcB{};
  // scalar reals
  double Dr = 0, Ptr = 0, Dx = 0, Ptx = 0, Dq = 0, Ptq = 0, Per = 0, Flr = 0, Pex = 0, Flx = 0,
         Peq = 0, Flq = 0, Cx0 = 0, Cq0 = 0, Cic = 0, Ch = 0, Cp = 0, CA0 = 0, CB0 = 0, CU0 = 0,
         Dw0 = 0, Dc = 0, Dd = 0, QH1 = 0, QH2 = 0, Cxa0 = 0, Cxb0 = 0;
};

// Where a series of time steps stands: the run's state, kept by the front
// next to its data set and changed by the run that drives the series; the
// engine reads it. A new series starts from StepCounter 1 with
// the new-run flag set; the engine clears the flag at the series' first
// step, and the run keeps what every engine call leaves.
struct RunCounters {
  std::string RunInputName;  // the input file of the series' first step
  int StepCounter = 0;       // the step computed next, 1 = the series' first
  int NewRun = 0;            // 1: the next step starts from the inputs' initial values
  int StepMode = 0;          // 1: step by step (always, in this system)
  bool RunEnded = false;     // the last series ran to its end
};

}  // namespace korvelin
