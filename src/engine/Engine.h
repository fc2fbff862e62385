#pragma once
// The calculation engine (UCalculate): its state and its operations.
//
// The program keeps exactly one TEngine for its whole life, zero at start-up
// (a value-initialised TEngine). Every operation takes the engine state and
// the data module by reference; the result writer, the full check and the
// run control read and reset the fields directly.
//
// Symbols keep the model's names (Dw, CrA, LrT ...). Water amounts are depths
// per time step, depths are metres below the soil surface (negative: water
// standing above it), salinities are EC in dS/m, Zs is in m.dS/m.
#include <fstream>
#include <string>

#include "data/DataMod.h"

namespace korvelin {

// Passes beyond which an iteration is taken as runaway (a non-finite input):
// the step ends its iteration there and a runtime warning line is written.
// Every pass moves the water table by 1 mm, so the limit is a move of 100 km
// in one step, far beyond any soil profile.
inline constexpr long kWaterTablePassLimit = 100'000'000;
// Each pass of a salt iteration lowers the outflow salinity by 1 % of the
// start salinity, so about a hundred passes bring it to zero.
inline constexpr long kSaltPassLimit = 100'000;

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

struct TEngine {
  // --- run bookkeeping ---
  int StepsDone = 0;         // number of the block written next; 0 = nothing of this run written
  int StepsDoneSaved = 0;    // StepsDone as kept in the carry-over record
  bool AquiferBottomReached = false;
  std::string RunBaseName;   // input file of the run's first step; names the .res and .frq files
  int Season = 1;            // the one season computed
  bool SurfaceWarned = false;
  bool ReuseWarned = false;
  // Folder of Warning.lst: "" = the working folder, otherwise a folder path
  // (with or without its trailing '/').
  std::string ListFolder;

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

  TCarryOver CarryOver;

  // --- the files of one call (opened by OpenStepFiles, closed at the end) ---
  std::ofstream ResultOut;
  std::ofstream FrequencyOut;
  std::ofstream WarningOut;
};

// The path of Warning.lst in the engine's list folder.
inline std::string WarningListPath(const TEngine& e) {
  if (e.ListFolder.empty()) return "Warning.lst";
  if (e.ListFolder.back() == '/') return e.ListFolder + "Warning.lst";
  return e.ListFolder + "/Warning.lst";
}


// --- run frame (Calculate.cpp) ---
// Computes the next time step of the current run and writes it.
void ComputeTimeStep(TEngine& e, TDataMod& dm);
// Copies the carried fields into e.CarryOver.
void SaveCarryOver(TEngine& e, TDataMod& dm);

// " in year :" n ", season :" s of the runtime warning lines: the data
// set's StepCounter in 3 characters, the season in 2.
std::string YearSeasonText(const TEngine& e, const TDataMod& dm);

// --- water balance (WaterBalance.cpp) ---
void WaterBalance(TEngine& e, TDataMod& dm);
void LandEvaporation(TEngine& e, TDataMod& dm);
// One land type: Ep, Fs, the inflow I and the reduced surface drainage So;
// reads Pp, Fcr and Dw. Leaves Ea and Rr as they are when Fs <= 0.
void EvaporationAndRise(const TEngine& e, double Ep, double Fs, double I, double So, double& Ea,
                        double& Rr);
void IrrigationEfficiency(TEngine& e, TDataMod& dm);

// --- salt balance (SaltBalance.cpp) ---
void SaltBalance(TEngine& e, TDataMod& dm);
void RootZoneSalt(TEngine& e, TDataMod& dm);
void TransitionSaltSingle(TEngine& e, TDataMod& dm);
void TransitionSaltSplit(TEngine& e, TDataMod& dm);
void AquiferSalt(TEngine& e, TDataMod& dm);

// --- result, frequency and warning files (ResultFile.cpp, Frequency.cpp) ---
// Creates Warning.lst with its header, opens (StepsDone = 0: creates) the
// result and frequency files, writes the result header when StepsDone = 0;
// sets dm.FileName to the frequency file's name.
void OpenStepFiles(TEngine& e, TDataMod& dm);
// Writes one block with the step number StepsDone, raises StepsDone, makes
// the writer's state adjustments and ends with SaveCarryOver. The arguments
// are the step's own values (the engine's fields); A and B may be changed.
void WriteStepBlock(TEngine& e, TDataMod& dm, double& A, double& B, double& Io, double& IaA,
                    double& IaB, double& Lc, double& U, double& Gw);
// The six frequency lines of block n in the result file and its section of
// the frequency file.
void FrequencyDistribution(TEngine& e, TDataMod& dm, double A, double B, double U, int n);
// The 10-character value field of `symbol` in the result and frequency
// files; a value that is not a finite number is written as the "-" field,
// with a runtime warning line.
std::string ResultValueField(TEngine& e, const TDataMod& dm, const std::string& symbol, double x);
// b - a ln(-ln p): the salinity at frequency p over the mean root-zone
// salinity, for an area of `Area` ha.
double FrequencyFactor(double Area, double p);
// Appends one line (CR LF added) to the open Warning.lst.
void WriteWarningLine(TEngine& e, const std::string& line);
// Closes the result file, the frequency file and Warning.lst, in this order.
void CloseStepFiles(TEngine& e);

}  // namespace korvelin
