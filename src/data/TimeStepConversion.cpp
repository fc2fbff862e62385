/*
 * Rescales the per-step water amounts of a data set to another time step, and reports which of
 * them lose precision in the input file. Both passes walk the input table and pick the per-season
 * reals flagged per step. The conversion changes the data set in place, so a second call with the
 * same explicit source unit scales the amounts again.
 */
#include "data/TimeStepConversion.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "data/InputSymbols.h"
#include "platform/Numbers.h"

namespace korvelin {

namespace {

// The most steps of each unit an input file runs (the full check's limits).
int StepLimit(std::string_view Tstep) { return Tstep == "Week" ? 132 : Tstep == "Day" ? 365 : 120; }

std::string UnitWord(std::string_view Tstep, int n) {
  std::string word = Tstep == "Week" ? "week" : Tstep == "Day" ? "day" : "month";
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

double DaysPerStep(std::string_view Tstep) {
  if (Tstep == "Week") return 7;
  if (Tstep == "Day") return 1;
  return 30;
}

bool IsTimeStepUnit(std::string_view Tstep) { return Tstep == "Month" || Tstep == "Week" || Tstep == "Day"; }

std::vector<std::string> ConvertTimeStep(InputData& dm, std::string_view to, std::string_view given) {
  // Both units are checked before anything is written, so a refusal leaves the data set untouched.
  if (!IsTimeStepUnit(to))
    return {"'" + std::string(to) + "' is no time step: give Month, Week or Day"};
  if (!given.empty() && !IsTimeStepUnit(given))
    return {"'" + std::string(given) + "' is no time step: give Month, Week or Day"};
  // An explicit source unit wins over the data set's own; an unreadable Tstep counts as Month.
  const std::string from = !given.empty() ? std::string(given) : IsTimeStepUnit(dm.Tstep) ? dm.Tstep : "Month";
  const double factor = DaysPerStep(to) / DaysPerStep(from);
  for (const InputSymbol& input : InputSymbols()) {
    if (!input.perStep || !input.seasonReal) continue;
    for (int s = 1; s <= 2; ++s) {
      double& v = (dm.*input.seasonReal)[s];
      // -1 is a marker here, not an amount; scaled, it would no longer be recognised as not
      // applicable.
      if (input.minusOneWhenNotApplicable && v == -1) continue;
      v *= factor;
    }
  }
  std::vector<std::string> notes;
  // The same time in steps of the new unit.
  const int same = std::max(1, static_cast<int>(std::lround(dm.Ntst / factor)));
  // From Month to Day the factor is 1/30: 12 months become 360 steps and fit, 24 become 720 and
  // are cut to 365 with a note.
  const int limit = StepLimit(to);
  if (same > limit)
    notes.push_back("The " + UnitWord(from, dm.Ntst) + " of the data set are " + UnitWord(to, same) +
                    ", more than an input file runs: Ntst is set to " + std::to_string(limit) +
                    "; run the whole time with --steps " + std::to_string(same) + ".");
  dm.Ntst = std::min(same, limit);
  dm.Tstep = std::string(to);
  return notes;
}

std::vector<std::string> FieldRoundingNotes(const InputData& dm) {
  std::vector<std::string> notes;
  for (const InputSymbol& input : InputSymbols()) {
    if (!input.perStep || !input.seasonReal) continue;
    const double v = (dm.*input.seasonReal)[1];
    // Skipping zero also keeps the relative change below from dividing by zero.
    if (v == -1 || v == 0) continue;
    const double unit = std::pow(10.0, input.field.decimals);
    // With 3 decimals, 0.0042 is written as 0.004, a change of -4.8 %, which is reported.
    const double written = std::round(v * unit) / unit;
    const double change = (written - v) / v;
    if (std::fabs(change) <= 0.01) continue;
    // Numbers with a point whatever the locale: the desktop shows these
    // notes under the user's.
    char value[32];
    // to_chars writes no terminating zero, so the end pointer gives the text's length.
    char* valueEnd = std::to_chars(value, value + sizeof value, v, std::chars_format::general, 6).ptr;
    const std::string percent = FormatFixed(change * 100, 0, 1);
    notes.push_back(std::string(input.symbol) + " " + std::string(value, static_cast<std::size_t>(valueEnd - value)) + " is written as " +
                    FormatFixed(written, 0, input.field.decimals) + ", " + (change >= 0 ? "+" : "") + percent +
                    " %: its field in the input file has " + std::to_string(input.field.decimals) +
                    " decimals");
  }
  return notes;
}

}  // namespace korvelin
