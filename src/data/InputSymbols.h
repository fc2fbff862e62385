#pragma once
// The one table of the inputs. Every input of the data set is declared here
// once: where it lives in the data module, its kind, unit and meaning, its
// field in the input file, the range of a meaningful value, whether it is an
// amount of water per time step, the land or the system it belongs to (and
// so when it applies), what a step series may do with it, and the values the
// Input page refuses, with the page's own message.
//
// How a front uses it, whatever the front (the Input page, the step series,
// the sweep's --set and scenario tables, Python, convert, calibration):
//   const InputSymbol* in = FindInputSymbol("Gw");       // nullptr: no input
//   if (auto why = InputRefusal(dm, *in, value)) refuse(*why);  // the page's words
//   SetInputValue(dm, *in, value);                        // season 1
//   Applies(dm, *in)      // false: the data set makes it meaningless (-1)
//   SetNotApplicable(dm)  // (DataRules.h) stores -1 where the table says so
//   DrainageKeyRefusal(name, dm.Kd)  // the one rule for the drainage key
//   in->perStep, in->range, in->field  // an amount per time step (scales
//                         // between units), a meaningful value, the file's decimals
// A rule added here reaches every front: the fronts' tests take their bad
// values from this table, so each rule is tried at each front.
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/InputData.h"

namespace korvelin {

enum class InputKind {
  kReal,      // a number
  kInteger,   // a whole number (Ntst, the rice keys)
  kKey,       // 0 or 1 (Kd)
  kTimeStep,  // "Month", "Week" or "Day"
  kText,      // a title line
};

// The land type or the system an input belongs to, which decides when it
// applies.
enum class InputScope {
  kAlways,      // the whole area: applies in every data set
  kLandA,       // irrigated land A: applies when A > 0 and B < 1
  kLandB,       // irrigated land B: applies when B > 0 and A < 1
  kLandU,       // unirrigated land: applies when the land-use sum A + B < 1
  kWellWater,   // the use of pumped water: applies when wells pump (Gw > 0)
  kInflow,      // the incoming ground water: applies when it flows (Gi > 0)
  kDrains,      // subsurface drains: applies when they exist (Kd not 0)
  kNoDrains,    // the transition zone as one layer: applies without drains (Kd = 0)
};

// What a continued run, and so a step series, may do with an input.
enum class InputRole {
  kStepInput,     // water management, climate, salinity of the water: may change per step
  kCarriedState,  // the run carries it over from step to step (initial state, land, drain depth)
  kRunKey,        // the run keeps it from its first step (Kd, Tstep, Ntst)
  kFixed,         // soil, aquifer, drain and area inputs: as the input file gives them
};

// A value the Input page does not take when the user leaves its field: the
// page shows `message`, puts `bound` into the field and, for a value below
// the bound, keeps the data set's value; a value above is taken as the bound.
struct InputRefusalRule {
  bool above = false;           // refused above the bound, else below it
  double bound = 0;
  std::string_view message{};   // empty: no rule
  bool stepLimit = false;       // the bound is the time-step unit's limit on Ntst
};

// The range of a meaningful value (as the full check and the Input page's
// explanations state it), -1 (not applicable) aside. Open ends exclude the
// bound; an infinite bound means none.
struct InputRange {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  bool lowOpen = false;
  bool highOpen = false;
  bool Contains(double v) const {
    return (lowOpen ? v > low : v >= low) && (highOpen ? v < high : v <= high);
  }
};

// The field of an input in the input file: right-aligned in `width`
// characters with `decimals` decimals (0 for whole numbers). A few fields
// widen when the value has two integer digits or shrink to "-1" when the
// input does not apply; width and decimals are those of the usual form.
struct InputFileField {
  int width = 0;  // 0: as many characters as the value needs
  int decimals = 0;
};

struct InputSymbol {
  std::string_view symbol{};
  InputKind kind = InputKind::kReal;
  SeasonReal InputData::*seasonReal = nullptr;  // season 1 of a per-season real
  double InputData::*real = nullptr;
  SeasonInt InputData::*seasonInt = nullptr;
  int InputData::*integer = nullptr;
  bool drainage = false;  // in the file only with drains (Kd = 1)
  std::string InputData::*text = nullptr;       // Tstep and the titles
  std::string_view unit{};                     // "m/Tstep", "dS/m", "fraction" ...
  std::string_view description{};              // what the input means
  InputFileField field{};
  InputRange range{};
  bool perStep = false;   // an amount of water per time step (m/Tstep): scales with the step
  InputScope scope = InputScope::kAlways;
  bool minusOneWhenNotApplicable = false;      // the data set stores -1 where it does not apply
  InputRole role = InputRole::kFixed;
  InputRefusalRule refusals[2] = {};

  bool PerSeason() const { return seasonReal != nullptr || seasonInt != nullptr; }
  // Whether the Input page refuses some values of the input.
  bool HasRefusals() const {
    for (const InputRefusalRule& r : refusals)
      if (!r.message.empty() || r.stepLimit) return true;
    return false;
  }
};

// Every input of the input file, in the file's order (the titles aside).
std::span<const InputSymbol> InputSymbols();
// The two title lines, Title1 and Title2 (kind kText).
std::span<const InputSymbol> TitleSymbols();
// The entry of `symbol`, or nullptr (the titles are not found here).
const InputSymbol* FindInputSymbol(std::string_view symbol);
// The entry of an input or a title, or nullptr.
const InputSymbol* FindInputOrTitle(std::string_view symbol);

// The value of a numeric input, and setting it (an integer input takes the
// number as it is; the caller makes sure it is whole).
double InputValue(const InputData& dm, const InputSymbol& input);
void SetInputValue(InputData& dm, const InputSymbol& input, double value);
// The text of Tstep or a title (empty for other inputs), and setting it.
std::string InputText(const InputData& dm, const InputSymbol& input);
void SetInputText(InputData& dm, const InputSymbol& input, std::string value);

// Whether the input means something in `dm`, by its scope (season 1).
bool Applies(const InputData& dm, const InputSymbol& input);
bool ScopeApplies(const InputData& dm, InputScope scope);
// Whether the inputs that decide the scope stay the same through a run
// (the land fractions and the drainage key do; pumping and inflow may
// change from step to step).
bool ScopeFixedDuringRun(InputScope scope);

// The range of a meaningful value in words, as the input list and the
// notes of values outside it give it: "0 to 1", "above 0 to 1", "0 or
// more", "above 0", "0 or 1" (a key), "1 to 120 months, 132 weeks or 365
// days" (Ntst), "Month, Week or Day" (Tstep); empty for a title.
std::string RangeText(const InputSymbol& input);

// The note of a value outside its input's meaningful range that the Input
// page takes (a leaching efficiency Flr of 1.5, a negative Area), or
// nothing: "Flr = 1.5 lies outside the physical range of Flr, above 0 to 1
// (Leaching efficiency of the root zone); the results may not be
// physical". A value of -1 where the input does not apply is no value.
std::optional<std::string> RangeNote(const InputData& dm, const InputSymbol& input);
// The notes of every input of `dm` that applies, in the input file's order.
std::vector<std::string> RangeNotes(const InputData& dm);

// The most time steps the unit allows: 120 months, 132 weeks, 365 days
// (120 for any other text).
int TimeStepLimit(std::string_view tstep);

// A refused value: the Input page's message, and what the page puts into
// the field instead (`keepsBound`: the page takes that value, as for an
// area fraction above 1; otherwise the data set keeps what it had).
struct RefusedValue {
  std::string message;
  double bound = 0;
  bool keepsBound = false;
};
// The rule of `input` that refuses `value`, given the time-step unit that
// limits the number of steps; nothing when the Input page takes it.
std::optional<RefusedValue> RefuseValue(const InputSymbol& input, double value,
                                        std::string_view tstep);
// The Input page's message for a value of `input` it refuses in `dm`, or
// nothing.
std::optional<std::string> InputRefusal(const InputData& dm, const InputSymbol& input, double value);

// The one rule of the drainage key: 0 or 1, as the Input page's selector
// can hand it over. "NAME: the drainage key Kd is 2, it must be 0 or 1" for
// another key, nothing for 0 and 1.
bool IsDrainageKey(double kd);
std::optional<std::string> DrainageKeyRefusal(std::string_view name, int kd);

// The real-valued inputs alone, where each lives in the data module (what
// the Input page's fields and the step series read and write).
struct InputSlot {
  std::string_view symbol;
  SeasonReal InputData::*season = nullptr;  // per-season input: season 1 is the one computed
  double InputData::*scalar = nullptr;
};
// Every real-valued input, in the order of the input file.
std::span<const InputSlot> RealInputs();
// The value of a real input in `dm`, or null for a symbol that is none.
double* RealInput(InputData& dm, std::string_view symbol);
const double* RealInput(const InputData& dm, std::string_view symbol);
// The value of an integer input (Ntst, Kd, RcA, RcB: season 1) in `dm`, or
// null; and of a text input (Tstep, the titles).
int* IntegerInput(InputData& dm, std::string_view symbol);
std::string* TextInput(InputData& dm, std::string_view symbol);

}  // namespace korvelin
