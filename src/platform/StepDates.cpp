#include "platform/StepDates.h"

#include <cstdio>

namespace korvelin {

namespace chr = std::chrono;

namespace {

chr::sys_days Days(const Date& d) { return chr::sys_days(d); }

long long DaysPerCalendarStep(std::string_view Tstep) { return Tstep == "Week" ? 7 : 1; }

}  // namespace

std::optional<Date> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p)
    for (std::size_t k = 0; k < lengths[p]; ++k) {
      const char c = text[starts[p] + k];
      if (c < '0' || c > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  const Date date{chr::year(parts[0]), chr::month(static_cast<unsigned>(parts[1])),
                  chr::day(static_cast<unsigned>(parts[2]))};
  if (parts[0] < 1 || !date.ok()) return std::nullopt;
  return date;
}

std::string IsoDate(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

Date StepDate(const Date& start, std::string_view Tstep, long long step) {
  if (Tstep == "Month") {
    // The last day of the step's calendar month; step 0 ends the month
    // before the start date's.
    const chr::year_month first = start.year() / start.month();
    const chr::year_month month = first + chr::months(step - 1);
    return Date{month / chr::last};
  }
  return Date{Days(start) + chr::days(step * DaysPerCalendarStep(Tstep) - 1)};
}

DateStep StepOfDate(const Date& start, std::string_view Tstep, const Date& date) {
  if (Tstep == "Month") {
    const chr::year_month first = start.year() / start.month();
    const chr::year_month month = date.year() / date.month();
    const long long step = (month - first).count() + 1;
    if (step >= 0) return {step, true};
    return {0, false};
  }
  const long long per = DaysPerCalendarStep(Tstep);
  // Days from the initial state's date (step 0).
  const long long days = (Days(date) - (Days(start) - chr::days(1))).count();
  if (days <= 0) return {0, days == 0};
  const long long below = days / per;
  const long long rest = days % per;
  if (rest == 0) return {below, true};
  return {rest * 2 <= per ? below : below + 1, false};
}

long long StepsUntil(const Date& start, std::string_view Tstep, const Date& end) {
  if (Tstep == "Month") {
    if (Days(end) < Days(start)) return 0;
    return ((end.year() / end.month()) - (start.year() / start.month())).count() + 1;
  }
  const long long days = (Days(end) - Days(start)).count() + 1;
  if (days <= 0) return 0;
  const long long per = DaysPerCalendarStep(Tstep);
  return (days + per - 1) / per;
}

long long StepsWithin(const Date& start, std::string_view Tstep, const Date& last) {
  long long steps = StepsUntil(start, Tstep, last);
  // A week that holds `last` may end after it.
  if (steps > 0 && Days(StepDate(start, Tstep, steps)) > Days(last)) --steps;
  return steps;
}

std::string DatedRunRefusal(const Date& start, std::string_view Tstep, long long steps, const DateRange& range) {
  const std::string unit = Tstep == "Month" ? "monthly" : Tstep == "Week" ? "weekly" : "daily";
  if (Days(StepDate(start, Tstep, 0)) < Days(range.first))
    return "the start " + IsoDate(start) + " dates the initial state (the day before it) " +
           IsoDate(StepDate(start, Tstep, 0)) + ", before " + IsoDate(range.first) +
           ", the first date that can be written" + range.why;
  const long long most = StepsWithin(start, Tstep, range.last);
  if (steps <= most) return "";
  return "a run of " + std::to_string(steps) + " " + unit + " steps from " + IsoDate(start) + " goes beyond " +
         IsoDate(range.last) + ", the last date that can be written" + range.why +
         (most > 0 ? ": from this start at most " + std::to_string(most) + " steps" : ": the first step is beyond it");
}

Date StartOfFirstStep(std::string_view Tstep, const Date& date) {
  if (Tstep == "Month") return Date{date.year() / date.month() / chr::day(1)};
  return Date{Days(date) - chr::days(DaysPerCalendarStep(Tstep) - 1)};
}

}  // namespace korvelin
