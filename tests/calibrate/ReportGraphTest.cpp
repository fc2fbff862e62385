// The graphs of a calibration report and of a sensitivity analysis, drawn
// on a recording canvas: a dated run's time axis in years, a legend that
// hides no point, a long observed series as a line, and a Sobol axis that
// holds every bar and whisker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../graphics/RecordingCanvas.h"
#include "calibrate/Report.h"

namespace korvelin::calibrate {
namespace {

using test::DrawOp;
using test::RecordingCanvas;

// Three years of days observed every day, the level going up and down.
ObservedGraph ThreeYearsOfDays(bool dated) {
  ObservedGraph g;
  g.quantity = "Dw";
  g.unit = "m";
  g.stepName = "day";
  g.Tstep = "Day";
  if (dated) g.start = ParseIsoDate("2015-01-01");
  for (int step = 1; step <= 1096; ++step) {
    const double v = 1.0 + 0.4 * std::sin(step * 2 * 3.14159265 / 365);
    g.simulated.push_back(v);
    g.observed.emplace_back(step, v + 0.01);
  }
  return g;
}

std::vector<std::string> TextsBelow(const RecordingCanvas& c, int y) {
  std::vector<std::string> out;
  for (const DrawOp& t : c.Texts())
    if (t.y1 > y) out.push_back(t.text);
  return out;
}

TEST(ReportGraph, ADatedRunsTimeAxisIsInYears) {
  RecordingCanvas dated;
  DrawObservedGraph(ThreeYearsOfDays(true), dated);
  // under the frame (its bottom at 397): the years and the axis's name
  EXPECT_EQ(TextsBelow(dated, 397), (std::vector<std::string>{"2015", "2016", "2017", "date"}));
  RecordingCanvas undated;
  DrawObservedGraph(ThreeYearsOfDays(false), undated);
  const auto steps = TextsBelow(undated, 397);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), "0");
  EXPECT_EQ(steps.back(), "day");
}

TEST(ReportGraph, TheLegendStandsAboveTheFrameAndALongSeriesIsALine) {
  for (const int points : {20, 1096}) {
    SCOPED_TRACE(points);
    ObservedGraph g = ThreeYearsOfDays(true);
    g.observed.resize(static_cast<std::size_t>(points));
    RecordingCanvas c;
    DrawObservedGraph(g, c);
    const DrawOp* simulated = c.FindText("simulated");
    const DrawOp* observed = c.FindText("observed");
    ASSERT_TRUE(simulated && observed);
    // the frame's top is at 58: the legend is wholly above it
    EXPECT_LT(simulated->y1 + 12, 58);
    EXPECT_LT(observed->y1 + 12, 58);
    int squares = 0, redLines = 0;
    for (const DrawOp& op : c.Fills())
      if (op.brush == colours::kRed && op.y1 >= 58) ++squares;
    for (const DrawOp& op : c.Lines())
      if (op.pen == colours::kRed && op.y1 >= 58) ++redLines;
    EXPECT_EQ(ObservedAsLine(g, 742 - 20 - 70), points == 1096);
    if (points == 1096) {
      EXPECT_EQ(squares, 0);
      EXPECT_EQ(redLines, points - 1);
    } else {
      EXPECT_EQ(squares, points);
      EXPECT_EQ(redLines, 0);
    }
  }
}

TEST(ReportGraph, TheSobolAxisHoldsIndicesAndIntervalsAboveOne) {
  SensitivityResult r;
  r.method = SensitivityMethod::kSobol;
  r.outputs = {"Dw_mean"};
  r.inputs = {"Flr", "Go"};
  SensitivityRow a{"Dw_mean", "Flr"};
  a.s1 = 0.9, a.s1Low = 0.7, a.s1High = 1.1, a.st = 1.2, a.stLow = 1.0, a.stHigh = 1.45;
  SensitivityRow b{"Dw_mean", "Go"};
  b.s1 = 0.1, b.s1Low = 0.0, b.s1High = 0.2, b.st = 0.2, b.stLow = 0.1, b.stHigh = 0.3;
  r.rows = {a, b};
  RecordingCanvas c;
  DrawSensitivityChart(r, c);
  const int right = 742 - 30;
  for (const DrawOp& op : c.Fills())
    if (op.brush == colours::kTeal || op.brush == colours::kLightOrange)
      if (op.y1 > 50) EXPECT_LT(op.x2, right) << op.x1 << " " << op.x2;  // no bar reaches the frame's edge
  // the whiskers (black, across the bars' rows): the one to 1.45 ends
  // inside the frame, not cut at its edge
  int whiskerEnd = 0;
  for (const DrawOp& op : c.Lines())
    if (op.pen == Rgb{0, 0, 0} && op.y1 == op.y2 && op.x1 != op.x2 && op.x1 > 90 && op.x2 > 90 && op.y1 > 64 &&
        std::min(op.x1, op.x2) > 90 + 1)
      whiskerEnd = std::max({whiskerEnd, op.x1, op.x2});
  EXPECT_GT(whiskerEnd, 90);
  EXPECT_LT(whiskerEnd, right);
  // a tick at or beyond 1.45 is labelled
  bool beyond = false;
  for (const DrawOp& t : c.Texts())
    if (!t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text[0])) && std::stod(t.text) >= 1.45) beyond = true;
  EXPECT_TRUE(beyond);
}

}  // namespace
}  // namespace korvelin::calibrate
