// The budget of closed balances: the standing water's rain and surface
// drainage and the run's cumulative discrepancy are columns of their own,
// only there; the cumulative column is the running sum of the step's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "budget/Budget.h"
#include "budget/BudgetColumnText.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/StepRecord.h"
#include "run/Run.h"

namespace korvelin {
namespace {

std::vector<StepBudget> DefaultRun(Balances mode, int steps) {
  TDataMod dm;
  SetInputDefaults(dm);
  SetStartUpState(dm);
  dm.Dw0 = -0.1;  // standing water at the start
  TEngine e;
  BudgetSink sink;
  RunOptions options;
  options.model.balances = mode;
  options.steps = steps;
  RunCounters run;
  SetStartUpState(run);
  EXPECT_EQ(RunSeries(dm, run, e, sink, "d.INP", options).status, RunStatus::kOk);
  return sink.budgets;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ClosedBudget, ColumnsOfItsOwnAndACumulativeDiscrepancy) {
  const std::vector<std::string> closed = BudgetColumns(Balances::kClosed);
  const std::vector<std::string> specified = BudgetColumns();
  const char* own[] = {"standing_water_salt_rain", "standing_water_salt_surface_drainage",
                       "column_water_discrepancy_cumulative", "column_salt_discrepancy_cumulative"};
  for (const char* name : own) {
    EXPECT_TRUE(Has(closed, name)) << name;
    EXPECT_FALSE(Has(specified, name)) << name;
  }
  // Every column of the specified budget is one of the closed budget, in order.
  std::vector<std::string> common;
  for (const auto& c : closed)
    if (Has(specified, c)) common.push_back(c);
  EXPECT_EQ(common, specified);
  // Every closed column is described by `symbols`.
  std::vector<std::string> described;
  for (const BudgetColumnText& t : BudgetColumnTexts()) described.push_back(t.name);
  for (const auto& c : closed) EXPECT_TRUE(Has(described, c)) << c;

  const auto budgets = DefaultRun(Balances::kClosed, 24);
  ASSERT_EQ(budgets.size(), 24u);
  double water = 0, salt = 0;
  for (const StepBudget& b : budgets) {
    water += b.Zone("column").water.Discrepancy();
    salt += b.Zone("column").salt.Discrepancy();
    EXPECT_DOUBLE_EQ(b.waterDiscrepancyCumulative, water) << b.step;
    EXPECT_DOUBLE_EQ(b.saltDiscrepancyCumulative, salt) << b.step;
    const auto values = BudgetValues(b);
    ASSERT_EQ(values.size(), closed.size());
    EXPECT_EQ(*values[closed.size() - 2], b.waterDiscrepancyCumulative);
  }
  EXPECT_LT(std::fabs(water), 1e-9);
  // The pond at the start takes the rain; the step it runs dry in gives its
  // salt to the root zones.
  EXPECT_GT(budgets[0].Zone("standing_water").salt.Value("rain") +
                budgets[0].Zone("standing_water").salt.Value("to_root_zone"),
            0);
  const std::string csv = BudgetCsv(budgets);
  EXPECT_NE(csv.find(",column_salt_discrepancy_cumulative\r\n"), std::string::npos);
  EXPECT_EQ(BudgetCsv(DefaultRun(Balances::kSpecified, 2)).find("cumulative"), std::string::npos);
}

}  // namespace
}  // namespace korvelin
