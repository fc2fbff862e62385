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

std::string YearSeasonText(const TEngine& e) {
  return " in year :" + FormatInt(e.CallStep, 3) + ", season :" + FormatInt(e.Season, 2);
}

void SaveCarryOver(TEngine& e) {
  TCarryOver& c = e.CarryOver;
  c.NewRun = e.NewRun;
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
  c.Dd = e.Dd;
  c.Kd = e.Kd;
  e.StepsDoneSaved = e.StepsDone;
  c.StepMode = e.StepMode;
}

namespace {

// The inputs of season 1 and the initial state, as the data set holds them.
void TakeStepInputs(TEngine& e, const InputData& in) {
  const int s = 1;
  e.A = in.A[s];
  e.B = in.B[s];
  // A fraction of -1 (not applicable) counts as no land. Not the land-use
  // sum: with both fractions -1 that sum is -1, while here the whole area
  // is unirrigated.
  const double a = (e.A == -1) ? 0.0 : e.A;
  const double b = (e.B == -1) ? 0.0 : e.B;
  e.U = 1 - a - b;
  e.Io = in.Io[s];
  e.Fw = in.Fw[s];
  e.Gi = in.Gi[s];
  e.Go = in.Go[s];
  e.Pp = in.Pp[s];
  e.Lc = in.Lc[s];
  e.SoA = in.SoA[s];
  e.SoB = in.SoB[s];
  e.SiU = in.SiU[s];
  e.SoU = in.SoU[s];
  e.FsA = in.FsA[s];
  e.FsB = in.FsB[s];
  e.FsU = in.FsU[s];
  e.Gw = in.Gw[s];
  e.Frd = in.Frd[s];
  // Without drains there is no drainage water to re-use (as the data set
  // says, before a run's carried drainage is put back).
  e.Gu = (in.Kd == 1) ? in.Gu[s] : 0.0;
  e.Dc = in.Dc;
  e.Cic = in.Cic;
  e.Ch = in.Ch;
  e.Cp = in.Cp;

  e.Dw = in.Dw0;
  e.CrA = in.CA0;
  e.CrB = in.CB0;
  e.CrU = in.CU0;
  e.Cxf = in.Cx0;
  e.Cxa = in.Cxa0;
  e.Cxb = in.Cxb0;
  e.Cqf = in.Cq0;
  e.IaA = in.IaA[s];
  e.IaB = in.IaB[s];
}

void RestoreCarriedState(TEngine& e) {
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
  e.Dd = c.Dd;
  e.Kd = c.Kd;
  e.StepsDone = e.StepsDoneSaved;
  e.NewRun = c.NewRun;
  e.StepMode = c.StepMode;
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
void ApplyIrrigation(TEngine& e, const InputData& in) {
  const int s = 1;
  const double t = LandUseSum(e.A, e.B);
  if (t == 0) {
    // No irrigated land to spread the water over.
    e.IaA = in.IaA[s];
    e.IaB = in.IaB[s];
  } else if (e.Kd == 1) {
    e.IaA = in.IaA[s] + (in.Fw[s] * in.Gw[s] + in.Gu[s]) / t;
    e.IaB = in.IaB[s] + (in.Fw[s] * in.Gw[s] + in.Gu[s]) / t;
  } else {
    e.IaA = in.IaA[s] + in.Fw[s] * in.Gw[s] / t;
    e.IaB = in.IaB[s] + in.Fw[s] * in.Gw[s] / t;
  }
  e.Io = in.Io[s];
  e.Lc = in.Lc[s];
}

}  // namespace

EngineCallEnd CallEnd(const TEngine& e) { return {e.NewRun, e.StepMode, e.Kd, e.Dd}; }

EngineCallEnd ComputeTimeStep(TEngine& e, const InputData& in, const RunCounters& run,
                              StepSink& sink, const ModelOptions& model) {
  // Resets of every call; the standing water of the surface starts the run
  // with the salinity of the canal water.
  e.SurfaceWarned = false;
  e.ReuseWarned = false;
  e.DwPrev = in.Dw0;
  e.Zs = 0;
  if (run.StepCounter == 1) e.CswPrev = in.Cic;

  // The step inputs and the initial state from the data set.
  TakeStepInputs(e, in);

  // The call's warnings start empty; the run's keys and the drainage as
  // the run and the data set hold them.
  StartEngineCall(e, in, run);

  // Within a run the state carried from the last step replaces the initial
  // state, the carried Kd and Dd included (the run gives them back to the
  // data set).
  if (e.StepMode == 1) {
    if (e.NewRun == 1) {
      e.NewRun = 0;
    } else {
      RestoreCarriedState(e);
    }
  }

  // One record serves every block of the run's calls.
  StepRecord& record = sink.Scratch();
  record.balances = model.balances;

  // The first call of a run writes the initial state as block 0.
  if (e.StepsDone == 0) {
    ClearStepResults(e);
    record.Start = e;
    FinishStep(e, in, record);
    sink.Put(record);
  }

  // The pumped well water and the re-used drainage spread over the irrigated
  // land.
  ApplyIrrigation(e, in);
  record.Start = e;

  // The water balance, the salt balance and the irrigation efficiencies,
  // each from the state at the start of the step.
  e.DwPrev = e.Dw;
  WaterBalance(e, in, model);
  e.CrAPrev = e.CrA;
  e.CrBPrev = e.CrB;
  e.CrUPrev = e.CrU;
  SaltBalance(e, in, model);
  IrrigationEfficiency(e, in, model);

  // The block of the computed step.
  FinishStep(e, in, record);

  // A water table below the bottom of the aquifer stops the run after this
  // step.
  if (!(in.Dr + in.Dx + in.Dq >= e.Dw)) e.AquiferBottomReached = true;

  // The next step starts from the water table reached.
  e.DwPrev = e.Dw;

  sink.Put(record);
  return CallEnd(e);
}

}  // namespace korvelin
