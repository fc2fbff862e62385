#include "budget/BudgetColumnText.h"

#include <algorithm>

#include "budget/Budget.h"

namespace korvelin {

namespace {

constexpr const char* kWaterUnit = "m3 per m2 total area per time step";
constexpr const char* kSaltUnit = "dS/m x m per time step (salinity times water depth, over the total area)";

std::string Words(std::string_view name) {
  std::string text(name);
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

const char* KindText(BudgetKind kind) {
  switch (kind) {
    case BudgetKind::kIn: return "inflow";
    case BudgetKind::kOut: return "outflow";
    case BudgetKind::kStorage: return "storage";
    case BudgetKind::kWithin: return "flow within the zone, not in its totals";
  }
  return "";
}

}  // namespace

std::vector<BudgetColumnText> BudgetColumnTexts() {
  const StepBudget shape = ComputeStepBudget(StepRecord{});
  std::vector<BudgetColumnText> texts{{"step", "number of the time step; 0 is the initial state", "-"}};
  for (const ZoneBudget& z : shape.zones) {
    const std::string zone(z.zone), of = " budget of the " + Words(z.zone);
    for (const auto& [name, balance] : {std::pair{"water", &z.water}, std::pair{"salt", &z.salt}}) {
      const std::string unit = std::string(name) == "water" ? kWaterUnit : kSaltUnit;
      const std::string head = std::string(name) + of;
      for (std::size_t i = 0; i < balance->count; ++i) {
        const BudgetLine& line = balance->lines[i];
        texts.push_back({zone + "_" + name + "_" + std::string(line.term),
                         head + ", " + KindText(line.kind) + ": " + Words(line.term), unit});
      }
      texts.push_back({zone + "_" + name + "_in", head + ": sum of the inflows", unit});
      texts.push_back({zone + "_" + name + "_out", head + ": sum of the outflows", unit});
      texts.push_back({zone + "_" + name + "_storage", head + ": sum of the storage terms", unit});
    }
    for (const auto& [name, unit] : {std::pair{"water", kWaterUnit}, std::pair{"salt", kSaltUnit}}) {
      const std::string head = std::string(name) + of;
      texts.push_back({zone + "_" + name + "_discrepancy", head + ": inflow - outflow - storage", unit});
      texts.push_back({zone + "_" + name + "_discrepancy_pct",
                       head + ": the discrepancy as a percentage of the inflow; empty when nothing flowed in",
                       "%"});
    }
  }
  // The columns only closed balances have.
  const StepRecord closedRecord = [] {
    StepRecord r;
    r.balances = Balances::kClosed;
    return r;
  }();
  const StepBudget closed = ComputeStepBudget(closedRecord);
  const Balance& pond = closed.Zone("standing_water").salt;
  for (std::size_t i = shape.Zone("standing_water").salt.count; i < pond.count; ++i) {
    const BudgetLine& line = pond.lines[i];
    texts.push_back({"standing_water_salt_" + std::string(line.term),
                     "salt budget of the standing water, " + std::string(KindText(line.kind)) + ": " +
                         Words(line.term) + " (closed balances only)",
                     kSaltUnit});
  }
  texts.push_back({"column_water_discrepancy_cumulative",
                   "water budget of the column: the discrepancies summed over the run up to the step "
                   "(closed balances only)",
                   "m3 per m2 total area, summed over the steps"});
  texts.push_back({"column_salt_discrepancy_cumulative",
                   "salt budget of the column: the discrepancies summed over the run up to the step "
                   "(closed balances only)",
                   "dS/m x m (salinity times water depth, over the total area), summed over the steps"});
  return texts;
}

}  // namespace korvelin
