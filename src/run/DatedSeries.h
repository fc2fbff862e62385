#pragma once
// A step series keyed by date: the first column `date` (YYYY-MM-DD) in
// place of `step`, each date the date of the step it changes (a monthly
// run: any day of the step's month). It is the series keyed by the steps
// those dates stand for, so it needs the run's start date.
#include <optional>
#include <string>
#include <string_view>

#include "platform/StepDates.h"
#include "run/StepSeries.h"

namespace korvelin {

// Reads a series file's text keyed by step or by date; a date that is no
// step's date is refused with the nearest step's date, a date-keyed series
// without a start date with what to give.
SeriesRead ParseDatedOrSteppedSeries(std::string_view text, const std::string& fileName, int runSteps,
                                     const std::optional<Date>& start, std::string_view Tstep);

}  // namespace korvelin
