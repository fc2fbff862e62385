#pragma once
// The numeric inputs of the data set by symbol, as the input file's labels
// and the engine name them ("Pp", "Dw0"): where each lives in the data
// module. Read by the Input page, the step series, the sweeps and Python.
#include <span>
#include <string_view>

#include "data/DataMod.h"

namespace korvelin {

struct InputSlot {
  std::string_view symbol;
  SeasonReal TDataMod::*season = nullptr;  // per-season input: season 1 is the one computed
  double TDataMod::*scalar = nullptr;
};

// Every real-valued input, in the order of the Input page's transfers.
std::span<const InputSlot> RealInputs();

// The value of a real input in `dm`, or null for an unknown symbol.
double* RealInput(TDataMod& dm, std::string_view symbol);
const double* RealInput(const TDataMod& dm, std::string_view symbol);

}  // namespace korvelin
