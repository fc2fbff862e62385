// A daily year with a dense step series (rain and evapotranspiration on
// every step) against the same run without one: the series must cost at
// most a fifth more (the rows are applied and the changed input checked as
// Save / run checks it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "run/Run.h"
#include "run/StepSeries.h"

namespace korvelin {
namespace {

struct DailyYear {
  TDataMod dm;
  std::filesystem::path dir;
  std::string input;
  std::shared_ptr<StepSeries> series = std::make_shared<StepSeries>();
  DailyYear() {
    SetInputDefaults(dm);
    SetStartUpState(dm);
    dm.Tstep = "Day";
    dm.Ntst = 365;
    for (auto* x : {&dm.IaA, &dm.IaB, &dm.Pp, &dm.EpA, &dm.EpB, &dm.EpU, &dm.Go, &dm.Gw, &dm.Lc})
      (*x)[1] = (*x)[1] / 30;
    dir = std::filesystem::temp_directory_path() / "korvelin_series_bench";
    std::filesystem::create_directories(dir);
    input = (dir / "year.inp").string();
    series->symbols = {"Pp", "EpA", "EpB"};
    for (int d = 1; d <= 365; ++d) {
      const double ep = 0.03 + 0.02 * std::sin(d / 58.0);
      series->rows.push_back({d, 0, {(d * 37 % 11 < 3) ? 0.005 * (d % 7) : 0.0, ep, ep * 0.9}});
    }
  }
};

void Run(benchmark::State& state, bool withSeries) {
  DailyYear y;
  RunOptions options;
  if (withSeries) options.beforeStep = SeriesBeforeStep(y.series);
  for (auto _ : state) {
    TDataMod dm = y.dm;
    TEngine e;
    ResultFileSink sink;
    RunCounters counters;
    SetStartUpState(counters);
    const RunOutcome run = RunSeries(dm, counters, e, sink, y.input, options);
    sink.Close();
    if (run.computed != 365) state.SkipWithError("the daily year did not run through");
    benchmark::DoNotOptimize(run.computed);
  }
}

void DailyYearWithoutSeries(benchmark::State& state) { Run(state, false); }
void DailyYearWithDenseSeries(benchmark::State& state) { Run(state, true); }

BENCHMARK(DailyYearWithoutSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(DailyYearWithDenseSeries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvelin
