#include "graphics/RegionMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

namespace korvelin {

namespace {

// A sequential ramp from light yellow to dark red (ColorBrewer's YlOrRd,
// seven classes): light is little, dark is much, and it reads in grey too.
constexpr Rgb kRamp[] = {{255, 255, 178}, {254, 217, 118}, {254, 178, 76}, {253, 141, 60},
                         {252, 78, 42},   {227, 26, 28},   {177, 0, 38}};
constexpr int kMaxClasses = 7;
constexpr Rgb kOutline{70, 70, 70};
constexpr Rgb kBlack{0, 0, 0};

// Shortens `text` with "..." until it is at most `width` pixels wide.
std::string Fit(Canvas& canvas, std::string text, int width) {
  if (canvas.TextWidth(text) <= width) return text;
  while (!text.empty() && canvas.TextWidth(text + "...") > width) text.pop_back();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "...";
}

// `text` in lines of at most `width` pixels, broken between words (a word
// wider than the width stands on a line of its own).
std::vector<std::string> Wrap(Canvas& canvas, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line, word;
  const auto put = [&] {
    if (word.empty()) return;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && canvas.TextWidth(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') put();
    else word += c;
  }
  put();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::string LegendNumber(double x) {
  if (x == 0) return "0";
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 3);
  return std::string(buffer, r.ptr);
}

std::vector<MapClass> MapClasses(const std::vector<double>& values) {
  if (values.empty()) return {};
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  const std::set<double> distinct(values.begin(), values.end());
  const int n = std::min<int>(kMaxClasses, static_cast<int>(distinct.size()));
  std::vector<MapClass> classes;
  if (n <= 1 || *lo == *hi) return {{*lo, *hi, kRamp[kMaxClasses / 2]}};
  const double step = (*hi - *lo) / n;
  for (int i = 0; i < n; ++i) {
    // The colours spread over the whole ramp whatever the number of classes.
    const int colour = n == 1 ? 0 : i * (kMaxClasses - 1) / (n - 1);
    classes.push_back({*lo + step * i, i == n - 1 ? *hi : *lo + step * (i + 1), kRamp[colour]});
  }
  return classes;
}

std::size_t ClassOf(const std::vector<MapClass>& classes, double value) {
  for (std::size_t i = 0; i + 1 < classes.size(); ++i)
    if (value < classes[i].high) return i;
  return classes.empty() ? 0 : classes.size() - 1;
}

void DrawRegionMap(const RegionMap& map, Canvas& canvas) {
  const int width = canvas.Width(), height = canvas.Height();
  canvas.SetBrushColour(colours::kWhite);
  canvas.FillRect(0, 0, width, height);

  // The title: the column and what it holds.
  canvas.SetFontColour(kBlack);
  canvas.SetFontBold(true);
  canvas.SetFontSize(16);
  canvas.TextOut(20, 14, map.column);
  canvas.SetFontBold(false);
  canvas.SetFontSize(12);
  std::string description = map.description;
  if (const std::size_t semicolon = description.find(';'); semicolon != std::string::npos)
    description = description.substr(0, semicolon);
  if (!description.empty()) canvas.TextOut(20, 38, Fit(canvas, description, width - 40));

  // The legend on the right: the unit, the classes, the fields without a value.
  std::vector<double> values;
  std::size_t noValue = 0;
  for (const RegionMapFeature& f : map.features) {
    if (f.value && std::isfinite(*f.value)) values.push_back(*f.value);
    else ++noValue;
  }
  const std::vector<MapClass> classes = MapClasses(values);
  const int legendLeft = width - 210;
  int y = 76;
  canvas.SetFontBold(true);
  for (const std::string& line : Wrap(canvas, map.unit.empty() ? "(no unit)" : map.unit, width - legendLeft - 10)) {
    canvas.TextOut(legendLeft, y, line);
    y += 17;
  }
  canvas.SetFontBold(false);
  y += 9;
  canvas.SetPenColour(kOutline);
  canvas.SetPenWidth(1);
  const auto box = [&](Rgb colour, const std::string& label) {
    canvas.SetBrushColour(colour);
    canvas.FillPolygon({{{legendLeft, y}, {legendLeft + 28, y}, {legendLeft + 28, y + 16}, {legendLeft, y + 16}}});
    canvas.SetBrushColour(colours::kWhite);
    canvas.TextOut(legendLeft + 38, y + 1, label);
    y += 24;
  };
  for (auto it = classes.rbegin(); it != classes.rend(); ++it)
    box(it->colour, it->low == it->high ? LegendNumber(it->low)
                                        : LegendNumber(it->low) + " - " + LegendNumber(it->high));
  if (noValue > 0) box(kNoValueColour, "no value (" + std::to_string(noValue) + ")");
  y += 8;
  canvas.TextOut(legendLeft, y, std::to_string(map.features.size()) + " fields");

  // The fields, in the layer's coordinates scaled alike in both directions.
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (const RegionMapFeature& f : map.features)
    for (const auto& polygon : f.polygons)
      for (const auto& ring : polygon)
        for (const MapXY& p : ring) {
          minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
          minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
  if (!(minX <= maxX)) return;  // no outline to draw
  const double xStretch = map.geographic ? std::cos((minY + maxY) / 2 * std::numbers::pi / 180) : 1;
  const int left = 20, top = 70, right = legendLeft - 20, bottom = height - 20;
  const double spanX = std::max((maxX - minX) * xStretch, 1e-12), spanY = std::max(maxY - minY, 1e-12);
  const double scale = std::min((right - left) / spanX, (bottom - top) / spanY);
  const double offsetX = left + ((right - left) - spanX * scale) / 2;
  const double offsetY = top + ((bottom - top) - spanY * scale) / 2;
  canvas.SetPenColour(kOutline);
  canvas.SetPenWidth(1);
  for (const RegionMapFeature& f : map.features) {
    const bool has = f.value && std::isfinite(*f.value);
    canvas.SetBrushColour(has ? classes[ClassOf(classes, *f.value)].colour : kNoValueColour);
    for (const auto& polygon : f.polygons) {
      CanvasRings rings;
      for (const auto& ring : polygon) {
        std::vector<CanvasPoint> points;
        for (const MapXY& p : ring) {
          const CanvasPoint c{static_cast<int>(std::lround(offsetX + (p.x - minX) * xStretch * scale)),
                              static_cast<int>(std::lround(offsetY + (maxY - p.y) * scale))};
          if (points.empty() || !(points.back() == c)) points.push_back(c);
        }
        rings.push_back(std::move(points));
      }
      canvas.FillPolygon(rings);
    }
  }
}

}  // namespace korvelin
