#include "run/Plausibility.h"

#include <cstdio>

#include "data/TimeStepConversion.h"
#include "platform/Numbers.h"

namespace korvelin {

namespace {

std::string Value(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", v);
  return text;
}

std::string UnitWord(const std::string& Tstep) {
  return Tstep == "Week" ? "week" : Tstep == "Day" ? "day" : "month";
}

}  // namespace

void PlausibilitySink::Put(const StepRecord& record) {
  Tstep_ = record.Tstep;
  if (record.Step == 0) {
    *this = PlausibilitySink{};
    Tstep_ = record.Tstep;
    return;
  }
  ++steps_;
  if (!brine_)
    for (const char* s : {"CrA", "CrB", "CrU", "Cxf", "Cxa", "Cxb", "Cqf"})
      if (record.Applies(s) && record.Field(s) > kBrineSalinity) {
        brine_ = First{record.Step, s, record.Field(s)};
        break;
      }
  if (!water_) {
    // The water a step brings and takes, as the balances used it.
    const double most = kMostWaterPerDay * DaysPerStep(record.Tstep);
    const TStepValues& v = record.End;
    const std::pair<const char*, double> amounts[] = {
        {"Pp", v.Pp}, {"IaA", record.Applies("IaA") ? v.IaA : 0}, {"IaB", record.Applies("IaB") ? v.IaB : 0},
        {"EaA", record.Applies("CrA") ? v.EaA : 0}, {"EaB", record.Applies("CrB") ? v.EaB : 0},
        {"EaU", record.Applies("EaU") ? v.EaU : 0}};
    for (const auto& [symbol, amount] : amounts)
      if (amount > most) {
        water_ = First{record.Step, symbol, amount};
        break;
      }
  }
  if (record.Field("Dw") < 0) {
    if (flooded_++ == 0) firstFlooded_ = record.Step;
  }
}

std::vector<PlausibilityNote> PlausibilitySink::Notes(const std::string& convertHint) const {
  std::vector<PlausibilityNote> notes;
  const std::string unit = UnitWord(Tstep_);
  // Amounts of a month in a shorter step are the likely cause of all three.
  const bool monthlyLooking = water_ && Tstep_ != "Month";
  const std::string hint =
      monthlyLooking ? " The amounts look monthly; for a " + std::string(Tstep_ == "Day" ? "daily" : "weekly") +
                           " step convert them: " + convertHint + "."
                     : "";
  if (brine_)
    notes.push_back({brine_->step, brine_->symbol,
                     "step " + std::to_string(brine_->step) + ": " + brine_->symbol + " = " +
                         Value(brine_->value) + " dS/m, above " + Value(kBrineSalinity) +
                         " dS/m: brine, saltier than the soil water of any field." + hint});
  if (water_) {
    const double most = kMostWaterPerDay * DaysPerStep(Tstep_);
    notes.push_back({water_->step, water_->symbol,
                     "step " + std::to_string(water_->step) + ": " + water_->symbol + " = " +
                         Value(water_->value) + " m in one " + unit + ", more than the " + Value(most) +
                         " m a " + unit + " can hold." + hint});
  }
  if (steps_ > 0 && flooded_ * 2 > steps_)
    notes.push_back({firstFlooded_, "Dw",
                     "steps " + std::to_string(firstFlooded_) + " on: the water table stands above the soil "
                     "surface in " + std::to_string(flooded_) + " of " + std::to_string(steps_) +
                     " steps." + (monthlyLooking ? hint : "")});
  return notes;
}

}  // namespace korvelin
