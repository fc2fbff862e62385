// Extraction of output groups from result files and the "Go" choices.
#include <gtest/gtest.h>

#include "data/DataMod.h"
#include "ResultFixture.h"
#include "platform/Numbers.h"
#include "results/OutputSide.h"

namespace korvelin {
namespace {

using test::ResultLines;
using test::WriteLinesCrLf;

// Values that tell symbol and step apart: a fraction B of zero (its fields
// "-"), a water table that rises above the surface at step 2.
std::optional<double> Value(int step, const std::string& sym) {
  if (sym == "IaB" || sym == "FfB" || sym == "JsB" || sym == "LrB" || sym == "RrB" || sym == "CrB" ||
      sym == "Cr4" || sym == "Cxf")
    return std::nullopt;
  if (sym == "Zs") return step < 2 ? std::nullopt : std::optional<double>(0.0025 * step);
  if (sym == "Dw") return step < 2 ? 0.8 : -0.2;
  if (sym == "A") return 0.5;
  if (sym == "B") return 0.0;
  if (sym == "U") return 0.5;
  if (sym == "FfA") return 0.75;
  if (sym == "EaU") return 0.3;
  if (sym == "Io") return 0.05;
  if (sym == "CrA") return 4.0 + step;
  return 0.01 * (step + 1);
}

struct ExtractFixture : ::testing::Test {
  std::vector<std::string> messages;  // every message of the fixture's extractions, in order
  TDataMod dm;
  TOutputGroup group;
  std::filesystem::path dir = test::TempFolder(
      ::testing::UnitTest::GetInstance()->current_test_info()->name());

  // Writes a result file and points FileName at its input file, as a run
  // leaves it.
  void Result(const std::string& unit, int steps, char separator = '.') {
    WriteLinesCrLf(dir / "run.res", ResultLines(unit, steps, Value, separator));
    dm.FileName = (dir / "run.frq").string();
  }
  bool Go(const char* groupKey) { return SelectOutputGroup(dm, group, dm.FileName, *FindCategory(groupKey), messages); }
  void TearDown() override { SetDecimalSeparator('.'); }
};

TEST_F(ExtractFixture, ThirteenBlocksLeaveTheInputsAlone) {
  Result("Month", 12);
  dm.Ntst = 12;
  dm.Tstep = "Week";
  ASSERT_TRUE(Go("CrA"));
  EXPECT_EQ(group.SeriesLength, 13);
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(group.Series[s].size(), 13u) << s;
  EXPECT_EQ(group.Blocks, 13);
  EXPECT_EQ(group.Tstep, "Month");
  EXPECT_EQ(dm.Ntst, 12);      // the next run still has 12 steps
  EXPECT_EQ(dm.Tstep, "Week");  // and its own unit
  // The extraction names no file in the data set: FileName stays as the
  // front set it.
  EXPECT_EQ(dm.FileName, (dir / "run.frq").string());
  EXPECT_DOUBLE_EQ(group.Series[1][12], 16.0);
  EXPECT_DOUBLE_EQ(group.Series[2][0], -1.0);  // "-" of CrB
  EXPECT_EQ(group.Lines.size(), 16u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ExtractFixture, PercentagesAfterTheTableAndTheNegatedLevel) {
  Result("Month", 2);
  ASSERT_TRUE(Go("FfA"));
  EXPECT_EQ(group.SeriesCount, 5);
  EXPECT_DOUBLE_EQ(group.Series[1][0], 75.0);
  EXPECT_DOUBLE_EQ(group.Series[2][0], -100.0);  // "-" of FfB
  EXPECT_DOUBLE_EQ(group.Series[6][0], 0.3);     // EaU is not scaled
  EXPECT_EQ(group.Lines[3], "  0    " "   0.75   " "  n.a.    " "   0.01   " "   0.01   " "  n.a.    ");

  ASSERT_TRUE(Go("A"));
  EXPECT_DOUBLE_EQ(group.Series[1][1], 50.0);
  EXPECT_DOUBLE_EQ(group.Series[2][1], 0.0);
  EXPECT_EQ(group.Lines[4], "  1    " "    0.5   " "   -      " "    0.5   ");

  ASSERT_TRUE(Go("Dw"));
  EXPECT_EQ(group.GroupKey, "Dw");
  EXPECT_EQ(group.SeriesCount, 1);
  ASSERT_EQ(group.Series[5].size(), 3u);
  EXPECT_DOUBLE_EQ(group.Series[5][0], -0.8);
  EXPECT_DOUBLE_EQ(group.Series[5][2], 0.2);
  EXPECT_EQ(group.Lines[3], "  0    " "   -0.8   ");

  // "Zs" and "EaU" read six series and tabulate one.
  ASSERT_TRUE(Go("Zs"));
  EXPECT_EQ(group.Series[6].size(), 3u);
  EXPECT_EQ(group.Lines[5], "  2    " "   0.005  ");
  EXPECT_TRUE(group.SeriesPresent[6]);
  ASSERT_TRUE(Go("EaU"));
  EXPECT_EQ(group.Lines[3], "  0    " "    0.3   ");
  ASSERT_TRUE(Go("It"));
  EXPECT_EQ(group.Lines[3], "  0    " "   0.01   " "   0.01   " "   0.05   " "   0.01   " "  n.a.    ");
}

TEST_F(ExtractFixture, CommaFileOnAPointSystem) {
  Result("Month", 1, ',');
  SetDecimalSeparator('.');
  ASSERT_TRUE(Go("CrA"));
  EXPECT_DOUBLE_EQ(group.Series[1][1], 5.0);
  EXPECT_DOUBLE_EQ(group.Series[3][0], 0.01);
  EXPECT_EQ(DecimalSeparator(), '.');
  // And a point file on a comma system; the table then writes commas.
  Result("Month", 1, '.');
  SetDecimalSeparator(',');
  ASSERT_TRUE(Go("CrA"));
  EXPECT_DOUBLE_EQ(group.Series[3][0], 0.01);
  EXPECT_EQ(DecimalSeparator(), ',');
  EXPECT_EQ(group.Lines[3], "  0    " "     4    " "  n.a.    " "   0,01   " "  n.a.    ");
}

TEST_F(ExtractFixture, WeekAndDayFilesGiveTheGroupItsUnit) {
  for (const char* unit : {"Week", "Day", "Month"}) {
    Result(unit, 2);
    dm.Tstep = "Month";
    ASSERT_TRUE(Go("LrA"));
    EXPECT_EQ(group.Tstep, unit);
    EXPECT_EQ(dm.Tstep, "Month");
    EXPECT_EQ(group.Grid[0][0], unit);
    EXPECT_EQ(group.SeriesLength, 3);
  }
  EXPECT_EQ(group.Lines[2], " Month    LrA       LrB       LrU       Lr");
}

TEST_F(ExtractFixture, LongestDailyRun) {
  Result("Day", 365);
  ASSERT_TRUE(Go("Cxf"));
  EXPECT_EQ(group.SeriesLength, 366);
  EXPECT_EQ(group.Blocks, 366);
  for (int s = 1; s <= 7; ++s) EXPECT_EQ(group.Series[s].size(), 366u);
  EXPECT_EQ(group.Lines.size(), 369u);
  EXPECT_EQ(group.Lines[2], "  Day     Cxf       Cxa       Cxb       Cqf       Ci        Cd        Cw");
  EXPECT_EQ(group.Lines.back().substr(0, 8), " 365    ");
  EXPECT_DOUBLE_EQ(group.Series[2][365], 3.66);
}

TEST_F(ExtractFixture, FailuresStopAndKeepTheGroup) {
  Result("Month", 2);
  ASSERT_TRUE(Go("CrA"));
  const auto lines = group.Lines;
  const auto series = group.Series;

  // A result file that cannot be opened.
  dm.FileName = (dir / "missing.inp").string();
  EXPECT_FALSE(Go("FfA"));
  EXPECT_EQ(messages.back(),
            "The file \"" + (dir / "missing.res").string() +
                "\"could not be opened. It may be damaged or in use by another program.");
  EXPECT_EQ(group.Lines, lines);  // no table from old series
  EXPECT_EQ(group.Series, series);  // and no second multiplication
  EXPECT_EQ(group.GroupKey, "CrA");

  // A value text that neither separator converts, in the last block.
  auto text = ResultLines("Month", 2, Value);
  const size_t crLine = 13 + 2 * 22 + 11;  // Cr line of the third block
  ASSERT_EQ(text[crLine].substr(0, 8), "  CrA = ");
  text[crLine].replace(9, 4, "x.yz");
  WriteLinesCrLf(dir / "bad.res", text);
  dm.FileName = (dir / "bad.res").string();
  EXPECT_FALSE(Go("CrA"));
  EXPECT_NE(messages.back().find("x.yzE+000"), std::string::npos);
  EXPECT_EQ(group.Series, series);
  EXPECT_EQ(group.SeriesLength, 3);
}

TEST_F(ExtractFixture, ShortFilesGiveTheBlocksRead) {
  auto text = ResultLines("Week", 4, Value);
  // The last block ends after its step line: four whole blocks.
  text.resize(13 + 4 * 22 + 3);
  WriteLinesCrLf(dir / "cut.res", text);
  dm.FileName = (dir / "cut.res").string();
  ASSERT_TRUE(Go("Gd"));
  EXPECT_EQ(group.SeriesLength, 4);
  EXPECT_EQ(group.Blocks, 4);
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(group.Series[s].size(), 4u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("ends early"), std::string::npos);
  EXPECT_EQ(group.Tstep, "Week");

  // Only the initial block: one row, with the message.
  text = ResultLines("Day", 0, Value);
  WriteLinesCrLf(dir / "one.res", text);
  dm.FileName = (dir / "one.res").string();
  ASSERT_TRUE(Go("CrA"));
  EXPECT_EQ(group.SeriesLength, 1);
  EXPECT_EQ(group.Tstep, "Day");
  EXPECT_EQ(messages.size(), 2u);

  // No block at all: nothing usable.
  WriteLinesCrLf(dir / "none.res", {"not a result file", " #"});
  dm.FileName = (dir / "none.res").string();
  EXPECT_FALSE(Go("CrA"));
  EXPECT_EQ(group.SeriesLength, 1);
  EXPECT_EQ(messages.size(), 3u);
}

TEST(ExtractGroupKeys, UnknownKeyIsRefused) {
  std::vector<std::string> messages;
  TDataMod dm;
  TOutputGroup group;
  EXPECT_FALSE(ExtractGroup(group, dm.FileName, "Zs", messages));
  EXPECT_EQ(messages, std::vector<std::string>{"No output group could be selected"});
  EXPECT_EQ(FindCategory("Zs")->extractionKey, std::string("Gd"));
  EXPECT_EQ(FindCategory("EaU")->extractionKey, std::string("FfA"));
  EXPECT_STREQ(kOutputCategories[0].caption, " Soil salinities rootzone           ");
  EXPECT_TRUE(kOutputCategories[11].frequency);
}

}  // namespace
}  // namespace korvelin
