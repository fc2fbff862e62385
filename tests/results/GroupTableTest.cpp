// Number texts, centring, row labels and the group table built from series.
#include <gtest/gtest.h>

#include "data/DataMod.h"
#include "platform/Numbers.h"
#include "results/OutputSide.h"

namespace korvelin {
namespace {

// Small numbers stay in plain notation down to 0.00001 and take an exponent below that, as 1.23E-6
// shows. The cut to 12 characters counts the leading "0.", so a third keeps ten digits.
TEST(NumberText, ShortestTextCutToTwelve) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},           {12.3, "12.3"},       {0.000123, "0.000123"}, {123000, "123000"},
      {1.23e-6, "1.23E-6"},   {-0.8, "-0.8"},       {0, "0"},               {0.00001, "0.00001"},
      {1.0 / 3, "0.3333333333"},  // 15 digits, cut to 12 characters
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

// Cells are 10 characters wide and an odd blank goes to the left: "0.5" leaves seven blanks, four
// before it and three after.
TEST(NumberText, CentredIntoTenCharacters) {
  struct Case {
    const char* text;
    const char* centred;
  } cases[] = {
      {"0.5", "    0.5   "},       {"12.3", "   12.3   "},      {"0.000123", " 0.000123 "},
      {"4", "     4    "},         {"-0.75", "   -0.75  "},     {"1.23E-6", "  1.23E-6 "},
      // Longer texts lose the characters that reach the 10th position.
      {"0.0000123", " 0.000012 "}, {"0.3333333333", "0.33333333"}, {"0.1234567890", "0.12345670"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CentreText(c.text), c.centred) << c.text;
    EXPECT_EQ(CentreText(c.text).size(), 10u);
  }
}

// Numbers are set right in two places after a blank, with four blanks behind, which makes 7
// characters. Three digits do not fit and make the label 8 wide.
TEST(NumberText, RowLabels) {
  EXPECT_EQ(RowLabel(0), "  0    ");
  EXPECT_EQ(RowLabel(9), "  9    ");
  EXPECT_EQ(RowLabel(10), " 10    ");
  EXPECT_EQ(RowLabel(365), " 365    ");
}

// A data module holding an extracted group of `rows` blocks.
struct TableFixture : ::testing::Test {
  TDataMod dm;
  TOutputGroup group;

  // Fills series 1 to count with rows values each; index 0 is not used. All seven are cleared
  // first, since a test may call this again with fewer series or rows. The plain function pointer
  // takes only lambdas that capture nothing.
  void Group(int count, int rows, double (*value)(int series, int row)) {
    group.SeriesCount = count;
    group.SeriesLength = rows;
    for (int s = 1; s <= 7; ++s) group.Series[s].clear();
    for (int s = 1; s <= count; ++s)
      for (int r = 0; r < rows; ++r) group.Series[s].push_back(value(s, r));
    // Appears in the "Data from" line of the table.
    dm.FileName = "/data/run.res";
    group.Tstep = "Month";
  }
};

TEST_F(TableFixture, CellsOfAbsentZeroAndPresentSeries) {
  // CrA present, CrB "-" throughout, CrU zero throughout, Cr4 mixed.
  Group(4, 3, [](int s, int r) {
    // One series for each kind of cell. -1 is how an extraction stores a "-" of the result file.
    switch (s) {
      case 1: return 4.0 + r;
      case 2: return -1.0;
      case 3: return 0.0;
      default: return r == 0 ? -1.0 : (r == 1 ? 0.0 : 0.5);
    }
  });
  BuildGroupTable(dm, group, "CrA", dm.FileName);
  // A series counts as present once it holds a value that is neither -1 nor 0. CrU, zero
  // throughout, does not, while Cr4 does through its 0.5.
  EXPECT_EQ(group.SeriesPresent, (std::array<bool, 8>{false, true, false, false, true, false, false, false}));
  ASSERT_EQ(group.Lines.size(), 6u);
  // A series of -1 alone shows n.a. and one of zeros alone a dash. In a present series such as
  // Cr4, -1 shows a dash, but a zero is a real value and shows 0.
  EXPECT_EQ(group.Lines[3], "  0    " "     4    " "  n.a.    " "   -      " "   -      ");
  EXPECT_EQ(group.Lines[4], "  1    " "     5    " "  n.a.    " "   -      " "     0    ");
  EXPECT_EQ(group.Lines[5], "  2    " "     6    " "  n.a.    " "   -      " "    0.5   ");
  // Grid cells hold the number text without centring; the n.a. and dash texts keep their own
  // blanks.
  EXPECT_EQ(group.Grid[1], (std::vector<std::string>{"0", "4", "  n.a.", "   -  ", "   -  "}));
  EXPECT_EQ(group.Grid[2], (std::vector<std::string>{"1", "5", "  n.a.", "   -  ", "0"}));
  EXPECT_EQ(group.Grid[0], (std::vector<std::string>{"Month", " CrA", " CrB", " CrU", " Cr4"}));
}

TEST_F(TableFixture, ThirteenBlocksAndTheGridLayout) {
  Group(4, 13, [](int s, int r) { return s * 1.0 + r; });
  // One less than the rows of the group, so that a table sized by Ntst would lose the last block.
  dm.Ntst = 12;
  BuildGroupTable(dm, group, "CrA", dm.FileName);
  EXPECT_EQ(group.Lines.size(), 16u);
  // The 16 table lines with the "Data from" line in front.
  ASSERT_EQ(group.TextArea.size(), 17u);
  EXPECT_EQ(group.TextArea[0], "\"Data from: /data/run.res\"");
  EXPECT_EQ(group.DataFromLine, group.TextArea[0]);
  EXPECT_EQ(group.GroupHeading1, "\"Soil salinities of the root zone CrA (irr. A crops), CrB (irr. B crops),\" ");
  EXPECT_EQ(group.GroupHeading3, " Month    CrA       CrB       CrU       Cr4");
  // Index 12 is row 9 after three heading lines; series s holds s + 9, so 10 to 13.
  EXPECT_EQ(group.Lines[12], "  9    " "    10    " "    11    " "    12    " "    13    ");
  EXPECT_EQ(group.Lines[13].substr(0, 7), " 10    ");
  // 13 rows and the heading row; the columns likewise count the label column besides the four
  // series.
  EXPECT_EQ(group.GridRows, 14);
  EXPECT_EQ(group.GridColumns, 5);
  EXPECT_EQ(group.GridHeight, 348);
  EXPECT_EQ(group.GridLeft, 150);
  EXPECT_EQ(group.GridWidth, 309);
  EXPECT_EQ(dm.Ntst, 12);  // the table never touches the inputs

  // The clipboard: 14 rows of 5 cells, tabs between cells, CR between rows.
  const std::string clip = GridClipboardText(group.Grid);
  EXPECT_EQ(clip.substr(0, clip.find('\r')), "Month\t CrA\t CrB\t CrU\t Cr4");
  // One fewer than the 14 rows, as no CR follows the last one.
  EXPECT_EQ(std::count(clip.begin(), clip.end(), '\r'), 13);
  EXPECT_EQ(std::count(clip.begin(), clip.end(), '\t'), 14 * 4);
  EXPECT_EQ(clip.find('\n'), std::string::npos);
  EXPECT_EQ(clip.substr(clip.rfind('\r') + 1), "12\t13\t14\t15\t16");

  Group(4, 14, [](int, int) { return 1.0; });
  BuildGroupTable(dm, group, "CrA", dm.FileName);
  // One row more than above brings the height from 348 to 356, and 366 rows give 356 as well: the
  // height has a limit, while GridRows goes on counting.
  EXPECT_EQ(group.GridHeight, 356);
  Group(4, 366, [](int, int) { return 1.0; });
  BuildGroupTable(dm, group, "CrA", dm.FileName);
  EXPECT_EQ(group.GridHeight, 356);
  EXPECT_EQ(group.GridRows, 367);
  EXPECT_EQ(group.Lines[3 + 365].substr(0, 8), " 365    ");
}

TEST_F(TableFixture, GridKeepsWholeNumberTexts) {
  // Text lines keep their 10-character cells; the grid (and so the
  // clipboard) the whole number text.
  Group(4, 2, [](int s, int r) { return r == 0 ? 1.0 : (s == 1 ? 0.000123 : s == 2 ? 2.35e-6 : 0.3333333333333333); });
  BuildGroupTable(dm, group, "CrA", dm.FileName);
  EXPECT_EQ(group.Grid[2][1], "0.000123");
  EXPECT_EQ(group.Grid[2][2], "2.35E-6");
  EXPECT_EQ(group.Grid[2][3], "0.3333333333");
  // The 12 characters of a third are cut to 10 here, so neighbouring cells can touch without a
  // blank between them.
  EXPECT_EQ(group.Lines[4], "  1    " " 0.000123 " "  2.35E-6 " "0.33333333" "0.33333333");
}

TEST_F(TableFixture, SingleColumnGroupsShowTheirOwnSeries) {
  // Extraction "Gd": Gd, Ga, Gb, Gw, Dw, Zs. "Zs" shows series 6, "Dw" 5.
  auto gd = [](int s, int r) {
    if (s == 5) return r == 0 ? -0.8 : 0.2;  // already negated by "Go"
    if (s == 6) return r == 0 ? -1.0 : 0.0025;
    return 0.01 * s;
  };
  Group(6, 2, gd);
  BuildGroupTable(dm, group, "Zs", dm.FileName);
  // Six series were extracted and one is shown, so the count is that of the table.
  EXPECT_EQ(group.SeriesCount, 1);
  // Zs has a value in the next row and so is present; its missing first value gives a dash, not
  // n.a.
  EXPECT_EQ(group.Lines[3], "  0    " "   -      ");
  EXPECT_EQ(group.Lines[4], "  1    " "  0.0025  ");
  EXPECT_EQ(group.Grid[2], (std::vector<std::string>{"1", "0.0025"}));
  EXPECT_EQ(group.Series[1].size(), 2u);
  EXPECT_DOUBLE_EQ(group.Series[1][0], 0.01);  // the series stay as extracted
  EXPECT_EQ(group.GridColumns, 2);
  EXPECT_EQ(group.GridLeft, 240);

  // The table for Zs left SeriesCount at 1, so the group is filled anew with its six series.
  Group(6, 2, gd);
  BuildGroupTable(dm, group, "Dw", dm.FileName);
  EXPECT_TRUE(group.SeriesPresent[5]);
  EXPECT_EQ(group.Lines[2], " Month     Dw");
  EXPECT_EQ(group.Lines[3], "  0    " "   -0.8   ");  // negative levels are numbers
  EXPECT_EQ(group.Lines[4], "  1    " "    0.2   ");
  EXPECT_EQ(group.Grid[1], (std::vector<std::string>{"0", "-0.8"}));
}

TEST_F(TableFixture, FfaShowsFiveSeriesAndAreaFractionsHaveNoSecondTitle) {
  Group(6, 1, [](int s, int) { return s == 6 ? 0.3 : 0.5; });
  BuildGroupTable(dm, group, "FfA", dm.FileName);
  EXPECT_EQ(group.SeriesCount, 5);
  EXPECT_EQ(group.GridColumns, 6);
  EXPECT_EQ(group.Grid[0].back(), " JsB");
  // A label of 7 characters and five cells of 10.
  EXPECT_EQ(group.Lines[3].size(), 7u + 5 * 10);  // EaU is not shown

  Group(3, 1, [](int, int) { return 0.5; });
  group.Tstep = "Day";
  BuildGroupTable(dm, group, "A", dm.FileName);
  // The title is empty but its line remains, so the column headings stay at index 2 and the rows
  // start at index 3 for this group too.
  EXPECT_EQ(group.Lines[1], "");
  EXPECT_EQ(group.GroupHeading2, "");
  EXPECT_EQ(group.Lines[2], "  Day    A         B         U");
  EXPECT_EQ(group.Grid[0][0], "Day");
}

TEST_F(TableFixture, UnitWordFallsBackOnMonth) {
  Group(6, 1, [](int, int) { return 1.0; });
  group.Tstep.clear();
  dm.Tstep = "Week";  // no result file told a unit: the data set's stands in
  BuildGroupTable(dm, group, "EaU", dm.FileName);
  EXPECT_EQ(group.Lines[2], "  Week    EaU");
  // The data set still says "Week", but it stands in only for an empty unit. A word that is none
  // of the known units gives Month.
  group.Tstep = "Fortnight";
  BuildGroupTable(dm, group, "EaU", dm.FileName);
  EXPECT_EQ(group.Grid[0][0], "Month");
  // "Month" has one leading blank and "Week" two, so the column headings begin at the same
  // position.
  EXPECT_EQ(group.Lines[2], " Month    EaU");
}

}  // namespace
}  // namespace korvelin
