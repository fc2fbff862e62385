// The core run alone: no files, no questions. Every front runs through it,
// so what it computes into memory must be what the result files hold, a
// copy of its state must go on exactly as the original, and its three ways
// of ending a step (rejected, warned, aquifer bottom) must be told apart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/DataMod.h"
#include "data/DataRules.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "engine/ResultFormat.h"
#include "engine/StepRecord.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "run/Run.h"

namespace korvelin {
namespace {

namespace rf = result_format;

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

// The daily year of the benchmarks: the default land with one day's water.
void MakeDaily(TDataMod& dm) {
  dm.Tstep = "Day";
  dm.Ntst = 365;
  for (auto* x : {&dm.IaA, &dm.IaB, &dm.Pp, &dm.EpA, &dm.EpB, &dm.EpU, &dm.Go, &dm.Gw, &dm.Lc})
    (*x)[1] /= 30;
}

std::string Bytes(const std::filesystem::path& path) {
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

TEST(CoreRun, MemorySinkHoldsTheNumbersOfTheResultFiles) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("korvelin_core_run_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "daily.INP").string();
  for (const bool daily : {false, true}) {
    SCOPED_TRACE(daily ? "Day" : "Month");
    Model files, memory;
    if (daily) {
      MakeDaily(files.dm);
      MakeDaily(memory.dm);
    }
    ResultFileSink fileSink;
    const RunOutcome written = RunSeries(files.dm, files.run, files.e, fileSink, input);
    fileSink.Close();
    MemorySink memorySink;
    const RunOutcome kept = RunSeries(memory.dm, memory.run, memory.e, memorySink, input);
    ASSERT_EQ(written.status, RunStatus::kOk);
    ASSERT_EQ(kept.status, RunStatus::kOk);
    ASSERT_EQ(kept.computed, files.dm.Ntst);
    ASSERT_EQ(memorySink.records.size(), static_cast<std::size_t>(kept.computed) + 1);

    // Every value field of the file is its record's value as the file
    // formats it, in block order, block by block.
    const auto lines = ReadTextLines(ChangeFileExt(input, ".res"));
    ASSERT_EQ(lines.size(), rf::kHeaderLines + rf::kBlockLines * memorySink.records.size());
    for (std::size_t b = 0; b < memorySink.records.size(); ++b) {
      const StepRecord& record = memorySink.records[b];
      EXPECT_EQ(record.Step, static_cast<int>(b));
      const std::size_t block = rf::kHeaderLines + rf::kBlockLines * b;
      int field = 0;
      for (int v = 0; v < static_cast<int>(rf::kValueLines.size()); ++v) {
        const std::string& line = lines[block + rf::kFirstValueLineInBlock + v];
        for (int k = 0; k < rf::kValueLines[v].count; ++k, ++field) {
          const std::size_t at = (k == 0 ? 2 : 18 + 20 * (k - 1) + 4) + 6;
          ASSERT_EQ(line.substr(at, 10), BlockFieldText(record.Fields[field]))
              << "block " << b << " " << rf::BlockFieldSymbol(field);
        }
      }
    }
    // And the whole files are what the records format to.
    std::string res = ResultFileHead(input), frq;
    for (const StepRecord& record : memorySink.records) {
      AppendResultBlock(record, res);
      AppendFrequencySection(record, frq);
    }
    EXPECT_EQ(Bytes(ChangeFileExt(input, ".res")), res);
    EXPECT_EQ(Bytes(ChangeFileExt(input, ".frq")), frq);
  }
  std::filesystem::remove_all(dir);
}

TEST(CoreRun, CopiedStateGoesOnExactlyAsTheOriginal) {
  Model m;
  MakeDaily(m.dm);
  m.dm.Ntst = 60;
  NullSink none;
  Series(m.dm, m.run, m.e).Start("copy.inp");
  for (int step = 0; step < 20; ++step) {
    ASSERT_EQ(Series(m.dm, m.run, m.e).Step(none).status, StepStatus::kComputed);
    ASSERT_TRUE(Series(m.dm, m.run, m.e).Advance());
  }
  // The copy lives on its own data set and state from here.
  Model copy;
  copy.dm = m.dm;
  copy.run = m.run;
  copy.e = m.e;
  MemorySink a, b;
  for (int step = 20; step < 60; ++step) {
    const StepOutcome oa = Series(m.dm, m.run, m.e).Step(a);
    const StepOutcome ob = Series(copy.dm, copy.run, copy.e).Step(b);
    ASSERT_EQ(oa.status, ob.status);
    EXPECT_EQ(oa.warnings, ob.warnings);
    Series(m.dm, m.run, m.e).Advance();
    Series(copy.dm, copy.run, copy.e).Advance();
  }
  ASSERT_EQ(a.records.size(), 40u);
  ASSERT_EQ(b.records.size(), 40u);
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    EXPECT_EQ(a.records[i].Step, b.records[i].Step);
    for (int f = 0; f < rf::kBlockFieldCount; ++f) {
      // the same doubles, bit for bit (NaN never appears in a block)
      EXPECT_EQ(a.records[i].Fields[f].value, b.records[i].Fields[f].value)
          << "step " << a.records[i].Step << " " << rf::BlockFieldSymbol(f);
      EXPECT_EQ(a.records[i].Fields[f].applies, b.records[i].Fields[f].applies);
    }
  }
  // Both runs ended the series at Ntst.
  EXPECT_TRUE(m.run.RunEnded);
  EXPECT_TRUE(copy.run.RunEnded);
}

TEST(CoreRun, RejectedStepsComputeNothingAndKeepEarlierSteps) {
  {
    // A data set the save-time check refuses: nothing starts.
    Model m;
    m.dm.A[1] = 0.7;
    m.dm.B[1] = 0.5;
    MemorySink sink;
    const RunOutcome out = RunSeries(m.dm, m.run, m.e, sink, "areas.inp");
    EXPECT_EQ(out.status, RunStatus::kRejected);
    EXPECT_TRUE(out.saveCheckFailed);
    EXPECT_EQ(out.errors, (RunMessages{{1, MessageKind::kError, "The sum of areas A and B in season 1 must >= 0 and <= 1"}}));
    EXPECT_EQ(out.computed, 0);
    EXPECT_TRUE(sink.records.empty());
  }
  {
    // A change before step 4 that the full check refuses: steps 1 to 3 and
    // the initial block stay, the list names the rule.
    Model m;
    RunOptions options;
    options.beforeStep = [](int step, TDataMod& dm, std::vector<std::string>&) {
      if (step != 4) return false;
      dm.Ptr = 0;  // no pore space in the root zone
      return true;
    };
    MemorySink sink;
    const RunOutcome out = RunSeries(m.dm, m.run, m.e, sink, "later.inp", options);
    EXPECT_EQ(out.status, RunStatus::kRejected);
    EXPECT_FALSE(out.saveCheckFailed);
    EXPECT_EQ(out.failedStep, 4);
    EXPECT_EQ(out.computed, 3);
    ASSERT_EQ(sink.records.size(), 4u);
    EXPECT_EQ(sink.records.back().Step, 3);
    ASSERT_FALSE(out.errors.empty());
    for (const auto& error : out.errors) {
      EXPECT_EQ(error.step, 4);
      EXPECT_EQ(error.kind, MessageKind::kError);
    }
    EXPECT_EQ(out.errors[0].text, " The porespace Ptr must be > 0 and < 1.");
  }
}

// A series checks each step's data set in full unless its caller tells
// the changes it makes; a told change is checked in full again.
TEST(CoreRun, AChangedDataSetIsCheckedInFullAtTheNextStep) {
  for (const bool changesOnly : {false, true}) {
    SCOPED_TRACE(changesOnly);
    Model m;
    Series series(m.dm, m.run, m.e);
    if (changesOnly) series.CheckingChangesOnly();
    series.Start("told.inp");
    NullSink sink;
    ASSERT_EQ(series.Step(sink).status, StepStatus::kComputed);
    ASSERT_TRUE(series.Advance());
    ASSERT_EQ(series.Step(sink).status, StepStatus::kComputed);  // unchanged: the engine's rules alone
    ASSERT_TRUE(series.Advance());
    m.dm.Ptr = 0;  // no pore space in the root zone
    if (changesOnly) series.InputsChanged();
    const StepOutcome refused = series.Step(sink);
    EXPECT_EQ(refused.status, StepStatus::kRejected);
    ASSERT_FALSE(refused.errors.empty());
    EXPECT_EQ(refused.errors[0].text, " The porespace Ptr must be > 0 and < 1.");
  }
}

// A refused series that has written nothing leaves no result or frequency
// file of its name, whichever check refused it; one that has written steps
// keeps them, and a series without result files touches no file.
TEST(CoreRun, RefusedSeriesRemovesOnlyItsStaleFiles) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("korvelin_core_stale_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "stale.INP").string();
  struct Case {
    const char* what;
    bool resultFiles;
    int refusedStep;   // 1: before anything is written
    bool saveCheck;    // refused by the save-time check, else by the full check
    bool kept;
  };
  const Case cases[] = {
      {"full check, first step", true, 1, false, false},
      {"save-time check, first step", true, 1, true, false},
      {"full check, third step", true, 3, false, true},
      {"no result files", false, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* ext : {".res", ".frq"}) {
      std::FILE* f = std::fopen(ChangeFileExt(input, ext).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs("old\r\n", f);
      std::fclose(f);
    }
    Model m;
    RunOptions options;
    options.resultFiles = c.resultFiles;
    options.beforeStep = [&c](int step, TDataMod& dm, std::vector<std::string>&) {
      if (step != c.refusedStep) return false;
      if (c.saveCheck) dm.A[1] = 2;  // areas the save-time check refuses
      else dm.Ptr = 0;               // no pore space: the full check refuses
      return true;
    };
    NullSink sink;
    const RunOutcome out = RunSeries(m.dm, m.run, m.e, sink, input, options);
    ASSERT_EQ(out.status, RunStatus::kRejected);
    EXPECT_EQ(out.saveCheckFailed, c.saveCheck);
    EXPECT_EQ(std::filesystem::exists(ChangeFileExt(input, ".res")), c.kept);
    EXPECT_EQ(std::filesystem::exists(ChangeFileExt(input, ".frq")), c.kept);
  }
  std::filesystem::remove_all(dir);
}

TEST(CoreRun, WarningsBelongToTheirStep) {
  Model m;
  // Surface drainage beyond what the land can give at step 2 only.
  RunOptions options;
  options.beforeStep = [](int step, TDataMod& dm, std::vector<std::string>&) {
    if (step == 2 || step == 3) {
      dm.Pp[1] = step == 2 ? 0.1 : 0.15;
      dm.IaA[1] = dm.IaB[1] = 0.2;
      dm.SoA[1] = step == 2 ? 0.3 : 0;
      return true;
    }
    return false;
  };
  std::vector<std::pair<int, RunMessages>> seen;
  options.afterStep = [&](const StepOutcome& s) { seen.emplace_back(s.step, s.warnings); };
  MemorySink sink;
  const RunOutcome out = RunSeries(m.dm, m.run, m.e, sink, "warn.inp", options);
  ASSERT_EQ(out.status, RunStatus::kOk);
  ASSERT_EQ(seen.size(), 12u);
  for (const auto& [step, warnings] : seen) {
    SCOPED_TRACE(step);
    if (step == 2) {
      EXPECT_EQ(warnings, (RunMessages{{2, MessageKind::kWarning,
                                        " The excessive surface drainage SDA in year :  2, season : 1 is reduced."}}));
    } else {
      EXPECT_TRUE(warnings.empty());
    }
    EXPECT_EQ(sink.records[static_cast<std::size_t>(step)].Warnings, warnings);
  }
}

TEST(CoreRun, AquiferBottomStopsTheRunAfterItsStep) {
  Model m;
  // Heavy pumping and outflow without irrigation or rain empty a thin
  // aquifer within the first months.
  m.dm.Kd = 0;
  m.dm.Dq = 1;
  m.dm.IaA[1] = m.dm.IaB[1] = m.dm.Pp[1] = m.dm.Lc[1] = 0;
  m.dm.Gw[1] = 0.3;
  m.dm.Go[1] = 0.3;
  SetNotApplicable(m.dm);
  MemorySink sink;
  const RunOutcome out = RunSeries(m.dm, m.run, m.e, sink, "dry.inp");
  ASSERT_EQ(out.status, RunStatus::kAquiferBottom);
  EXPECT_GE(out.computed, 1);
  EXPECT_LT(out.computed, m.dm.Ntst);
  ASSERT_EQ(sink.records.size(), static_cast<std::size_t>(out.computed) + 1);
  // the last block is the one below the bottom, the one before it is not
  const double bottom = m.dm.Dr + m.dm.Dx + m.dm.Dq;
  EXPECT_GT(sink.records.back().Field("Dw"), bottom);
  EXPECT_LE(sink.records[sink.records.size() - 2].Field("Dw"), bottom);
}

TEST(CoreRun, CancelStopsBeforeTheNextStep) {
  Model m;
  Feedback feedback;
  RunOptions options;
  options.feedback = &feedback;
  options.afterStep = [&](const StepOutcome& s) {
    if (s.step == 5) feedback.Cancel();
  };
  MemorySink sink;
  const RunOutcome out = RunSeries(m.dm, m.run, m.e, sink, "cancel.inp", options);
  EXPECT_EQ(out.status, RunStatus::kCancelled);
  EXPECT_EQ(out.computed, 5);
  EXPECT_EQ(sink.records.size(), 6u);
  EXPECT_TRUE(m.run.RunEnded);
}

// A later run in the same program starts its initial block from zero step
// results, as the first run after start-up does: none shows the previous
// run's last step.
TEST(CoreRun, InitialBlockOfALaterRunShowsNoStepResults) {
  Model m;
  MemorySink first, second;
  ASSERT_EQ(RunSeries(m.dm, m.run, m.e, first, "one.inp").status, RunStatus::kOk);
  ASSERT_NE(first.records.back().Field("Ci"), 0.0);
  ASSERT_EQ(RunSeries(m.dm, m.run, m.e, second, "two.inp").status, RunStatus::kOk);
  const StepRecord& fresh = first.records.front();
  const StepRecord& later = second.records.front();
  for (int f = 0; f < rf::kBlockFieldCount; ++f)
    EXPECT_EQ(later.Fields[f].value, fresh.Fields[f].value) << rf::BlockFieldSymbol(f);
  EXPECT_EQ(later.Field("Ci"), 0.0);
}

}  // namespace
}  // namespace korvelin
