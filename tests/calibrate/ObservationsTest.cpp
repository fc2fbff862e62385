// The observation file: read whole, every problem with its file, line and
// column; and the fitted inputs refused before any run.
#include <gtest/gtest.h>

#include "Support.h"
#include "calibrate/Calibrate.h"
#include "calibrate/Observations.h"
#include "calibrate/Parameters.h"

namespace korvelin::calibrate {
namespace {

TEST(Observations, EmptyCellsAreNotObserved) {
  const ObservationsRead r = ParseObservations("step,Dw,CrA\r\n1,0.61,\r\n3,,7.5\r\n4, 0.7 ,8\n", "obs.csv");
  ASSERT_TRUE(r.problems.empty()) << r.problems[0].Text();
  const Observations& o = r.observations;
  EXPECT_EQ(o.quantities, (std::vector<std::string>{"Dw", "CrA"}));
  ASSERT_EQ(o.points.size(), 4u);
  EXPECT_EQ(o.points[0].step, 1);
  EXPECT_EQ(o.points[1].step, 3);
  EXPECT_EQ(o.points[1].quantity, 1);
  EXPECT_EQ(o.points[2].value, 0.7);
  EXPECT_EQ(o.points[3].line, 4);
  EXPECT_EQ(o.lastStep(), 4);
}

TEST(Observations, EveryProblemIsNamedWithItsPlace) {
  const struct {
    const char* text;
    std::vector<std::string> problems;
  } cases[] = {
      {"", {"obs.csv: the file is empty; it needs a header `step,<quantity>,...` and rows of observed values"}},
      {"when,Dw\n1,2\n", {"obs.csv, line 1, column 1: the first column must be `step` (or `date`), not \"when\""}},
      {"date,Dw\n2026-01-01,2\n",
       {"obs.csv, line 1, column 1: the run has no dates: give its start date (--start YYYY-MM-DD) or the observations by `step`"}},
      {"step,Dw,Xyz,Dw\n1,2,3,4\n",
       {"obs.csv, line 1, column 3: \"Xyz\" is no output quantity of the result blocks (names as `export` writes them: Dw, CrA, Cqf, ...)",
        "obs.csv, line 1, column 4: the quantity Dw has a column already"}},
      {"step\n1\n", {"obs.csv, line 1: the header names no observed quantity"}},
      {"step,Dw\n1,0.5\n1,0.6\nx,1\n3,abc\n4,0.5,1\n",
       {"obs.csv, line 3, column 1: step 1 does not follow step 1; the steps must increase",
        "obs.csv, line 4, column 1: the step \"x\" is not a whole number from 0 on",
        "obs.csv, line 5, column 2: \"abc\" is not a number", "obs.csv, line 6: the row has 3 cells, the header 2"}},
      {"step,Dw,CrA\n1,,\n2,,\n", {"obs.csv: the file holds no observed value"}},
      {"step,Dw,CrA,sigma\n1,0.5,2,0.1\n",
       {"obs.csv, line 1, column 4: a `sigma` column belongs to a file of one quantity; name it after its quantity (sigma_Dw, ...)"}},
      {"step,Dw,sigma_Cqf,sigma_Dw,sigma_Dw\n1,0.5,1,1,1\n",
       {"obs.csv, line 1, column 3: \"sigma_Cqf\" names no observed quantity of the file",
        "obs.csv, line 1, column 5: the quantity Dw has a sigma column already"}},
      {"step,Dw,sigma_Dw\n1,0.5,0\n2,0.5,x\n",
       {"obs.csv, line 2, column 3: \"0\" is no standard deviation (a number above 0)",
        "obs.csv, line 3, column 3: \"x\" is no standard deviation (a number above 0)"}},
  };
  for (const auto& c : cases) {
    const ObservationsRead r = ParseObservations(c.text, "obs.csv");
    std::vector<std::string> texts;
    for (const SeriesProblem& p : r.problems) texts.push_back(p.Text());
    EXPECT_EQ(texts, c.problems) << c.text;
  }
}

// A sigma column gives each value of its quantity its own standard
// deviation; an empty cell leaves the value to its quantity's.
TEST(Observations, SigmaColumnsGiveTheValuesTheirOwnErrors) {
  const ObservationsRead r =
      ParseObservations("step,Dw,sigma_Dw,CrA\r\n1,0.61,0.01,7\r\n2,0.6,,7.5\r\n", "obs.csv");
  ASSERT_TRUE(r.problems.empty());
  ASSERT_EQ(r.observations.quantities, (std::vector<std::string>{"Dw", "CrA"}));
  ASSERT_EQ(r.observations.points.size(), 4u);
  EXPECT_EQ(r.observations.points[0].sigma, 0.01);
  EXPECT_EQ(r.observations.points[1].quantity, 1);
  EXPECT_TRUE(std::isnan(r.observations.points[1].sigma));
  EXPECT_TRUE(std::isnan(r.observations.points[2].sigma));
  const ObservationsRead one = ParseObservations("step,Cqf,sigma\n3,2.5,0.05\n", "obs.csv");
  ASSERT_TRUE(one.problems.empty());
  EXPECT_EQ(one.observations.points[0].sigma, 0.05);
}

// One row in the wrong place among 365 is one problem naming that row,
// whether it came too early (a large step among small ones) or too late;
// the other rows' values are read.
TEST(Observations, ARowOutOfOrderIsOneProblemNamingIt) {
  const auto text = [](int moved, int to) {
    std::vector<int> steps;
    for (int s = 1; s <= 365; ++s)
      if (s != moved) steps.push_back(s);
    steps.insert(steps.begin() + to, moved);
    std::string t = "step,Dw\n";
    for (int s : steps) t += std::to_string(s) + ",0.5\n";
    return t;
  };
  const struct {
    int moved, to;
    std::string problem;
  } cases[] = {
      // 200 between 14 and 15: line 16 holds it
      {200, 14, "obs.csv, line 16, column 1: step 200 stands before step 15 (line 17): the row is out of order; "
                "the steps must increase"},
      // 5 after 300
      {5, 299, "obs.csv, line 301, column 1: step 5 does not follow step 300; the steps must increase"},
  };
  for (const auto& c : cases) {
    const ObservationsRead r = ParseObservations(text(c.moved, c.to), "obs.csv");
    ASSERT_EQ(r.problems.size(), 1u) << c.moved;
    EXPECT_EQ(r.problems[0].Text(), c.problem);
    EXPECT_EQ(r.observations.points.size(), 364u);
  }
}

TEST(Observations, DatesOfADatedRunGiveTheirSteps) {
  const RunCalendar daily{*ParseIsoDate("2026-01-01"), "Day"}, monthly{*ParseIsoDate("2026-01-01"), "Month"},
      weekly{*ParseIsoDate("2026-01-01"), "Week"};
  const auto steps = [](const ObservationsRead& r) {
    std::vector<int> out;
    for (const Observation& o : r.observations.points) out.push_back(o.step);
    return out;
  };
  EXPECT_EQ(steps(ParseObservations("date,Dw\n2026-01-07,0.6\n2026-02-01,0.7\n", "o.csv", &daily)),
            (std::vector<int>{7, 32}));
  // Any day of its month names a monthly step.
  EXPECT_EQ(steps(ParseObservations("date,Dw\n2026-01-31,0.6\n2026-03-15,0.7\n", "o.csv", &monthly)),
            (std::vector<int>{1, 3}));
  // The initial state's date observes step 0.
  EXPECT_EQ(steps(ParseObservations("date,Dw\n2025-12-31,0.6\n2026-01-07,0.7\n", "o.csv", &weekly)),
            (std::vector<int>{0, 1}));
  // Refused as a date-keyed step series refuses them: the nearest step's date.
  const ObservationsRead off = ParseObservations("date,Dw\n2026-01-07,0.6\n2026-01-10,0.7\nlater,1\n", "o.csv", &weekly);
  ASSERT_EQ(off.problems.size(), 2u);
  EXPECT_EQ(off.problems[0].Text(), "o.csv, line 3, column 1: 2026-01-10 is not the date of a time step: the nearest is step 1, 2026-01-07");
  EXPECT_EQ(off.problems[1].Text(), "o.csv, line 4, column 1: 'later' is not a date (YYYY-MM-DD)");
}

TEST(Observations, ATableKeyedByDateDatesARunWithoutAStart) {
  const struct {
    std::string Tstep, first, start;
  } cases[] = {{"Month", "2024-02-10", "2024-02-01"}, {"Week", "2024-01-07", "2024-01-01"}, {"Day", "2024-02-29", "2024-02-29"}};
  for (const auto& c : cases) {
    std::optional<Date> start;
    const ObservationsRead r = ParseObservationsDatingRun("date,Dw\n" + c.first + ",0.6\n", "observed", c.Tstep, start);
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().Text();
    ASSERT_TRUE(start) << c.Tstep;
    EXPECT_EQ(IsoDate(*start), c.start) << c.Tstep;
    EXPECT_EQ(r.observations.points.at(0).step, 1) << c.Tstep;
  }
  // A given start stays, and dates the rows.
  std::optional<Date> given = ParseIsoDate("2024-01-01");
  const ObservationsRead later = ParseObservationsDatingRun("date,Dw\n2024-03-31,0.6\n", "observed", "Month", given);
  EXPECT_EQ(IsoDate(*given), "2024-01-01");
  EXPECT_EQ(later.observations.points.at(0).step, 3);
  std::optional<Date> none;
  const ObservationsRead bad = ParseObservationsDatingRun("date,Dw\nsoon,0.6\n", "observed", "Day", none);
  ASSERT_EQ(bad.problems.size(), 1u);
  EXPECT_EQ(bad.problems[0].Text(), "observed, line 2, column 1: 'soon' is not a date (YYYY-MM-DD)");
  EXPECT_FALSE(none);
}

TEST(Observations, StepsBeyondTheRunAreRefused) {
  const ObservationsRead r = ParseObservations("step,Dw\n11,0.5\n12,0.6\n13,0.7\n", "obs.csv");
  const auto problems = CheckObservations(r.observations, 12, "obs.csv");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Text(), "obs.csv, line 4, column 1: step 13 is beyond the run, which has 12 steps");
}

TEST(Parameters, RefusedBeforeAnyRunWithTheirReason) {
  const auto drains = testing::MakeBase(false, true);
  const auto noDrains = testing::MakeBase(false, false);
  const struct {
    const char* spec;
    bool drains;
    std::string why;
  } cases[] = {
      {"Xyz=0:1", true, "--fit Xyz=0:1: Xyz is no input of the input file"},
      {"Ntst=1:12", true, "--fit Ntst=1:12: Ntst takes whole numbers only and cannot be fitted"},
      {"Tstep=1:2", true, "--fit Tstep=1:2: Tstep is no number and cannot be varied"},
      {"Flr=0.9:0.4", true, "--fit Flr=0.9:0.4: the lower bound must be below the upper one"},
      {"Flr=a:1", true, "--fit Flr=a:1: the bounds must be numbers, LOW:HIGH"},
      {"Flr", true, "--fit Flr: expected SYM=LOW:HIGH"},
      {"Flr=0:1", true, "Flr = 0 is outside the values the input can take: 0 < Flr <= 1"},
      {"Per=0.01:0.9", true,
       "Per = 0.9 is outside the values the input can take: Drainable porosity Per must be < total pore space Ptr and > 0."},
      {"Flr=0.4:1.5", true, "Flr = 1.5 is outside the values the input can take: 0 < Flr <= 1"},
      {"Flr=0.405:1", true, ""},  // more decimals than its field: the input file keeps them
      {"QH1=0.001:0.004", false, "QH1 is a drainage input: the base data set has no drains (Kd = 0)"},
      {"Flr=0.4:1", true, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto p = ParseParameters({c.spec}, "--fit", false, error);
    const std::string why = p ? CheckParameters(*p, c.drains ? drains : noDrains) : error;
    EXPECT_EQ(why, c.why) << c.spec;
  }
}

}  // namespace
}  // namespace korvelin::calibrate

namespace korvelin::calibrate {
namespace {

// A file of a million faults lists the first twenty and counts the rest,
// as the step series reader does: rows beyond the run and cells that are
// no numbers alike.
TEST(Observations, AMillionProblemsAreListedTwentyAndCounted) {
  std::string beyond = "step,Dw\n", bad = "step,Dw\n";
  for (int i = 1; i <= 1000000; ++i) {
    beyond += std::to_string(i) + ",0.6\n";
    bad += std::to_string(i) + ",x\n";
  }
  const ObservationsRead r = ParseObservations(beyond, "rows.csv");
  ASSERT_TRUE(r.problems.empty());
  const auto problems = CheckObservations(r.observations, 365, "rows.csv");
  ASSERT_EQ(problems.size(), 21u);
  EXPECT_EQ(problems[0].Text(), "rows.csv, line 367, column 1: step 366 is beyond the run, which has 365 steps");
  EXPECT_EQ(problems[20].Text(), "rows.csv: ... and 999,615 more problems");
  const ObservationsRead b = ParseObservations(bad, "bad.csv");
  ASSERT_EQ(b.problems.size(), 21u);
  EXPECT_EQ(b.problems[0].Text(), "bad.csv, line 2, column 2: \"x\" is not a number");
  EXPECT_EQ(b.problems[20].Text(), "bad.csv: ... and 999,980 more problems");
}

// A table separated by ';' takes the decimal comma, as the step series do.
TEST(Observations, SemicolonsTakeTheDecimalComma) {
  const ObservationsRead r = ParseObservations("step;Dw;CrA\r\n7;0,61;4,5\r\n14;;5\r\n", "obs.csv");
  ASSERT_TRUE(r.problems.empty()) << r.problems[0].Text();
  ASSERT_EQ(r.observations.points.size(), 3u);
  EXPECT_EQ(r.observations.points[0].value, 0.61);
  EXPECT_EQ(r.observations.points[1].value, 4.5);
  const ObservationsRead p = ParseObservations("step;Dw\r\n7;0.61\r\n", "obs.csv");
  ASSERT_EQ(p.problems.size(), 1u);
  EXPECT_EQ(p.problems[0].Text(),
            "obs.csv, line 2, column 2: \"0.61\" is not a number (this file separates with ; and takes the decimal "
            "comma)");
}

// Observations whose squares are beyond the largest number would give a
// perfect fit (objective 0) for any values: refused before the search.
TEST(Observations, ValuesTooLargeToSquareAreRefusedBeforeTheSearch) {
  CalibrationSettings settings;
  const auto check = [&](const char* text) {
    return CheckSettings(settings, ParseObservations(text, "obs.csv").observations);
  };
  EXPECT_EQ(check("step,Dw\n7,1e300\n14,-1e300\n"),
            "Dw = 1e+300 (line 2 of the observations) is too large to fit: observed values are less than 1e150 in size");
  EXPECT_EQ(check("step,Dw\n7,0.6\n14,-1e151\n"),
            "Dw = -1e+151 (line 3 of the observations) is too large to fit: observed values are less than 1e150 in "
            "size");
  EXPECT_EQ(check("step,Dw\n7,1e149\n14,-1e149\n15,1e149\n"), "");
  EXPECT_EQ(check("step,Dw\n7,0.6\n14,0.5\n"), "");
}

}  // namespace
}  // namespace korvelin::calibrate
