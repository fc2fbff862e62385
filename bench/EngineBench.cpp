// Cost of the engine: one time step with and without its files, and a
// whole daily run of 365 steps.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "checks/ListFiles.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "run/Run.h"

// Counts every allocation, so that the balances can show that they make none.
// The replaced new allocates with malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> gAllocations{0};
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace korvelin {
namespace {

void MonthlyDefaults(TDataMod& dm) { SetInputDefaults(dm); }

// The same land with the water amounts of one day.
void DailyDefaults(TDataMod& dm) {
  MonthlyDefaults(dm);
  const int s = 1;
  dm.Tstep = "Day";
  dm.Ntst = 365;
  for (auto* x : {&dm.IaA, &dm.IaB, &dm.Pp, &dm.EpA, &dm.EpB, &dm.EpU, &dm.Go, &dm.Gw, &dm.Lc})
    (*x)[s] = (*x)[s] / 30;
}

struct Setup {
  explicit Setup(void (*fill)(TDataMod&)) {
    fill(dm);
    SetStartUpState(dm);
    SetStartUpState(run);
    dir = std::filesystem::temp_directory_path() / "korvelin_engine_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    input = (dir / "bench.INP").string();
  }
  ~Setup() { std::filesystem::remove_all(dir); }
  TDataMod dm;
  RunCounters run;
  TEngine e;
  std::filesystem::path dir;
  std::string input;
};

// One whole step of the desktop program within a run: the full check, the
// engine call with its result files opened, the block appended, the files
// closed, and the warning list formatted for the window; always the second
// step from the same carried state.
void ComputeTimeStepBench(benchmark::State& state, void (*fill)(TDataMod&)) {
  Setup s(fill);
  Series(s.dm, s.run, s.e).Start(s.input);
  {
    ResultFileSink sink;
    Series(s.dm, s.run, s.e).Step(sink);
  }
  s.run.StepCounter = 2;
  const TEngine carried = s.e;
  for (auto _ : state) {
    s.e = carried;
    ResultFileSink sink;
    const StepOutcome step = Series(s.dm, s.run, s.e).Step(sink);
    sink.Close();
    benchmark::DoNotOptimize(WarningListLines(step.warnings));
    benchmark::DoNotOptimize(s.e.Dw);
  }
  state.counters["passes"] = static_cast<double>(s.e.WaterTablePasses);
}

// The engine's own work of that step: water balance, salt balance and
// irrigation efficiencies, without files.
void BalancesBench(benchmark::State& state, void (*fill)(TDataMod&)) {
  Setup s(fill);
  Series(s.dm, s.run, s.e).Start(s.input);
  NullSink sink;
  ComputeStep(s.e, s.dm, s.run, sink);
  // The state at the start of step 2, put back before every pass.
  TEngine start = s.e;
  start.DwPrev = start.Dw;
  start.CrAPrev = start.CrA;
  start.CrBPrev = start.CrB;
  start.CrUPrev = start.CrU;
  long allocations = 0;
  for (auto _ : state) {
    static_cast<TStepValues&>(s.e) = start;
    const long before = gAllocations.load(std::memory_order_relaxed);
    WaterBalance(s.e, s.dm);
    SaltBalance(s.e, s.dm);
    IrrigationEfficiency(s.e, s.dm);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(s.e.Cqf);
  }
  state.counters["passes"] = static_cast<double>(s.e.WaterTablePasses);
  state.counters["allocations"] = static_cast<double>(allocations);
}

// A whole daily run of 365 steps as korvelin-batch makes it: the checks,
// the result and frequency files, the warnings kept in memory.
void DailyRunBench(benchmark::State& state) {
  Setup s(DailyDefaults);
  for (auto _ : state) {
    ResultFileSink sink;
    const RunOutcome run = RunSeries(s.dm, s.run, s.e, sink, s.input);
    sink.Close();
    benchmark::DoNotOptimize(run.computed);
  }
}

// The same run into memory: the model and the checks alone.
void DailyRunInMemoryBench(benchmark::State& state) {
  Setup s(DailyDefaults);
  long allocations = 0;
  for (auto _ : state) {
    NullSink sink;
    const long before = gAllocations.load(std::memory_order_relaxed);
    const RunOutcome run = RunSeries(s.dm, s.run, s.e, sink, s.input);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(run.computed);
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations),
                                                     benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(ComputeTimeStepBench, Monthly, MonthlyDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComputeTimeStepBench, Daily, DailyDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BalancesBench, Monthly, MonthlyDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BalancesBench, Daily, DailyDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(DailyRunBench)->Unit(benchmark::kMillisecond);
BENCHMARK(DailyRunInMemoryBench)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvelin
