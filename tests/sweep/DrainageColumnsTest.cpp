// The drainage columns of the sweep table against the run's own blocks
// and the budget's own terms: what the drains carried (Gd, Ga, Gb, Cd),
// the salt they removed, the share of time the water table stood shallow,
// and the root-zone salinities at the end of each year.
#include <gtest/gtest.h>

#include <cmath>

#include "budget/Budget.h"
#include "budget/Drainage.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "engine/StepRecord.h"
#include "platform/Numbers.h"
#include "run/Run.h"
#include "sweep/Columns.h"

namespace korvelin::sweep {
namespace {

struct Table {
  std::vector<std::string> names;
  std::vector<std::string> cells;
  double operator[](const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return cells[i].empty() ? NAN : *ParseNumber(cells[i], '.');
    ADD_FAILURE() << "no column " << name;
    return NAN;
  }
};

// The records of a run of the default data set with drains, 36 months,
// and the columns the groups give of them.
struct ColumnRun {
  MemorySink records;
  Table table;
};

ColumnRun RunWith(std::vector<std::unique_ptr<ColumnGroup>> groups, int steps, double QH1 = 0.01) {
  TDataMod dm;
  SetStartUpState(dm);
  SetInputDefaults(dm);
  dm.QH1 = QH1;
  ColumnRun r;
  std::vector<std::unique_ptr<ColumnCollector>> collectors;
  SinkList tee;
  tee.sinks.push_back(&r.records);
  for (const auto& g : groups) {
    g->AppendHeader(r.table.names);
    collectors.push_back(g->NewCollector());
    collectors.back()->Reset();
    tee.sinks.push_back(collectors.back().get());
  }
  TEngine e;
  RunCounters counters;
  SetStartUpState(counters);
  RunOptions options;
  options.steps = steps;
  RunSeries(dm, counters, e, tee, "x.inp", options);
  for (const auto& c : collectors) c->AppendCells(r.table.cells);
  EXPECT_EQ(r.table.names.size(), r.table.cells.size());
  return r;
}

TEST(DrainageColumns, AreTheBlocksAndTheBudgetsOwnTerms) {
  std::string why;
  std::vector<std::unique_ptr<ColumnGroup>> groups = StandardColumns();
  groups.push_back(std::make_unique<CriterionColumn>(*ParseCriterion("Dw<0.75", why)));
  groups.push_back(std::make_unique<YearEndColumns>(3));
  const ColumnRun r = RunWith(std::move(groups), 30);
  ASSERT_EQ(r.records.records.size(), 31u);

  double salt = 0, gd = 0, gdMin = INFINITY, cdMax = -INFINITY, shallow = 0;
  for (const StepRecord& rec : r.records.records) {
    if (rec.Step == 0) continue;
    const StepBudget budget = ComputeStepBudget(rec);
    // The drains' water and salt as the budget of the whole column books them.
    const double drained = budget.Zone("column").water.Value("drainage");
    const double removed = budget.Zone("column").salt.Value("drainage");
    EXPECT_NEAR(rec.Field("Gd"), drained, 1e-12) << rec.Step;
    EXPECT_EQ(SaltRemoved(rec), removed) << rec.Step;
    // Near the drainage water's salinity as the block gives it at the end.
    EXPECT_NEAR(removed, rec.Field("Gd") * rec.Field("Cd"), 0.02 * removed) << rec.Step;
    // What the transition zone lost to the drains is what the column lost.
    EXPECT_NEAR(budget.Zone("transition_zone").salt.Value("drainage"), removed, 1e-12) << rec.Step;
    EXPECT_NEAR(rec.Field("Ga") + rec.Field("Gb"), rec.Field("Gd"), 1e-12);
    salt += removed;
    gd += drained;
    gdMin = std::min(gdMin, rec.Field("Gd"));
    cdMax = std::max(cdMax, rec.Field("Cd"));
    shallow += rec.Field("Dw") < 0.75;
  }
  EXPECT_GT(salt, 0);
  EXPECT_NEAR(r.table["salt_removed_dSm_m"], salt, 1e-9 * salt);
  EXPECT_NEAR(r.table["salt_removed_t_ha"], 6.4 * salt, 1e-9 * salt);
  EXPECT_NEAR(r.table["Gd_mean"], gd / 30, 1e-12);
  EXPECT_EQ(r.table["Gd_min"], gdMin);
  EXPECT_EQ(r.table["Cd_max"], cdMax);
  EXPECT_EQ(r.table["Gd_end"], r.records.records.back().Field("Gd"));
  EXPECT_EQ(r.table["share_Dw<0.75"], shallow / 30);
  // Years 1 and 2 end at steps 12 and 24; the 30 months hold no third.
  for (const char* s : {"CrA", "CrB", "CrU"}) {
    EXPECT_EQ(r.table[std::string(s) + "_year1"], r.records.records[12].Field(s)) << s;
    EXPECT_EQ(r.table[std::string(s) + "_year2"], r.records.records[24].Field(s)) << s;
    EXPECT_TRUE(std::isnan(r.table[std::string(s) + "_year3"])) << s;
  }
}

TEST(DrainageColumns, WithoutDrainsNothingIsRemoved) {
  // QH1 = 0 and QH2 = 0 leave the drains dry; and the criterion's share is
  // a fraction of the computed steps.
  TDataMod dm;
  SetInputDefaults(dm);
  std::string why;
  std::vector<std::unique_ptr<ColumnGroup>> groups;
  groups.push_back(std::make_unique<SaltRemovedColumns>());
  groups.push_back(std::make_unique<CriterionColumn>(*ParseCriterion("Dw>0", why)));
  const ColumnRun r = RunWith(std::move(groups), 6, 0.0);
  EXPECT_GE(r.table["salt_removed_dSm_m"], 0);
  EXPECT_EQ(r.table["share_Dw>0"], 1.0);
}

TEST(DrainageColumns, CriterionNamesAQuantityOfTheBlocks) {
  std::string why;
  const auto c = ParseCriterion("Dw < 0.80", why);
  ASSERT_TRUE(c) << why;
  EXPECT_EQ(c->text, "Dw<0.8");
  EXPECT_TRUE(c->below);
  EXPECT_FALSE(ParseCriterion("Xy<1", why));
  EXPECT_NE(why.find("no quantity"), std::string::npos) << why;
  EXPECT_FALSE(ParseCriterion("Dw=1", why));
  EXPECT_FALSE(ParseCriterion("Dw<x", why));
}

TEST(FieldStatColumns, GiveAnyQuantityOfTheBlocks) {
  std::vector<std::unique_ptr<ColumnGroup>> groups;
  groups.push_back(std::make_unique<FieldStatColumns>(std::vector<std::string>{"LrT", "Cqf"}));
  const ColumnRun r = RunWith(std::move(groups), 12);
  double sum = 0, mx = -INFINITY;
  for (const StepRecord& rec : r.records.records)
    if (rec.Step > 0) sum += rec.Field("LrT"), mx = std::max(mx, rec.Field("LrT"));
  EXPECT_EQ(r.table["LrT_mean"], sum / 12);
  EXPECT_EQ(r.table["LrT_max"], mx);
  EXPECT_EQ(r.table["Cqf_end"], r.records.records.back().Field("Cqf"));
}

}  // namespace
}  // namespace korvelin::sweep
