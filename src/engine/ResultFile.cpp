// The result file (.res), the opening of the three files of an engine call
// and Warning.lst. The result file is read back by line counts and character
// positions, so every line, label and field width below is part of it.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace korvelin {

namespace {

// A land type takes part in a block only when its fraction is above this;
// a fraction of exactly this much counts as no land.
constexpr double kPresent = 0.001;

[[noreturn]] void FailOn(const std::string& path) {
  throw FileError(path + ": " + std::strerror(errno ? errno : EIO));
}

void OpenText(std::ofstream& out, const std::string& path, bool create) {
  errno = 0;
  out.open(path, std::ios::binary | (create ? std::ios::trunc : std::ios::app));
  if (!out) FailOn(path);
}

void CloseText(std::ofstream& out, const std::string& path) {
  if (!out.is_open()) return;
  errno = 0;
  out.close();
  if (out.fail()) FailOn(path);
}

void Line(std::ofstream& out, std::string_view text) { out << text << kCrLf; }

// The step prefix of the block's step line, by time-step unit.
std::string_view StepPrefix(const std::string& Tstep) {
  if (Tstep == "Month") return "  MONTH: ";
  if (Tstep == "Week") return "   WEEK: ";
  if (Tstep == "Day") return "   DAY: ";
  return "";
}

// Credit lines of the header: where the model family comes from.
constexpr std::string_view kCredits[6] = {
    " The model family grew from a long line of programs for the water and salt",
    " balances of irrigated lands, first run on large shared computers and later",
    " on personal ones. The fuller members compute season by season with crop",
    " rotations, farmers' responses and several drainage options; this member",
    " keeps one season and steps by months, weeks or days, carrying the water",
    " table and the salinities over from one time step to the next.",
};

// One label-value pair of a value line; applies = false writes the "-" field.
struct Pair {
  std::string_view symbol;
  double value;
  bool applies = true;
};

}  // namespace

std::string ResultValueField(TEngine& e, const TDataMod& dm, const std::string& symbol, double x) {
  if (std::isfinite(x)) return SciField(x);
  // A number the file cannot hold is shown as not applicable, and said so,
  // rather than breaking the fixed width the readers count on. Like every
  // other warning it ends with an empty line: the list loader counts a list
  // of the header and one line alone as no warnings at all.
  WriteWarningLine(e, " The value of " + symbol + YearSeasonText(e, dm) +
                          " is not a finite number and is written as -.");
  WriteWarningLine(e, "");
  return std::string(kNotApplicableField);
}

namespace {

std::string ValueLine(TEngine& e, TDataMod& dm, std::initializer_list<Pair> pairs) {
  std::string text;
  bool first = true;
  for (const Pair& p : pairs) {
    std::string symbol(p.symbol);
    symbol.resize(3, ' ');
    text += first ? "  " : "    ";
    text += symbol;
    text += " = ";
    text += p.applies ? ResultValueField(e, dm, std::string(p.symbol), p.value)
                      : std::string(kNotApplicableField);
    first = false;
  }
  return text;
}

std::string ResultFileName(const TEngine& e) { return ChangeFileExt(e.RunBaseName, ".res"); }
std::string FrequencyFileName(const TEngine& e) { return ChangeFileExt(e.RunBaseName, ".frq"); }

// Capillary rise and percolation of one land type offset against each other:
// only the net flow in one direction remains. Absent land has neither.
void NetFlow(bool present, double& Lr, double& Rr) {
  if (!present) {
    Lr = 0;
    Rr = 0;
  } else if (Rr >= Lr) {
    Rr = Rr - Lr;
    Lr = 0;
  } else {
    Lr = Lr - Rr;
    Rr = 0;
  }
}

}  // namespace

void OpenStepFiles(TEngine& e, TDataMod& dm) {
  const bool create = e.StepsDone == 0;
  OpenText(e.WarningOut, WarningListPath(e), true);
  Line(e.WarningOut, " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:");
  if (!e.WarningOut) FailOn(WarningListPath(e));

  dm.FileName = ResultFileName(e);
  OpenText(e.ResultOut, dm.FileName, create);
  dm.FileName = FrequencyFileName(e);
  OpenText(e.FrequencyOut, dm.FileName, create);

  if (!create) return;
  std::ofstream& out = e.ResultOut;
  Line(out, " VANDREL: A predictive computation method for soil and groundwater,");
  Line(out, " salinity and the watertable depth in agricultural lands using");
  Line(out, " varying hydrologic conditions and watermanagement options.");
  for (std::string_view credit : kCredits) Line(out, credit);
  Line(out, "");
  Line(out, " Name of this output (result) file: " + ChangeFileExt(e.RunBaseName, ".RES"));
  Line(out, " Name of input (data) file used   : " + ChangeFileExt(e.RunBaseName, ".INP"));
  Line(out, " Calculations were done by timesteps.");
  if (!out) FailOn(ResultFileName(e));
}

void WriteStepBlock(TEngine& e, TDataMod& dm, double& A, double& B, double& Io, double& IaA,
                    double& IaB, double& Lc, double& U, double& Gw) {
  std::ofstream& out = e.ResultOut;
  const int n = e.StepsDone;

  // 1.-2. step line
  Line(out, "");
  Line(out, std::string(StepPrefix(dm.Tstep)) + FormatInt(n, 4) +
                "   Name of input (data) file used:" + ChangeFileExt(dm.FileName, ".INP"));
  Line(out, "  **********");
  ++e.StepsDone;

  // 3. fractions too small to count are no land at all (a -1 included)
  if (A < 0.001) A = 0;
  if (B < 0.001) B = 0;

  const bool hasA = A > kPresent;
  const bool hasB = B > kPresent;
  const bool hasU = U > kPresent;
  const bool irrigated = hasA || hasB;

  // 4. the initial state has no computed irrigation: what enters the area
  if (n == 0) e.It = A * IaA + Lc + B * IaB;

  // 5. no irrigation, no irrigation totals. Land that is absent holds -1 (not
  // applicable) as its irrigation, which must not cancel the other's.
  double applied = 0;
  if (hasA) applied += IaA;
  if (hasB) applied += IaB;
  if (applied < 0.001) {
    e.It = 0;
    e.Is = 0;
  }

  // 6. irrigation, efficiencies, sufficiencies
  Line(out, ValueLine(e, dm,
                      {{"It", e.It, irrigated}, {"Is", e.Is, irrigated}, {"IaA", IaA, hasA},
                       {"IaB", IaB, hasB}}));
  Line(out, ValueLine(e, dm,
                      {{"FfA", e.FfA, hasA}, {"FfB", e.FfB, hasB}, {"FfT", e.Fft, irrigated},
                       {"Io", Io}}));
  Line(out, ValueLine(e, dm,
                      {{"JsA", e.JsA, hasA}, {"JsB", e.JsB, hasB}, {"EaU", e.EaU, hasU || !irrigated}}));

  // 7.-8. net percolation and capillary rise
  NetFlow(hasA, e.LrA, e.RrA);
  NetFlow(hasB, e.LrB, e.RrB);
  NetFlow(hasU, e.LrU, e.RrU);
  e.LrT = A * e.LrA + B * e.LrB + U * e.LrU;
  e.RrT = A * e.RrA + B * e.RrB + U * e.RrU;
  Line(out, ValueLine(e, dm,
                      {{"LrA", e.LrA, hasA}, {"LrB", e.LrB, hasB}, {"LrU", e.LrU, hasU},
                       {"LrT", e.LrT}}));
  Line(out, ValueLine(e, dm,
                      {{"RrA", e.RrA, hasA}, {"RrB", e.RrB, hasB}, {"RrU", e.RrU, hasU},
                       {"RrT", e.RrT}}));

  // 9. subsurface drainage
  const bool drains = dm.Kd == 1;
  Line(out, ValueLine(e, dm, {{"Gd", e.Gd, drains}, {"Ga", e.Ga, drains}, {"Gb", e.Gb, drains}}));

  // 10. a water table within a millimetre of the surface is written on its
  // side of it, never as a vanishing number
  if (e.Dw < 0 && e.Dw > -0.001) e.Dw = -0.001;
  if (e.Dw > 0 && e.Dw < 0.001) e.Dw = 0.001;

  // 11.
  Line(out, ValueLine(e, dm, {{"Gw", Gw}, {"Dw", e.Dw}, {"Zs", e.Zs, e.Zs > 0.001}}));
  Line(out, ValueLine(e, dm, {{"A", A}, {"B", B}, {"U", U}}));

  // 12. traces of salt are no salt
  if (e.CrA < 0.001) e.CrA = 0;
  if (e.CrB < 0.001) e.CrB = 0;
  if (e.CrU < 0.001) e.CrU = 0;

  // 13. salinities
  Line(out, ValueLine(e, dm,
                      {{"CrA", e.CrA, hasA}, {"CrB", e.CrB, hasB}, {"CrU", e.CrU, hasU},
                       {"Cr4", 0, false}}));
  Line(out, ValueLine(e, dm,
                      {{"Cxf", e.Cxf, !drains}, {"Cxa", e.Cxa, drains}, {"Cxb", e.Cxb, drains},
                       {"Cqf", e.Cqf}}));
  Line(out, ValueLine(e, dm, {{"Ci", e.Ci}, {"Cd", e.Cd, dm.Kd != 0}, {"Cw", e.Cw, Gw > 0.001}}));

  // 14. frequency lines
  Line(out, " #");
  FrequencyDistribution(e, dm, A, B, U, n);
  Line(out, "");
  if (!out) FailOn(ResultFileName(e));
  if (!e.FrequencyOut) FailOn(FrequencyFileName(e));

  // 15. the transition zone as one layer and as two layers agree
  if (dm.Kd == 0) {
    e.Cxa = e.Cxf;
    e.Cxb = e.Cxf;
    dm.Dd = dm.Dr;
  } else if (dm.Kd == 1 && dm.Dx > 0.001) {
    e.Cxf = ((dm.Dd - dm.Dr) * e.Cxa + (dm.Dx + dm.Dr - dm.Dd) * e.Cxb) / dm.Dx;
  }

  // 16.
  SaveCarryOver(e, dm);
}

void WriteWarningLine(TEngine& e, const std::string& line) {
  e.WarningOut << line << kCrLf;
  if (!e.WarningOut) FailOn(WarningListPath(e));
}

void CloseStepFiles(TEngine& e) {
  // All three are closed whatever happens to one of them; the first failure
  // is the one reported.
  std::exception_ptr failure;
  const auto close = [&failure](std::ofstream& out, const std::string& path) {
    try {
      CloseText(out, path);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  close(e.ResultOut, ResultFileName(e));
  close(e.FrequencyOut, FrequencyFileName(e));
  close(e.WarningOut, WarningListPath(e));
  if (failure) std::rethrow_exception(failure);
}

}  // namespace korvelin
