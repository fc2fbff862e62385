// Budgets of single steps worked out by hand from the balances, and the
// budget CSV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "budget/Budget.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "run/Run.h"

namespace korvelin {
namespace {

constexpr double kTight = 1e-12;

// One monthly step of A land covering the whole area, nothing flowing but
// what each case sets: no canal, wells, drains or ground-water flow, no
// salt anywhere. Root zone 1 m, transition zone 2 m, aquifer 10 m.
struct OneStep {
  TDataMod dm;
  RunCounters run;
  TEngine e;
  ModelOptions model;

  OneStep() {
    const int s = 1;
    SetInputDefaults(dm);
    run.StepMode = 1;
    dm.Tstep = "Month";
    dm.Ntst = 1;
    dm.Kd = 0;
    dm.A[s] = 1;
    dm.B[s] = 0;
    for (auto* v : {&dm.IaA, &dm.IaB, &dm.Lc, &dm.Io, &dm.Gi, &dm.Go, &dm.Gw, &dm.Pp, &dm.SiU,
                    &dm.SoA, &dm.SoB, &dm.SoU, &dm.EpA, &dm.EpB, &dm.EpU, &dm.Gu, &dm.Frd})
      (*v)[s] = 0;
    dm.Fw[s] = 0;
    dm.FsA[s] = dm.FsB[s] = dm.FsU[s] = 1;
    dm.Dr = 1;
    dm.Dx = 2;
    dm.Dq = 10;
    dm.Ptr = dm.Ptx = dm.Ptq = 0.4;
    dm.Per = dm.Pex = dm.Peq = 0.1;
    dm.Flr = dm.Flx = dm.Flq = 1;
    dm.CA0 = dm.CB0 = dm.CU0 = dm.Cx0 = dm.Cxa0 = dm.Cxb0 = dm.Cq0 = 0;
    dm.Cic = dm.Ch = dm.Cp = 0;
    dm.Dc = 0.2;  // below 0.5 Dr: the capillary-rise factor is 1 at every depth
    dm.Dd = 1.5;
    dm.QH1 = dm.QH2 = 0;
  }

  StepBudget Run() {
    run.NewRun = 1;
    run.StepCounter = 1;
    MemorySink sink;
    ComputeStep(e, dm, run, sink, model);
    EXPECT_EQ(sink.records.size(), 2u);
    record = sink.records.back();
    return ComputeStepBudget(record);
  }
  StepRecord record;
};

TEST(StepBudget, RainAndEvaporationOnly) {
  OneStep t;
  t.dm.Pp[1] = 0.1;
  t.dm.EpA[1] = 0.04375;
  t.dm.FsA[1] = 0.8;  // Ep / Fs = 0.0547 <= 0.1: Ea = Ep, no capillary rise
  t.dm.Dw0 = 2;       // in the transition zone, drainable pore space 0.1
  t.dm.Cp = 2;        // salt comes with the rain only
  const StepBudget b = t.Run();

  // Percolation 0.1 - 0.04375 = 0.05625 recharges the ground water; each
  // 1-mm rise of the water table stores 0.0001 m, so the iteration stops
  // after 553 moves with 0.0553 stored, 0.00095 short.
  const Balance& root = b.Zone("root_zone").water;
  EXPECT_NEAR(root.Value("rain"), 0.1, kTight);
  EXPECT_NEAR(root.Value("evaporation"), 0.04375, kTight);
  EXPECT_NEAR(root.Value("percolation"), 0.05625, kTight);
  EXPECT_NEAR(root.Discrepancy(), 0, kTight);
  const Balance& tz = b.Zone("transition_zone").water;
  EXPECT_NEAR(tz.Value("percolation"), 0.05625, kTight);
  EXPECT_NEAR(tz.Value("storage_water_table"), 0.0553, 1e-9);
  EXPECT_NEAR(tz.Discrepancy(), 0.00095, 1e-9);
  EXPECT_LT(std::fabs(tz.Discrepancy()), WaterTableTolerance(t.record.End));
  EXPECT_NEAR(t.record.End.Dw, 2 - 0.553, 1e-9);
  const Balance& col = b.Zone("column").water;
  EXPECT_NEAR(col.In(), 0.1, kTight);
  EXPECT_NEAR(col.Out(), 0.04375, kTight);
  EXPECT_NEAR(col.Storage(), 0.0553, 1e-9);
  EXPECT_NEAR(*col.DiscrepancyPct(), 0.95, 1e-6);
  EXPECT_DOUBLE_EQ(b.Zone("aquifer").water.In(), 0);
  EXPECT_FALSE(b.Zone("aquifer").water.DiscrepancyPct().has_value());

  // Salt: a root zone without salt at the start takes the rain's
  // 0.1 x 2 = 0.2 and keeps it (0.2 over a pore volume of 0.4 gives 0.5 dS/m);
  // its percolation leaves at the start salinity 0.
  const Balance& salt = b.Zone("root_zone").salt;
  EXPECT_NEAR(salt.Value("rain"), 0.2, kTight);
  EXPECT_NEAR(salt.Value("percolation"), 0, kTight);
  EXPECT_NEAR(salt.Value("storage_soil"), 0.2, kTight);
  EXPECT_NEAR(t.record.End.CrA, 0.5, kTight);
  EXPECT_NEAR(b.Zone("column").salt.Discrepancy(), 0, kTight);
}

TEST(StepBudget, DrainageAndReuse) {
  OneStep t;
  t.dm.Kd = 1;
  t.dm.Dd = 1.5;
  t.dm.Dw0 = 1.2;                  // 0.3 m above drain level
  t.dm.QH1 = 0.001;
  t.dm.Gu[1] = 0.004;              // re-used, spread over the A land
  t.dm.Pp[1] = 0.05;
  t.dm.EpA[1] = 0.045;
  t.dm.Cxa0 = t.dm.Cxb0 = 6;
  const StepBudget b = t.Run();

  // Drainage 0.001 x 0.3 x 30 = 0.009 equals the percolation
  // 0.05 + 0.004 - 0.045: the water table stays where it is.
  EXPECT_NEAR(t.record.End.Dw, 1.2, kTight);
  const Balance& root = b.Zone("root_zone").water;
  EXPECT_NEAR(root.Value("irrigation_reuse"), 0.004, kTight);
  EXPECT_NEAR(root.Value("irrigation_canal"), 0, kTight);
  EXPECT_NEAR(root.Value("percolation"), 0.009, kTight);
  EXPECT_NEAR(root.Discrepancy(), 0, kTight);
  const Balance& tz = b.Zone("transition_zone").water;
  EXPECT_NEAR(tz.Value("drainage"), 0.009, kTight);
  EXPECT_NEAR(tz.Discrepancy(), 0, kTight);
  const Balance& col = b.Zone("column").water;
  EXPECT_NEAR(col.In(), 0.054, kTight);
  EXPECT_NEAR(col.Out(), 0.054, kTight);
  EXPECT_NEAR(col.Discrepancy(), 0, kTight);

  // The drainage water leaves at Flx x Cxb = 6 dS/m; re-used it carries
  // 0.004 x 6 = 0.024. The mixture divides the same salt by the re-use a
  // second time (It + Gu = 0.008), so the root zone is charged 3 dS/m:
  // 0.012 of salt.
  EXPECT_NEAR(t.record.End.CdStart, 6, kTight);
  EXPECT_NEAR(b.Zone("column").salt.Value("irrigation_reuse"), 0.024, kTight);
  EXPECT_NEAR(b.Zone("root_zone").salt.Value("irrigation"), 0.012, kTight);
  EXPECT_NEAR(b.Zone("root_zone").salt.Discrepancy(), 0, kTight);
  // The part above the drains (0.5 m x 0.4) gives 0.009 to the part below
  // at an outflow salinity lowered twice by 1 % of 6 (passes: mean 5.8634,
  // 5.8648, 5.8662 against c = 6, 5.94, 5.88).
  EXPECT_NEAR(t.record.End.Cxac, 5.88, kTight);
  EXPECT_NEAR(b.Zone("transition_zone").salt.Value("within_out"), 0.009 * 5.88, kTight);
}

TEST(StepBudget, StandingWaterDrainedOverTheSurface) {
  OneStep t;
  t.dm.Dw0 = -0.05;      // 5 cm of water on the surface
  t.dm.SoA[1] = 0.0205;  // below 0.9 x 0.05: drained in full
  const StepBudget b = t.Run();

  // The surface drainage lowers the standing water to -0.0295 before the
  // iteration and enters the percolation as -0.0205, which lowers the water
  // table by another 20 moves of 1 mm (R - S = -0.0005): the drained water
  // leaves twice.
  const TStepValues& x = t.record.End;
  EXPECT_NEAR(x.DwStart, -0.0295, kTight);
  EXPECT_NEAR(x.Dw, -0.0095, 1e-9);
  EXPECT_NEAR(x.LrTPass, -0.0205, kTight);
  const Balance& col = b.Zone("column").water;
  EXPECT_NEAR(col.Value("surface_drainage"), 0.0205, kTight);
  // The standing water falls from 0.05 to 0.0095: by the drainage before
  // the iteration and by the 20 moves, all above the surface.
  EXPECT_NEAR(col.Value("storage_standing_water"), -0.0405, 1e-9);
  EXPECT_NEAR(col.Value("storage_water_table"), 0, 1e-9);
  EXPECT_NEAR(col.Discrepancy(), 0.020, 1e-9);
  EXPECT_FALSE(col.DiscrepancyPct().has_value());  // nothing came in
  const Balance& pond = b.Zone("standing_water").water;
  EXPECT_NEAR(pond.Value("surface_drainage"), 0.0205, kTight);
  EXPECT_NEAR(pond.Value("to_water_table"), 0.020, 1e-9);
  EXPECT_NEAR(pond.Discrepancy(), 0, 1e-9);
  // The root zone books the percolation as the clamp left it (0) and what
  // it took from the standing water as a term of its own; the transition
  // zone, holding the water table, gave it.
  EXPECT_NEAR(b.Zone("root_zone").water.Value("evaporation_standing_water"), 0.0205, kTight);
  EXPECT_NEAR(b.Zone("root_zone").water.Discrepancy(), 0, kTight);
  EXPECT_NEAR(b.Zone("transition_zone").water.Discrepancy(), -0.0005, 1e-9);
  // The column's discrepancy is the drainage taken a second time.
}

// The same step with closed balances: the surface drainage leaves once,
// through the water table's balance, which lowers the standing water by
// exactly the 0.0205 drained; every zone closes.
TEST(StepBudget, StandingWaterDrainedOnceWithClosedBalances) {
  OneStep t;
  t.dm.Dw0 = -0.05;
  t.dm.SoA[1] = 0.0205;
  t.model.balances = Balances::kClosed;
  const StepBudget b = t.Run();
  const TStepValues& x = t.record.End;
  EXPECT_NEAR(x.DwStart, -0.05, kTight);
  EXPECT_NEAR(x.Dw, -0.0295, kTight);
  const Balance& col = b.Zone("column").water;
  EXPECT_NEAR(col.Value("surface_drainage"), 0.0205, kTight);
  EXPECT_NEAR(col.Value("storage_standing_water"), -0.0205, kTight);
  EXPECT_NEAR(col.Discrepancy(), 0, kTight);
  EXPECT_NEAR(b.Zone("standing_water").water.Value("surface_drainage"), 0, kTight);
  for (const ZoneBudget& z : b.zones)
    EXPECT_LE(std::fabs(z.water.Discrepancy()), kTight) << z.zone;
}

TEST(StepBudget, AquiferFeedsCapillaryRise) {
  OneStep t;
  t.dm.Dr = 0.5;
  t.dm.Dx = 0.5;
  t.dm.Dw0 = 1.5;       // in the aquifer
  t.dm.Pp[1] = 0.02;
  t.dm.EpA[1] = 0.1;
  t.dm.FsA[1] = 0.5;    // Ep / Fs = 0.2 > 0.02, and Fcr = 1: Ea = Ep
  t.dm.Gi[1] = 0.16;
  const StepBudget b = t.Run();

  // The root zone needs 0.1 - 0.02 = 0.08 from below. The recharge takes
  // it twice (percolation -0.08 and capillary rise 0.08), so an inflow of
  // 0.16 keeps the water table where it is.
  EXPECT_NEAR(t.record.End.Dw, 1.5, kTight);
  const Balance& root = b.Zone("root_zone").water;
  EXPECT_NEAR(root.Value("capillary_rise"), 0.08, kTight);
  EXPECT_NEAR(root.Value("evaporation"), 0.1, kTight);
  EXPECT_NEAR(root.Discrepancy(), 0, kTight);
  const Balance& tz = b.Zone("transition_zone").water;
  EXPECT_NEAR(tz.Value("from_aquifer"), 0.08, kTight);
  EXPECT_NEAR(tz.Value("capillary_rise"), 0.08, kTight);
  EXPECT_NEAR(tz.Discrepancy(), 0, kTight);
  const Balance& aq = b.Zone("aquifer").water;
  EXPECT_NEAR(aq.Value("incoming_groundwater"), 0.16, kTight);
  EXPECT_NEAR(aq.Value("to_transition_zone"), 0.08, kTight);
  EXPECT_NEAR(aq.Value("storage_water_table"), 0, kTight);
  EXPECT_NEAR(aq.Discrepancy(), 0.08, kTight);
  const Balance& col = b.Zone("column").water;
  EXPECT_NEAR(col.In(), 0.18, kTight);
  EXPECT_NEAR(*col.DiscrepancyPct(), 100 * 0.08 / 0.18, 1e-9);
}

TEST(BudgetCsv, HeaderAndRowsAgreeAndEmptyPercentagesStayEmpty) {
  OneStep t;
  t.dm.Dw0 = -0.05;
  t.dm.SoA[1] = 0.0205;
  const StepBudget b = t.Run();
  const std::string csv = BudgetCsv({b, b});
  const auto columns = BudgetColumns();
  ASSERT_EQ(columns.front(), "step");
  for (const char* name : {"root_zone_water_rain", "column_water_discrepancy",
                           "column_water_discrepancy_pct", "aquifer_salt_discrepancy_pct",
                           "transition_zone_salt_storage_soil"})
    EXPECT_NE(std::find(columns.begin(), columns.end(), name), columns.end()) << name;
  // Header and two rows, CR LF each, every row as wide as the header.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < csv.size();) {
    const std::size_t end = csv.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(csv.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines)
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), static_cast<long>(columns.size() - 1));
  const auto cells = BudgetCells(b);
  const auto at = [&](const char* name) {
    return cells[static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin())];
  };
  EXPECT_EQ(at("step"), "1");
  EXPECT_EQ(at("column_water_discrepancy_pct"), "");  // no inflow
  EXPECT_EQ(at("root_zone_water_rain"), "0.0");       // whole numbers read as reals
  EXPECT_EQ(at("column_water_surface_drainage"), "0.0205");
  EXPECT_EQ(std::stod(at("column_water_discrepancy")), b.Zone("column").water.Discrepancy());
}

TEST(BudgetSink, KeepsTheComputedStepsOfTheLastRun) {
  OneStep t;
  t.dm.Pp[1] = 0.01;
  BudgetSink budgets;
  MemorySink files;
  TeeSink both(files, &budgets);
  for (int run = 0; run < 2; ++run) {
    t.run.NewRun = 1;
    t.run.StepCounter = 1;
    t.e.StepsDone = 0;
    ComputeStep(t.e, t.dm, t.run, both);
    t.run.StepCounter = 2;
    ComputeStep(t.e, t.dm, t.run, both);
  }
  EXPECT_EQ(files.records.size(), 6u);
  ASSERT_EQ(budgets.budgets.size(), 2u);  // the second run's steps 1 and 2
  EXPECT_EQ(budgets.budgets[0].step, 1);
  EXPECT_EQ(budgets.budgets[1].step, 2);
  EXPECT_NEAR(budgets.budgets[1].Zone("root_zone").water.Value("rain"), 0.01, kTight);
}

// --- closed balances, worked by hand ---

// A land type whose evapotranspiration the capillary rise supplies: its
// percolation is -0.08 and its rise 0.08, and 0.16 of ground water flows
// in. The specified recharge takes the rise twice (R = -0.08 + 0.16 - 0.08
// = 0) and the water table stays; with closed balances R is higher by
// exactly RrT, at every depth of this profile (Fcr is 1 throughout, no
// drains, no canal), and the water table rises 0.08 / 0.1 = 0.8 m.
TEST(ClosedBalancesStep, CapillaryRiseEntersTheRechargeOnce) {
  double R[2] = {0, 0}, Dw[2] = {0, 0}, RrT = 0;
  for (Balances mode : {Balances::kSpecified, Balances::kClosed}) {
    OneStep t;
    t.dm.Dr = 0.5;
    t.dm.Dx = 0.5;
    t.dm.Dw0 = 1.5;
    t.dm.Pp[1] = 0.02;
    t.dm.EpA[1] = 0.1;
    t.dm.FsA[1] = 0.5;
    t.dm.Gi[1] = 0.16;
    t.model.balances = mode;
    t.Run();
    R[mode == Balances::kClosed] = t.record.End.R;
    Dw[mode == Balances::kClosed] = t.record.End.Dw;
    RrT = t.record.End.RrT;
  }
  EXPECT_NEAR(RrT, 0.08, kTight);
  EXPECT_NEAR(R[0], 0, kTight);
  EXPECT_NEAR(R[1] - R[0], RrT, kTight);
  EXPECT_NEAR(Dw[0], 1.5, kTight);
  EXPECT_NEAR(Dw[1], 1.5 - 0.8, kTight);
}

// Well water (Flq x Cqf), re-used drainage (Flx x Cxa, Cxb) and canal water
// all at 2 dS/m mix to 2 dS/m; the specified mixture divides by the wells
// and the re-use twice and gives less. (Closed balances charge the well and
// drainage water at the aquifer's and the transition zone's means over the
// step, which the rain-free step barely moves from 2.)
TEST(ClosedBalancesStep, SourcesOfOneSalinityMixToIt) {
  double Ci[2] = {0, 0};
  for (Balances mode : {Balances::kSpecified, Balances::kClosed}) {
    OneStep t;
    t.dm.Kd = 1;
    t.dm.Dd = 1.5;
    t.dm.Dw0 = 1.2;
    t.dm.QH1 = 0.001;
    t.dm.IaA[1] = 0.1;
    t.dm.Gw[1] = 0.1;
    t.dm.Fw[1] = 0.6;
    t.dm.Gu[1] = 0.004;
    t.dm.Cic = 2;
    t.dm.Cq0 = t.dm.Cxa0 = t.dm.Cxb0 = 2;
    t.model.balances = mode;
    t.Run();
    Ci[mode == Balances::kClosed] = t.record.End.CiRoot;
  }
  EXPECT_LT(Ci[0], 1.9);
  EXPECT_NEAR(Ci[1], 2, 1e-4);
}

// Under 0.25 m of standing water no canal water reaches the ground water
// (Lce = 0): closed balances charge no salt for it; the specified salt
// balance takes half the canal seepage at the fields' mixture.
TEST(ClosedBalancesStep, NoCanalPercolationUnderDeepStandingWater) {
  for (Balances mode : {Balances::kSpecified, Balances::kClosed}) {
    OneStep t;
    t.dm.Dw0 = -0.25;
    t.dm.Lc[1] = 0.1;
    t.dm.Cic = 5;
    t.model.balances = mode;
    const StepBudget b = t.Run();
    EXPECT_EQ(t.record.End.Lce, 0);
    const double salt = b.Zone("transition_zone").salt.Value("canal_percolation");
    if (mode == Balances::kClosed) {
      EXPECT_EQ(t.record.End.lc, 0);
      EXPECT_EQ(salt, 0);
    } else {
      EXPECT_GT(salt, 0.1);
    }
  }
}

// Standing water with nothing flowing in or out keeps its salinity with
// closed balances; the specified formula doubles it every step until the
// bound of 100 dS/m.
TEST(ClosedBalancesStep, StandingWaterWithoutExchangeKeepsItsSalinity) {
  const double specified[] = {8, 16, 32, 64, 100, 100};
  for (Balances mode : {Balances::kSpecified, Balances::kClosed}) {
    OneStep t;
    t.dm.Dw0 = -0.1;
    t.dm.Cic = 4;  // the standing water's salinity at the start of a run
    t.dm.Ntst = 6;
    t.model.balances = mode;
    t.run.NewRun = 1;
    t.run.StepCounter = 1;
    MemorySink sink;
    for (int step = 1; step <= 6; ++step) {
      ComputeStep(t.e, t.dm, t.run, sink, t.model);
      ++t.run.StepCounter;
      const double expected = mode == Balances::kClosed ? 4 : specified[step - 1];
      EXPECT_NEAR(sink.records.back().End.Csw, expected, 1e-12) << "step " << step;
      EXPECT_NEAR(sink.records.back().End.Dw, -0.1, 1e-12);
      if (mode == Balances::kClosed) {
        const StepBudget b = ComputeStepBudget(sink.records.back());
        EXPECT_NEAR(b.Zone("standing_water").salt.Discrepancy(), 0, 1e-12);
      }
    }
  }
}

}  // namespace
}  // namespace korvelin

namespace korvelin {
namespace {

// The budget written step by step (run --budget) is the table BudgetCsv
// makes of all the steps kept, byte for byte: specified and closed,
// dated or not, the discrepancies summed over the run alike; a second run
// after the block of the initial state starts the sums anew.
TEST(BudgetCsvStream, WritesTheBytesOfBudgetCsvStepByStep) {
  OneStep t;
  t.dm.Pp[1] = 0.01;
  MemorySink memory;
  for (int run = 0; run < 2; ++run) {
    t.run.NewRun = 1;
    t.e.StepsDone = 0;
    for (int step = 1; step <= 3; ++step) {
      t.run.StepCounter = step;
      ComputeStep(t.e, t.dm, t.run, memory);
    }
  }
  ASSERT_EQ(memory.records.size(), 8u);
  for (const bool closed : {false, true})
    for (const bool dated : {false, true}) {
      std::vector<StepRecord> records = memory.records;
      for (StepRecord& r : records) {
        if (closed) r.balances = Balances::kClosed;
        if (dated) r.StartDate = Date{std::chrono::year(2024), std::chrono::January, std::chrono::day(1)};
      }
      BudgetSink kept;
      std::string streamed;
      std::size_t writes = 0;
      BudgetCsvStream stream([&](std::string_view bytes) {
        streamed += bytes;
        ++writes;
      });
      for (const StepRecord& r : records) {
        kept.Put(r);
        stream.Put(r);
      }
      stream.Finish();
      // The stream cannot take back the first run's rows: the second run's
      // table is the part after them.
      BudgetSink secondOnly;
      for (std::size_t i = 4; i < records.size(); ++i) secondOnly.Put(records[i]);
      const std::string whole = BudgetCsv(kept.budgets);
      const std::string header = whole.substr(0, whole.find("\r\n") + 2);
      EXPECT_EQ(streamed.substr(0, header.size()), header) << closed << dated;
      EXPECT_EQ(streamed.substr(streamed.size() - (whole.size() - header.size())), whole.substr(header.size()))
          << closed << dated;
      EXPECT_EQ(BudgetCsv(secondOnly.budgets), whole);
      EXPECT_EQ(writes, 1u + 6u);  // the header, then one write a step
    }
  std::string none;
  BudgetCsvStream empty([&](std::string_view bytes) { none += bytes; });
  empty.Finish();
  EXPECT_EQ(none, BudgetCsv({}));
}

}  // namespace
}  // namespace korvelin
