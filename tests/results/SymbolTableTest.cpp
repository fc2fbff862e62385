// The symbols of the CSV columns: every column named once, described from
// the program's symbol lists, the unit in its own column.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "results/ResultTable.h"
#include "data/InputSymbols.h"
#include "results/SymbolTable.h"

namespace korvelin {
namespace {

// Checks the CSV column catalogue from three sides: the set and order of its names, the wording
// and unit attached to chosen symbols, and the splitting of one raw list text into those two
// parts. The lookup below scans linearly and returns a pointer into the caller's vector, or null
// for an unknown symbol, so that vector has to outlive the pointer.
const CsvColumn* Find(const std::vector<CsvColumn>& columns, const std::string& symbol) {
  for (const auto& c : columns)
    if (c.symbol == symbol) return &c;
  return nullptr;
}

TEST(CsvColumns, EveryColumnOfTheExportAndTheSweepOnce) {
  const auto columns = CsvColumns();
  std::set<std::string> names;
  for (const auto& c : columns) {
    // insert().second is false when the name is already in the set, so a duplicate column fails
    // here under its own symbol.
    EXPECT_TRUE(names.insert(c.symbol).second) << c.symbol;
    EXPECT_FALSE(c.description.empty()) << c.symbol;
    // The symbol lists close some unit brackets with an equation number, as in "(m3/month per m2
    // total area; eqn 19)"; none of that may reach a description.
    EXPECT_EQ(c.description.find("; eqn"), std::string::npos) << c.symbol << ": " << c.description;
  }
  std::vector<std::string> wanted = {"step", "scenario", "scenarios", "sweep", "balances", "status", "steps", "message"};
  for (const auto& c : ResultTableColumns()) wanted.push_back(c);
  for (const auto& s : SweepEndSymbols()) wanted.push_back(s + "_end");
  // Three columns per symbol: CrA gives CrA_min, CrA_mean and CrA_max.
  for (const auto& s : SweepRangeSymbols())
    for (const char* part : {"_min", "_mean", "_max"}) wanted.push_back(s + part);
  for (const char* s : {"water_discrepancy_max_pct", "salt_discrepancy_max_pct"}) wanted.push_back(s);
  // The inputs by the names of the sweep's columns (Ntst and Tstep, where
  // the symbol list says Nm and Tst).
  for (const auto& input : InputSymbols()) wanted.push_back(std::string(input.symbol));
  // This loop finds missing columns, and the size comparison after it finds surplus ones; together
  // they prove the two sets equal. Going through a set counts a name once even if two of the lists
  // hold it.
  for (const auto& w : wanted) EXPECT_TRUE(names.count(w)) << w;
  EXPECT_EQ(names.size(), std::set<std::string>(wanted.begin(), wanted.end()).size());
  // The export's columns come first, in the export's order.
  ASSERT_GT(columns.size(), ResultTableColumns().size());
  EXPECT_EQ(columns[0].symbol, "step");
  // "step" takes index 0, so export column i sits at i + 1. The size assertion above keeps the
  // last of these reads inside the vector.
  for (size_t i = 0; i < ResultTableColumns().size(); ++i)
    EXPECT_EQ(columns[i + 1].symbol, ResultTableColumns()[i]);
}

TEST(CsvColumns, DescriptionsAndUnits) {
  const auto columns = CsvColumns();
  // Derived columns build on their base symbol: Dw_end has the text of Dw with "; in the last
  // block" after it, CrA_max puts "largest" in front, and both keep the base unit.
  const struct {
    const char* symbol;
    const char* description;  // the start of it
    const char* unit;
  } cases[] = {
      {"It", "total irrigation applied, including canal losses", "m3 per m2 total area per time step"},
      {"FfT", "total field irrigation efficiency", "-"},  // the list spells it Fft
      {"EaU", "actual evapotranspiration of the non-irrigated land", "m3 per m2 non-irrigated area per time step"},
      {"Gd", "total subsurface drainage water; only with Kd = 1", "m3 per m2 total area per time step"},
      {"Dw", "average depth of the water table below the soil surface", "m"},
      {"Zs", "amount of salt stored above the soil surface", "m.dS/m"},
      {"Cxa", "transition-zone salinity above drain level; only with Kd = 1", "dS/m (EC)"},
      {"CrB", "root-zone soil-moisture salinity, saturated, of the irrigated land under group B", "dS/m (EC)"},
      {"Cr4", "root-zone salinity of a full crop rotation", "dS/m (EC)"},
      {"Ci", "salinity of the irrigation water applied in the fields", "dS/m (EC)"},
      {"Gw", "pumping of ground water by wells", "m3 per m2 total area per time step"},
      {"CrU_80", "salinity that 80 % of the U land does not exceed", "dS/m (EC)"},
      {"Dw_end", "average depth of the water table below the soil surface; in the last block", "m"},
      {"CrA_max", "largest root-zone soil-moisture salinity", "dS/m (EC)"},
      {"status", "outcome of the scenario: ok, rejected", ""},
      {"Flx", "leaching efficiency of the transition zone; 0 < Flt <= 1", "-"},  // listed as Flt
      {"EpU", "potential evaporation from the unirrigated (U) land", "m3 per m2 U area per time step"},
      {"Ntst", "number of time steps to run", "time steps"},
      {"QH1", "discharge capacity factor", "m/day per m height of the water table above drain level"},
      {"Cx0", "initial salinity of the soil moisture in the transition zone, when saturated; used when",
       "dS/m (EC)"},
  };
  for (const auto& c : cases) {
    const CsvColumn* found = Find(columns, c.symbol);
    // Ends the test on an unknown symbol, before the null pointer would be dereferenced.
    ASSERT_TRUE(found) << c.symbol;
    // rfind with position 0 can match only at the start, so longer descriptions pass; the unit
    // must match whole.
    EXPECT_EQ(found->description.rfind(c.description, 0), 0u) << c.symbol << ": " << found->description;
    EXPECT_EQ(found->unit, c.unit) << c.symbol;
  }
}

// Only the unit bracket is taken out: "(1)", "(0)", "(flooding)" and "(U)" stay in the
// description. "m3/month per m2 U area" becomes "m3 per m2 U area per time step", a bound after
// the bracket moves behind a semicolon, and text without a unit bracket comes back unchanged with
// an empty unit.
TEST(DescribeListText, UnitBracketNotesAndBounds) {
  const struct {
    const char* text;
    const char* description;
    const char* unit;
  } cases[] = {
      {"total percolation from the root zone (m3/month per m2 total area; eqn 19)",
       "total percolation from the root zone", "m3 per m2 total area per time step"},
      {"fraction of the total area under irrigated group A crops (-), 0 < A < 1",
       "fraction of the total area under irrigated group A crops; 0 < A < 1", "-"},
      {"key telling whether the group A crops are paddy (1) or not (0) (-)",
       "key telling whether the group A crops are paddy (1) or not (0)", "-"},
      {"surface inflow (flooding) into the unirrigated (U) land (m3/month per m2 U area)",
       "surface inflow (flooding) into the unirrigated (U) land", "m3 per m2 U area per time step"},
      {"no unit at all", "no unit at all", ""},
  };
  for (const auto& c : cases) {
    const SymbolDescription d = DescribeListText(c.text);
    EXPECT_EQ(d.description, c.description) << c.text;
    EXPECT_EQ(d.unit, c.unit) << c.text;
  }
}

}  // namespace
}  // namespace korvelin
