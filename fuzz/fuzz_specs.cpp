// The --fit and --vary specs (SYM=LOW:HIGH, one per line of the input) on
// arbitrary bytes: a list taken names known inputs once each, with finite
// bounds LOW < HIGH, a fitted one never a whole-number input or the time
// unit; At maps [0, 1] onto the bounds and UnitOf back. A refused list is
// always explained.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "calibrate/Parameters.h"
#include "data/InputSymbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  using namespace korvelin::calibrate;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> specs;
  for (size_t at = 0; at <= text.size() && specs.size() < 64;) {
    const size_t end = std::min(text.find('\n', at), text.size());
    specs.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (const bool wholeNumbers : {false, true}) {
    std::string error;
    const auto parameters = ParseParameters(specs, wholeNumbers ? "--vary" : "--fit", wholeNumbers, error);
    if (!parameters) {
      KORVELIN_FUZZ_CHECK(!error.empty());
      continue;
    }
    KORVELIN_FUZZ_CHECK(parameters->size() == specs.size());
    std::set<const InputSymbol*> seen;
    for (const Parameter& p : *parameters) {
      KORVELIN_FUZZ_CHECK(p.input != nullptr);
      KORVELIN_FUZZ_CHECK(seen.insert(p.input).second);
      KORVELIN_FUZZ_CHECK(std::isfinite(p.low) && std::isfinite(p.high) && p.low < p.high);
      KORVELIN_FUZZ_CHECK(std::string(p.input->symbol) != "Tstep");
      for (const double u : {0.0, 0.25, 0.5, 1.0}) {
        const double v = p.At(u);
        KORVELIN_FUZZ_CHECK(std::isfinite(v));
        KORVELIN_FUZZ_CHECK(v >= p.low - 1e-9 * std::abs(p.low) - 0.5 && v <= p.high + 1e-9 * std::abs(p.high) + 0.5);
      }
      KORVELIN_FUZZ_CHECK(p.UnitOf(p.low) == 0);
    }
  }
  return 0;
}
