#pragma once
// Graph scaling: turns the current output group into numbers for the fixed
// plot frame (time axis x 70..670, value axis y 370 at the plot's low value
// up to y 70 at its high value). Pure computation: draws and shows nothing.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "results/OutputGroup.h"

namespace korvelin {

// Rounded to the nearest whole number (a half to the even neighbour) and
// held within +-1e8, so that the axis and pixel arithmetic stays within int.
// Only a damaged result or group file holds values that large; they then
// draw off the picture instead of overflowing.
inline int RoundToInt(double x) {
  if (!(x == x)) return 0;
  x = std::nearbyint(x);
  if (x > 1e8) return 100000000;
  if (x < -1e8) return -100000000;
  return static_cast<int>(x);
}


// The seven flags "series i has a value above 0" of the current group
// (index 1..7, 0 unused), as left by the group table.
using PresenceFlags = std::array<bool, 8>;

// The plot frame.
inline constexpr int kPlotLeft = 70;
inline constexpr int kPlotRight = 670;
inline constexpr int kPlotTop = 70;
inline constexpr int kPlotBottom = 370;

// Results of one scaling, kept until the next one; per series index 1..7.
struct GraphScale {
  std::array<double, 8> SeriesMax{};
  std::array<double, 8> SeriesMin{};
  std::array<int, 8> ScaleFactor{};
  std::array<int, 8> AxisLow{};
  std::array<int, 8> AxisHigh{};
  std::array<int, 8> AxisSteps{};
  std::array<int, 8> AxisDecimals{};
  // The graph copy of each series: scaled, negatives counted as 0 (but for
  // "Dw"). The group's series keep their own values.
  std::array<std::vector<double>, 8> Values;
  std::array<std::vector<int>, 8> YPixels;
  // x pixel of value index j, the same for every series; empty when the
  // group has no time steps.
  std::vector<int> XPixels;
  double PlotLow = 0;
  double PlotHigh = 0;
  int PlotSteps = 0;
  int PlotDecimals = 0;
  // Number of values every graphed series really holds (never more than
  // SeriesLength): the drawing indexes below this only.
  int Length = 0;
  // False when the plot range is empty (a "Dw" group whose level is 0
  // throughout, or no present series): there is no value scale.
  bool HasValueScale = false;
};

// The series a group's graph shows: 1..SeriesCount, but 6 alone for "Zs"
// and "EaU" and 5 alone for "Dw".
struct SeriesRange {
  int first = 1;
  int last = 0;
};
SeriesRange GraphedSeries(const std::string& groupKey, int seriesCount);

// A graphed series takes part in the scaling when its flag is set; the
// water level of "Dw" always does.
bool PresentGraphed(const std::string& groupKey, const PresenceFlags& present, int series);

void FindExtremes(const GroupView& group, const PresenceFlags& present, GraphScale& scale);
void ScaleAxes(const GroupView& group, const PresenceFlags& present, GraphScale& scale);
// `blocks`: the group's own number of time-step blocks (step 0 included).
void ComputePixels(const GroupView& group, const PresenceFlags& present, int blocks, GraphScale& scale);

// FindExtremes, ScaleAxes and ComputePixels in this order.
void ScaleGraph(const GroupView& group, const PresenceFlags& present, int blocks, GraphScale& scale);

}  // namespace korvelin
