#include "graphics/ScaleGraph.h"

#include <algorithm>

#include "platform/Numbers.h"

namespace korvelin {

namespace {

bool IsKey(const std::string& key, const char* a) { return key == a; }
bool IsPercentGroup(const std::string& key) { return key == "FfA" || key == "A"; }
bool IsSingleSix(const std::string& key) { return key == "Zs" || key == "EaU"; }

// The values a series really holds: SeriesLength, unless the series vector
// is shorter.
int UsableLength(const GroupView& group, const std::string& key, const PresenceFlags& present) {
  int n = std::max(group.SeriesLength, 0);
  const SeriesRange range = GraphedSeries(key, group.SeriesCount);
  for (int i = range.first; i <= range.last; ++i)
    if (PresentGraphed(key, present, i)) n = std::min<int>(n, static_cast<int>(group.Series[i].size()));
  return n;
}

// One row of the axis-range table: the range rounded outward in units of d.
void RoundedRange(double m, double M, int& low, int& high, int& steps, int& decimals) {
  struct Row {
    double below;  // the row applies while M is below this
    int d;
    int decimals;
  };
  // Row 1 (1 <= M < 10, unit 1) is handled apart; the rest by unit.
  static const Row kRows[] = {{25, 4, 1},    {50, 5, 1},    {125, 10, 0}, {250, 25, 0},
                              {500, 50, 0},  {1000, 100, 0}};
  if (M >= 1 && M < 10) {
    low = RoundToInt(m - 0.5);
    high = RoundToInt(M + 1);
    steps = high - low;
    if (steps > 10) steps = steps / 2;
    decimals = 1;
    return;
  }
  int d = 1000;
  decimals = 0;
  for (const Row& row : kRows) {
    if (M < row.below) {
      d = row.d;
      decimals = row.decimals;
      break;
    }
  }
  const double half = d / 2.0;
  low = RoundToInt(std::nearbyint((m - half) / d) * d);
  high = RoundToInt(std::nearbyint((M + half) / d) * d);
  steps = (high - low) / d;
}

}  // namespace

SeriesRange GraphedSeries(const std::string& groupKey, int seriesCount) {
  if (IsSingleSix(groupKey)) return {6, 6};
  if (IsKey(groupKey, "Dw")) return {5, 5};
  return {1, std::clamp(seriesCount, 0, 7)};
}

bool PresentGraphed(const std::string& groupKey, const PresenceFlags& present, int series) {
  const SeriesRange range = GraphedSeries(groupKey, 7);
  if (series < range.first || series > range.last) return false;
  if (IsKey(groupKey, "Dw")) return true;
  return present[series];
}

void FindExtremes(const GroupView& group, const PresenceFlags& present, GraphScale& scale) {
  const std::string& key = group.GroupKey;
  const SeriesRange range = GraphedSeries(key, group.SeriesCount);
  scale.Length = UsableLength(group, key, present);
  for (int i = range.first; i <= range.last; ++i) {
    scale.SeriesMax[i] = -1000000;
    scale.SeriesMin[i] = 1000000;
  }
  for (int i = range.first; i <= range.last; ++i) {
    if (!PresentGraphed(key, present, i)) continue;
    scale.Values[i].assign(group.Series[i].begin(), group.Series[i].begin() + scale.Length);
    for (double v : scale.Values[i]) {
      if (v > scale.SeriesMax[i]) scale.SeriesMax[i] = v;
      if (v < scale.SeriesMin[i]) {
        scale.SeriesMin[i] = v;
        // The water level of "Dw" is negative below the surface; everywhere
        // else a negative value marks a value that does not apply.
        if (scale.SeriesMin[i] < 0 && !IsKey(key, "Dw")) scale.SeriesMin[i] = 0;
      }
    }
  }
}

void ScaleAxes(const GroupView& group, const PresenceFlags& present, GraphScale& scale) {
  const std::string& key = group.GroupKey;
  const SeriesRange range = GraphedSeries(key, group.SeriesCount);
  for (int i = range.first; i <= range.last; ++i) {
    scale.SeriesMax[i] = scale.SeriesMax[i] * 1.1;
    scale.ScaleFactor[i] = 1;
  }

  if (IsKey(key, "Dw")) {
    const int i = 5;
    scale.AxisDecimals[i] = 1;
    scale.AxisLow[i] = RoundToInt(scale.SeriesMin[i] - 0.5);
    scale.AxisHigh[i] = scale.SeriesMax[i] <= 0 ? 0 : RoundToInt(scale.SeriesMax[i] + 0.5);
    // One tick per metre; a water table thousands of metres deep is found
    // only in a damaged file, whose ticks would merge into a bar anyway.
    scale.AxisSteps[i] = std::clamp(scale.AxisHigh[i] - scale.AxisLow[i], 4, 1000);
  } else {
    for (int i = range.first; i <= range.last; ++i) {
      if (!PresentGraphed(key, present, i)) continue;
      const double M = scale.SeriesMax[i];
      int f = 1;
      if (M < 0.01)
        f = 1000;
      else if (M < 0.1)
        f = 100;
      else if (M < 1)
        f = 10;
      scale.ScaleFactor[i] = f;
      if (f > 1) {
        for (double& v : scale.Values[i]) v = v * f;
        scale.SeriesMin[i] = scale.SeriesMin[i] * f;
        scale.SeriesMax[i] = scale.SeriesMax[i] * f;
      }
      RoundedRange(scale.SeriesMin[i], scale.SeriesMax[i], scale.AxisLow[i], scale.AxisHigh[i],
                   scale.AxisSteps[i], scale.AxisDecimals[i]);
      if (scale.AxisSteps[i] > 10) {
        scale.AxisSteps[i] = 10;
        scale.AxisDecimals[i] += 1;
      }
      if (scale.AxisSteps[i] < 4) {
        scale.AxisSteps[i] = 5;
        scale.AxisDecimals[i] += 1;
      }
      if (IsPercentGroup(key)) {
        // Percentages: always 0 to 120, whatever the time-step unit.
        scale.AxisDecimals[i] = 0;
        scale.AxisLow[i] = 0;
        scale.AxisHigh[i] = 120;
        scale.AxisSteps[i] = 6;
      }
    }
  }

  if (IsPercentGroup(key)) {
    scale.PlotLow = 0;
    scale.PlotHigh = 120;
    scale.PlotSteps = 6;
    scale.PlotDecimals = 1;
  } else if (IsSingleSix(key) || IsKey(key, "Dw")) {
    const int i = range.first;
    scale.PlotLow = scale.AxisLow[i];
    scale.PlotHigh = scale.AxisHigh[i];
    scale.PlotSteps = scale.AxisSteps[i];
    scale.PlotDecimals = scale.AxisDecimals[i];
  } else {
    // Steps and decimals come from the first series with the highest range.
    scale.PlotHigh = 0;
    scale.PlotLow = 1000000;
    scale.PlotSteps = 10;
    scale.PlotDecimals = 1;
    for (int i = range.first; i <= range.last; ++i) {
      if (!PresentGraphed(key, present, i)) continue;
      if (scale.AxisHigh[i] > scale.PlotHigh) {
        scale.PlotHigh = scale.AxisHigh[i];
        scale.PlotSteps = scale.AxisSteps[i];
        scale.PlotDecimals = scale.AxisDecimals[i];
      }
      if (scale.AxisLow[i] < scale.PlotLow) scale.PlotLow = scale.AxisLow[i];
    }
  }
  scale.HasValueScale = scale.PlotHigh > scale.PlotLow && scale.PlotSteps > 0;
}

void ComputePixels(const GroupView& group, const PresenceFlags& present, int blocks, GraphScale& scale) {
  const std::string& key = group.GroupKey;
  const SeriesRange range = GraphedSeries(key, group.SeriesCount);
  scale.XPixels.clear();
  // A group without time steps has no time scale.
  if (blocks > 0) {
    scale.XPixels.resize(scale.Length);
    for (int j = 0; j < scale.Length; ++j)
      scale.XPixels[j] = RoundToInt(static_cast<double>((j + 1) * 600) / blocks) + kPlotLeft;
  }
  for (int i = range.first; i <= range.last; ++i) {
    if (!PresentGraphed(key, present, i)) continue;
    std::vector<double>& values = scale.Values[i];
    std::vector<int>& y = scale.YPixels[i];
    y.clear();
    if (!IsKey(key, "Dw"))
      for (double& v : values)
        if (v < 0) v = 0;
    if (!scale.HasValueScale) continue;
    y.resize(values.size());
    for (size_t j = 0; j < values.size(); ++j)
      y[j] = kPlotBottom -
             RoundToInt((values[j] - scale.PlotLow) * 300 / (scale.PlotHigh - scale.PlotLow));
  }
}

void ScaleGraph(const GroupView& group, const PresenceFlags& present, int blocks, GraphScale& scale) {
  FindExtremes(group, present, scale);
  ScaleAxes(group, present, scale);
  ComputePixels(group, present, blocks, scale);
}

}  // namespace korvelin
