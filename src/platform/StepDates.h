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

// The dates a dated run's steps may take: those its files can hold (years
// 1 to 9999, which every reader of the program takes), or those of a
// table that holds fewer (pandas' timestamps); `why` tells which (" by
// pandas"), after the date in a message.
struct DateRange {
  Date first{std::chrono::year(1), std::chrono::January, std::chrono::day(1)};
  Date last{std::chrono::year(9999), std::chrono::December, std::chrono::day(31)};
  std::string why;
};
// The most steps of a run from `start` whose dates stay on or before `last`.
long long StepsWithin(const Date& start, std::string_view Tstep, const Date& last);
// Why a dated run of `steps` steps from `start` cannot be run (a date it
// would write lies outside `range`: refused before the run, with the most
// steps that fit), or "".
std::string DatedRunRefusal(const Date& start, std::string_view Tstep, long long steps,
                            const DateRange& range = {});

// The start date of the run whose first step is dated `date` (a monthly
// run: any day of that step's month): the day that step begins.
Date StartOfFirstStep(std::string_view Tstep, const Date& date);

}  // namespace korvelin
