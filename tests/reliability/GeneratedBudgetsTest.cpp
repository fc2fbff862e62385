// Budgets over whole runs of generated data sets. The water discrepancy of
// the zone that holds the water table stays within the tolerance of the
// water-table iteration once the percolation that the iteration counted
// negative is taken out; the column's water discrepancy is made of the
// root zone's, that zone's and the standing water drained before the
// iteration, and nothing else. The salt discrepancy of the column is made
// of the zones' own (clamped salinities) and of named mismatches between
// what one zone gives and another takes, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "DataSetGenerator.h"
#include "budget/Budget.h"
#include "engine/StepRecord.h"
#include "run/Run.h"

namespace korvelin {
namespace {

using testing::Draw;

// The salt the column gains or loses between the zones, by cause: what the
// column's terms say against what the zones booked.
std::map<std::string, double> SaltMismatches(const StepBudget& b) {
  const Balance& root = b.Zone("root_zone").salt;
  const Balance& tz = b.Zone("transition_zone").salt;
  const Balance& aq = b.Zone("aquifer").salt;
  const Balance& col = b.Zone("column").salt;
  return {
      {"irrigation mixture", col.Value("irrigation_canal") + col.Value("irrigation_wells") +
                                 col.Value("irrigation_reuse") - root.Value("irrigation")},
      {"canal percolation", col.Value("canal_percolation") - tz.Value("canal_percolation") -
                                aq.Value("canal_percolation")},
      {"surface inflow", col.Value("surface_inflow") - root.Value("surface_inflow")},
      {"percolation", root.Value("percolation") - tz.Value("percolation")},
      {"capillary rise", tz.Value("capillary_rise") - root.Value("capillary_rise")},
      {"transition zone to aquifer", tz.Value("to_aquifer") - aq.Value("from_transition_zone")},
      {"aquifer to transition zone", aq.Value("to_transition_zone") - tz.Value("from_aquifer")},
      {"standing water", -col.Value("storage_standing_water")},
      {"root zone", root.Discrepancy()},
      {"transition zone", tz.Discrepancy()},
      {"aquifer", aq.Discrepancy()},
  };
}

TEST(GeneratedBudgets, DiscrepanciesAreTheIterationsAndTheNamedCauses) {
  Draw d(4021);
  int steps = 0, causeFree = 0, beyondTolerance = 0, saltNotSmall = 0;
  std::map<std::string, int> waterCauses, saltCauses;
  for (int set = 0; set < 400; ++set) {
    TDataMod dm;
    testing::GenerateDataSet(dm, d);
    TEngine e;
    MemorySink sink;
    RunSeries(dm, e, sink, "generated.INP");
    for (const StepRecord& r : sink.records) {
      if (r.Step == 0) continue;
      ++steps;
      const std::string where = "data set " + std::to_string(set) + " step " + std::to_string(r.Step);
      const TStepValues& x = r.End;
      const StepBudget b = ComputeStepBudget(r);
      const double tolerance = WaterTableTolerance(x);
      const bool belowTransition = x.Dw >= x.Soil.Dr + x.Soil.Dx;
      const Balance& root = b.Zone("root_zone").water;
      const Balance& holder = b.Zone(belowTransition ? "aquifer" : "transition_zone").water;
      const Balance& other = b.Zone(belowTransition ? "transition_zone" : "aquifer").water;
      const Balance& col = b.Zone("column").water;
      const double scale = 1 + col.In() + col.Out();

      // Negative percolation of the last pass: capillary rise counted a
      // second time, or more water taken from the surface than reached it.
      const double counted = x.LrT - x.LrTPass;
      EXPECT_LE(std::fabs(holder.Discrepancy() - counted), tolerance) << where;
      EXPECT_NEAR(other.Discrepancy(), 0, 1e-9 * scale) << where;
      const double standing = col.Value("storage_standing_water");
      EXPECT_NEAR(col.Discrepancy(), root.Discrepancy() + holder.Discrepancy() - standing,
                  1e-9 * scale)
          << where;
      const bool rise = counted > 1e-12 && x.RrT > 0;
      const bool negative = counted > 1e-12 && !(x.RrT > 0);
      const bool drained = standing < 0;
      if (!rise && !negative && !drained) {
        ++causeFree;
        EXPECT_LE(std::fabs(col.Discrepancy()), tolerance) << where;
      }
      if (std::fabs(col.Discrepancy()) > tolerance) {
        ++beyondTolerance;
        if (rise) ++waterCauses["capillary rise counted twice"];
        if (negative) ++waterCauses["negative percolation under standing water"];
        if (drained) ++waterCauses["standing water drained twice"];
      }

      // Salt: the causes add up to the column's discrepancy.
      const Balance& salt = b.Zone("column").salt;
      const auto causes = SaltMismatches(b);
      double sum = 0;
      for (const auto& [cause, amount] : causes) sum += amount;
      EXPECT_NEAR(salt.Discrepancy(), sum, 1e-9 * (1 + salt.In() + salt.Out())) << where;
      const auto pct = salt.DiscrepancyPct();
      if (pct && std::fabs(*pct) > 1) {
        ++saltNotSmall;
        for (const auto& [cause, amount] : causes)
          if (std::fabs(amount) > 0.25 * std::fabs(salt.Discrepancy())) ++saltCauses[cause];
      }
    }
  }
  EXPECT_GT(steps, 5000);
  EXPECT_GT(causeFree, steps / 4);
  RecordProperty("steps", steps);
  RecordProperty("water_steps_without_model_cause", causeFree);
  RecordProperty("water_steps_beyond_tolerance", beyondTolerance);
  for (const auto& [cause, n] : waterCauses) RecordProperty("water: " + cause, n);
  RecordProperty("salt_steps_beyond_1_pct", saltNotSmall);
  for (const auto& [cause, n] : saltCauses) RecordProperty("salt: " + cause, n);
}

}  // namespace
}  // namespace korvelin
