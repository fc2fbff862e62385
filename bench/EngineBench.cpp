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
#include "engine/Engine.h"
#include "platform/Dialogs.h"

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

void MonthlyDefaults(TDataMod& dm) {
  SetInputDefaults(dm);
  dm.StepMode = 1;
}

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
  explicit Setup(void (*fill)(TDataMod&)) : dm(dialogs) {
    fill(dm);
    dir = std::filesystem::temp_directory_path() / "korvelin_engine_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    e.ListFolder = dir.string();
    e.RunBaseName = (dir / "bench.INP").string();
  }
  ~Setup() { std::filesystem::remove_all(dir); }
  void StartRun() {
    dm.NewRun = 1;
    dm.StepCounter = 1;
    e.StepsDone = 0;
    e.AquiferBottomReached = false;
  }
  ScriptedDialogs dialogs;
  TDataMod dm;
  TEngine e;
  std::filesystem::path dir;
};

// One whole engine call within a run (files opened, block appended, closed),
// always the second step from the same carried state.
void ComputeTimeStepBench(benchmark::State& state, void (*fill)(TDataMod&)) {
  Setup s(fill);
  s.StartRun();
  ComputeTimeStep(s.e, s.dm);
  s.dm.StepCounter = 2;
  const TCarryOver carried = s.e.CarryOver;
  const int saved = s.e.StepsDoneSaved;
  for (auto _ : state) {
    s.e.CarryOver = carried;
    s.e.StepsDoneSaved = saved;
    ComputeTimeStep(s.e, s.dm);
    benchmark::DoNotOptimize(s.e.Dw);
  }
  state.counters["passes"] = static_cast<double>(s.e.WaterTablePasses);
}

// The engine's own work of that step: water balance, salt balance and
// irrigation efficiencies, without files.
void BalancesBench(benchmark::State& state, void (*fill)(TDataMod&)) {
  Setup s(fill);
  s.StartRun();
  ComputeTimeStep(s.e, s.dm);
  // The state at the start of step 2, put back before every pass.
  const double Dw = s.e.Dw, CrA = s.e.CrA, CrB = s.e.CrB, CrU = s.e.CrU, Cxa = s.e.Cxa,
               Cxb = s.e.Cxb, Cxf = s.e.Cxf, Cqf = s.e.Cqf, Gu = s.e.Gu;
  long allocations = 0;
  for (auto _ : state) {
    s.e.Dw = s.e.DwPrev = Dw;
    s.e.CrA = s.e.CrAPrev = CrA;
    s.e.CrB = s.e.CrBPrev = CrB;
    s.e.CrU = s.e.CrUPrev = CrU;
    s.e.Cxa = Cxa;
    s.e.Cxb = Cxb;
    s.e.Cxf = Cxf;
    s.e.Cqf = Cqf;
    s.e.Gu = Gu;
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

// A whole daily run of 365 steps with its result, frequency and warning files.
void DailyRunBench(benchmark::State& state) {
  Setup s(DailyDefaults);
  for (auto _ : state) {
    s.StartRun();
    for (int step = 1; step <= 365; ++step) {
      s.e.AquiferBottomReached = false;
      ComputeTimeStep(s.e, s.dm);
      ++s.dm.StepCounter;
    }
    benchmark::DoNotOptimize(s.e.Dw);
  }
}

BENCHMARK_CAPTURE(ComputeTimeStepBench, Monthly, MonthlyDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComputeTimeStepBench, Daily, DailyDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BalancesBench, Monthly, MonthlyDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BalancesBench, Daily, DailyDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(DailyRunBench)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvelin
