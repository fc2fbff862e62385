#pragma once
// The calendar of a run with a start date. The run's first step begins on
// the start date; a step's date is the last day of its month, week or day:
// monthly steps are the calendar months from the start date's month on,
// weekly steps the weeks of seven days from the start date, daily steps the
// days. The initial state (step 0) carries the date before the first step
// begins. Dates are written as YYYY-MM-DD.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace korvelin {

using Date = std::chrono::year_month_day;

// "YYYY-MM-DD" (a real calendar date, years 1 to 9999), or nothing.
std::optional<Date> ParseIsoDate(std::string_view text);
std::string IsoDate(const Date& date);

// The date of step `step` (0: the initial state) of a run of unit `Tstep`
// ("Month", "Week" or "Day") that starts on `start`.
Date StepDate(const Date& start, std::string_view Tstep, long long step);

// The step a date stands for: the step whose month holds it (monthly runs:
// any day of the month), or whose date it is (weekly and daily runs).
// `exact` is false when the date is no step's date; `step` is then the step
// of the nearest step date (the earlier of two as near; 0 before the run).
struct DateStep {
  long long step = 0;
  bool exact = false;
};
DateStep StepOfDate(const Date& start, std::string_view Tstep, const Date& date);

// The number of steps of a run from `start` whose last step holds `end`
// (a monthly run: the steps to the month of `end`; weekly and daily runs:
// to the step whose days hold it); 0 or less when `end` is before `start`.
long long StepsUntil(const Date& start, std::string_view Tstep, const Date& end);

// The start date of the run whose first step is dated `date` (a monthly
// run: any day of that step's month): the day that step begins.
Date StartOfFirstStep(std::string_view Tstep, const Date& date);

}  // namespace korvelin
