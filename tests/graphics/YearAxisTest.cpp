// The time axis of a run longer than the Input page allows marks years, by
// calendar year when the run is dated; a run within the page's limits keeps
// a tick per step.
#include <gtest/gtest.h>

#include "GraphFixture.h"
#include "RecordingCanvas.h"
#include "platform/StepDates.h"

namespace korvelin {
namespace {

using test::GroupFixture;
using test::RecordingCanvas;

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
