// Closed balances conserve water and salt in every step of generated data
// sets (standing water, drains, wells, re-use, both drainage keys, water
// tables starting at and crossing every depth where a flux jumps), checked
// independently of the budget: the water stored, computed from the water
// table at the start and the end, changes by what crossed the column's top
// and sides; the salt stored, from the salinities, by the salt that came in
// and went out. The budget of every zone closes to the same bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "DataSetGenerator.h"
#include "budget/Budget.h"
#include "engine/StepRecord.h"
#include "run/Run.h"

namespace korvelin {
namespace {

using testing::Draw;

double StoredWater(double Dw, const TStepValues& soil) {
  const auto& s = soil.Soil;
  if (Dw <= 0) return -Dw;
  if (Dw <= s.Dr) return -s.Per * Dw;
  if (Dw <= s.Dr + s.Dx) return -s.Per * s.Dr - s.Pex * (Dw - s.Dr);
  return -s.Per * s.Dr - s.Pex * s.Dx - s.Peq * (Dw - s.Dr - s.Dx);
}

double StoredSalt(const TStepValues& x, const TStepValues& soil) {
  const auto& s = soil.Soil;
  const auto f = [](double v) { return v > 0 ? v : 0.0; };
  double salt = s.Ptr * s.Dr * (f(soil.A) * x.CrA + f(soil.B) * x.CrB + f(soil.U) * x.CrU);
  if (s.Kd == 1)
    salt += s.Ptx * ((s.Dd - s.Dr) * x.Cxa + (s.Dr + s.Dx - s.Dd) * x.Cxb);
  else
    salt += s.Ptx * s.Dx * x.Cxf;
  salt += s.Ptq * s.Dq * x.Cqf;
  // The standing water's salt: the carried Zs, or at the start of a run the
  // initial depth at its salinity.
  if (x.Dw < 0) salt += x.Zs > 0 ? x.Zs : -x.Dw * x.CswPrev;
  return salt;
}

// The water that came in over the top and the sides, and what left, from
// the fluxes of the step.
void ColumnWater(const TStepValues& x, double& in, double& out) {
  const auto present = [](double f) { return f < 0.001 ? 0.0 : f; };
  const double fA = present(x.A), fB = present(x.B), fU = present(x.U);
  in = x.Pp * (fA + fB + fU) + std::max(x.It - x.Lc, 0.0) + fU * x.SiU + x.Lce + x.Gi;
  out = fA * x.EaA + fB * x.EaB + fU * x.EaU + fA * x.SoAe + fB * x.SoBe + fU * x.SoUe + x.Gd +
        x.Gw + x.Go;
}

// Where the water table lies against the depths where a flux jumps.
int Side(double Dw, double t) { return Dw < t ? -1 : Dw > t ? 1 : 0; }

struct Tally {
  int steps = 0, standing = 0, drains = 0, wells = 0, reuse = 0, held = 0, crossings = 0;
  int ponds = 0, bothKd[2] = {0, 0};
};

TEST(ClosedConservation, EveryStepOfGeneratedDataSetsConservesWaterAndSalt) {
  Tally tally;
  Draw d(31);
  for (int set = 0; set < 300; ++set) {
    TDataMod dm;
    testing::GenerateDataSet(dm, d);
    // A third of the data sets start the water table at a depth where a
    // flux jumps, or a few millimetres off it.
    if (d.Chance(0.35)) {
      const double at[] = {-0.2, -0.1, 0, dm.Dr, dm.Dd > 0 ? dm.Dd : dm.Dr, dm.Dr + dm.Dx};
      dm.Dw0 = at[d.Pick(6)] + (d.Chance(0.5) ? 0 : d.In(-0.005, 0.005));
    }
    TEngine e;
    MemorySink sink;
    RunOptions options;
    options.model.balances = Balances::kClosed;
    RunCounters run;
    SetStartUpState(run);
    const std::string name = "set " + std::to_string(set);
    const RunOutcome outcome = RunSeries(dm, run, e, sink, name + ".INP", options);
    if (outcome.status == RunStatus::kRejected) continue;
    for (const StepRecord& r : sink.records) {
      if (r.Step == 0) continue;
      const TStepValues& x = r.End;
      const std::string where = name + " step " + std::to_string(r.Step);
      ++tally.steps;
      ++tally.bothKd[x.Soil.Kd == 1];
      if (x.Dw < 0 || x.DwPrev < 0) ++tally.standing;
      if (x.Gd > 0) ++tally.drains;
      if (x.Fw * x.Gw > 0) ++tally.wells;
      if (x.Gu > 0) ++tally.reuse;
      if (x.WaterTableHeld) ++tally.held;
      if (x.Dw < 0 && x.DwPrev < 0) ++tally.ponds;
      for (double t : {-0.2, -0.1, 0.0, x.Soil.Dr})
        if (Side(x.DwPrev, t) != Side(x.Dw, t)) ++tally.crossings;

      // Water, from the states.
      double in = 0, out = 0;
      ColumnWater(x, in, out);
      const double stored = StoredWater(x.Dw, x) - StoredWater(r.Start.Dw, x);
      const double waterBound = 1e-9 + 1e-9 * in;
      EXPECT_LE(std::fabs(in - out - stored), waterBound)
          << where << " in " << in << " out " << out << " stored " << stored;
      // Salt, from the states.
      const StepBudget b = ComputeStepBudget(r);
      const Balance& salt = b.Zone("column").salt;
      const double saltStored = StoredSalt(x, x) - StoredSalt(r.Start, x);
      const double saltScale = salt.In() + salt.Out() + std::fabs(saltStored) +
                               StoredSalt(r.Start, x);
      EXPECT_LE(std::fabs(salt.In() - salt.Out() - saltStored), 1e-9 * saltScale)
          << where << " salt in " << salt.In() << " out " << salt.Out() << " stored " << saltStored;
      // Every zone's books.
      for (const ZoneBudget& z : b.zones) {
        EXPECT_LE(std::fabs(z.water.Discrepancy()), waterBound) << where << " water " << z.zone;
        EXPECT_LE(std::fabs(z.salt.Discrepancy()), 1e-9 * saltScale) << where << " salt " << z.zone;
      }
      // No guard fires, no evapotranspiration below zero, no salinity
      // below zero.
      EXPECT_EQ(x.SaltBooks.floors, 0) << where;
      for (double ea : {x.EaA, x.EaB, x.EaU}) EXPECT_GE(ea, 0) << where;
      for (double c : {x.CrA, x.CrB, x.CrU, x.Cxf, x.Cxa, x.Cxb, x.Cqf, x.Csw})
        EXPECT_TRUE(c >= 0 || c == -1) << where << " " << c;
      if (::testing::Test::HasFailure()) return;
    }
  }
  RecordProperty("steps", tally.steps);
  RecordProperty("held_at_a_threshold", tally.held);
  RecordProperty("threshold_crossings", tally.crossings);
  EXPECT_GE(tally.steps, 5000);
  EXPECT_GT(tally.standing, 300);
  EXPECT_GT(tally.ponds, 100);
  EXPECT_GT(tally.drains, 500);
  EXPECT_GT(tally.wells, 500);
  EXPECT_GT(tally.reuse, 500);
  EXPECT_GT(tally.held, 20);
  EXPECT_GT(tally.crossings, 100);
  EXPECT_GT(tally.bothKd[0], 1000);
  EXPECT_GT(tally.bothKd[1], 1000);
}

}  // namespace
}  // namespace korvelin
