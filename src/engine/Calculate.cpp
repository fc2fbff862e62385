// The engine's run frame: one time step per call of ComputeTimeStep, with
// the state carried over from call to call.
#include "data/DataRules.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "platform/Numbers.h"

namespace korvelin {

const char* BalancesName(Balances balances) {
  return balances == Balances::kClosed ? "closed" : "specified";
}

bool ParseBalances(std::string_view name, Balances& balances) {
  if (name == "specified") {
    balances = Balances::kSpecified;
    return true;
  }
  if (name == "closed") {
    balances = Balances::kClosed;
    return true;
  }
  return false;
}

std::string YearSeasonText(const TEngine& e, const TDataMod& dm) {
  return " in year :" + FormatInt(dm.StepCounter, 3) + ", season :" + FormatInt(e.Season, 2);
}

void SaveCarryOver(TEngine& e, TDataMod& dm) {
  TCarryOver& c = e.CarryOver;
  c.NewRun = dm.NewRun;
  c.Dw = e.Dw;
  c.CrA = e.CrA;
  c.CrB = e.CrB;
  c.CrU = e.CrU;
  c.Cxa = e.Cxa;
  c.Cxb = e.Cxb;
  c.Cxf = e.Cxf;
  c.Cqf = e.Cqf;
  c.Zs = e.Zs;
  c.A = e.A;
  c.B = e.B;
  c.U = e.U;
  c.Dd = dm.Dd;
  c.Kd = dm.Kd;
  e.StepsDoneSaved = e.StepsDone;
  c.StepMode = dm.StepMode;
}

namespace {

// The inputs of season 1 and the initial state, as the data set holds them.
void TakeStepInputs(TEngine& e, const TDataMod& dm) {
  const int s = 1;
  e.A = dm.A[s];
  e.B = dm.B[s];
  // A fraction of -1 (not applicable) counts as no land. Not the land-use
  // sum: with both fractions -1 that sum is -1, while here the whole area
  // is unirrigated.
  const double a = (e.A == -1) ? 0.0 : e.A;
  const double b = (e.B == -1) ? 0.0 : e.B;
  e.U = 1 - a - b;
  e.Io = dm.Io[s];
  e.Fw = dm.Fw[s];
  e.Gi = dm.Gi[s];
  e.Go = dm.Go[s];
  e.Pp = dm.Pp[s];
  e.Lc = dm.Lc[s];
  e.SoA = dm.SoA[s];
  e.SoB = dm.SoB[s];
  e.SiU = dm.SiU[s];
  e.SoU = dm.SoU[s];
  e.FsA = dm.FsA[s];
  e.FsB = dm.FsB[s];
  e.FsU = dm.FsU[s];
  e.Gw = dm.Gw[s];
  e.Frd = dm.Frd[s];
  // Without drains there is no drainage water to re-use.
  e.Gu = (dm.Kd == 1) ? dm.Gu[s] : 0.0;
  e.Dc = dm.Dc;
  e.Cic = dm.Cic;
  e.Ch = dm.Ch;
  e.Cp = dm.Cp;

  e.Dw = dm.Dw0;
  e.CrA = dm.CA0;
  e.CrB = dm.CB0;
  e.CrU = dm.CU0;
  e.Cxf = dm.Cx0;
  e.Cxa = dm.Cxa0;
  e.Cxb = dm.Cxb0;
  e.Cqf = dm.Cq0;
  e.IaA = dm.IaA[s];
  e.IaB = dm.IaB[s];
}

void RestoreCarriedState(TEngine& e, TDataMod& dm) {
  const TCarryOver& c = e.CarryOver;
  e.Dw = c.Dw;
  e.CrA = c.CrA;
  e.CrB = c.CrB;
  e.CrU = c.CrU;
  e.Cxa = c.Cxa;
  e.Cxb = c.Cxb;
  e.Cxf = c.Cxf;
  e.Cqf = c.Cqf;
  e.Zs = c.Zs;
  e.A = c.A;
  e.B = c.B;
  e.U = c.U;
  // Drains cannot be added, removed or moved within a run.
  dm.Dd = c.Dd;
  dm.Kd = c.Kd;
  e.StepsDone = e.StepsDoneSaved;
  dm.NewRun = c.NewRun;
  dm.StepMode = c.StepMode;
}

// A later run's block of the initial state must not show the last step of
// the previous run: the results of a step start from zero.
void ClearStepResults(TEngine& e) {
  e.It = e.Is = 0;
  e.LrA = e.LrB = e.LrU = e.LrT = 0;
  e.RrA = e.RrB = e.RrU = e.RrT = 0;
  e.EaA = e.EaB = e.EaU = 0;
  e.SoAe = e.SoBe = e.SoUe = 0;
  e.Gd = e.Ga = e.Gb = 0;
  e.FfA = e.FfB = e.Fft = 0;
  e.JsA = e.JsB = 0;
  e.Ci = e.Cd = e.Cw = 0;
}

// Field irrigation applied: the input plus the pumped well water used for
// irrigation and, with drains, the re-used drainage water, spread over the
// irrigated land.
void ApplyIrrigation(TEngine& e, const TDataMod& dm) {
  const int s = 1;
  const double t = LandUseSum(e.A, e.B);
  if (t == 0) {
    // No irrigated land to spread the water over.
    e.IaA = dm.IaA[s];
    e.IaB = dm.IaB[s];
  } else if (dm.Kd == 1) {
    e.IaA = dm.IaA[s] + (dm.Fw[s] * dm.Gw[s] + dm.Gu[s]) / t;
    e.IaB = dm.IaB[s] + (dm.Fw[s] * dm.Gw[s] + dm.Gu[s]) / t;
  } else {
    e.IaA = dm.IaA[s] + dm.Fw[s] * dm.Gw[s] / t;
    e.IaB = dm.IaB[s] + dm.Fw[s] * dm.Gw[s] / t;
  }
  e.Io = dm.Io[s];
  e.Lc = dm.Lc[s];
}

}  // namespace

void ComputeTimeStep(TEngine& e, TDataMod& dm, StepSink& sink, const ModelOptions& model) {
  // Resets of every call; the standing water of the surface starts the run
  // with the salinity of the canal water.
  e.SurfaceWarned = false;
  e.ReuseWarned = false;
  e.DwPrev = dm.Dw0;
  e.Zs = 0;
  if (dm.StepCounter == 1) e.CswPrev = dm.Cic;

  // The step inputs and the initial state from the data set.
  TakeStepInputs(e, dm);

  // The call's warnings start empty.
  StartEngineCall(e, dm);

  // Within a run the state carried from the last step replaces the initial
  // state (and the data set takes back the carried Kd and Dd).
  if (dm.StepMode == 1) {
    if (dm.NewRun == 1) {
      dm.NewRun = 0;
    } else {
      RestoreCarriedState(e, dm);
    }
  }

  // One record serves every block of a call and, through the thread's own
  // copy, every call: its strings and lists keep their room.
  thread_local StepRecord record;
  record.balances = model.balances;

  // The first call of a run writes the initial state as block 0.
  if (e.StepsDone == 0) {
    ClearStepResults(e);
    record.Start = e;
    FinishStep(e, dm, record);
    sink.Put(record);
  }

  // The pumped well water and the re-used drainage spread over the irrigated
  // land.
  ApplyIrrigation(e, dm);
  record.Start = e;

  // The water balance, the salt balance and the irrigation efficiencies,
  // each from the state at the start of the step.
  e.DwPrev = e.Dw;
  WaterBalance(e, dm, model);
  e.CrAPrev = e.CrA;
  e.CrBPrev = e.CrB;
  e.CrUPrev = e.CrU;
  SaltBalance(e, dm, model);
  IrrigationEfficiency(e, dm);

  // The block of the computed step.
  FinishStep(e, dm, record);

  // A water table below the bottom of the aquifer stops the run after this
  // step.
  if (!(dm.Dr + dm.Dx + dm.Dq >= e.Dw)) e.AquiferBottomReached = true;

  // The next step starts from the water table reached.
  e.DwPrev = e.Dw;

  sink.Put(record);
}

}  // namespace korvelin
