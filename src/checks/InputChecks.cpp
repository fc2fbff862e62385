#include "checks/InputChecks.h"

#include <algorithm>

#include "checks/ListFiles.h"
#include "data/DataRules.h"
#include "engine/Engine.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace korvelin {

std::vector<std::string> QuickCheckMessages(const InputData& data) {
  std::vector<std::string> messages;
  // The data set holds values for two seasons at most.
  const int seasons = std::clamp(data.NS, 0, 2);
  for (int s = 1; s <= seasons; ++s) {
    // The plain sum, not the land-use sum: a -1 (not applicable) is not
    // treated specially here, so A = -1 with B = 0.5 is refused at saving.
    const double t = data.A[s] + data.B[s];
    if (t < 0 || t > 1)
      messages.push_back("The sum of areas A and B in season " + FormatInt(s) +
                         " must >= 0 and <= 1");
  }
  if (!messages.empty()) return messages;
  if (data.Kd == 1 && (data.Dd <= data.Dr || data.Dd >= data.Dr + data.Dx))
    messages.emplace_back("The drains must be in the transition zone:  Dr < Dd < Dr + Dx");
  return messages;
}

namespace {

// What a rule looks at: the data set, the engine's transition-zone
// salinities and, for a per-season rule, the season with its land-use sum.
struct RuleContext {
  const InputData& d;
  const TransitionSalinities& engine;
  int s = 1;
  double sum = 0;  // A + B, a -1 counting as absent
  double u0 = 0;   // 1 - sum
  int runSteps = 0;  // a run of any length: its step count, in place of Ntst
};

// The step-count rules: Ntst within the bound of its unit, or a run of any
// length within kMaxRunSteps (the rules keep their lines either way).
bool StepCountViolated(const RuleContext& c, const char* unit, int bound) {
  if (c.d.Tstep != unit) return false;
  if (c.runSteps > 0) return c.runSteps > kMaxRunSteps;
  return c.d.Ntst > bound || c.d.Ntst < 1;
}

struct Rule {
  int number;
  bool perSeason;
  // Per-season rules of one loop are tested for every season before the
  // next loop's rules; with one season the order is simply the table's.
  int loop;
  bool (*violated)(const RuleContext&);
  const char* first;
  const char* second;  // after the season number; empty for a data-set rule
};

// Shorthands for the season's values inside the rule table.
#define SV(name) c.d.name[c.s]

// The rules, numbered 1 to 42 in the order of the table, as the lines of
// the list are known and cited ("rule 42").
constexpr Rule kRules[] = {
    {1, false, 0, [](const RuleContext& c) { return c.d.NS < 1 || c.d.NS > 4; },
     " Number of seasons NS must be 1, 2, 3 or 4.", ""},
    {2, false, 0,
     [](const RuleContext& c) { return StepCountViolated(c, "Month", 120); },
     " Number of months must be > 1 and < 120.", ""},
    {3, false, 0,
     [](const RuleContext& c) { return StepCountViolated(c, "Week", 132); },
     " Number of weeks must be > 1 and < 132.", ""},
    {4, false, 0,
     [](const RuleContext& c) { return StepCountViolated(c, "Day", 365); },
     " Number of days must be > 1 and < 365.", ""},
    {5, true, 1, [](const RuleContext& c) { return SV(A) != -1 && (SV(A) > 1 || SV(A) < 0); },
     " Irrigated area fraction A in season", " must be between 0 and 1."},
    {6, true, 1, [](const RuleContext& c) { return SV(B) != -1 && (SV(B) > 1 || SV(B) < 0); },
     " Irrigated area fraction B in season", " must be between 0 and 1."},
    {7, true, 1, [](const RuleContext& c) { return c.sum > 1; },
     " Sum of area fractions A+B in season", " must not be greater than 1."},
    {8, true, 2, [](const RuleContext& c) { return SV(A) > 0.001 && SV(RcA) != 0 && SV(RcA) != 1; },
     " The rice crop index RcA in season", " must be 0 or 1."},
    {9, true, 2, [](const RuleContext& c) { return SV(B) > 0.001 && SV(RcB) != 0 && SV(RcB) != 1; },
     " The rice crop index RcB in season", " must be 0 or 1."},
    {10, true, 3, [](const RuleContext& c) { return SV(Lc) < 0 || SV(Io) < 0; },
     " Irrigation data Lc and Io in season", " must be >= 0"},
    {11, true, 3, [](const RuleContext& c) { return SV(A) > 0 && SV(IaA) < 0; },
     " Irrigation application IaA in season", " must be >= 0."},
    {12, true, 3, [](const RuleContext& c) { return SV(A) > 0 && SV(EpA) < 0; },
     " Potential evaporation EpA in season", " must be >= 0."},
    {13, true, 3, [](const RuleContext& c) { return SV(B) > 0 && SV(IaB) < 0; },
     " Irrigation application IaB in season", " must be >= 0."},
    {14, true, 3, [](const RuleContext& c) { return SV(B) > 0 && SV(EpB) < 0; },
     " Potential evaporation EpB in season", " must be >= 0."},
    {15, true, 3, [](const RuleContext& c) { return SV(Pp) < 0; }, " Rainfall in season",
     " must be >= 0."},
    {16, true, 3, [](const RuleContext& c) { return c.sum < 1 && SV(EpU) < 0; },
     " Potential evaporation EpU in season", " must be >= 0."},
    {17, true, 4, [](const RuleContext& c) { return SV(A) > 0.001 && (SV(FsA) <= 0 || SV(FsA) > 1); },
     " Storage efficiency FsA in season ", " must be > 0 and < 1."},
    {18, true, 4, [](const RuleContext& c) { return SV(B) > 0.001 && (SV(FsB) <= 0 || SV(FsB) > 1); },
     " Storage efficiency FsB in season ", " must be > 0 and < 1."},
    {19, true, 4, [](const RuleContext& c) { return c.u0 > 0.001 && (SV(FsU) <= 0 || SV(FsU) > 1); },
     " Storage efficiency FsU in season ", " must be > 0 and < 1."},
    {20, true, 5, [](const RuleContext& c) { return SV(Gi) < 0; },
     " Incoming groundwater flow Gi in season", " must be >= 0."},
    // The outgoing flow is reported with the incoming flow's line: the list
    // has always read so, and users know it.
    {21, true, 5, [](const RuleContext& c) { return SV(Go) < 0; },
     " Incoming groundwater flow Gi in season", " must be >= 0."},
    {22, true, 5, [](const RuleContext& c) { return c.u0 > 0 && SV(SiU) < 0; },
     " Incoming surface flow SiU in season", " must be >= 0."},
    {23, true, 5, [](const RuleContext& c) { return c.u0 > 0 && SV(SoU) < 0; },
     " Outgoing surface runoff SoU in season", " must be >= 0."},
    {24, true, 5, [](const RuleContext& c) { return SV(Gw) > 0 && (SV(Fw) < 0 || SV(Fw) > 1); },
     " Fraction Fw for use of well water in season", " must be >= 0 and =< 1."},
    {25, false, 0, [](const RuleContext& c) { return c.d.Dr < 0.1; },
     " Rootzone thickness Dr must be greater than 0.1 m.", ""},
    {26, false, 0, [](const RuleContext& c) { return c.d.Ptr <= 0 || c.d.Ptr > 1; },
     " The porespace Ptr must be > 0 and < 1.", ""},
    {27, false, 0, [](const RuleContext& c) { return c.d.Dx < 0.1; },
     " Transition zone thickness Dx must be > 0.1.", ""},
    {28, false, 0, [](const RuleContext& c) { return c.d.Ptx <= 0 || c.d.Ptx > 1; },
     " The porespace Ptx must be > 0 and < 1.", ""},
    {29, false, 0, [](const RuleContext& c) { return c.d.Dq < 0.1; },
     " Aquifer thickness Dq must be > 0.1.", ""},
    {30, false, 0, [](const RuleContext& c) { return c.d.Ptq <= 0 || c.d.Ptq > 1; },
     " The porespace Ptq must be > 0 and < 1.", ""},
    {31, true, 6, [](const RuleContext& c) { return c.d.Dq < 1 && (SV(Gi) > 0.01 || SV(Go) > 0.01); },
     " Aquifer thickness Dq and ground water flow Gi and/or Go in season",
     " are not in proportion."},
    {32, false, 0, [](const RuleContext& c) { return c.d.Per <= 0 || c.d.Per > c.d.Ptr; },
     " Drainable porosity Per must be < total pore space Ptr and > 0.", ""},
    {33, false, 0, [](const RuleContext& c) { return c.d.Pex <= 0 || c.d.Pex > c.d.Ptx; },
     " Drainable porosity Pex must be < total pore space Ptx and > 0.", ""},
    {34, false, 0, [](const RuleContext& c) { return c.d.Peq <= 0 || c.d.Peq > c.d.Ptq; },
     " Drainable porosity Peq must be < total pore space Ptq and > 0.", ""},
    {35, false, 0, [](const RuleContext& c) { return c.d.Flr <= 0 || c.d.Flx <= 0 || c.d.Flq <= 0; },
     " Leaching efficiencies Flr, Flt, and Flq must be > 0.", ""},
    {36, false, 0, [](const RuleContext& c) { return c.d.Dw0 > c.d.Dr + c.d.Dx + c.d.Dq; },
     " The watertable must be above bottom of aquifer.", ""},
    {37, false, 0, [](const RuleContext& c) { return c.d.Dc <= c.d.Dr; },
     " Critical depth Dc must be > rootzone depth Dr.", ""},
    // The transition-zone salinities are those the engine has reached, not
    // the initial inputs: before the first step of a run they are still 0.
    {38, false, 0, [](const RuleContext& c) { return c.d.Kd == 0 && c.engine.Cxf < 0; },
     " Salinity of the transition zone must be > 0", ""},
    {39, false, 0,
     [](const RuleContext& c) { return c.d.Kd == 1 && (c.engine.Cxa < 0 || c.engine.Cxb < 0); },
     " Salinities in the transition zone must be > 0", ""},
    {40, false, 0,
     [](const RuleContext& c) {
       return c.d.Kd == 1 && (c.d.Dd <= c.d.Dr || c.d.Dd > c.d.Dr + c.d.Dx);
     },
     " Drains must be in the transition zone: Dr < Dd < Dr+Dx", ""},
    {41, false, 0, [](const RuleContext& c) { return c.d.Kd == 1 && (c.d.QH1 < 0 || c.d.QH2 < 0); },
     " QH1 and/or QH2 values must be > 0", ""},
    {42, true, 7, [](const RuleContext& c) { return c.d.Kd == 1 && (SV(Frd) < 0 || SV(Frd) > 1); },
     " The drainage control factor Frd in season", " must be between 0 and 1."},
};

constexpr bool NumberedInOrder() {
  int expected = 1;
  for (const Rule& rule : kRules)
    if (rule.number != expected++) return false;
  return true;
}
static_assert(NumberedInOrder(), "the rules are numbered 1, 2, ... in their order");

#undef SV

}  // namespace

namespace {

// Calls `violated(rule, season)` for every violated rule in the order of
// the rules (season 0 for a rule of the whole data set).
template <typename Found>
void ForEachViolation(const InputData& data, const TransitionSalinities& engine, int runSteps,
                      Found&& violated) {
  // The data set holds two seasons; a larger NS is itself an error (rule 1)
  // and its further seasons have no values to test.
  const int seasons = std::clamp(data.NS, 0, 2);
  const std::size_t n = std::size(kRules);
  for (std::size_t i = 0; i < n;) {
    const Rule& rule = kRules[i];
    if (!rule.perSeason) {
      RuleContext c{data, engine};
      c.runSteps = runSteps;
      if (rule.violated(c)) violated(rule, 0);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && kRules[end].perSeason && kRules[end].loop == rule.loop) ++end;
    for (int s = 1; s <= seasons; ++s) {
      RuleContext c{data, engine, s};
      c.sum = LandUseSum(data.A[s], data.B[s]);
      c.u0 = 1 - c.sum;
      for (std::size_t r = i; r < end; ++r)
        if (kRules[r].violated(c)) violated(kRules[r], s);
    }
    i = end;
  }
}

}  // namespace

RunMessages FullCheckErrors(const InputData& data, const TransitionSalinities& engine, int runSteps,
                            int step) {
  RunMessages errors;
  ForEachViolation(data, engine, runSteps, [&](const Rule& rule, int season) {
    std::string text = season == 0 ? std::string(rule.first)
                                   : std::string(rule.first) + FormatInt(season, 2) + rule.second;
    errors.push_back({step, MessageKind::kError, std::move(text)});
  });
  return errors;
}

std::vector<int> FullCheckViolatedRules(const InputData& data, const TransitionSalinities& engine,
                                        int runSteps) {
  std::vector<int> numbers;
  ForEachViolation(data, engine, runSteps, [&](const Rule& rule, int) { numbers.push_back(rule.number); });
  return numbers;
}

// The rules whose answer depends on the engine's state as well as on the
// data set (38 and 39: the transition-zone salinities reached).
constexpr int kEngineStateRules[] = {38, 39};
static_assert(!kRules[37].perSeason && !kRules[38].perSeason, "rules 38 and 39 are rules of the whole data set");

bool EngineStateRulesPass(const InputData& data, const TransitionSalinities& engine) {
  const RuleContext c{data, engine};
  for (const int number : kEngineStateRules) {
    const Rule& rule = kRules[static_cast<std::size_t>(number - 1)];
    if (rule.violated(c)) return false;
  }
  return true;
}

bool FullCheckPasses(const InputData& data, const TransitionSalinities& engine, int runSteps) {
  bool passes = true;
  ForEachViolation(data, engine, runSteps, [&passes](const Rule&, int) { passes = false; });
  return passes;
}

void FullCheck(const InputData& data, const TransitionSalinities& engine,
               const std::string& listFolder) {
  WriteErrorList(ListFilePath(listFolder, kErrorListName), FullCheckErrors(data, engine));
}

void FullCheck(const InputData& data, const TEngine& engine, const std::string& listFolder) {
  FullCheck(data, TransitionSalinities{engine.Cxf, engine.Cxa, engine.Cxb}, listFolder);
}

}  // namespace korvelin
