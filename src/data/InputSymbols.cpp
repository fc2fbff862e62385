#include "data/InputSymbols.h"

#include <array>
#include <cmath>

#include "data/DataRules.h"
#include "platform/Csv.h"

namespace korvelin {

namespace {

using D = InputData;
using K = InputKind;
using Sc = InputScope;
using R = InputRole;

constexpr double kNone = std::numeric_limits<double>::infinity();

// Ranges of a meaningful value.
constexpr InputRange kAnyAmount{0, kNone};                  // >= 0
constexpr InputRange kPositive{0, kNone, true};             // > 0
constexpr InputRange kFraction{0, 1};                       // 0 .. 1
constexpr InputRange kShare{0, 1, true};                    // > 0 .. 1
constexpr InputRange kLayer{0.1, kNone};                    // a thickness of at least 0.1 m
constexpr InputRange kKeyRange{0, 1};

// The Input page's refusals when a field is left.
constexpr InputRefusalRule kNegativeArea{false, 0, "The irrigated area fraction cannot be negative"};
constexpr InputRefusalRule kAreaAboveOne{true, 1, "The irrigated area fraction cannot be greater than unity"};
constexpr InputRefusalRule kNegativeInflow{false, 0, "The ground water inflow cannot be negative"};
constexpr InputRefusalRule kNegativePumping{false, 0, "The Pumping from wells cannot be negative"};
constexpr InputRefusalRule kTooManySteps{true, 0, {}, true};

// Every input in the input file's order. Units and meanings as the Input
// page explains them; fields as the input file writes them.
constexpr std::array kSymbols = {
    InputSymbol{.symbol = "Area", .real = &D::Area, .unit = "ha", .description = "Total area",
                .field = {8, 1}, .range = kPositive},
    InputSymbol{.symbol = "Ntst", .kind = K::kInteger, .integer = &D::Ntst, .unit = "time steps",
                .description = "Number of time steps to run", .range = {1, 365}, .role = R::kRunKey,
                .refusals = {kTooManySteps}},
    InputSymbol{.symbol = "Kd", .kind = K::kKey, .integer = &D::Kd, .unit = "key",
                .description = "Subsurface drainage system present: 1 = yes, 0 = no",
                .range = kKeyRange, .role = R::kRunKey},
    InputSymbol{.symbol = "Tstep", .kind = K::kTimeStep, .text = &D::Tstep,
                .description = "Time-step unit: Month, Week or Day", .role = R::kRunKey},
    InputSymbol{.symbol = "A", .seasonReal = &D::A, .unit = "fraction of total area",
                .description = "Area under irrigated group A crops", .field = {8, 2},
                .range = kFraction, .role = R::kCarriedState,
                .refusals = {kNegativeArea, kAreaAboveOne}},
    InputSymbol{.symbol = "B", .seasonReal = &D::B, .unit = "fraction of total area",
                .description = "Area under irrigated group B crops", .field = {8, 2},
                .range = kFraction, .role = R::kCarriedState,
                .refusals = {kNegativeArea, kAreaAboveOne}},
    InputSymbol{.symbol = "RcA", .kind = K::kInteger, .seasonInt = &D::RcA, .unit = "key",
                .description = "A crops are rice (paddy): 1 = yes, 0 = no", .field = {8, 0},
                .range = kKeyRange, .scope = Sc::kLandA},
    InputSymbol{.symbol = "RcB", .kind = K::kInteger, .seasonInt = &D::RcB, .unit = "key",
                .description = "B crops are rice (paddy): 1 = yes, 0 = no", .field = {8, 0},
                .range = kKeyRange, .scope = Sc::kLandB},
    InputSymbol{.symbol = "Lc", .seasonReal = &D::Lc, .unit = "m/Tstep over total area",
                .description = "Percolation losses from the irrigation canals", .field = {8, 3},
                .range = kAnyAmount, .perStep = true, .role = R::kStepInput},
    InputSymbol{.symbol = "Io", .seasonReal = &D::Io, .unit = "m/Tstep over total area",
                .description = "Bypass of irrigation water through the canal system to the downstream area",
                .field = {8, 5}, .range = kAnyAmount, .perStep = true, .role = R::kStepInput},
    InputSymbol{.symbol = "IaA", .seasonReal = &D::IaA, .unit = "m/Tstep over A land",
                .description = "Field irrigation applied to A land, excluding reuse of drain and well water",
                .field = {8, 5}, .range = kAnyAmount, .perStep = true, .scope = Sc::kLandA,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "EpA", .seasonReal = &D::EpA, .unit = "m/Tstep",
                .description = "Potential evapotranspiration of A crops", .field = {9, 5},
                .range = kAnyAmount, .perStep = true, .scope = Sc::kLandA,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "IaB", .seasonReal = &D::IaB, .unit = "m/Tstep over B land",
                .description = "Field irrigation applied to B land, excluding reuse of drain and well water",
                .field = {8, 5}, .range = kAnyAmount, .perStep = true, .scope = Sc::kLandB,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "EpB", .seasonReal = &D::EpB, .unit = "m/Tstep",
                .description = "Potential evapotranspiration of B crops", .field = {9, 5},
                .range = kAnyAmount, .perStep = true, .scope = Sc::kLandB,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "Pp", .seasonReal = &D::Pp, .unit = "m/Tstep", .description = "Rainfall",
                .field = {8, 5}, .range = kAnyAmount, .perStep = true, .role = R::kStepInput},
    InputSymbol{.symbol = "EpU", .seasonReal = &D::EpU, .unit = "m/Tstep",
                .description = "Potential evaporation of unirrigated (U) land", .field = {9, 5},
                .range = kAnyAmount, .perStep = true, .scope = Sc::kLandU,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "FsA", .seasonReal = &D::FsA, .unit = "fraction",
                .description = "Storage efficiency of irrigation and rain water in the root zone of A land",
                .field = {8, 2}, .range = kShare, .scope = Sc::kLandA,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "FsB", .seasonReal = &D::FsB, .unit = "fraction",
                .description = "Storage efficiency of irrigation and rain water in the root zone of B land",
                .field = {8, 2}, .range = kShare, .scope = Sc::kLandB,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "FsU", .seasonReal = &D::FsU, .unit = "fraction",
                .description = "Storage efficiency of rain water in the root zone of U land",
                .field = {8, 2}, .range = kShare, .scope = Sc::kLandU,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "Gi", .seasonReal = &D::Gi, .unit = "m/Tstep over total area",
                .description = "Incoming ground water flow in the aquifer", .field = {8, 5},
                .range = kAnyAmount, .perStep = true, .role = R::kStepInput,
                .refusals = {kNegativeInflow}},
    InputSymbol{.symbol = "Go", .seasonReal = &D::Go, .unit = "m/Tstep over total area",
                .description = "Outgoing ground water flow through the aquifer", .field = {8, 5},
                .range = kAnyAmount, .perStep = true, .role = R::kStepInput},
    InputSymbol{.symbol = "SiU", .seasonReal = &D::SiU, .unit = "m/Tstep over U land",
                .description = "Surface inflow (flooding) into U land", .field = {8, 5},
                .range = kAnyAmount, .perStep = true, .scope = Sc::kLandU,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "SoU", .seasonReal = &D::SoU, .unit = "m/Tstep over U land",
                .description = "Surface drainage or runoff from U land", .field = {9, 5},
                .range = kAnyAmount, .perStep = true, .scope = Sc::kLandU,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "SoA", .seasonReal = &D::SoA, .unit = "m/Tstep over A land",
                .description = "Surface drainage from A land", .field = {8, 5}, .range = kAnyAmount,
                .perStep = true, .scope = Sc::kLandA, .minusOneWhenNotApplicable = true,
                .role = R::kStepInput},
    InputSymbol{.symbol = "SoB", .seasonReal = &D::SoB, .unit = "m/Tstep over B land",
                .description = "Surface drainage from B land", .field = {8, 5}, .range = kAnyAmount,
                .perStep = true, .scope = Sc::kLandB, .minusOneWhenNotApplicable = true,
                .role = R::kStepInput},
    InputSymbol{.symbol = "Gw", .seasonReal = &D::Gw, .unit = "m/Tstep over total area",
                .description = "Pumping of ground water by wells", .field = {8, 5},
                .range = kAnyAmount, .perStep = true, .role = R::kStepInput,
                .refusals = {kNegativePumping}},
    InputSymbol{.symbol = "Fw", .seasonReal = &D::Fw, .unit = "fraction",
                .description = "Fraction of pumped well water used for irrigation", .field = {8, 3},
                .range = kFraction, .scope = Sc::kWellWater, .minusOneWhenNotApplicable = true,
                .role = R::kStepInput},
    InputSymbol{.symbol = "Dr", .real = &D::Dr, .unit = "m", .description = "Thickness of the root zone",
                .field = {8, 2}, .range = kLayer},
    InputSymbol{.symbol = "Ptr", .real = &D::Ptr, .unit = "m/m",
                .description = "Total porosity of the root zone", .field = {8, 2}, .range = kShare},
    InputSymbol{.symbol = "Dx", .real = &D::Dx, .unit = "m",
                .description = "Thickness of the transition zone between root zone and aquifer",
                .field = {8, 2}, .range = kLayer},
    InputSymbol{.symbol = "Ptx", .real = &D::Ptx, .unit = "m/m",
                .description = "Total porosity of the transition zone", .field = {8, 2}, .range = kShare},
    InputSymbol{.symbol = "Dq", .real = &D::Dq, .unit = "m", .description = "Thickness of the aquifer",
                .field = {8, 2}, .range = kLayer},
    InputSymbol{.symbol = "Ptq", .real = &D::Ptq, .unit = "m/m",
                .description = "Total porosity of the aquifer", .field = {8, 2}, .range = kShare},
    InputSymbol{.symbol = "Per", .real = &D::Per, .unit = "m/m",
                .description = "Drainable porosity of the root zone, below Ptr", .field = {8, 3},
                .range = kShare},
    InputSymbol{.symbol = "Flr", .real = &D::Flr, .unit = "fraction",
                .description = "Leaching efficiency of the root zone", .field = {7, 2}, .range = kShare},
    InputSymbol{.symbol = "Pex", .real = &D::Pex, .unit = "m/m",
                .description = "Drainable porosity of the transition zone, below Ptx", .field = {9, 3},
                .range = kShare},
    InputSymbol{.symbol = "Flx", .real = &D::Flx, .unit = "fraction",
                .description = "Leaching efficiency of the transition zone", .field = {7, 2},
                .range = kShare},
    InputSymbol{.symbol = "Peq", .real = &D::Peq, .unit = "m/m",
                .description = "Drainable porosity of the aquifer, below Ptq", .field = {9, 3},
                .range = kShare},
    InputSymbol{.symbol = "Flq", .real = &D::Flq, .unit = "fraction",
                .description = "Leaching efficiency of the aquifer", .field = {7, 2}, .range = kShare},
    InputSymbol{.symbol = "Cx0", .real = &D::Cx0, .unit = "dS/m",
                .description = "Initial salinity of the transition zone (used when Kd = 0)",
                .field = {8, 3}, .range = kAnyAmount, .scope = Sc::kNoDrains,
                .role = R::kCarriedState},
    InputSymbol{.symbol = "Cq0", .real = &D::Cq0, .unit = "dS/m",
                .description = "Initial salinity of the aquifer", .field = {8, 3}, .range = kAnyAmount,
                .role = R::kCarriedState},
    InputSymbol{.symbol = "Cic", .real = &D::Cic, .unit = "dS/m",
                .description = "Salinity of the irrigation (canal) water", .field = {8, 3},
                .range = kAnyAmount, .role = R::kStepInput},
    InputSymbol{.symbol = "Ch", .real = &D::Ch, .unit = "dS/m",
                .description = "Salinity of the incoming ground water", .field = {8, 3},
                .range = kAnyAmount, .scope = Sc::kInflow, .role = R::kStepInput},
    InputSymbol{.symbol = "Cp", .real = &D::Cp, .unit = "dS/m",
                .description = "Salinity of the rain water", .field = {8, 3}, .range = kAnyAmount,
                .role = R::kStepInput},
    InputSymbol{.symbol = "CA0", .real = &D::CA0, .unit = "dS/m",
                .description = "Initial salinity of the root-zone soil moisture at saturation, A land",
                .field = {8, 3}, .range = kAnyAmount, .scope = Sc::kLandA, .role = R::kCarriedState},
    InputSymbol{.symbol = "CB0", .real = &D::CB0, .unit = "dS/m",
                .description = "Initial salinity of the root-zone soil moisture at saturation, B land",
                .field = {8, 3}, .range = kAnyAmount, .scope = Sc::kLandB, .role = R::kCarriedState},
    InputSymbol{.symbol = "CU0", .real = &D::CU0, .unit = "dS/m",
                .description = "Initial salinity of the root-zone soil moisture at saturation, U land",
                .field = {8, 3}, .range = kAnyAmount, .scope = Sc::kLandU, .role = R::kCarriedState},
    InputSymbol{.symbol = "Dw0", .real = &D::Dw0, .unit = "m below soil surface",
                .description = "Initial depth of the water table", .field = {9, 2}, .range = kAnyAmount,
                .role = R::kCarriedState},
    InputSymbol{.symbol = "Dc", .real = &D::Dc, .unit = "m below soil surface",
                .description = "Critical depth of the water table for capillary rise", .field = {8, 2},
                .range = kPositive},
    InputSymbol{.symbol = "Dd", .real = &D::Dd, .drainage = true, .unit = "m below soil surface",
                .description = "Depth of the subsurface drains", .field = {8, 2}, .range = kPositive,
                .scope = Sc::kDrains, .minusOneWhenNotApplicable = true, .role = R::kCarriedState},
    InputSymbol{.symbol = "QH1", .real = &D::QH1, .drainage = true,
                .unit = "m/day per m of water-table height above drain level",
                .description = "Drain discharge factor for flow above drain level", .field = {10, 4},
                .range = kAnyAmount, .scope = Sc::kDrains, .minusOneWhenNotApplicable = true},
    InputSymbol{.symbol = "QH2", .real = &D::QH2, .drainage = true,
                .unit = "m/day per m2 of water-table height above drain level",
                .description = "Drain discharge factor on the squared height above drain level",
                .field = {8, 4}, .range = kAnyAmount, .scope = Sc::kDrains,
                .minusOneWhenNotApplicable = true},
    InputSymbol{.symbol = "Gu", .seasonReal = &D::Gu, .drainage = true, .unit = "m/Tstep over total area",
                .description = "Reuse of drainage water for irrigation", .field = {7, 3},
                .range = kAnyAmount, .perStep = true, .scope = Sc::kDrains,
                .minusOneWhenNotApplicable = true, .role = R::kStepInput},
    InputSymbol{.symbol = "Cxa0", .real = &D::Cxa0, .drainage = true, .unit = "dS/m",
                .description = "Initial salinity of the transition zone above drain level (used when Kd = 1)",
                .field = {8, 3}, .range = kAnyAmount, .scope = Sc::kDrains, .role = R::kCarriedState},
    InputSymbol{.symbol = "Cxb0", .real = &D::Cxb0, .drainage = true, .unit = "dS/m",
                .description = "Initial salinity of the transition zone below drain level (used when Kd = 1)",
                .field = {8, 3}, .range = kAnyAmount, .scope = Sc::kDrains, .role = R::kCarriedState},
    InputSymbol{.symbol = "Frd", .seasonReal = &D::Frd, .drainage = true, .unit = "fraction",
                .description = "Drainage control factor that reduces the drain discharge", .field = {7, 3},
                .range = kFraction, .scope = Sc::kDrains, .minusOneWhenNotApplicable = true,
                .role = R::kStepInput},
};

constexpr std::array kTitles = {
    InputSymbol{.symbol = "Title1", .kind = K::kText, .text = &D::Title1,
                .description = "First title line of the data set"},
    InputSymbol{.symbol = "Title2", .kind = K::kText, .text = &D::Title2,
                .description = "Second title line of the data set"},
};

}  // namespace

std::span<const InputSymbol> InputSymbols() { return kSymbols; }
std::span<const InputSymbol> TitleSymbols() { return kTitles; }

const InputSymbol* FindInputSymbol(std::string_view symbol) {
  for (const InputSymbol& s : kSymbols)
    if (s.symbol == symbol) return &s;
  return nullptr;
}

const InputSymbol* FindInputOrTitle(std::string_view symbol) {
  if (const InputSymbol* s = FindInputSymbol(symbol)) return s;
  for (const InputSymbol& s : kTitles)
    if (s.symbol == symbol) return &s;
  return nullptr;
}

double InputValue(const InputData& dm, const InputSymbol& input) {
  if (input.seasonReal) return (dm.*input.seasonReal)[1];
  if (input.real) return dm.*input.real;
  if (input.seasonInt) return (dm.*input.seasonInt)[1];
  if (input.integer) return dm.*input.integer;
  return 0;
}

void SetInputValue(InputData& dm, const InputSymbol& input, double value) {
  if (input.seasonReal) (dm.*input.seasonReal)[1] = value;
  else if (input.real) dm.*input.real = value;
  else if (input.seasonInt) (dm.*input.seasonInt)[1] = static_cast<int>(value);
  else if (input.integer) dm.*input.integer = static_cast<int>(value);
}

std::string InputText(const InputData& dm, const InputSymbol& input) {
  return input.text ? dm.*input.text : std::string();
}

void SetInputText(InputData& dm, const InputSymbol& input, std::string value) {
  if (input.text) dm.*input.text = std::move(value);
}

bool ScopeApplies(const InputData& dm, InputScope scope) {
  const double A = dm.A[1], B = dm.B[1];
  switch (scope) {
    case InputScope::kAlways: return true;
    // Land that exists and that the other irrigated type does not cover.
    case InputScope::kLandA: return A > 0 && B < 1;
    case InputScope::kLandB: return B > 0 && A < 1;
    case InputScope::kLandU: return LandUseSum(A, B) < 1;
    case InputScope::kWellWater: return dm.Gw[1] > 0;
    case InputScope::kInflow: return dm.Gi[1] > 0;
    case InputScope::kDrains: return dm.Kd != 0;
    case InputScope::kNoDrains: return dm.Kd == 0;
  }
  return true;
}

bool Applies(const InputData& dm, const InputSymbol& input) { return ScopeApplies(dm, input.scope); }

bool ScopeFixedDuringRun(InputScope scope) {
  return scope != InputScope::kWellWater && scope != InputScope::kInflow;
}

std::string RangeText(const InputSymbol& input) {
  switch (input.kind) {
    case InputKind::kText: return "";
    case InputKind::kTimeStep: return "Month, Week or Day";
    case InputKind::kKey: return "0 or 1";
    default: break;
  }
  for (const InputRefusalRule& r : input.refusals)
    if (r.stepLimit)
      return ShortestInputNumber(input.range.low) + " to " + std::to_string(TimeStepLimit("Month")) +
             " months, " + std::to_string(TimeStepLimit("Week")) + " weeks or " +
             std::to_string(TimeStepLimit("Day")) + " days";
  const InputRange& r = input.range;
  if (input.kind == InputKind::kInteger && r.low == 0 && r.high == 1) return "0 or 1";
  const std::string low = (r.lowOpen ? "above " : "") + ShortestInputNumber(r.low);
  if (!std::isfinite(r.high)) return r.lowOpen ? low : low + " or more";
  if (!std::isfinite(r.low)) return (r.highOpen ? "below " : "up to ") + ShortestInputNumber(r.high);
  return low + " to " + (r.highOpen ? "below " : "") + ShortestInputNumber(r.high);
}

std::optional<std::string> RangeNote(const InputData& dm, const InputSymbol& input) {
  if (input.kind == InputKind::kText || input.kind == InputKind::kTimeStep) return std::nullopt;
  if (!Applies(dm, input)) return std::nullopt;
  const double value = InputValue(dm, input);
  if (value == -1 && input.minusOneWhenNotApplicable) return std::nullopt;
  if (input.range.Contains(value)) return std::nullopt;
  // The Input page's own refusal says it already.
  if (InputRefusal(dm, input, value)) return std::nullopt;
  return std::string(input.symbol) + " = " + ShortestInputNumber(value) + " lies outside the physical range of " +
         std::string(input.symbol) + ", " + RangeText(input) + " (" + std::string(input.description) +
         "); the results may not be physical";
}

std::vector<std::string> RangeNotes(const InputData& dm) {
  std::vector<std::string> notes;
  for (const InputSymbol& input : InputSymbols())
    if (auto note = RangeNote(dm, input)) notes.push_back(std::move(*note));
  return notes;
}

int TimeStepLimit(std::string_view tstep) {
  if (tstep == "Week") return 132;
  if (tstep == "Day") return 365;
  return 120;
}

std::optional<RefusedValue> RefuseValue(const InputSymbol& input, double value,
                                        std::string_view tstep) {
  for (const InputRefusalRule& rule : input.refusals) {
    if (rule.message.empty() && !rule.stepLimit) continue;  // an unused slot
    const double bound = rule.stepLimit ? TimeStepLimit(tstep) : rule.bound;
    if (rule.above ? !(value > bound) : !(value < bound)) continue;
    std::string message(rule.message);
    if (rule.stepLimit) {
      const std::string unit = tstep == "Week" ? "weeks" : tstep == "Day" ? "days" : "months";
      message = "The number of " + unit + " for calculations cannot be more than " +
                std::to_string(TimeStepLimit(tstep));
    }
    return RefusedValue{std::move(message), bound, rule.above};
  }
  return std::nullopt;
}

std::optional<std::string> InputRefusal(const InputData& dm, const InputSymbol& input, double value) {
  if (auto refused = RefuseValue(input, value, dm.Tstep)) return std::move(refused->message);
  return std::nullopt;
}

bool IsDrainageKey(double kd) { return kd == 0 || kd == 1; }

std::optional<std::string> DrainageKeyRefusal(std::string_view name, int kd) {
  if (IsDrainageKey(kd)) return std::nullopt;
  return std::string(name) + ": the drainage key Kd is " + std::to_string(kd) + ", it must be 0 or 1";
}

namespace {

constexpr std::size_t CountReal() {
  std::size_t n = 0;
  for (const InputSymbol& s : kSymbols) n += s.kind == InputKind::kReal;
  return n;
}

constexpr std::array<InputSlot, CountReal()> MakeRealSlots() {
  std::array<InputSlot, CountReal()> slots{};
  std::size_t i = 0;
  for (const InputSymbol& s : kSymbols)
    if (s.kind == InputKind::kReal) slots[i++] = {s.symbol, s.seasonReal, s.real};
  return slots;
}

const auto kRealSlots = MakeRealSlots();

}  // namespace

std::span<const InputSlot> RealInputs() { return kRealSlots; }

double* RealInput(InputData& dm, std::string_view symbol) {
  for (const InputSlot& s : kRealSlots)
    if (s.symbol == symbol) return s.season ? &(dm.*s.season)[1] : &(dm.*s.scalar);
  return nullptr;
}

const double* RealInput(const InputData& dm, std::string_view symbol) {
  return RealInput(const_cast<InputData&>(dm), symbol);
}

int* IntegerInput(InputData& dm, std::string_view symbol) {
  const InputSymbol* s = FindInputSymbol(symbol);
  if (!s) return nullptr;
  if (s->seasonInt) return &(dm.*s->seasonInt)[1];
  return s->integer ? &(dm.*s->integer) : nullptr;
}

std::string* TextInput(InputData& dm, std::string_view symbol) {
  const InputSymbol* s = FindInputOrTitle(symbol);
  return s && s->text ? &(dm.*s->text) : nullptr;
}

}  // namespace korvelin
