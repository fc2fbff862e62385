/*
 * Watches a run's step records for results that no field would show and words a note on each kind.
 * Put takes the records in step order and keeps the first excess of salinity, the first excess of
 * water and a count of flooded steps. Notes turns that state into texts without changing it, so it
 * is called after the last record. A record of step 0 clears everything for a new run.
 */
#include "run/Plausibility.h"

#include <cmath>

#include "data/TimeStepConversion.h"
#include "platform/Numbers.h"

namespace korvelin {

namespace {

// Three significant digits, '.' whatever the locale (the desktop runs under
// the user's), trailing zeros dropped.
std::string Value(double v, int extraDecimals = 0) {
  const double size = std::fabs(v);
  int decimals = size >= 100 ? 0 : size >= 10 ? 1 : size >= 1 ? 2 : 3;
  decimals += extraDecimals;
  std::string text = FormatFixed(v, 0, decimals);
  // Zeros are dropped only behind a decimal point, or "100" would shrink to "1"; 12.0 becomes
  // "12".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// A value beyond a bound, with as many decimals as it takes not to read as
// the bound itself (100.04 dS/m is "100.04", not "100", above 100).
std::string ValueBeyond(double v, double bound) {
  std::string text = Value(v);
  // For 100.04 one more decimal still gives "100" once its zero is dropped, the second gives
  // "100.04". After six the text stays as it is, even if it equals the bound.
  for (int more = 1; more <= 6 && text == Value(bound); ++more) text = Value(v, more);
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
    // The reset has also emptied the unit, so it is set again.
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
    // An amount that does not apply counts as 0 and cannot exceed the bound.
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
                         ValueBeyond(brine_->value, kBrineSalinity) + " dS/m, above " + Value(kBrineSalinity) +
                         " dS/m: brine, saltier than the soil water of any field." + hint});
  if (water_) {
    const double most = kMostWaterPerDay * DaysPerStep(Tstep_);
    // The bound is worked out again from the last record's unit, which matches Put's as long as
    // the run keeps one unit.
    notes.push_back({water_->step, water_->symbol,
                     "step " + std::to_string(water_->step) + ": " + water_->symbol + " = " +
                         ValueBeyond(water_->value, most) + " m in one " + unit + ", more than the " + Value(most) +
                         " m a " + unit + " can hold." + hint});
  }
  // More than half of the steps must be flooded: 5 of 10 give no note, 6 of 10 do.
  if (steps_ > 0 && flooded_ * 2 > steps_)
    notes.push_back({firstFlooded_, "Dw",
                     "steps " + std::to_string(firstFlooded_) + " on: the water table stands above the soil "
                     "surface in " + std::to_string(flooded_) + " of " + std::to_string(steps_) +
                     " steps." + (monthlyLooking ? hint : "")});
  return notes;
}

}  // namespace korvelin
