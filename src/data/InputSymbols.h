#pragma once
// The inputs of the input file by symbol: where each lives in the data
// module and what kind of value it takes. Fronts that set inputs by name
// (the sweeps, scripts) use this one table.
#include <span>
#include <string>
#include <string_view>

#include "data/DataMod.h"

namespace korvelin {

enum class InputKind {
  kReal,      // a number
  kInteger,   // a whole number (Ntst, the rice keys)
  kKey,       // 0 or 1 (Kd)
  kTimeStep,  // "Month", "Week" or "Day"
};

struct InputSymbol {
  std::string_view symbol;
  InputKind kind = InputKind::kReal;
  SeasonReal TDataMod::*seasonReal = nullptr;  // season 1 of a per-season real
  double TDataMod::*real = nullptr;
  SeasonInt TDataMod::*seasonInt = nullptr;
  int TDataMod::*integer = nullptr;
  bool drainage = false;  // in the file only with drains (Kd = 1)
};

// Every input of the input file, in the file's order (the titles aside).
std::span<const InputSymbol> InputSymbols();
// The entry of `symbol`, or nullptr.
const InputSymbol* FindInputSymbol(std::string_view symbol);

// The value of a numeric input, and setting it (an integer input takes the
// number as it is; the caller makes sure it is whole).
double InputValue(const TDataMod& dm, const InputSymbol& input);
void SetInputValue(TDataMod& dm, const InputSymbol& input, double value);

// The real-valued inputs alone, where each lives in the data module (what
// the Input page's fields and the step series read and write).
struct InputSlot {
  std::string_view symbol;
  SeasonReal TDataMod::*season = nullptr;  // per-season input: season 1 is the one computed
  double TDataMod::*scalar = nullptr;
};
// Every real-valued input, in the order of the input file.
std::span<const InputSlot> RealInputs();
// The value of a real input in `dm`, or null for a symbol that is none.
double* RealInput(TDataMod& dm, std::string_view symbol);
const double* RealInput(const TDataMod& dm, std::string_view symbol);

}  // namespace korvelin
