// Runs of any length: the same engine loop carried on past the data set's
// Ntst, checked against the run's own length, and every reader of the
// result file taking the step numbers of such a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "checks/InputChecks.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "graphics/ScaleGraph.h"
#include "platform/Files.h"
#include "results/OutputGroup.h"
#include "results/OutputSide.h"
#include "results/ResultTable.h"
#include "run/Run.h"
#include "run/StepSeries.h"

namespace korvelin {
namespace {

struct Model {
  Model() {
    SetInputDefaults(dm);
    SetStartUpState(dm);
    SetStartUpState(run);
  }
  TDataMod dm;
  RunCounters run;
  TEngine e;
};

std::string ResultText(const std::vector<StepRecord>& records, std::size_t count) {
  std::string text = ResultFileHead(records.front().RunBaseName);
  for (std::size_t i = 0; i < count; ++i) AppendResultBlock(records[i], text);
  return text;
}

MemorySink RunLong(Model& m, int steps, RunStatus expected = RunStatus::kOk) {
  MemorySink sink;
  RunOptions options;
  options.steps = steps;
  const RunOutcome out = RunSeries(m.dm, m.run, m.e, sink, "long.inp", options);
  EXPECT_EQ(out.status, expected);
  return sink;
}

// The first Ntst blocks of a long run are today's run to the byte, and the
// whole long run is the run of a data set whose Ntst is that long.
TEST(LongRun, IsTheSameLoopCarriedOn) {
  Model today, longer, asInput;
  const MemorySink a = RunLong(today, 0);
  const MemorySink b = RunLong(longer, 100);
  asInput.dm.Ntst = 100;  // within the months the Input page allows
  const MemorySink c = RunLong(asInput, 0);
  ASSERT_EQ(a.records.size(), 13u);
  ASSERT_EQ(b.records.size(), 101u);
  EXPECT_EQ(ResultText(b.records, 13), ResultText(a.records, 13));
  EXPECT_EQ(ResultText(b.records, 101), ResultText(c.records, 101));
  // The data set keeps its own Ntst.
  EXPECT_EQ(longer.dm.Ntst, 12);
}

// Under a run of any length the step-count rules test the run's length, not
// Ntst; without one they stay as the input file and the Input page have them.
TEST(LongRun, StepCountRulesTestTheRunsLength) {
  TDataMod dm;
  SetInputDefaults(dm);
  dm.Tstep = "Day";
  dm.Ntst = 400;
  const auto errors = FullCheckErrors(dm, TransitionSalinities{});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, " Number of days must be > 1 and < 365.");
  EXPECT_TRUE(FullCheckPasses(dm, TransitionSalinities{}, 3650));
  EXPECT_TRUE(FullCheckErrors(dm, TransitionSalinities{}, 3650).empty());
  EXPECT_FALSE(FullCheckPasses(dm, TransitionSalinities{}, kMaxRunSteps + 1));

  for (long long n : {1LL, 3650LL, 1000000LL}) EXPECT_EQ(RunStepsRefusal(n), "") << n;
  for (long long n : {0LL, -5LL, 1000001LL})
    EXPECT_EQ(RunStepsRefusal(n),
              "the number of time steps must be a whole number from 1 to 1000000, not " + std::to_string(n));
}

// A step series longer than the run drives the run's steps, its first
// ones: the rows beyond are no problem but a note that counts them and
// names how to run the series whole, whether the reader kept them or only
// counted them; a long enough run has no note.
TEST(LongRun, SeriesBeyondTheRunIsANoteNamingTheLongerRun) {
  TDataMod dm;
  SetInputDefaults(dm);
  SeriesRead read = ParseStepSeries("step,Pp\n1,0.5\n13,0.4\n40,0.3\n", "s.csv");
  ASSERT_TRUE(read.problems.empty());
  for (int steps : {0, 20, 40}) EXPECT_TRUE(CheckStepSeries(read.series, dm, "s.csv", steps).empty()) << steps;
  EXPECT_EQ(SeriesBeyondNote(read.series, dm, "s.csv", 0, "--steps "),
            "s.csv: 2 rows beyond step 12 are not used: the run has 12 time steps (Ntst); to run the series "
            "to its last step, give --steps 40");
  EXPECT_EQ(SeriesBeyondNote(read.series, dm, "s.csv", 20, "steps="),
            "s.csv: 1 row beyond step 20 is not used: the run has 20 time steps (steps=20); to run the "
            "series to its last step, give steps=40");
  EXPECT_EQ(SeriesBeyondNote(read.series, dm, "s.csv", 40, "--steps "), "");
  // read for a 12-step run: the rows beyond are counted, not kept
  const SeriesRead bounded = ParseStepSeries("step,Pp\n1,0.5\n13,0.4\n40,0.3\n", "s.csv", 12);
  ASSERT_TRUE(bounded.problems.empty());
  ASSERT_EQ(bounded.series.rows.size(), 1u);
  EXPECT_EQ(bounded.series.LastStep(), 40);
  EXPECT_EQ(SeriesBeyondNote(bounded.series, dm, "s.csv", 0, "--steps "),
            SeriesBeyondNote(read.series, dm, "s.csv", 0, "--steps "));
}

// Ten years of days: blocks 0 to 3650 with unbroken step numbers.
TEST(LongRun, TenYearsOfDays) {
  Model m;
  m.dm.Tstep = "Day";
  for (auto* x : {&m.dm.IaA, &m.dm.IaB, &m.dm.Pp, &m.dm.EpA, &m.dm.EpB, &m.dm.EpU, &m.dm.Go, &m.dm.Gw, &m.dm.Lc})
    (*x)[1] /= 30;
  const MemorySink s = RunLong(m, 3650);
  ASSERT_EQ(s.records.size(), 3651u);
  for (std::size_t i = 0; i < s.records.size(); ++i) ASSERT_EQ(s.records[i].Step, static_cast<int>(i));
}

// Step numbers of four and five digits: the step line keeps its marker and
// the number widens past its four characters; the Output page's viewer, the
// group extraction, the group file, the CSV export and the graph scaling take
// them all.
TEST(LongRun, EveryReaderTakesLongStepNumbers) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("korvelin_long_run_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "long.inp").string();
  const int steps = 10001;
  {
    Model m;
    ResultFileSink files;
    RunOptions options;
    options.steps = steps;
    ASSERT_EQ(RunSeries(m.dm, m.run, m.e, files, input, options).status, RunStatus::kOk);
    files.Close();
  }
  const std::string res = ChangeFileExt(input, ".res");
  const auto lines = ReadTextLines(res);
  const auto stepLine = [&](int step) { return lines[13 + 1 + 22 * static_cast<std::size_t>(step)]; };
  EXPECT_EQ(stepLine(999).substr(0, 13), "  MONTH:  999");
  EXPECT_EQ(stepLine(1000).substr(0, 13), "  MONTH: 1000");
  EXPECT_EQ(stepLine(10000).substr(0, 14), "  MONTH: 10000");
  EXPECT_EQ(stepLine(10000).substr(14, 34), "   Name of input (data) file used:");

  std::vector<std::string> messages;
  // The Output page's table of the whole file and the CSV export.
  const auto table = ReadResultTable(res, messages);
  ASSERT_TRUE(table) << (messages.empty() ? "" : messages.front());
  ASSERT_EQ(table->rows.size(), static_cast<std::size_t>(steps) + 1);
  EXPECT_EQ(table->rows.back().step, steps);
  const std::string csv = ResultTableCsv(*table);
  EXPECT_NE(csv.find("\r\n10001,"), std::string::npos);

  // The group extraction and its table.
  TDataMod dm;
  TOutputGroup group;
  dm.FileName = res;
  ASSERT_TRUE(SelectOutputGroup(dm, group, dm.FileName, *FindCategory("CrA"), messages)) << messages.back();
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(group.SeriesLength, steps + 1);
  EXPECT_EQ(group.Grid.back()[0], "10001");
  EXPECT_EQ(group.Lines.back().substr(0, 10), " 10001    ");

  // The group file, written and read back.
  const std::string prn = (dir / "long.prn").string();
  ASSERT_TRUE(WriteGroupFile(group, prn, messages));
  TDataMod back;
  TOutputGroup backGroup;
  back.FileName = prn;
  ASSERT_TRUE(ReadGroupFile(back, backGroup, back.FileName, messages)) << messages.back();
  EXPECT_EQ(backGroup.SeriesLength, steps + 1);
  EXPECT_EQ(backGroup.Series[1], group.Series[1]);

  // The graph's time axis spans the frame whatever the number of steps.
  GraphScale scale;
  ScaleGraph(group, group.SeriesPresent, group.Blocks, scale);
  ASSERT_EQ(scale.XPixels.size(), static_cast<std::size_t>(steps) + 1);
  EXPECT_EQ(scale.XPixels.back(), 670);
  EXPECT_GT(scale.XPixels.front(), 69);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvelin
