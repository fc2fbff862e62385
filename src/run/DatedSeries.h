#pragma once
// A step series keyed by date: the first column `date` (YYYY-MM-DD) in
// place of `step`, each date the date of the step it changes (a monthly
// run: any day of the step's month). It is the series keyed by the steps
// those dates stand for, so it needs the run's start date.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StepDates.h"
#include "run/StepSeries.h"

namespace korvelin {

// Reads a series file's text keyed by step or by date; a date that is no
// step's date is refused with the nearest step's date, a date-keyed series
// without a start date with what to give (`startOption`, as the caller
// takes the start date).
SeriesRead ParseDatedOrSteppedSeries(std::string_view text, const std::string& fileName, int runSteps,
                                     const std::optional<Date>& start, std::string_view Tstep,
                                     std::string_view startOption = "--start YYYY-MM-DD");

// How a series file's text names its steps: by step only; keyed by date
// (its header's first column is `date`); or by step with each step's date
// in its last column `date`, as a series is saved for a dated run (read by
// its steps, the dates checked against them when the start is known).
enum class SeriesDates { kNone, kKeyedByDate, kStepsWithDates };
SeriesDates HowSeriesIsDated(std::string_view text);

// The text of a step-series file of `series` (StepSeriesCsv); with a
// start date each row also gives its step's date, in a last column `date`.
std::string DatedStepSeriesCsv(const StepSeries& series, const std::optional<Date>& start, std::string_view Tstep);

// The step a series row's date (`key`, YYYY-MM-DD) stands for in a run of
// unit `Tstep` that starts on `start`; or, in `refusal`, why it stands for
// none: no date, or no step's date (naming the nearest step and its date).
struct SeriesDateStep {
  long long step = 0;
  std::string refusal;
};
SeriesDateStep StepOfSeriesDate(std::string_view key, const Date& start, std::string_view Tstep);

// A date-keyed table of values (one date a row), as SeriesFromValues takes
// a step-keyed one: each row changes the step its date stands for, and the
// problems name the same lines. Without a `start`, the first row's date is
// the date of step 1 (a monthly run: any day of its month) and `start` is
// set to the day that step begins.
SeriesRead SeriesFromDatedValues(const std::vector<std::string>& symbols, const std::vector<std::string>& dates,
                                 const std::vector<std::vector<double>>& values, const std::string& name,
                                 std::optional<Date>& start, std::string_view Tstep);

}  // namespace korvelin
