// The calendar of a dated run: step dates at month ends over leap years,
// weeks and days, and the step a date stands for.
#include <gtest/gtest.h>

#include "platform/StepDates.h"

namespace korvelin {
namespace {

std::string DateOf(const char* start, const char* unit, long long step) {
  return IsoDate(StepDate(*ParseIsoDate(start), unit, step));
}

TEST(StepDates, LastDayOfEachStep) {
  struct Case {
    const char* start;
    const char* unit;
    long long step;
    const char* date;
  };
  const Case cases[] = {
      {"2024-01-01", "Month", 0, "2023-12-31"},
      {"2024-01-01", "Month", 1, "2024-01-31"},
      {"2024-01-01", "Month", 2, "2024-02-29"},  // a leap year
      {"2023-01-20", "Month", 2, "2023-02-28"},  // any day starts its month
      {"2024-01-01", "Month", 14, "2025-02-28"},
      {"2000-01-01", "Month", 2, "2000-02-29"},  // divisible by 400
      {"1900-01-01", "Month", 2, "1900-02-28"},  // by 100 only
      {"2024-01-01", "Month", 360, "2053-12-31"},
      {"2024-02-26", "Week", 0, "2024-02-25"},
      {"2024-02-26", "Week", 1, "2024-03-03"},
      {"2024-02-23", "Week", 1, "2024-02-29"},
      {"2024-01-01", "Day", 0, "2023-12-31"},
      {"2024-01-01", "Day", 1, "2024-01-01"},
      {"2024-01-01", "Day", 60, "2024-02-29"},
      {"2024-01-01", "Day", 366, "2024-12-31"},
      {"2024-01-01", "Day", 3650, "2033-12-28"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateOf(c.start, c.unit, c.step), c.date) << c.start << " " << c.unit << " " << c.step;
}

TEST(StepDates, StepOfADate) {
  struct Case {
    const char* unit;
    const char* date;
    long long step;
    bool exact;
  };
  // Runs starting on 2024-01-01.
  const Case cases[] = {
      {"Month", "2024-01-31", 1, true}, {"Month", "2024-02-10", 2, true},  // any day of the month
      {"Month", "2023-12-05", 0, true}, {"Month", "2023-11-30", 0, false},
      {"Week", "2024-01-07", 1, true},  {"Week", "2024-01-09", 1, false},   // two days after step 1
      {"Week", "2024-01-11", 2, false}, {"Week", "2024-01-10", 1, false},   // as near: the earlier
      {"Day", "2024-02-29", 60, true},  {"Day", "2023-12-01", 0, false},
  };
  const Date start = *ParseIsoDate("2024-01-01");
  for (const Case& c : cases) {
    const DateStep s = StepOfDate(start, c.unit, *ParseIsoDate(c.date));
    EXPECT_EQ(s.step, c.step) << c.unit << " " << c.date;
    EXPECT_EQ(s.exact, c.exact) << c.unit << " " << c.date;
  }
}

TEST(StepDates, OnlyRealDatesAreRead) {
  for (const char* good : {"2024-02-29", "0001-01-01", "9999-12-31"})
    EXPECT_EQ(IsoDate(*ParseIsoDate(good)), good);
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-1-01", "24-01-01", "2024/01/01",
                          "0000-01-01", "2024-01-01x", ""})
    EXPECT_FALSE(ParseIsoDate(bad)) << bad;
}

}  // namespace
}  // namespace korvelin

namespace korvelin {
namespace {

// A dated run is refused before it starts when a date it would write lies
// outside what its files (or pandas) can hold, with the most steps that fit.
TEST(StepDates, DatedRunsStayWithinTheDatesThatCanBeWritten) {
  const auto why = [](const char* start, const char* unit, long long steps, const DateRange& range = {}) {
    return DatedRunRefusal(*ParseIsoDate(start), unit, steps, range);
  };
  EXPECT_EQ(why("9999-12-30", "Day", 2), "");
  EXPECT_EQ(why("9999-12-30", "Day", 3),
            "a run of 3 daily steps from 9999-12-30 goes beyond 9999-12-31, the last date that can be written: from "
            "this start at most 2 steps");
  EXPECT_EQ(why("2000-01-01", "Month", 96000), "");
  EXPECT_EQ(why("2000-01-01", "Month", 400000),
            "a run of 400000 monthly steps from 2000-01-01 goes beyond 9999-12-31, the last date that can be written: "
            "from this start at most 96000 steps");
  // The week that holds the last day ends after it.
  EXPECT_EQ(why("9999-12-20", "Week", 2),
            "a run of 2 weekly steps from 9999-12-20 goes beyond 9999-12-31, the last date that can be written: from "
            "this start at most 1 steps");
  EXPECT_EQ(why("0001-01-01", "Day", 1),
            "the start 0001-01-01 dates the initial state (the day before it) 0000-12-31, before 0001-01-01, the "
            "first date that can be written");
  EXPECT_EQ(why("0001-01-02", "Day", 1), "");
  DateRange pandas{*ParseIsoDate("1677-09-22"), *ParseIsoDate("2262-04-11"), " as a pandas timestamp"};
  EXPECT_EQ(why("9999-12-31", "Day", 1, pandas),
            "a run of 1 daily steps from 9999-12-31 goes beyond 2262-04-11, the last date that can be written as a "
            "pandas timestamp: the first step is beyond it");
  EXPECT_EQ(why("2000-01-01", "Day", 100000, pandas),
            "a run of 100000 daily steps from 2000-01-01 goes beyond 2262-04-11, the last date that can be written as a "
            "pandas timestamp: from this start at most 95795 steps");
  EXPECT_EQ(why("1677-09-23", "Month", 1, pandas),
            "the start 1677-09-23 dates the initial state (the day before it) 1677-08-31, before 1677-09-22, the "
            "first date that can be written as a pandas timestamp");
}

}  // namespace
}  // namespace korvelin
