// Budgets over whole runs of generated data sets (specified balances). The
// root zone's water books close once the evaporation over standing water is
// booked; the water discrepancy of the zone that holds the water table
// stays within the tolerance of the water-table iteration once the
// capillary rise it counted a second time is taken out; the column's water
// discrepancy is made of that zone's and the standing water drained before
// the iteration, and nothing else. The root zone, transition zone and
// aquifer close their salt books with the salt their floors added booked
// (limiter); the salt discrepancy of the column is made of those floors,
// the standing water's storage and of named mismatches between what one
// zone gives and another takes, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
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
      // What the floors of the layers added, seen from the column as salt
      // that came from nowhere; in the transition zone also what its two
      // parts charge differently for one flow across the drain level.
      {"root zone", root.Discrepancy() - root.Value("limiter")},
      {"transition zone", tz.Discrepancy() - tz.Value("limiter")},
      {"aquifer", aq.Discrepancy() - aq.Value("limiter")},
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
    RunCounters run;
    SetStartUpState(run);
    RunSeries(dm, run, e, sink, "generated.INP");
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
      // second time, or more water taken from the surface than reached it
      // (booked as the evaporation over standing water).
      const double counted = x.LrT - x.LrTPass;
      EXPECT_NEAR(root.Discrepancy(), 0, 1e-9 * scale) << where;
      EXPECT_NEAR(root.Value("evaporation_standing_water"), counted - x.RrT, 1e-9 * scale) << where;
      EXPECT_LE(std::fabs(holder.Discrepancy() - x.RrT), tolerance) << where;
      EXPECT_NEAR(other.Discrepancy(), 0, 1e-9 * scale) << where;
      // The standing water drained before the iteration: from the standing
      // water, and from the pore space below the surface where the drainage
      // went deeper than the water stood.
      const Balance& pond = b.Zone("standing_water").water;
      EXPECT_NEAR(pond.Discrepancy(), 0, 1e-9 * scale) << where;
      const double predrained = pond.Value("surface_drainage") + holder.Value("surface_drainage");
      EXPECT_NEAR(col.Discrepancy(), holder.Discrepancy() + predrained, 1e-9 * scale) << where;
      const bool rise = counted > 1e-12 && x.RrT > 0;
      const bool negative = counted > 1e-12 && !(x.RrT > 0);
      const bool drained = predrained > 0;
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

      // Salt: the zones close with their floors booked; the causes add up
      // to the column's discrepancy, had it not booked the floors.
      const Balance& salt = b.Zone("column").salt;
      for (const char* zone : {"root_zone", "transition_zone", "aquifer"}) {
        const Balance& z = b.Zone(zone).salt;
        const double within = z.Value("within_out") - z.Value("within_in");
        EXPECT_NEAR(z.Discrepancy(), within, 1e-9 * (1 + z.In() + z.Out())) << where << " " << zone;
      }
      const auto causes = SaltMismatches(b);
      double sum = 0;
      for (const auto& [cause, amount] : causes) sum += amount;
      const double unbooked = salt.Discrepancy() - salt.Value("limiter");
      const double scaleSalt = 1 + salt.In() + salt.Out();
      EXPECT_NEAR(unbooked, sum, 1e-9 * scaleSalt) << where;
      const double inflow = salt.In() - salt.Value("limiter");
      const auto pct = inflow != 0 ? std::optional<double>(100 * unbooked / inflow) : std::nullopt;
      if (pct && std::fabs(*pct) > 1) {
        ++saltNotSmall;
        for (const auto& [cause, amount] : causes)
          if (std::fabs(amount) > 0.25 * std::fabs(unbooked)) ++saltCauses[cause];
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
