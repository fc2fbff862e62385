// A region's features as scenarios: which attributes set inputs, which
// features are rejected before any run and why, and how the sweep's rows
// come back to the features.
#include "gis/Region.h"

#include <gtest/gtest.h>

namespace korvelin::gis {
namespace {

FeatureLayer Layer(std::vector<FieldInfo> fields, std::vector<std::vector<Cell>> rows) {
  FeatureLayer layer;
  layer.name = "fields";
  layer.fields = std::move(fields);
  layer.rows = std::move(rows);
  return layer;
}

TEST(Region, FeaturesWhoseValuesCannotBeAScenarioAreRejectedWithTheirReason) {
  // Gw and Ntst and Tstep set inputs; "gw" (another case) and "name" are only carried.
  const std::vector<FieldInfo> fields = {{"name", FieldKind::kText},
                                         {"Gw", FieldKind::kReal},
                                         {"gw", FieldKind::kReal},
                                         {"Ntst", FieldKind::kInteger},
                                         {"Tstep", FieldKind::kText}};
  struct Case {
    Cell gw, ntst, tstep;
    std::string why;  // empty: the feature is a scenario
  };
  const std::vector<Case> cases = {
      {Cell::Number(0.2), Cell::Number(12), Cell::Text("Month"), ""},
      {Cell::Text(" 0.25 "), Cell::Number(6), Cell::Text("Week"), ""},  // a number kept as text (GeoJSON, CSV)
      {Cell::Null(), Cell::Number(12), Cell::Text("Month"), "Gw: no value"},
      {Cell::Text("wet"), Cell::Number(12), Cell::Text("Month"), "Gw: \"wet\" is not a number"},
      {Cell::Number(0.2), Cell::Number(1.5), Cell::Text("Month"), "Ntst: \"1.5\" is not a whole number"},
      {Cell::Number(0.2), Cell::Number(12), Cell::Text("Year"), "Tstep: \"Year\" is no time step (Month, Week or Day)"},
      {Cell::Number(0.1234567), Cell::Number(12), Cell::Text("Day"), ""},  // the value as given
  };
  std::vector<std::vector<Cell>> rows;
  for (const Case& c : cases) rows.push_back({Cell::Text("f"), c.gw, Cell::Text("not a number"), c.ntst, c.tstep});
  std::string error;
  const auto r = PlanRegion(Layer(fields, rows), error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->symbols, (std::vector<std::string>{"Gw", "Ntst", "Tstep"}));
  ASSERT_EQ(r->scenarioOf.size(), cases.size());
  std::int64_t next = 1;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r->rejection[k], cases[k].why);
    if (cases[k].why.empty()) {
      EXPECT_EQ(r->scenarioOf[k], next++);
    } else {
      EXPECT_EQ(r->scenarioOf[k], 0);
    }
  }
  EXPECT_EQ(r->Rejected(), 4);
  ASSERT_EQ(r->plan.count(), 3);
  const auto second = r->plan.Values(2);
  EXPECT_EQ(second[0].number, 0.25);
  EXPECT_EQ(second[1].number, 6);
  EXPECT_EQ(second[2].text, "Week");
}

TEST(Region, SweepRowsReturnToTheirFeaturesAndRejectedOnesKeepTheirReason) {
  const auto layer = Layer({{"Gw", FieldKind::kReal}, {"Status", FieldKind::kText}},
                           {{Cell::Number(0.1), Cell::Null()}, {Cell::Null(), Cell::Null()}, {Cell::Number(0.2), Cell::Null()}});
  std::string error;
  const auto r = PlanRegion(layer, error);
  ASSERT_TRUE(r) << error;
  const std::vector<std::string> header = {"scenario", "scenarios", "sweep", "balances", "Gw", "status",
                                           "steps", "message", "Dw_end"};
  const auto columns = RegionColumns(header, r->symbols);
  ASSERT_EQ(columns.size(), 6u);
  EXPECT_EQ(columns[0].name, "sweep");
  EXPECT_EQ(columns[3].kind, FieldKind::kInteger);
  EXPECT_EQ(columns[5].kind, FieldKind::kReal);
  // GIS files compare names without regard to case.
  EXPECT_EQ(ClashingAttribute(layer, columns), "Status");

  const std::string table =
      "scenario,scenarios,sweep,balances,Gw,status,steps,message,Dw_end\r\n"
      "1,2,abc,closed,0.1,ok,12,,0.8210000000000001\r\n"
      "2,2,abc,closed,0.2,aquifer bottom,3,\"The watertable reached the bottom, at last\",\r\n";
  std::vector<std::vector<Cell>> values;
  ASSERT_TRUE(JoinRegionResults(*r, columns, table, "abc", true, values, error)) << error;
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0][2].text, "ok");
  EXPECT_EQ(values[0][3].number, 12);
  EXPECT_EQ(values[0][5].number, 0.8210000000000001);
  EXPECT_EQ(values[1][0].text, "abc");
  EXPECT_EQ(values[1][1].text, "closed");
  EXPECT_EQ(values[1][2].text, "rejected");
  EXPECT_EQ(values[1][3].number, 0);
  EXPECT_EQ(values[1][4].text, "Gw: no value");
  EXPECT_EQ(values[1][5].kind, Cell::Kind::kNull);
  EXPECT_EQ(values[2][2].text, "aquifer bottom");
  EXPECT_EQ(values[2][4].text, "The watertable reached the bottom, at last");
  EXPECT_EQ(values[2][5].kind, Cell::Kind::kNull);  // not applicable
  // A table that is not the sweep's: a row missing.
  EXPECT_FALSE(JoinRegionResults(*r, columns, table.substr(0, table.rfind("2,2")), "abc", true, values, error));
  EXPECT_EQ(error, "the sweep's table has no row for scenario 2");
}

}  // namespace
}  // namespace korvelin::gis
