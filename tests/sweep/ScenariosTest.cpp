// Scenario plans: the product of the lists in order, ranges without drift,
// tables, and the CSV the tables are read with.
#include <gtest/gtest.h>

#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "sweep/Scenarios.h"

namespace korvelin::sweep {
namespace {

// Scenario numbers start at 1, so the loop runs from 1 through count(), while `input` is the
// zero-based place of a list or table column. Only the number member is read; Tstep is compared
// through its text instead.
std::vector<double> Numbers(const ScenarioPlan& plan, std::size_t input) {
  std::vector<double> out;
  for (std::int64_t n = 1; n <= plan.count(); ++n) out.push_back(plan.Values(n)[input].number);
  return out;
}

TEST(Scenarios, ProductOfTheListsInTheOrderGivenTheLastFastest) {
  std::string error;
  // The lists give 2 x 3 x 2 = 12 scenarios. The last list turns over first: scenario 1 is 0.4, 0,
  // Week, scenario 2 is 0.4, 0, Day, scenario 3 is 0.4, 0.1, Week, and A changes to 0.5 only at
  // scenario 7.
  const auto plan = ScenarioPlan::FromSetLists({"A=0.4,0.5", "Gw=0:0.2:0.1", "Tstep=Week,Day"}, error);
  ASSERT_TRUE(plan) << error;
  ASSERT_EQ(plan->count(), 12);
  EXPECT_EQ(Numbers(*plan, 0), (std::vector<double>{0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(Numbers(*plan, 1), (std::vector<double>{0, 0, 0.1, 0.1, 0.2, 0.2, 0, 0, 0.1, 0.1, 0.2, 0.2}));
  for (std::int64_t n = 1; n <= 12; ++n)
    EXPECT_EQ(plan->Values(n)[2].text, n % 2 ? "Week" : "Day");
}

TEST(Scenarios, RangesHoldTheDecimalValuesWithoutDrift) {
  struct Row {
    const char *from, *to, *step;
    std::vector<double> values;
  };
  // The values are compared as exact doubles, so 0.3 must be the double nearest to the decimal
  // 0.3, not one close to it. The rows also cover a falling range, one whose ends are equal and
  // which yields a single value, and one that crosses zero, where exactly 0 is expected.
  const Row rows[] = {
      {"0", "1", "0.1", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
      {"0.05", "0.3", "0.05", {0.05, 0.1, 0.15, 0.2, 0.25, 0.3}},
      {"1", "0", "-0.25", {1, 0.75, 0.5, 0.25, 0}},
      {"0.1", "0.45", "0.1", {0.1, 0.2, 0.3, 0.4}},  // `to` itself need not be reached
      {"2", "2", "1", {2}},
      {"0.00001", "0.00005", "1e-5", {0.00001, 0.00002, 0.00003, 0.00004, 0.00005}},
      {"-0.3", "0.3", "0.3", {-0.3, 0, 0.3}},
  };
  for (const Row& r : rows) {
    std::string error;
    const auto values = RangeValues(r.from, r.to, r.step, error);
    ASSERT_TRUE(values) << r.from << ":" << r.to << ":" << r.step << " " << error;
    EXPECT_EQ(*values, r.values) << r.from << ":" << r.to << ":" << r.step;
  }
  // The naive sum drifts: 0.1 + 0.1 + 0.1 is not 0.3, the range's third step is.
  EXPECT_NE(0.1 + 0.1 + 0.1, 0.3);
}

TEST(Scenarios, BadListsAreRefusedWithTheirReason) {
  struct Row {
    std::vector<std::string> sets;
    const char* says;
  };
  // The texts are fragments that the message has to contain, so the wording around them may
  // change. A range whose step has the wrong sign is an error, not an empty list, and nan is
  // refused although floating-point parsers commonly accept it.
  const Row rows[] = {
      {{"Gx=1"}, "\"Gx\" is not an input that can be set"},
      {{"Title1=1"}, "\"Title1\" is not an input that can be set"},
      {{"Gw="}, "an empty list"},
      {{"Gw=0.1,,0.2"}, "an empty value"},
      {{"Gw=0.1,abc"}, "\"abc\" is not a number"},
      {{"Gw=0:1:0"}, "the step is zero"},
      {{"Gw=0:1:-0.1"}, "does not lead from 0 to 1"},
      {{"Gw=1:0:0.1"}, "does not lead from 1 to 0"},
      {{"Gw=0:1"}, "a range is from:to:step"},
      {{"Gw=0.1", "Gw=0.2"}, "Gw is set twice"},
      {{"Ntst=12.5"}, "is not a whole number"},
      {{"Kd=2"}, "must be 0 or 1"},
      {{"Tstep=Year"}, "is no time step"},
      {{"Gw"}, "expected SYM=LIST"},
      {{"Gw=nan"}, "is not a number"},
  };
  for (const Row& r : rows) {
    std::string error;
    EXPECT_FALSE(ScenarioPlan::FromSetLists(r.sets, error)) << r.sets[0];
    EXPECT_NE(error.find(r.says), std::string::npos) << r.sets[0] << ": " << error;
  }
}

TEST(Scenarios, TableRowsAreTheScenarios) {
  std::string error;
  // Plan inputs follow the header, so input 0 is Gw and input 1 is A. The rows mix CRLF line ends,
  // a quoted number and a blank before the comma, and all must read as plain numbers.
  const auto plan = ScenarioPlan::FromTable("Gw,A\r\n0.1,0.4\r\n\"0.2\",0.5\r\n0.3 ,0.45\r\n", error);
  ASSERT_TRUE(plan) << error;
  ASSERT_EQ(plan->count(), 3);
  EXPECT_EQ(Numbers(*plan, 0), (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(Numbers(*plan, 1), (std::vector<double>{0.4, 0.5, 0.45}));

  struct Row {
    const char* table;
    const char* says;
  };
  const Row bad[] = {
      {"Gw,Gq\n0.1,1\n", "header: \"Gq\" is not an input"},
      {"Gw,Gw\n0.1,1\n", "Gw stands twice"},
      {"Gw,A\n0.1\n", "line 2: 1 values for 2 columns"},
      {"Gw,A\n0.1,0.4\n0.2,x\n", "line 3: A: \"x\" is not a number"},
      {"Gw\n", "no scenarios"},
      {"", "empty"},
      {"Gw\n\"0.1\n", "not closed"},
      {"Gw,\n0.1,1\n", "an input symbol is missing"},
  };
  for (const Row& r : bad) {
    EXPECT_FALSE(ScenarioPlan::FromTable(r.table, error)) << r.table;
    EXPECT_NE(error.find(r.says), std::string::npos) << r.table << ": " << error;
  }
}

// The scenario table is read by the one CSV reader of the step series: a
// byte order mark, ';' with the decimal comma, quoted fields; and its rows
// are read again, from the kept text, past the marks every 64 rows.
TEST(Scenarios, TablesTakeEveryDialectOfTheCsvReader) {
  // In the second table ';' separates the fields, so 0,1;0,4 means 0.1 and 0.4. The third has no
  // line end after its last row, which must still count as a scenario.
  const char* tables[] = {
      "\xEF\xBB\xBFGw,A\r\n0.1,0.4\r\n0.2,0.5\r\n",
      "Gw;A\r\n0,1;0,4\r\n\"0,2\";0,5\r\n",
      "\"Gw\",\"A\"\n\"0.1\",0.4\n0.2,\"0.5\"",
  };
  for (const char* table : tables) {
    std::string error;
    const auto plan = ScenarioPlan::FromTable(table, error);
    ASSERT_TRUE(plan) << table << ": " << error;
    EXPECT_EQ(Numbers(*plan, 0), (std::vector<double>{0.1, 0.2})) << table;
    EXPECT_EQ(Numbers(*plan, 1), (std::vector<double>{0.4, 0.5})) << table;
  }
  // Row n holds the text of 999 + n with e-4: scenario 1 is 1000e-4 = 0.1 and scenario 65 is
  // 1064e-4 = 0.1064. All rows differ, so a lookup that lands one row off is noticed.
  std::string many = "Gw\n";
  for (int i = 0; i < 200; ++i) many += std::to_string(1000 + i) + "e-4\n";
  std::string error;
  const auto plan = ScenarioPlan::FromTable(many, error);
  ASSERT_TRUE(plan) << error;
  ASSERT_EQ(plan->count(), 200);
  // The numbers lie on both sides of the marks at 64 and 128, plus the first and last row. The
  // expected value is parsed from the same text, which allows an exact comparison.
  for (std::int64_t n : {1, 64, 65, 128, 129, 200})
    EXPECT_EQ(plan->Values(n)[0].number, *ParseNumber(std::to_string(999 + n) + "e-4", '.')) << n;
}

TEST(Csv, NumbersInTheirShortestFormThatReadsBack) {
  // 0.1 + 0.2 needs 17 digits to read back as the same double, whereas 0.81 does not. Negative
  // zero loses its sign, and NaN becomes an empty text.
  EXPECT_EQ(ShortestInputNumber(0.81), "0.81");
  EXPECT_EQ(ShortestInputNumber(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(ShortestInputNumber(-0.0), "0");
  EXPECT_EQ(ShortestInputNumber(1e-7), "1e-07");
  EXPECT_EQ(ShortestInputNumber(365), "365");
  EXPECT_EQ(ShortestInputNumber(std::numeric_limits<double>::quiet_NaN()), "");
}

TEST(Csv, FieldsQuotedAsRfc4180AndReadBack) {
  std::string row;
  for (const char* f : {"plain", "a, b", "say \"no\"", "two\r\nlines", ""}) {
    // The comma goes before each field but the first, which is the one starting with 'p' while the
    // row is still empty. The empty last field therefore shows only as the trailing comma.
    if (!row.empty() || f[0] != 'p') row += ',';
    row += CsvField(f);
  }
  EXPECT_EQ(row, "plain,\"a, b\",\"say \"\"no\"\"\",\"two\r\nlines\",");
  std::string error;
  const auto records = ParseCsv(row + "\r\nnext\r\n", error);
  ASSERT_TRUE(records) << error;
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].fields,
            (std::vector<std::string>{"plain", "a, b", "say \"no\"", "two\r\nlines", ""}));
  EXPECT_EQ((*records)[1].line, 3);
  EXPECT_FALSE(ParseCsv("a\"b\n", error));
}

}  // namespace
}  // namespace korvelin::sweep
