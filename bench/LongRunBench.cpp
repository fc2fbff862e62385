// Runs of any length cost what their steps cost: the time per step of a
// 30-year daily run (10,950 steps) against a one-year run (365), into
// memory and to the result files. The counter "per_step" is the time of one
// step; the two lengths should be within 10 % of each other.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "data/TimeStepConversion.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "run/Run.h"

namespace korvelin {
namespace {

// The default data set with its amounts converted to days.
TDataMod DailyDataSet() {
  TDataMod dm;
  SetInputDefaults(dm);
  ConvertTimeStep(dm, "Day");
  SetStartUpState(dm);
  return dm;
}

template <typename Sink>
void LongDailyRun(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "korvelin_long_run_bench";
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "long.inp").string();
  const TDataMod base = DailyDataSet();
  for (auto _ : state) {
    TDataMod dm = base;
    TEngine e;
    Sink sink;
    RunOptions options;
    options.steps = steps;
    RunCounters counters;
    SetStartUpState(counters);
    const RunOutcome run = RunSeries(dm, counters, e, sink, input, options);
    if constexpr (std::is_same_v<Sink, ResultFileSink>) sink.Close();
    if (run.computed != steps) state.SkipWithError("the run stopped early");
    benchmark::DoNotOptimize(run.computed);
  }
  state.counters["per_step"] = benchmark::Counter(static_cast<double>(steps),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  std::filesystem::remove_all(dir);
}

BENCHMARK_TEMPLATE(LongDailyRun, MemorySink)->Arg(365)->Arg(10950)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(LongDailyRun, ResultFileSink)->Arg(365)->Arg(10950)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvelin
