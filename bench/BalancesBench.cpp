// The closed balances against the specified ones: a daily year, and the
// runs of a sweep of 64 scenarios (the wells' pumping varied), each in
// memory as the sweeps run them. The specified water table is searched in
// passes of 1 mm, the closed one solved in a few evaluations of its
// balance (both counted as passes), and the closed salt layers solved
// together in rounds (salt_sweeps).
#include <benchmark/benchmark.h>

#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "run/Run.h"

namespace korvelin {
namespace {

// Counts the water-table passes of the steps it receives.
class PassCounter : public StepSink {
 public:
  void Put(const StepRecord& record) override {
    if (record.Step > 0) passes += record.End.WaterTablePasses;
    if (record.Step > 0) sweeps += record.End.SaltSweeps;
  }
  long passes = 0;
  long sweeps = 0;
};

void DailyYear(TDataMod& dm) {
  SetInputDefaults(dm);
  SetStartUpState(dm);
  const int s = 1;
  dm.Tstep = "Day";
  dm.Ntst = 365;
  for (auto* x : {&dm.IaA, &dm.IaB, &dm.Pp, &dm.EpA, &dm.EpB, &dm.EpU, &dm.Go, &dm.Gw, &dm.Lc})
    (*x)[s] = (*x)[s] / 30;
}

void DailyYearBench(benchmark::State& state, Balances balances) {
  TDataMod dm;
  DailyYear(dm);
  TEngine e;
  RunCounters run;
  SetStartUpState(run);
  RunOptions options;
  options.model.balances = balances;
  int computed = 0;
  long passes = 0, sweeps = 0;
  for (auto _ : state) {
    PassCounter sink;
    const RunOutcome outcome = RunSeries(dm, run, e, sink, "bench.INP", options);
    computed = outcome.computed;
    passes = sink.passes;
    sweeps = sink.sweeps;
    benchmark::DoNotOptimize(outcome.computed);
  }
  state.counters["steps"] = computed;
  state.counters["passes"] = static_cast<double>(passes);
  if (balances == Balances::kClosed) state.counters["salt_sweeps"] = static_cast<double>(sweeps);
}

void SweepRunsBench(benchmark::State& state, Balances balances) {
  TDataMod base;
  SetInputDefaults(base);
  SetStartUpState(base);
  RunOptions options;
  options.model.balances = balances;
  int computed = 0;
  long passes = 0;
  for (auto _ : state) {
    computed = 0;
    passes = 0;
    for (int scenario = 0; scenario < 64; ++scenario) {
      TDataMod dm = base;
      dm.Gw[1] = 0.2 * scenario / 63;
      TEngine e;
      RunCounters run;
      SetStartUpState(run);
      PassCounter sink;
      const RunOutcome outcome = RunSeries(dm, run, e, sink, "bench.INP", options);
      computed += outcome.computed;
      passes += sink.passes;
      benchmark::DoNotOptimize(outcome.computed);
    }
  }
  state.counters["steps"] = computed;
  state.counters["passes"] = static_cast<double>(passes);
}

BENCHMARK_CAPTURE(DailyYearBench, Specified, Balances::kSpecified)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DailyYearBench, Closed, Balances::kClosed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepRunsBench, Specified, Balances::kSpecified)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepRunsBench, Closed, Balances::kClosed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvelin
