// The step-series reader on arbitrary bytes, for a run of 12 steps: a
// series read without problems has strictly increasing steps within the
// run (the first row beyond it aside, kept for the check to name), one
// value slot per column, finite values; it writes back to a file that
// reads to the same series; checked against the default data set and
// found good, it runs its 12 steps to an end (a finished run, a refused
// step or the aquifer bottom, or a step the water table cannot balance)
// in bounded time. The problems listed stay few whatever the file holds.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "run/Run.h"
#include "run/StepSeries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  constexpr int kSteps = 12;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SeriesRead read = ParseStepSeries(text, "s.csv", kSteps);
  // The listed problems, and at most the two closing counts.
  KORVELIN_FUZZ_CHECK(read.problems.size() <= kMaxSeriesProblems + 2);
  for (const SeriesProblem& p : read.problems) KORVELIN_FUZZ_CHECK(!p.message.empty());
  if (!read.problems.empty()) return 0;
  const StepSeries& series = read.series;
  int previous = 0;
  for (const StepSeries::Row& row : series.rows) {
    // Only the first row beyond the run is kept (for the check to name).
    KORVELIN_FUZZ_CHECK(row.step > previous && (row.step <= kSteps || &row == &series.rows.back()));
    KORVELIN_FUZZ_CHECK(series.LastStep() >= row.step);
    previous = row.step;
    KORVELIN_FUZZ_CHECK(row.values.size() == series.symbols.size());
    for (const auto& v : row.values) KORVELIN_FUZZ_CHECK(!v || std::isfinite(*v));
  }
  // The file the desktop program saves reads back to the same series.
  const SeriesRead back = ParseStepSeries(StepSeriesCsv(series), "back.csv", kSteps);
  KORVELIN_FUZZ_CHECK(back.problems.empty());
  KORVELIN_FUZZ_CHECK(back.series.symbols == series.symbols);
  KORVELIN_FUZZ_CHECK(back.series.rows.size() == series.rows.size());
  for (std::size_t r = 0; r < series.rows.size(); ++r) {
    KORVELIN_FUZZ_CHECK(back.series.rows[r].step == series.rows[r].step);
    KORVELIN_FUZZ_CHECK(back.series.rows[r].values == series.rows[r].values);
  }

  TDataMod dm;
  SetInputDefaults(dm);
  SetStartUpState(dm);
  dm.Ntst = kSteps;
  if (!CheckStepSeries(series, dm, "s.csv").empty()) return 0;
  auto shared = std::make_shared<const StepSeries>(series);
  RunCounters run;
  SetStartUpState(run);
  TEngine e;
  NullSink sink;
  RunOptions options;
  options.beforeStep = SeriesBeforeStep(shared);
  try {
    const RunOutcome out = RunSeries(dm, run, e, sink, (fuzz::ScratchFolder() / "s.inp").string(), options);
    KORVELIN_FUZZ_CHECK(out.computed >= 0 && out.computed <= kSteps);
    if (out.status == RunStatus::kOk) KORVELIN_FUZZ_CHECK(out.computed == kSteps);
  } catch (const StepFailure& failure) {
    // A step the water table cannot balance ends the run, with its number.
    KORVELIN_FUZZ_CHECK(failure.step() >= 1 && failure.step() <= kSteps);
  }
  return 0;
}
