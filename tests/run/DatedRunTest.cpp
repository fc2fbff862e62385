// A dated run: its start date travels in the result file's header (lines
// the readers skip), into the export's and the budgets' date columns and
// the output group; a run without one writes the files it always wrote.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "budget/Budget.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "platform/Files.h"
#include "results/OutputGroup.h"
#include "results/OutputSide.h"
#include "results/ResultTable.h"
#include "run/DatedSeries.h"
#include "run/Run.h"
#include "run/StepSeries.h"

namespace korvelin {
namespace {

struct Dir {
  Dir() { std::filesystem::create_directories(path); }
  ~Dir() { std::filesystem::remove_all(path); }
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("korvelin_dated_" + std::to_string(::getpid()));
};

struct Written {
  std::vector<std::string> lines;
  std::vector<StepBudget> budgets;
};

Written RunInto(const std::string& input, std::optional<Date> start) {
  TDataMod dm;
  TEngine e;
  SetInputDefaults(dm);
  SetStartUpState(dm);
  RunCounters run;
  SetStartUpState(run);
  ResultFileSink files;
  BudgetSink budgets;
  TeeSink sink(files, &budgets);
  RunOptions options;
  options.start = start;
  EXPECT_EQ(RunSeries(dm, run, e, sink, input, options).status, RunStatus::kOk);
  files.Close();
  return {ReadTextLines(ChangeFileExt(input, ".res")), budgets.budgets};
}

TEST(DatedRun, HeaderNamesTheStartAndTheBlocksStayAsTheyWere) {
  Dir dir;
  const std::string input = (dir.path / "run.inp").string();
  const Written plain = RunInto(input, std::nullopt);
  const Written dated = RunInto(input, ParseIsoDate("2024-01-01"));
  ASSERT_EQ(plain.lines.size(), dated.lines.size());
  for (std::size_t i = 0; i < plain.lines.size(); ++i) {
    if (i == 7 || i == 8) continue;
    EXPECT_EQ(dated.lines[i], plain.lines[i]) << "line " << i + 1;
  }
  EXPECT_EQ(plain.lines[7], " keeps one season and steps by months, weeks or days, carrying the water");
  EXPECT_EQ(dated.lines[7], " keeps one season and steps by months, weeks or days. This run is dated:");
  EXPECT_EQ(dated.lines[8], " its first time step begins on 2024-01-01; a step is dated by its last day.");

  // The export and the budgets date their rows; without a start they have no date column.
  std::vector<std::string> messages;
  const auto table = ReadResultTable(ChangeFileExt(input, ".res"), messages);
  ASSERT_TRUE(table);
  const std::string csv = ResultTableCsv(*table);
  EXPECT_EQ(csv.substr(0, 16), "step,date,It,Is,");
  EXPECT_NE(csv.find("\r\n0,2023-12-31,"), std::string::npos);
  EXPECT_NE(csv.find("\r\n2,2024-02-29,"), std::string::npos);
  EXPECT_NE(csv.find("\r\n12,2024-12-31,"), std::string::npos);
  const std::string budget = BudgetCsv(dated.budgets);
  EXPECT_EQ(budget.substr(0, 10), "step,date,");
  EXPECT_NE(budget.find("\r\n1,2024-01-31,"), std::string::npos);
  EXPECT_EQ(BudgetCsv(plain.budgets).substr(0, 5), "step,");
  EXPECT_EQ(BudgetCsv(plain.budgets).find("date"), std::string::npos);
  // Apart from its date column the dated budget is the plain one.
  std::string undated;
  for (std::size_t at = 0; at < budget.size();) {
    const std::size_t end = budget.find("\r\n", at) + 2;
    const std::string line = budget.substr(at, end - at);
    const std::size_t first = line.find(','), second = line.find(',', first + 1);
    undated += line.substr(0, first) + line.substr(second);
    at = end;
  }
  EXPECT_EQ(undated, BudgetCsv(plain.budgets));

  TDataMod dm;
  TOutputGroup group;
  dm.FileName = ChangeFileExt(input, ".res");
  ASSERT_TRUE(SelectOutputGroup(dm, group, dm.FileName, *FindCategory("CrA"), messages));
  ASSERT_TRUE(group.Start);
  EXPECT_EQ(IsoDate(*group.Start), "2024-01-01");
}

// A series keyed by date is the series keyed by the steps of its dates; a
// date that is no step's date is refused with the nearest step's date.
TEST(DatedRun, SeriesKeyedByDate) {
  const auto start = ParseIsoDate("2024-01-01");
  const SeriesRead byStep = ParseStepSeries("step,Pp\n2,0.3\n7,0.1\n", "s.csv");
  // A monthly series may give any day of the month.
  const SeriesRead byDate = ParseDatedOrSteppedSeries("date,Pp\r\n2024-02-10,0.3\r\n2024-07-31,0.1\r\n", "s.csv", 0,
                                                      start, "Month");
  ASSERT_TRUE(byDate.problems.empty()) << byDate.problems.front().Text();
  EXPECT_EQ(StepSeriesCsv(byDate.series), StepSeriesCsv(byStep.series));
  const SeriesRead daily = ParseDatedOrSteppedSeries("date,Pp\n2024-02-29,0.01\n", "s.csv", 0, start, "Day");
  ASSERT_EQ(daily.series.rows.size(), 1u);
  EXPECT_EQ(daily.series.rows[0].step, 60);

  struct Case {
    const char* unit;
    const char* text;
    std::optional<Date> start;
    const char* problem;
  };
  const Case cases[] = {
      {"Week", "date,Pp\n2024-01-09,0.1\n", start,
       "s.csv, line 2, column 1: 2024-01-09 is not the date of a time step: the nearest is step 1, 2024-01-07"},
      {"Day", "date,Pp\n2023-12-31,0.1\n", start,
       "s.csv, line 2, column 1: 2023-12-31 is not the date of a time step: the nearest is step 1, 2024-01-01"},
      {"Day", "date,Pp\n2024-13-01,0.1\n", start, "s.csv, line 2, column 1: '2024-13-01' is not a date (YYYY-MM-DD)"},
      {"Day", "date,Pp\n2024-01-01,0.1\n", std::nullopt,
       "s.csv, line 1, column 1: the series is keyed by date: the run needs the day its first step begins "
       "(--start YYYY-MM-DD)"},
  };
  for (const Case& c : cases) {
    const SeriesRead r = ParseDatedOrSteppedSeries(c.text, "s.csv", 0, c.start, c.unit);
    ASSERT_EQ(r.problems.size(), 1u) << c.text;
    EXPECT_EQ(r.problems[0].Text(), c.problem);
  }
}

// A series saved for a dated run gives each row's date in a last column
// `date`; read back it is the same series, its dates checked against the
// start when there is one. Without a start the file is as it always was.
TEST(DatedRun, SavedSeriesCarriesItsDates) {
  const auto start = ParseIsoDate("2024-01-01");
  const SeriesRead read = ParseStepSeries("step,Pp,IaB\n2,0.3,\n7,,0.1\n", "s.csv");
  ASSERT_TRUE(read.problems.empty());
  const std::string plain = StepSeriesCsv(read.series);
  EXPECT_EQ(DatedStepSeriesCsv(read.series, std::nullopt, "Month"), plain);
  const std::string dated = DatedStepSeriesCsv(read.series, start, "Month");
  EXPECT_EQ(dated, "step,Pp,IaB,date\r\n2,0.3,,2024-02-29\r\n7,,0.1,2024-07-31\r\n");
  EXPECT_EQ(HowSeriesIsDated(dated), SeriesDates::kStepsWithDates);
  for (const std::optional<Date>& at : {start, std::optional<Date>()}) {
    const SeriesRead back = ParseDatedOrSteppedSeries(dated, "s.csv", 0, at, "Month");
    ASSERT_TRUE(back.problems.empty()) << back.problems.front().Text();
    EXPECT_EQ(StepSeriesCsv(back.series), plain);
  }
  EXPECT_EQ(StepSeriesCsv(ParseDatedOrSteppedSeries(DatedStepSeriesCsv(read.series, start, "Week"), "s.csv", 0, start,
                                                    "Week")
                              .series),
            plain);

  // Another start, or a date of no step: refused at the date's cell.
  const SeriesRead other = ParseDatedOrSteppedSeries(dated, "s.csv", 0, ParseIsoDate("2024-02-01"), "Month");
  ASSERT_EQ(other.problems.size(), 2u);
  EXPECT_EQ(other.problems[0].Text(), "s.csv, line 2, column 4: 2024-02-29 is not the date of step 2: that is 2024-03-31");
  const SeriesRead weekly = ParseDatedOrSteppedSeries("step,Pp,date\n1,0.1,2024-01-09\n", "s.csv", 0, start, "Week");
  ASSERT_EQ(weekly.problems.size(), 1u);
  EXPECT_EQ(weekly.problems[0].Text(),
            "s.csv, line 2, column 3: 2024-01-09 is not the date of a time step: the nearest is step 1, 2024-01-07");
  // The problems of the inputs keep their columns.
  const SeriesRead bad = ParseDatedOrSteppedSeries("step,Pp,date\n2,x,2024-02-29\n", "s.csv", 0, start, "Month");
  ASSERT_EQ(bad.problems.size(), 1u);
  EXPECT_EQ(bad.problems[0].line, 2);
  EXPECT_EQ(bad.problems[0].column, 2);
}

}  // namespace
}  // namespace korvelin
