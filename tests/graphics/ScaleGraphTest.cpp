#include "graphics/ScaleGraph.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "GraphFixture.h"

namespace korvelin {
namespace {

using test::GroupFixture;

struct AxisCase {
  const char* name;
  std::vector<double> values;
  int factor, low, high, steps, decimals;
};

// One present series of a "CrA" group: factor, rounded range, steps and decimals.
TEST(ScaleAxes, RangeRowsFactorsAndClamps) {
  const AxisCase cases[] = {
      {"row 1: 1.3 to 4.2", {1.3, 4.2, 2.0}, 1, 1, 6, 5, 1},
      // 0.055 scaled by 100 is 5.500000000000001: its high end 6.500000000000001 rounds up.
      {"0.05 scaled by 100", {0.02, 0.05}, 100, 2, 7, 5, 1},
      {"0.0005 scaled by 1000 falls under row 2", {0, 0.0005}, 1000, 0, 4, 5, 2},
      {"0.5 scaled by 10: 0.5 and 6.5 round to even", {0.1, 0.5}, 10, 0, 6, 6, 1},
      {"60: row 4", {0, 60}, 1, 0, 70, 7, 0},
      {"a value that does not apply counts as 0", {-1, 2, 3}, 1, 0, 4, 4, 1},
      {"11 steps of row 1 are halved", {0.2, 9}, 1, 0, 11, 5, 1},
      {"12 steps are clamped to 10", {0, 105}, 1, 0, 120, 10, 1},
      {"3 steps become 5 (2.5 rounds to 2)", {3, 4}, 1, 2, 5, 5, 2},
      {"row 2 from 10 up: 3 steps become 5", {0, 10}, 1, 0, 12, 5, 2},
      {"row 3", {0, 40}, 1, 0, 45, 9, 1},
      {"row 5", {0, 200}, 1, 0, 225, 9, 0},
      {"row 6", {0, 400}, 1, 0, 450, 9, 0},
      {"row 7", {0, 800}, 1, 0, 900, 9, 0},
      {"row 8", {0, 4000}, 1, 0, 5000, 5, 0},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    GroupFixture f("CrA", {c.values});
    GraphScale s;
    ScaleGraph(f.group, f.group.SeriesPresent, f.group.Blocks, s);
    EXPECT_EQ(s.ScaleFactor[1], c.factor);
    EXPECT_EQ(s.AxisLow[1], c.low);
    EXPECT_EQ(s.AxisHigh[1], c.high);
    EXPECT_EQ(s.AxisSteps[1], c.steps);
    EXPECT_EQ(s.AxisDecimals[1], c.decimals);
    // A single series gives the plot its range.
    EXPECT_EQ(s.PlotLow, c.low);
    EXPECT_EQ(s.PlotHigh, c.high);
    EXPECT_EQ(s.PlotSteps, c.steps);
    EXPECT_EQ(s.PlotDecimals, c.decimals);
  }
}

TEST(ScaleAxes, ScaledExtremesAndPixels) {
  GroupFixture f("CrA", {{0.02, 0.05}, {-1, 3, 2}});
  f.group.SeriesLength = 2;  // the second series is longer than the group
  f.group.Series[2].resize(2);
  GraphScale s;
  ScaleGraph(f.group, f.group.SeriesPresent, 2, s);
  EXPECT_DOUBLE_EQ(s.SeriesMin[1], 2.0);
  EXPECT_DOUBLE_EQ(s.SeriesMax[1], 5.5);
  EXPECT_DOUBLE_EQ(s.SeriesMin[2], 0.0);
  // Plot 0..7: series 1 (2..7) has the highest end, series 2 (0..4) the lowest start.
  EXPECT_EQ(s.PlotLow, 0);
  EXPECT_EQ(s.PlotHigh, 7);
  EXPECT_EQ(s.PlotSteps, 5);
  // Scaled 2 and 5 over 0..7; -1 is drawn at 0.
  EXPECT_EQ(s.YPixels[1], (std::vector<int>{370 - 86, 370 - 214}));
  EXPECT_EQ(s.YPixels[2], (std::vector<int>{370, 370 - 129}));
  EXPECT_EQ(s.XPixels, (std::vector<int>{370, 670}));
  // The group itself keeps its values.
  EXPECT_EQ(f.group.Series[1], (std::vector<double>{0.02, 0.05}));
}

TEST(ScaleAxes, PlotTakesStepsFromFirstSeriesWithHighestEnd) {
  // 1..6 in 5 steps, 0..70 in 7 steps (0 decimals), absent, 0..70 from 63 (also 7 steps).
  GroupFixture f("Cxf", {{1.3, 4.2}, {0, 60}, {-1, -1}, {10, 63}});
  GraphScale s;
  ScaleGraph(f.group, f.group.SeriesPresent, 2, s);
  EXPECT_EQ(s.PlotLow, 0);
  EXPECT_EQ(s.PlotHigh, 70);
  EXPECT_EQ(s.PlotSteps, 7);
  EXPECT_EQ(s.PlotDecimals, 0);
  EXPECT_EQ(s.AxisLow[4], 0);
  // Absent series take no part.
  EXPECT_EQ(s.SeriesMax[3], -1000000 * 1.1);
}

TEST(ScaleAxes, WaterLevelKeepsItsSign) {
  struct Case {
    std::vector<double> levels;
    int low, high, steps;
    std::vector<int> y;
  };
  const Case cases[] = {
      // Water table from 0.4 to 1.6 m below the surface: 0 (top) to -2 in 4 steps.
      {{-0.4, -1.0, -1.6}, -2, 0, 4, {130, 220, 310}},
      // Up to 0.3 m above the surface: SeriesMax 0.33 gives a top of 1.
      {{-0.5, 0.3}, -1, 1, 4, {370 - 75, 370 - 195}},
      // -8.5 rounds to -8; 172.5 pixels round to 172.
      {{-3.4, -8.0}, -8, 0, 8, {370 - 172, 370}},
  };
  for (const Case& c : cases) {
    GroupFixture f("Dw", {{}, {}, {}, {}, c.levels, {}});
    f.group.SeriesPresent = {};  // the water level is drawn whatever the flags say
    GraphScale s;
    ScaleGraph(f.group, f.group.SeriesPresent, f.group.Blocks, s);
    EXPECT_EQ(s.ScaleFactor[5], 1);
    EXPECT_EQ(s.AxisLow[5], c.low);
    EXPECT_EQ(s.AxisHigh[5], c.high);
    EXPECT_EQ(s.AxisSteps[5], c.steps);
    EXPECT_EQ(s.AxisDecimals[5], 1);
    EXPECT_EQ(s.PlotLow, c.low);
    EXPECT_EQ(s.PlotHigh, c.high);
    EXPECT_EQ(s.PlotSteps, c.steps);
    EXPECT_EQ(s.YPixels[5], c.y);
  }
}

// A damaged file can hold a water table millions of metres deep or values
// near the largest double: the axis keeps at most 1000 ticks and every
// pixel stays a whole number the drawing can use (the sanitizer build traps
// any overflowing conversion).
TEST(ScaleAxes, ValuesOfADamagedFileStayDrawable) {
  GroupFixture dw("Dw", {{}, {}, {}, {}, {-2.5, 3.0e6, 1e300}, {}});
  GraphScale s;
  ScaleGraph(dw.group, dw.group.SeriesPresent, dw.group.Blocks, s);
  EXPECT_EQ(s.AxisLow[5], -3);
  EXPECT_EQ(s.AxisHigh[5], 100000000);
  EXPECT_EQ(s.PlotSteps, 1000);
  for (int y : s.YPixels[5]) EXPECT_LE(std::abs(y), 100000000);

  GroupFixture cr("CrA", {{0, 1.7e308, 5}});
  GraphScale t;
  ScaleGraph(cr.group, cr.group.SeriesPresent, cr.group.Blocks, t);
  ASSERT_EQ(t.YPixels[1].size(), 3u);
  EXPECT_EQ(t.YPixels[1][0], 370);
}

TEST(ScaleAxes, WaterAtTheSurfaceThroughoutHasNoValueScale) {
  GroupFixture f("Dw", {{}, {}, {}, {}, {0, 0, 0}, {}});
  GraphScale s;
  ScaleGraph(f.group, f.group.SeriesPresent, 3, s);
  EXPECT_EQ(s.PlotLow, 0);
  EXPECT_EQ(s.PlotHigh, 0);
  EXPECT_FALSE(s.HasValueScale);
  EXPECT_TRUE(s.YPixels[5].empty());
  EXPECT_EQ(s.XPixels.size(), 3u);
}

TEST(ScaleAxes, PercentagesSpanZeroTo120) {
  for (const char* tstep : {"Month", "Week", "Day"}) {
    for (const char* key : {"FfA", "A"}) {
      SCOPED_TRACE(std::string(key) + " " + tstep);
      GroupFixture f(key, {{55, 60}, {-100, -100}, {2, 3}});
      f.dm.Tstep = tstep;
      GraphScale s;
      ScaleGraph(f.group, f.group.SeriesPresent, 2, s);
      for (int i : {1, 3}) {
        EXPECT_EQ(s.AxisLow[i], 0);
        EXPECT_EQ(s.AxisHigh[i], 120);
        EXPECT_EQ(s.AxisSteps[i], 6);
        EXPECT_EQ(s.AxisDecimals[i], 0);
      }
      EXPECT_EQ(s.PlotLow, 0);
      EXPECT_EQ(s.PlotHigh, 120);
      EXPECT_EQ(s.PlotSteps, 6);
      EXPECT_EQ(s.PlotDecimals, 1);
      EXPECT_EQ(s.YPixels[1], (std::vector<int>{370 - 138, 370 - 150}));
    }
  }
}

TEST(ScaleGraph, SingleSeriesGroupsUseTheirOwnSeries) {
  // "Zs" and "EaU" graph series 6 of a six-series extraction, whatever SeriesCount says.
  for (const char* key : {"Zs", "EaU"}) {
    GroupFixture f(key, {{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}, {0.002, 0.004}});
    f.group.SeriesCount = 1;
    GraphScale s;
    ScaleGraph(f.group, f.group.SeriesPresent, 2, s);
    EXPECT_EQ(s.ScaleFactor[6], 1000);
    EXPECT_EQ(s.PlotLow, s.AxisLow[6]);
    EXPECT_EQ(s.PlotHigh, s.AxisHigh[6]);
    EXPECT_EQ(s.ScaleFactor[1], 0) << "series 1 is not graphed";
  }
}

TEST(ScaleGraph, SecondScalingGivesTheSameResult) {
  GroupFixture f("Gd", {{0.001, 0.004, 0.003}, {0.02, 0.05, 0.01}, {-1, -1, -1}, {0.3, 0.2, 0.1}});
  GraphScale first, second;
  ScaleGraph(f.group, f.group.SeriesPresent, 3, first);
  const DataSetVar before = f.group.Series;
  second = first;  // scaling again over the previous results
  ScaleGraph(f.group, f.group.SeriesPresent, 3, second);
  EXPECT_EQ(f.group.Series, before);
  EXPECT_EQ(second.ScaleFactor, first.ScaleFactor);
  EXPECT_EQ(second.AxisLow, first.AxisLow);
  EXPECT_EQ(second.AxisHigh, first.AxisHigh);
  EXPECT_EQ(second.YPixels, first.YPixels);
  EXPECT_EQ(second.XPixels, first.XPixels);
  EXPECT_EQ(first.ScaleFactor[1], 1000);
  EXPECT_EQ(first.ScaleFactor[2], 100);
  EXPECT_EQ(first.ScaleFactor[4], 10);
}

TEST(ComputePixels, TimePositions) {
  std::vector<double> v(13, 1.0);
  GroupFixture f("CrA", {v});
  GraphScale s;
  ScaleGraph(f.group, f.group.SeriesPresent, 13, s);
  EXPECT_EQ(s.XPixels,
            (std::vector<int>{116, 162, 208, 255, 301, 347, 393, 439, 485, 532, 578, 624, 670}));
  // Fewer blocks than values: positions run on past the frame, one per value.
  ScaleGraph(f.group, f.group.SeriesPresent, 6, s);
  ASSERT_EQ(s.XPixels.size(), 13u);
  EXPECT_EQ(s.XPixels[5], 670);
  // No time steps: no time scale, and no division by zero.
  ScaleGraph(f.group, f.group.SeriesPresent, 0, s);
  EXPECT_TRUE(s.XPixels.empty());
}

}  // namespace
}  // namespace korvelin
