#pragma once
// Notes on implausible results: after a run, what soil and water physics do
// not allow, with the step, the quantity and, where it fits, the likely
// cause. They are not runtime warnings: the warning list stays as the
// model writes it, and the notes go beside it (the batch's standard error,
// Python's warnings, the desktop's status line). The sink keeps a few
// numbers per run, whatever its length.
#include <optional>
#include <string>
#include <vector>

#include "engine/StepRecord.h"

namespace korvelin {

// Above this a salinity is brine: no soil water of a field is that salty.
inline constexpr double kBrineSalinity = 100;  // dS/m
// The most water a day can bring or take: rain, irrigation or evaporation.
inline constexpr double kMostWaterPerDay = 0.5;  // m

struct PlausibilityNote {
  int step = 0;          // the first step it concerns
  std::string quantity;  // the symbol (CrU, Pp, Dw ...)
  std::string text;      // one line for the user
};

class PlausibilitySink : public StepSink {
 public:
  void Put(const StepRecord& record) override;
  // The notes of the run so far, in the order brine, water amounts, water
  // table; none for a plausible run. `convertHint` is how this front
  // converts the amounts to the run's time step (a batch command, a Python
  // call); the hint "the amounts look monthly" names it.
  std::vector<PlausibilityNote> Notes(const std::string& convertHint) const;

 private:
  struct First {
    int step = 0;
    std::string symbol;
    double value = 0;
  };
  std::string Tstep_;
  std::optional<First> brine_, water_;
  int steps_ = 0, flooded_ = 0, firstFlooded_ = 0;
};

}  // namespace korvelin
