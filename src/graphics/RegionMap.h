#pragma once
// The map of a region: every field's outline, filled with the colour of
// the class its value falls in, and a legend of the classes with the
// quantity's unit. Drawn on a Canvas like the graphs, so that the same
// files (PNG, SVG, BMP) and the same painter make it.
#include <optional>
#include <string>
#include <vector>

#include "graphics/Canvas.h"

namespace korvelin {

struct MapXY {
  double x = 0, y = 0;
};

struct RegionMapFeature {
  // Polygons in the layer's coordinates, each its outline then its holes.
  std::vector<std::vector<std::vector<MapXY>>> polygons;
  std::optional<double> value;  // none: no value (a rejected field, a value not applicable)
};

struct RegionMap {
  std::string column;       // "CrA_end"
  std::string description;  // what the column holds, or empty
  std::string unit;         // "dS/m (EC)", or empty for a column without one
  // Longitude and latitude in degrees: east-west distances shrink with the
  // cosine of the latitude, so that a field keeps its shape.
  bool geographic = false;
  std::vector<RegionMapFeature> features;
};

inline constexpr int kRegionMapWidth = 900;
inline constexpr int kRegionMapHeight = 700;

// One class of the legend: the values from `low` to `high` (the last class
// includes its high end) and its colour.
struct MapClass {
  double low = 0, high = 0;
  Rgb colour;
};
// Equal intervals over the values' range, at most seven, fewer when there
// are fewer distinct values; one class when all are equal; none without
// values.
std::vector<MapClass> MapClasses(const std::vector<double>& values);
// The class of `value` (an index into `classes`).
std::size_t ClassOf(const std::vector<MapClass>& classes, double value);
// The colour of a field without a value.
inline constexpr Rgb kNoValueColour{215, 215, 215};

// A number for the legend: three significant digits, '.' always.
std::string LegendNumber(double x);

// Draws the map on `canvas` (kRegionMapWidth x kRegionMapHeight).
void DrawRegionMap(const RegionMap& map, Canvas& canvas);

}  // namespace korvelin
