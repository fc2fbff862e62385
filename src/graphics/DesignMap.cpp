#include "graphics/DesignMap.h"

#include <algorithm>

#include "graphics/RegionMap.h"

namespace korvelin {

namespace {

constexpr int kLeft = 90, kTop = 70, kRightRoom = 170, kBottomRoom = 70;
constexpr Rgb kBlack{0, 0, 0};

}  // namespace

void DrawDesignMap(const DesignMap& map, Canvas& c) {
  const int W = c.Width(), H = c.Height();
  c.SetBrushColour(colours::kWhite);
  c.FillRect(0, 0, W, H);
  c.SetFontColour(kBlack);
  c.SetFontBold(true);
  c.SetFontSize(16);
  c.TextOut(kLeft, 12, map.title + (map.unit.empty() ? "" : " (" + map.unit + ")"));
  c.SetFontBold(false);
  c.SetFontSize(12);
  if (!map.note.empty()) c.TextOut(kLeft, 38, map.note);

  const std::size_t ns = map.spacings.size(), nd = map.depths.size();
  if (ns == 0 || nd == 0) return;
  std::vector<double> all;
  for (const auto& row : map.values)
    for (const auto& v : row)
      if (v) all.push_back(*v);
  const std::vector<MapClass> classes = MapClasses(all);

  const int gridW = W - kLeft - kRightRoom, gridH = H - kTop - kBottomRoom;
  const int cw = std::max(1, gridW / static_cast<int>(ns)), ch = std::max(1, gridH / static_cast<int>(nd));
  const auto cellLeft = [&](std::size_t s) { return kLeft + static_cast<int>(s) * cw; };
  const auto cellTop = [&](std::size_t d) { return kTop + static_cast<int>(d) * ch; };

  for (std::size_t d = 0; d < nd; ++d)
    for (std::size_t s = 0; s < ns; ++s) {
      const std::optional<double> v = d < map.values.size() && s < map.values[d].size() ? map.values[d][s] : std::nullopt;
      const Rgb fill = v && !classes.empty() ? classes[ClassOf(classes, *v)].colour : kNoValueColour;
      c.SetBrushColour(fill);
      c.FillRect(cellLeft(s), cellTop(d), cellLeft(s) + cw, cellTop(d) + ch);
      const std::string text = v ? LegendNumber(*v) : "-";
      c.SetFontSize(11);
      // Light text on the dark classes.
      c.SetFontColour(fill.r * 299 + fill.g * 587 + fill.b * 114 < 128000 ? colours::kWhite : kBlack);
      if (c.TextWidth(text) < cw - 4)
        c.TextOut(cellLeft(s) + (cw - c.TextWidth(text)) / 2, cellTop(d) + (ch - c.TextHeight(text)) / 2, text);
    }
  c.SetFontColour(kBlack);
  // The layouts that meet the criterion: a navy outline inside the cell.
  c.SetPenColour(colours::kNavy);
  c.SetPenWidth(2);
  for (std::size_t d = 0; d < nd && d < map.meets.size(); ++d)
    for (std::size_t s = 0; s < ns && s < map.meets[d].size(); ++s) {
      if (!map.meets[d][s]) continue;
      const int l = cellLeft(s) + 3, t = cellTop(d) + 3, r = cellLeft(s) + cw - 4, b = cellTop(d) + ch - 4;
      c.MoveTo(l, t);
      c.LineTo(r, t);
      c.LineTo(r, b);
      c.LineTo(l, b);
      c.LineTo(l, t);
    }
  // The chosen layout: a thick black frame.
  if (map.marked) {
    const auto [d, s] = *map.marked;
    c.SetPenColour(kBlack);
    c.SetPenWidth(4);
    const int l = cellLeft(s), t = cellTop(d), r = cellLeft(s) + cw, b = cellTop(d) + ch;
    c.MoveTo(l, t);
    c.LineTo(r, t);
    c.LineTo(r, b);
    c.LineTo(l, b);
    c.LineTo(l, t);
  }
  // The axes: the spacings under the columns, the depths beside the rows.
  c.SetPenColour(kBlack);
  c.SetPenWidth(1);
  c.SetBrushColour(colours::kWhite);
  c.SetFontSize(12);
  for (std::size_t s = 0; s < ns; ++s) {
    const std::string t = LegendNumber(map.spacings[s]);
    c.TextOut(cellLeft(s) + (cw - c.TextWidth(t)) / 2, kTop + static_cast<int>(nd) * ch + 6, t);
  }
  for (std::size_t d = 0; d < nd; ++d) {
    const std::string t = LegendNumber(map.depths[d]);
    c.TextOut(kLeft - 8 - c.TextWidth(t), cellTop(d) + (ch - c.TextHeight(t)) / 2, t);
  }
  const std::string across = "drain spacing (m)";
  c.TextOut(kLeft + (static_cast<int>(ns) * cw - c.TextWidth(across)) / 2, kTop + static_cast<int>(nd) * ch + 30,
            across);
  c.TextOut(8, kTop - 22, "drain depth (m)");

  // The legend.
  const int lx = W - kRightRoom + 20;
  int ly = kTop;
  for (const MapClass& k : classes) {
    c.SetBrushColour(k.colour);
    c.FillRect(lx, ly, lx + 24, ly + 18);
    c.SetBrushColour(colours::kWhite);
    c.TextOut(lx + 30, ly + 2, LegendNumber(k.low) + " - " + LegendNumber(k.high));
    ly += 24;
  }
  c.SetBrushColour(kNoValueColour);
  c.FillRect(lx, ly, lx + 24, ly + 18);
  c.SetBrushColour(colours::kWhite);
  c.TextOut(lx + 30, ly + 2, "no value");
  ly += 36;
  c.TextOut(lx, ly, "blue frame:");
  c.TextOut(lx, ly + 16, "meets the criterion");
  if (map.marked) {
    c.TextOut(lx, ly + 40, "black frame:");
    c.TextOut(lx, ly + 56, "the cheapest of them");
  }
}

}  // namespace korvelin
