// Cost of the engine: one time step with and without its files, and a
// whole daily run of 365 steps.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "data/DataMod.h"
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
  const int s = 1;
  dm.NS = 1;
  dm.StepMode = 1;
  dm.Area = 100;
  dm.Tstep = "Month";
  dm.Ntst = 12;
  dm.Kd = 1;
  dm.A[s] = 0.5;
  dm.B[s] = 0.3;
  dm.IaA[s] = 0.8;
  dm.IaB[s] = 0.7;
  dm.Pp[s] = 0.6;
  dm.EpA[s] = 1.2;
  dm.EpB[s] = 1.1;
  dm.EpU[s] = 0.9;
  dm.FsA[s] = 0.7;
  dm.FsB[s] = 0.8;
  dm.FsU[s] = 0.9;
  dm.Go[s] = 0.1;
  dm.Gw[s] = 0.1;
  dm.Lc[s] = 0.2;
  dm.Dr = 0.6;
  dm.Dx = 3;
  dm.Dq = 10;
  dm.Ptr = 0.5;
  dm.Ptx = 0.45;
  dm.Ptq = 0.55;
  dm.Per = 0.05;
  dm.Pex = 0.05;
  dm.Peq = 0.06;
  dm.CA0 = 4;
  dm.CB0 = 5;
  dm.CU0 = 6;
  dm.Cx0 = 7;
  dm.Cxa0 = 6;
  dm.Cxb0 = 8;
  dm.Cq0 = 9;
  dm.Cic = 2;
  dm.Flr = 0.8;
  dm.Flx = 0.9;
  dm.Flq = 1.0;
  dm.Dw0 = 0.8;
  dm.Dc = 1.5;
  dm.Dd = 1.0;
  dm.QH1 = 0.002;
  dm.QH2 = 0.001;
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
