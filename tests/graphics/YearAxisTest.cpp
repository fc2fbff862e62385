// The time axis of a run longer than the Input page allows marks years, by
// calendar year when the run is dated; a run within the page's limits keeps
// a tick per step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GraphFixture.h"
#include "RecordingCanvas.h"
#include "platform/StepDates.h"

namespace korvelin {
namespace {

using test::GroupFixture;
using test::RecordingCanvas;
using test::DrawOp;

struct Axis {
  std::vector<std::string> labels;  // the texts under the time axis
  int ticks = 0;                    // ticks down from the axis
  std::string unit;                 // the text at (625, 395)
};

Axis DrawAxis(const std::string& Tstep, int values, std::optional<Date> start = {}) {
  GroupFixture f("CrA", {std::vector<double>(static_cast<std::size_t>(values), 2.0)});
  f.dm.Tstep = Tstep;
  f.group.Tstep = Tstep;
  f.group.Start = start;
  RecordingCanvas canvas;
  GraphScale scale;
  DrawGraph(f.dm, f.group, f.dm.FileName, canvas, scale);
  Axis axis;
  for (const auto& t : canvas.Texts()) {
    if (t.y1 == 380) axis.labels.push_back(t.text);
    if (t.x1 == 625 && t.y1 == 395) axis.unit = t.text;
  }
  for (const auto& l : canvas.Lines())
    if (l.y1 == 370 && l.x1 == l.x2 && (l.y2 == 376 || l.y2 == 374)) ++axis.ticks;
  return axis;
}

TEST(YearAxis, LongRunsCountYears) {
  // 30 years of months, undated: the end of each year of 12 steps.
  Axis a = DrawAxis("Month", 361);
  EXPECT_EQ(a.unit, "Year");
  EXPECT_EQ(a.ticks, 30);
  ASSERT_FALSE(a.labels.empty());
  EXPECT_EQ(a.labels.front(), "1");
  EXPECT_EQ(a.labels.back(), "30");

  // Ten years of days from 2024-01-01: the first day of 2025 ... 2033.
  a = DrawAxis("Day", 3651, ParseIsoDate("2024-01-01"));
  EXPECT_EQ(a.unit, "Year");
  EXPECT_EQ(a.ticks, 10);  // 2024 (after the initial state of 2023-12-31) to 2033
  ASSERT_FALSE(a.labels.empty());
  EXPECT_EQ(a.labels.front(), "2024");
  EXPECT_EQ(a.labels.back(), "2033");
}

TEST(YearAxis, RunsWithinThePageKeepATickPerStep) {
  const Axis a = DrawAxis("Month", 121);
  EXPECT_EQ(a.unit, "Month");
  EXPECT_EQ(a.ticks, 121);
  const Axis d = DrawAxis("Day", 366, ParseIsoDate("2024-01-01"));
  EXPECT_EQ(d.unit, "Day");
  EXPECT_EQ(d.ticks, 366);
}

}  // namespace
}  // namespace korvelin

namespace korvelin {
namespace {

// The water-level bars of a run longer than the Input page allows: a step
// is narrower than a pixel and its own bar would be empty, so each pixel
// column holds the bars of its steps merged, from the surface line to the
// deepest level among them. Ten years of days with the water table between
// 0.5 and 1.5 m read as a band: every column of the plot is filled, each as
// deep as its deepest step.
TEST(YearAxis, WaterLevelBarsOfALongRunMergePerPixelColumn) {
  const int values = 3651;
  std::vector<double> dw(values);
  for (int j = 0; j < values; ++j) dw[static_cast<std::size_t>(j)] = -1.0 + 0.5 * std::sin(j * 2 * 3.14159265 / 365);
  GroupFixture f("Dw", {{}, {}, {}, {}, dw, {}});
  f.dm.Tstep = "Day";
  f.group.Tstep = "Day";
  RecordingCanvas canvas;
  GraphScale scale;
  ASSERT_TRUE(DrawGraph(f.dm, f.group, f.dm.FileName, canvas, scale).Complete);
  std::vector<int> bottom(600, 0);
  int bars = 0;
  for (const DrawOp& op : canvas.Fills()) {
    if (op.brush != colours::kPaleGreen || op.x2 <= op.x1 || op.y2 <= op.y1) continue;
    ++bars;
    EXPECT_EQ(op.y1, 70);  // hanging from the surface line, the plot's top
    for (int x = op.x1; x < op.x2; ++x) bottom[static_cast<std::size_t>(x - 70)] = std::max(bottom[x - 70], op.y2);
  }
  EXPECT_GE(bars, 600);
  // each column as deep as the deepest of its steps (pixels from ScaleGraph)
  std::vector<int> deepest(600, 0);
  for (int j = 0; j < values; ++j) {
    const int from = j == 0 ? 70 : scale.XPixels[static_cast<std::size_t>(j - 1)];
    const int to = std::max(from + 1, scale.XPixels[static_cast<std::size_t>(j)]);
    for (int x = from; x < std::min(to, 670); ++x)
      deepest[static_cast<std::size_t>(x - 70)] = std::max(deepest[x - 70], scale.YPixels[5][static_cast<std::size_t>(j)] + 2);
  }
  EXPECT_EQ(bottom, deepest);
  EXPECT_GT(*std::max_element(bottom.begin(), bottom.end()), *std::min_element(bottom.begin(), bottom.end()) + 100);
}

// The water level's labels name their ticks: an axis from 0 to -1 m in
// four steps is labelled in quarter metres (one decimal would say -0.2 at
// -0.25); an axis in half metres keeps its one decimal.
TEST(YearAxis, WaterLevelLabelsHaveTheDecimalsTheirTicksNeed) {
  const auto labels = [](std::vector<double> dw) {
    GroupFixture f("Dw", {{}, {}, {}, {}, dw, {}});
    RecordingCanvas canvas;
    GraphScale scale;
    DrawGraph(f.dm, f.group, f.dm.FileName, canvas, scale);
    std::vector<std::string> out;
    for (const auto& t : canvas.Texts())
      if (t.x1 + 0 < 70 && t.y1 > 60 && t.y1 < 380) out.push_back(t.text);
    return out;
  };
  EXPECT_EQ(labels({-0.1, -0.3, -0.6}), (std::vector<std::string>{"0.00", "-0.25", "-0.50", "-0.75", "-1.00"}));
  EXPECT_EQ(labels({-0.4, -1.0, -1.6}), (std::vector<std::string>{"0.0", "-0.5", "-1.0", "-1.5", "-2.0"}));
}

}  // namespace
}  // namespace korvelin
