#pragma once
// The calculation engine (UCalculate): its state and its operations.
//
// The program keeps exactly one TEngine for its whole life, zero at start-up
// (a value-initialised TEngine). Every operation takes the engine state by
// reference and reads the inputs (and, at the start of a call, the run's
// counters) read-only: what a call changes is engine state, and what the
// run keeps of it the call returns. The step's end, the full check and the
// run read and reset the fields directly. The state holds no file: a copy taken
// mid-run goes on exactly as the original does, and where the blocks go is
// the business of the sink that receives the step records.
//
// Symbols keep the model's names (Dw, CrA, LrT ...). Water amounts are depths
// per time step, depths are metres below the soil surface (negative: water
// standing above it), salinities are EC in dS/m, Zs is in m.dS/m.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/InputData.h"
#include "engine/Balances.h"
#include "platform/StepDates.h"
#include "platform/Feedback.h"

namespace korvelin {

// A time step the model cannot compute from its inputs (the water table
// cannot be balanced within its column). The step is not written; what()
// names the step: "time step 7: ...". The run ends there.
class StepFailure : public std::runtime_error {
 public:
  StepFailure(int step, const std::string& what)
      : std::runtime_error("time step " + std::to_string(step) + ": " + what), step_(step) {}
  int step() const noexcept { return step_; }

 private:
  int step_;
};

// Passes beyond which the water-table iteration is taken as runaway: the
// water table cannot move further than its column allows, from one column
// depth above the surface down to the aquifer bottom and below it as far
// as a column of water takes at the smallest pore space, the column being
// the aquifer's depth Dr + Dx + Dq and at least 1 m. A step that would
// move it further, 1 mm a pass, fails with StepFailure. This outer limit
// (a move of 100 km) also holds for a column that is not finite.
inline constexpr long kWaterTablePassLimit = 100'000'000;
// Each pass of a salt iteration lowers the outflow salinity by 1 % of the
// start salinity, so about a hundred passes bring it to zero.
inline constexpr long kSaltPassLimit = 100'000;

// The options a run is computed with, beside its data set. They travel with
// the run from the front that starts it to the balances that read them.
struct ModelOptions {
  Balances balances = Balances::kSpecified;
};


// The state one call hands to the next (saved after every written block).
// Its copy of StepsDone is TEngine::StepsDoneSaved.
struct TCarryOver {
  int NewRun = 0;
  double Dw = 0, CrA = 0, CrB = 0, CrU = 0, Cxa = 0, Cxb = 0, Cxf = 0, Cqf = 0, Zs = 0;
  double A = 0, B = 0, U = 0;
  double Dd = 0;
  int Kd = 0;
  int StepMode = 0;
};

// What an engine call leaves for the run to keep: the run's keys as the
// call left them (the first call of a run clears the new-run flag, a call
// within a run takes both keys from the carry-over) and the drainage the
// run is computed with (the carried key and drain depth; without drains
// the drain depth is the root zone's depth).
struct EngineCallEnd {
  int NewRun = 0;
  int StepMode = 0;
  int Kd = 0;
  double Dd = 0;
};

// The salt of every exchange of a step as the closed salt balance charged
// it, over the total area (m.dS/m): what the budget books.
struct ClosedSaltBooks {
  double rootRain = 0, rootIrrigation = 0, rootSurfaceInflow = 0, rootRise = 0, rootFromPond = 0;
  double rootSurface = 0, rootPercolation = 0, rootToPond = 0, rootFloor = 0;
  double tzPercolation = 0, tzCanal = 0, tzFromAquifer = 0, tzWithinIn = 0, tzRise = 0;
  double tzDrainage = 0, tzToAquifer = 0, tzWithinOut = 0, tzFloor = 0;
  double aqIncoming = 0, aqFromTz = 0, aqCanal = 0, aqOutgoing = 0, aqPumping = 0, aqToTz = 0;
  double aqFloor = 0;
  double pondRain = 0, pondIrrigation = 0, pondSurfaceInflow = 0, pondFromRoot = 0;
  double pondToRoot = 0, pondSurface = 0;
  double irrigationCanal = 0, irrigationWells = 0, irrigationReuse = 0;
  double floors = 0;
};

// The numbers of the engine state: step inputs, state variables, the step's
// results and the balances' working quantities. Plain numbers only, so that
// a step record can keep the state before and after a step without
// allocating.
struct TStepValues {
  // --- step inputs (season 1 of the data set, copied at every call) ---
  double A = 0, B = 0, U = 0;
  double Io = 0, Fw = 0, Gi = 0, Go = 0, Pp = 0, Lc = 0, SoA = 0, SoB = 0, SiU = 0, SoU = 0;
  double FsA = 0, FsB = 0, FsU = 0, Gw = 0, Frd = 0;
  double Gu = 0;             // re-used drainage; 0 without drains, lowered to Gd when above it
  double Dc = 0, Cic = 0, Ch = 0, Cp = 0;
  double IaA = 0, IaB = 0;   // applied field irrigation (input + spread well and drain water)

  // --- state variables ---
  double Dw = 0, DwPrev = 0;
  double CrA = 0, CrB = 0, CrU = 0;
  double CrAPrev = 0, CrBPrev = 0, CrUPrev = 0;
  double Cxf = 0, Cxa = 0, Cxb = 0, Cqf = 0;
  double Zs = 0;
  double Csw = 0, CswPrev = 0;

  // --- results of the step ---
  double It = 0, Is = 0;
  double LrA = 0, LrB = 0, LrU = 0, LrT = 0;
  double RrA = 0, RrB = 0, RrU = 0, RrT = 0;
  double EaA = 0, EaB = 0, EaU = 0;
  double SoAe = 0, SoBe = 0, SoUe = 0;
  double Gd = 0, Ga = 0, Gb = 0;
  double FfA = 0, FfB = 0, Fft = 0;   // Fft is written with the label "FfT"
  double JsA = 0, JsB = 0;
  double Ci = 0, Cd = 0, Cw = 0;

  // --- working quantities of the water balance ---
  double Lce = 0;            // canal percolation reaching the ground water
  double Fcr = 0;            // capillary-rise factor
  double DaysPerStep = 0;    // 30, 7 or 1
  double Hd = 0;             // water-table height above drain level
  double R = 0;              // net recharge of the ground water at the last pass
  double RBefore = 0;        // R of the pass before the last (= R after one pass)
  double S = 0;              // water stored (+) or released (-) by the water-table move
  double DwStart = 0;        // Dw where the iteration began (after standing water drained)
  long WaterTablePasses = 0; // passes of the last iteration
  // Closed: the water table ended the step held at a depth where a flux
  // jumps, the flux taking the value between its two sides that balances.
  bool WaterTableHeld = false;
  long WaterTablePassLimit = kWaterTablePassLimit;
  long SaltPassLimit = kSaltPassLimit;

  // --- working quantities of the salt balance ---
  double Wcan = 0, Wwell = 0, Wmix = 0;
  double RsA = 0, RsB = 0, RsU = 0;
  double Qnd = 0, Qnu = 0, Qup = 0, Qdn = 0;
  double SLr = 0;
  double CrAm = 0, CrBm = 0, CrUm = 0, Cxfm = 0, Cxam = 0, Cxbm = 0;
  double CxTop = 0;
  double iA = 0, iB = 0, iU = 0, oA = 0, oB = 0, oU = 0, lc = 0, p = 0;

  // --- kept for the water and salt budgets (no balance reads them) ---
  // LrT of the last pass of the water-table iteration, as the recharge R
  // took it: before negative percolation was set to 0.
  double LrTPass = 0;
  // The salinity of the water applied in the fields as the root-zone
  // balances charged it (the mixture, raised to the standing water's), and
  // the drainage salinity of the mixture, from the start of the step.
  double CiRoot = 0, CdStart = 0;
  // Per layer, the outflow salinity c of the pass that gave its new
  // salinity.
  double CrAc = 0, CrBc = 0, CrUc = 0, Cxfc = 0, Cxac = 0, Cxbc = 0, Cqfc = 0;
  // Split transition zone: upward flow and percolation passing the drains.
  double Qb = 0, La = 0;
  // The salt a layer's floor added: where the balance of the step would
  // leave a layer with no salt or less, its new salinity is taken as a tenth
  // of its start salinity. Per m² of the land for the root zones, per m² of
  // the total area for the others.
  double SaltFloorA = 0, SaltFloorB = 0, SaltFloorU = 0;
  double SaltFloorXf = 0, SaltFloorXa = 0, SaltFloorXb = 0, SaltFloorQ = 0;
  // The standing water's salt over the step (m.dS/m over the total area):
  // at the start, and what its balance took in with the irrigation, with
  // the surface inflow of U land and from the root zones below, and gave to
  // the root zones (the root zones' side of these exchanges is in their own
  // terms). SwDried: the salt of standing water that ran dry in the step,
  // which every root zone takes per m² of its land (closed balances).
  double SwStart = 0, SwIrrigation = 0, SwSurfaceInflow = 0, SwFromRoot = 0, SwToRoot = 0;
  double SwDried = 0;
  // Closed balances: the salt of every exchange as charged, and the sweeps
  // the layers took to agree.
  ClosedSaltBooks SaltBooks;
  int SaltSweeps = 0;
  // The soil and drainage properties the balances of the step read.
  struct {
    double Dr = 0, Dx = 0, Dq = 0, Dd = 0;
    double Ptr = 0, Ptx = 0, Ptq = 0, Per = 0, Pex = 0, Peq = 0;
    double Flr = 0, Flx = 0, Flq = 0;
    int Kd = 0;
  } Soil;
};

struct TEngine : TStepValues {
  // --- run bookkeeping ---
  int StepsDone = 0;         // number of the block written next; 0 = nothing of this run written
  int StepsDoneSaved = 0;    // StepsDone as kept in the carry-over record
  bool AquiferBottomReached = false;
  std::string RunBaseName;   // input file of the run's first step; names the .res and .frq files
  std::optional<Date> StartDate;  // the day the run's first step begins, when the run is dated
  int Season = 1;            // the one season computed
  bool SurfaceWarned = false;
  bool ReuseWarned = false;
  // The run's keys as the call has them: the counters' at its start, the
  // carried ones within a run.
  int NewRun = 0;
  int StepMode = 0;
  // The drainage the call computes with: the data set's key and drain depth
  // at the start of a run, the carried ones within it (drains cannot be
  // added, removed or moved within a run); without drains the drain depth
  // becomes the root zone's depth at the first block.
  int Kd = 0;
  double Dd = 0;

  TCarryOver CarryOver;

  // The runtime warnings raised since the engine call began, in the order
  // raised, each for the time step of the call.
  RunMessages Warnings;
  std::size_t WarningsRecorded = 0;  // of Warnings, those already in a step record
  int CallStep = 0;                  // the run's StepCounter at the call
  bool WarningOpen = false;          // the last warning takes further lines
};

struct StepRecord;
class StepSink;

// --- run frame (Calculate.cpp) ---
// Computes the next time step of the current run and hands its block (and,
// at the start of a run, the block of the initial state first) to `sink`.
// The call's warnings are in e.Warnings afterwards. Reads the inputs of
// the step and where the run stands; returns what the run keeps.
EngineCallEnd ComputeTimeStep(TEngine& e, const InputData& in, const RunCounters& run,
                              StepSink& sink, const ModelOptions& model = {});
// What the call so far leaves for the run (ComputeTimeStep's result; also
// after a call that failed part-way).
EngineCallEnd CallEnd(const TEngine& e);
// Copies the carried fields into e.CarryOver.
void SaveCarryOver(TEngine& e);

// " in year :" n ", season :" s of the runtime warning lines: the call's
// step in 3 characters, the season in 2.
std::string YearSeasonText(const TEngine& e);

// --- water balance (WaterBalance.cpp) ---
void WaterBalance(TEngine& e, const InputData& in, const ModelOptions& model = {});
void LandEvaporation(TEngine& e, const InputData& in);
// One land type: Ep, Fs, the inflow I and the reduced surface drainage So;
// reads Pp, Fcr and Dw. Leaves Ea and Rr as they are when Fs <= 0.
void EvaporationAndRise(const TEngine& e, double Ep, double Fs, double I, double So, double& Ea,
                        double& Rr);
void IrrigationEfficiency(TEngine& e, const InputData& in, const ModelOptions& model = {});
// Closed balances: the water table where the water stored above it has
// changed by exactly the net recharge at that depth, within `reach` m of
// where it starts (ClosedWaterTable.cpp). Sets the fluxes of the water
// balance as the iteration would; throws StepFailure beyond the reach.
void SolveWaterTableClosed(TEngine& e, const InputData& in, double reach);

// --- salt balance (SaltBalance.cpp) ---
void SaltBalance(TEngine& e, const InputData& in, const ModelOptions& model = {});
// The layers of the specified salt balance (closed balances solve theirs
// in SaltBalanceClosed; the options are taken for the callers' sake).
void RootZoneSalt(TEngine& e, const InputData& in, const ModelOptions& model = {});
void TransitionSaltSingle(TEngine& e, const InputData& in, const ModelOptions& model = {});
void TransitionSaltSplit(TEngine& e, const InputData& in, const ModelOptions& model = {});
void AquiferSalt(TEngine& e, const InputData& in, const ModelOptions& model = {});
// Closed balances: every layer well mixed over the step, solved together
// (ClosedSalt.cpp).
void SaltBalanceClosed(TEngine& e, const InputData& in);

// --- the step's end (ResultFile.cpp, Frequency.cpp) ---
// The start of an engine call: no warnings yet, for the run's step, and
// the run's keys and the drainage as the counters and the data set hold
// them (a call within a run then takes the carried ones back).
void StartEngineCall(TEngine& e, const InputData& in, const RunCounters& run);
// The end of a block: takes its number (StepsDone, then raised), makes the
// end adjustments of the state (fractions too small to count, irrigation
// totals, net percolation and capillary rise, the water table off the
// surface, traces of salt, the transition-zone merge, the drain depth
// without drains),
// fills `record` with the block's values, frequency values and warnings
// (a value that is not finite is not applicable, with a warning line), and
// ends with SaveCarryOver.
void FinishStep(TEngine& e, const InputData& in, StepRecord& record);
// The frequency values of the block into `record` (A, B and U after the
// block's own adjustments), with a warning for a value that is not finite.
void FrequencyDistribution(TEngine& e, const InputData& in, double A, double B, double U,
                           StepRecord& record);
// The six frequency lines of a block of the result file (CR LF).
void AppendFrequencyLines(const StepRecord& record, std::string& res);
// b - a ln(-ln p): the salinity at frequency p over the mean root-zone
// salinity, for an area of `Area` ha.
double FrequencyFactor(double Area, double p);
// Adds a line to the runtime warning being raised (the first line raises
// a new one); EndWarning ends it, so that the next line raises the next.
void WriteWarningLine(TEngine& e, const std::string& line);
void EndWarning(TEngine& e);

}  // namespace korvelin
