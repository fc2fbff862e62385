// The region map: fields coloured by the class of their value, holes left
// open, the fields without a value grey, a legend with the unit and the
// classes, the shape of the fields kept.
#include "graphics/RegionMap.h"

#include <gtest/gtest.h>

#include <map>

#include "RecordingCanvas.h"

namespace korvelin {
namespace {

// The recording canvas with the polygons it is asked to fill, and their brush.
class PolygonCanvas : public test::RecordingCanvas {
 public:
  struct Filled {
    CanvasRings rings;
    Rgb brush;
  };
  std::vector<Filled> polygons;
  int Width() const override { return kRegionMapWidth; }
  int Height() const override { return kRegionMapHeight; }
  void SetBrushColour(Rgb c) override {
    brush_ = c;
    RecordingCanvas::SetBrushColour(c);
  }
  void FillPolygon(const CanvasRings& rings) override { polygons.push_back({rings, brush_}); }

 private:
  Rgb brush_;
};

std::vector<std::vector<MapXY>> Square(double x, double y, double side) {
  return {{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}};
}

TEST(RegionMap, ClassesAreEqualIntervalsOverTheValuesRange) {
  struct Case {
    std::vector<double> values;
    std::vector<std::pair<double, double>> classes;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{2.5, 2.5, 2.5}, {{2.5, 2.5}}},
      {{1, 3}, {{1, 2}, {2, 3}}},
      {{0, 7, 1, 2, 3, 4, 5, 6, 6.5, 0.5}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}},
  };
  for (const Case& c : cases) {
    const auto classes = MapClasses(c.values);
    ASSERT_EQ(classes.size(), c.classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i) {
      EXPECT_DOUBLE_EQ(classes[i].low, c.classes[i].first);
      EXPECT_DOUBLE_EQ(classes[i].high, c.classes[i].second);
    }
  }
  // The ends of the ramp whatever the number of classes; a value on a
  // boundary in the upper class, the maximum in the last.
  const auto two = MapClasses({1, 3});
  const auto seven = MapClasses({0, 7, 1, 2, 3, 4, 5});
  EXPECT_EQ(two.front().colour, seven.front().colour);
  EXPECT_EQ(two.back().colour, seven.back().colour);
  EXPECT_EQ(ClassOf(two, 2), 1u);
  EXPECT_EQ(ClassOf(two, 3), 1u);
  EXPECT_EQ(ClassOf(two, 1.999), 0u);
  EXPECT_EQ(LegendNumber(0.123456), "0.123");
  EXPECT_EQ(LegendNumber(1234567), "1.23e+06");
  EXPECT_EQ(LegendNumber(7.5), "7.5");
}

TEST(RegionMap, FieldsTakeTheirClassColourAndTheLegendItsUnit) {
  RegionMap map;
  map.column = "CrA_end";
  map.description = "root-zone salinity at the end; in the last block of the run";
  map.unit = "dS/m (EC)";
  map.features.push_back({{Square(0, 0, 100)}, 4.0});
  map.features.push_back({{Square(200, 0, 100)}, 8.0});
  // A field with a hole, and one of two parts without a value.
  auto holed = Square(0, 200, 100);
  holed.push_back({{25, 225}, {75, 225}, {75, 275}, {25, 275}, {25, 225}});
  map.features.push_back({{holed}, 6.0});
  map.features.push_back({{Square(200, 200, 40), Square(260, 260, 40)}, std::nullopt});
  PolygonCanvas canvas;
  DrawRegionMap(map, canvas);

  const auto classes = MapClasses({4, 8, 6});
  ASSERT_EQ(classes.size(), 3u);
  // The legend's boxes first (three classes and the no-value box), then the fields.
  ASSERT_EQ(canvas.polygons.size(), 4u + 5u);
  const auto field = [&](std::size_t i) -> const PolygonCanvas::Filled& { return canvas.polygons[4 + i]; };
  EXPECT_EQ(field(0).brush, classes[0].colour);
  EXPECT_EQ(field(1).brush, classes[2].colour);
  EXPECT_EQ(field(2).brush, classes[1].colour);
  EXPECT_EQ(field(2).rings.size(), 2u);  // the hole is a ring of its own
  EXPECT_EQ(field(3).brush, kNoValueColour);
  EXPECT_EQ(field(4).brush, kNoValueColour);
  // The legend: unit, classes from the highest down, the fields without a value.
  for (const char* text : {"CrA_end", "root-zone salinity at the end", "dS/m (EC)", "6.67 - 8", "5.33 - 6.67",
                           "4 - 5.33", "no value (1)", "4 fields"})
    ASSERT_NE(canvas.FindText(text), nullptr) << text;
  EXPECT_LT(canvas.FindText("6.67 - 8")->y1, canvas.FindText("4 - 5.33")->y1);
  // Squares stay squares, north up: one scale for x and y.
  const auto& square = field(0).rings[0];
  EXPECT_EQ(square[1].x - square[0].x, square[1].y - square[2].y);
  EXPECT_GT(square[0].y, square[2].y);
  // Every field inside the picture, left of the legend.
  for (std::size_t i = 0; i < 5; ++i)
    for (const auto& ring : field(i).rings)
      for (const CanvasPoint& p : ring) {
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, kRegionMapWidth - 210);
        EXPECT_GE(p.y, 70);
        EXPECT_LE(p.y, kRegionMapHeight);
      }
}

TEST(RegionMap, LongitudeShrinksWithTheCosineOfTheLatitude) {
  RegionMap map;
  map.column = "Dw_end";
  map.geographic = true;
  // A square of one degree at 60 degrees north is half as wide as high.
  map.features.push_back({{Square(10, 59.5, 1)}, 1.0});
  PolygonCanvas canvas;
  DrawRegionMap(map, canvas);
  const auto& ring = canvas.polygons.back().rings[0];
  const int width = ring[1].x - ring[0].x, height = ring[0].y - ring[2].y;
  EXPECT_NEAR(static_cast<double>(width) / height, 0.5, 0.01);
  EXPECT_NE(canvas.FindText("(no unit)"), nullptr);
}

TEST(RegionMap, ALongUnitIsBrokenBetweenWordsWithinTheLegend) {
  RegionMap map;
  map.column = "Gw";
  map.unit = "m3 per m2 total area per time step";
  map.features.push_back({{Square(0, 0, 1)}, 1.0});
  PolygonCanvas canvas;  // 6 pixels a character: 200 pixels hold 33
  DrawRegionMap(map, canvas);
  ASSERT_NE(canvas.FindText("m3 per m2 total area per time"), nullptr);
  ASSERT_NE(canvas.FindText("step"), nullptr);
  EXPECT_GT(canvas.FindText("step")->y1, canvas.FindText("m3 per m2 total area per time")->y1);
  EXPECT_EQ(canvas.FindText("step")->x1, canvas.FindText("m3 per m2 total area per time")->x1);
}

}  // namespace
}  // namespace korvelin
