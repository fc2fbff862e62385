#include "graphics/DrawGraph.h"

#include <algorithm>
#include <vector>

#include "platform/Numbers.h"

namespace korvelin {

namespace {

using namespace colours;

enum class Curve { kLine, kSteps, kBars };
enum class Legend { kSuffix, kPlain, kNone };
// How a group without present series is answered: with NoGraph set, by a
// switch to the Output page, or not at all.
enum class DataCheck { kNoGraph, kOutputPage, kNone };

constexpr int kDefaultOffset = 1000;  // o = i - 1

struct SeriesStyle {
  int index;
  Rgb colour;
  const char* symbol;
  Curve curve;
  int offset = kDefaultOffset;
};

struct Note {
  const char* text;
  int x, y;
};

struct GroupStyle {
  const char* key;
  const char* heading;
  Rgb headingColour;
  int headingY;
  const char* note;  // nullptr: none
  int noteX;
  int penWidth;
  Legend legend;
  DataCheck check;
  std::vector<SeriesStyle> series;
};

constexpr const char* kNoteLrA = "Only applicable values are shown depending on the parameter values given";
constexpr const char* kNoteGd = "Only applicable values are shown depending on the parameter values employed";

const std::vector<GroupStyle>& GroupStyles() {
  static const std::vector<GroupStyle> kStyles = {
      {"CrA", "Soil salinity, EC in dS/m", kMaroon, 55, "Only applicable values are shown", 300, 2,
       Legend::kSuffix, DataCheck::kNoGraph,
       {{1, kBlue, "CrA", Curve::kLine}, {2, kGreen, "CrB", Curve::kLine}, {3, kRed, "CrU", Curve::kLine},
        {4, kLime, "Cr4", Curve::kLine}}},
      {"Cxf", "Other salinities, EC in dS/m", kMaroon, 55,
       "Only applicable values are shown depending on the value of drainage key Kd", 300, 2, Legend::kSuffix,
       DataCheck::kNoGraph,
       {{1, kBlue, "Cxf", Curve::kLine}, {2, kGreen, "CxA", Curve::kLine}, {3, kRed, "Cxb", Curve::kLine},
        {4, kLime, "Cqf", Curve::kLine}, {5, kSilver, "Ci", Curve::kSteps, 0},
        {6, kFuchsia, "Cd", Curve::kSteps, 0}, {7, kLightOrange, "Cw", Curve::kSteps, 0}}},
      {"Zs", "Salt storage Zs in m.dS/m", kNavy, 55, nullptr, 0, 1, Legend::kSuffix, DataCheck::kNone,
       {{6, kNavy, "Zs", Curve::kLine}}},
      {"Gd", "Drain/well discharge (m/timestep)", kMaroon, 55, kNoteGd, 293, 1, Legend::kSuffix,
       DataCheck::kNoGraph,
       {{1, kBlue, "Gd", Curve::kSteps}, {2, kRed, "Ga", Curve::kSteps}, {3, kGreen, "Gb", Curve::kSteps},
        {4, kLightOrange, "Gw", Curve::kSteps}}},
      {"A", "Area fractions (%)", kMaroon, 55, kNoteGd, 293, 1, Legend::kPlain, DataCheck::kOutputPage,
       {{1, kBlue, "A", Curve::kSteps}, {2, kRed, "B", Curve::kSteps}, {3, kGreen, "U", Curve::kSteps}}},
      {"LrA", "Pecolation in m/timestep", kMaroon, 55, kNoteLrA, 300, 1, Legend::kSuffix, DataCheck::kNoGraph,
       {{1, kBlue, "LrA", Curve::kSteps}, {2, kGreen, "LrB", Curve::kSteps}, {3, kRed, "LrU", Curve::kSteps},
        {4, kLime, "LrAve", Curve::kSteps}}},
      {"RrA", "Capillary rise in m/timestep", kMaroon, 55, kNoteLrA, 300, 1, Legend::kSuffix,
       DataCheck::kNoGraph,
       {{1, kBlue, "RrA", Curve::kSteps}, {2, kGreen, "RrB", Curve::kSteps}, {3, kRed, "RrU", Curve::kSteps},
        {4, kLime, "RrAve", Curve::kSteps}}},
      {"It", "Irrigation data in m/timestep", kMaroon, 55, kNoteLrA, 300, 1, Legend::kSuffix,
       DataCheck::kNoGraph,
       {{1, kGreen, "It", Curve::kSteps, -1}, {2, kFuchsia, "Is", Curve::kSteps},
        {3, kRed, "Io", Curve::kSteps}, {4, kBlue, "IaA", Curve::kSteps}, {5, kMaroon, "IaB", Curve::kSteps}}},
      {"FfA", "Efficiency/sufficiency in %", kMaroon, 55, kNoteLrA, 300, 1, Legend::kSuffix,
       DataCheck::kOutputPage,
       {{1, kGreen, "FfA", Curve::kSteps, -1}, {2, kFuchsia, "FfB", Curve::kSteps},
        {3, kRed, "FfT", Curve::kSteps}, {4, kBlue, "JsA", Curve::kSteps}, {5, kMaroon, "JsB", Curve::kSteps}}},
      {"EaU", "Actual evaporation from unirrigated land, m/timestep", kNavy, 55, nullptr, 0, 1,
       Legend::kSuffix, DataCheck::kNone, {{6, kNavy, "EaU", Curve::kSteps, 0}}},
      {"Dw", "Water level relative to soil surface", kNavy, 50, nullptr, 0, 1, Legend::kNone,
       DataCheck::kNone, {{5, kNavy, "Dw", Curve::kBars}}},
  };
  return kStyles;
}

const GroupStyle* FindStyle(const std::string& key) {
  for (const GroupStyle& style : GroupStyles())
    if (key == style.key) return &style;
  return nullptr;
}

std::string LegendText(const GroupStyle& style, const SeriesStyle& series, int factor) {
  if (style.legend == Legend::kSuffix && factor != 1) return std::string(series.symbol) + "*" + FormatInt(factor);
  return series.symbol;
}

std::string WithSeparator(std::string text) {
  std::replace(text.begin(), text.end(), '.', DecimalSeparator());
  return text;
}

// The number of values the curves and the time axis may use: the group's
// blocks, never more than the values at hand.
int DrawnValues(const TOutputGroup& group, const GraphScale& scale) {
  return std::max(0, std::min<int>({group.Blocks, scale.Length, static_cast<int>(scale.XPixels.size())}));
}

void DrawValueAxis(Canvas& canvas, const std::string& key, const GraphScale& scale) {
  if (!scale.HasValueScale) return;
  // The percentages have no tick at 120; every other axis starts at its top.
  const int k0 = (key == "FfA" || key == "A") ? 1 : 0;
  for (int k = k0; k <= scale.PlotSteps; ++k) {
    const double fraction = static_cast<double>(k) / scale.PlotSteps;
    const int y = RoundToInt(fraction * 300 + 70);
    canvas.MoveTo(70, y);
    canvas.LineTo(66, y);
    const double value = scale.PlotHigh - fraction * (scale.PlotHigh - scale.PlotLow);
    const std::string label =
        WithSeparator(FormatFixed(value, scale.PlotDecimals + 2, scale.PlotDecimals));
    // The bottom label would stand on the time axis; only the water level,
    // whose axis ends below the surface, shows it.
    if (k < scale.PlotSteps || key == "Dw")
      canvas.TextOut(64 - canvas.TextWidth(label), y - RoundToInt(canvas.TextHeight(label) * 0.5),
                     label);
  }
}

// Every how many values the time axis is labelled: every value while the
// labels fit side by side; otherwise every 2nd, 5th, 10th, 20th, 50th ...
int LabelStride(Canvas& canvas, int values, int blocks) {
  if (values <= 1) return 1;
  const double spacing = 600.0 / blocks;
  const int widest = canvas.TextWidth(FormatInt(values)) + 4;
  for (int k = 1;; k *= 10)
    for (int m : {1, 2, 5})
      if (k * m * spacing >= widest || k * m >= values) return k * m;
}

void DrawTimeAxis(Canvas& canvas, const TOutputGroup& group, const GraphScale& scale) {
  // One season: every value has a labelled tick, value j labelled j + 1.
  // With many steps the labels would run into each other: then only the
  // first and every stride-th are labelled, and the others get the short
  // tick of an unlabelled step.
  const int n = DrawnValues(group, scale);
  const int stride = LabelStride(canvas, n, group.Blocks);
  int freeFrom = -1000000;
  for (int j = 0; j < n; ++j) {
    const int x = scale.XPixels[j];
    const std::string label = FormatInt(j + 1);
    const bool labelled = (j == 0 || (j + 1) % stride == 0) && x - 5 >= freeFrom;
    if (labelled) {
      canvas.TextOut(x - 5, 380, label);
      freeFrom = x - 5 + canvas.TextWidth(label) + 2;
    }
    canvas.MoveTo(x, 370);
    canvas.LineTo(x, labelled ? 376 : 374);
  }
}

void DrawCurve(Canvas& canvas, const SeriesStyle& series, int offset, int n, const GraphScale& scale) {
  const std::vector<int>& x = scale.XPixels;
  const std::vector<int>& y = scale.YPixels[series.index];
  n = std::min<int>(n, static_cast<int>(y.size()));
  for (int j = 1; j < n; ++j) {
    if (series.curve == Curve::kLine) {
      canvas.MoveTo(x[j - 1], y[j - 1]);
      canvas.LineTo(x[j], y[j]);
    } else {
      canvas.MoveTo(x[j - 1] + offset, y[j] - 2 * offset);
      canvas.LineTo(x[j] + offset, y[j] - 2 * offset);
    }
  }
}

// The water-level bars: from the surface line down to the water table, or
// up from it to a level above the surface.
void DrawBars(Canvas& canvas, int n, const GraphScale& scale) {
  const std::vector<int>& x = scale.XPixels;
  const std::vector<int>& y = scale.YPixels[5];
  n = std::min<int>(n, static_cast<int>(y.size()));
  if (n > 0) {
    const int r = scale.SeriesMax[5] <= 0
                      ? 70
                      : 370 - RoundToInt((0 - scale.PlotLow) * 300 / (scale.PlotHigh - scale.PlotLow));
    canvas.SetBrushColour(kPaleGreen);  // one season: the first sub-step's colour
    canvas.FillRect(70, r, x[0] - 1, y[0] + 2);
    for (int j = 1; j < n; ++j) {
      const double v = scale.Values[5][j];
      if (v <= 0)
        canvas.FillRect(x[j - 1], r, x[j] - 1, y[j] + 2);
      else
        canvas.FillRect(x[j - 1], y[j], x[j] - 2, r + 2);
    }
  }
  canvas.SetBrushColour(kTextBackground);
  canvas.SetFontColour(kMaroon);
  canvas.SetPenColour(kBlue);
}

void DrawGroupPart(Canvas& canvas, const TDataMod& dm, const GroupStyle& style, const TOutputGroup& group,
                   const GraphScale& scale, bool withCurves) {
  canvas.SetFontColour(style.headingColour);
  canvas.TextOut(80, style.headingY, style.heading);
  if (style.note) {
    canvas.SetFontBold(false);
    canvas.TextOut(style.noteX, 45, style.note);
    canvas.SetFontBold(true);
  }
  const int n = DrawnValues(group, scale);
  int drawn = 0;
  for (const SeriesStyle& series : style.series) {
    if (!withCurves || !PresentGraphed(dm.GroupKey, group.SeriesPresent, series.index)) continue;
    if (series.curve == Curve::kBars) {
      DrawBars(canvas, n, scale);
      continue;
    }
    ++drawn;
    canvas.SetPenColour(series.colour);
    canvas.SetPenWidth(style.penWidth);
    canvas.SetFontColour(series.colour);
    if (style.legend != Legend::kNone)
      canvas.TextOut(85 + 50 * (drawn - 1), 70, LegendText(style, series, scale.ScaleFactor[series.index]));
    const int offset = series.offset == kDefaultOffset ? series.index - 1 : series.offset;
    DrawCurve(canvas, series, offset, n, scale);
  }
  canvas.SetFontColour(kMaroon);
  // The salt storage and the fallow evaporation keep their navy pen for the axes.
  canvas.SetPenColour(dm.GroupKey == "Zs" || dm.GroupKey == "EaU" ? kNavy : kBlue);
  canvas.SetPenWidth(1);
}

}  // namespace

DrawOutcome DrawGraph(TDataMod& dm, const TOutputGroup& group, Canvas& canvas, GraphScale& scale) {
  DrawOutcome outcome;
  const std::string& key = dm.GroupKey;
  const GroupStyle* style = FindStyle(key);
  // A group without time steps has nothing to plot, but is no error: its
  // frame, titles, unit and footer are drawn.
  const bool empty = group.Blocks <= 0;

  if (!empty && (key == "Zs" || key == "EaU") && !group.SeriesPresent[6]) {
    outcome.NoGraph = true;
    outcome.Message = kNoDataMessage;
    return outcome;
  }

  ScaleGraph(dm, group.SeriesPresent, group.Blocks, scale);
  outcome.PictureTouched = true;

  canvas.SetBrushColour(kWhite);
  canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
  canvas.SetFontBold(true);
  canvas.SetFontColour(kTeal);
  const int titleY = key == "Dw" ? 10 : 15;
  canvas.TextOut(120, titleY, dm.GroupHeading1);
  canvas.TextOut(120, titleY + 15, dm.GroupHeading2);

  canvas.SetBrushColour(kTextBackground);
  canvas.SetFontColour(kMaroon);
  canvas.SetPenColour(kBlue);

  if (!empty && style && style->check != DataCheck::kNone) {
    bool any = false;
    for (const SeriesStyle& series : style->series)
      any = any || PresentGraphed(key, group.SeriesPresent, series.index);
    if (!any) {
      outcome.Message = kNoDataMessage;
      if (style->check == DataCheck::kNoGraph)
        outcome.NoGraph = true;
      else
        outcome.ShowOutputPage = true;
      return outcome;
    }
  }

  DrawValueAxis(canvas, key, scale);
  canvas.TextOut(625, 395, GroupTimeUnit(dm, group));
  DrawTimeAxis(canvas, group, scale);
  if (style) DrawGroupPart(canvas, dm, *style, group, scale, !empty);

  canvas.SetPenWidth(1);
  canvas.MoveTo(70, 374);
  canvas.LineTo(70, 70);
  canvas.MoveTo(70, 370);
  canvas.LineTo(670, 370);

  canvas.SetFontColour(kMaroon);
  canvas.SetFontBold(true);
  canvas.TextOut(70, 415, "Vandrel: " + dm.FileName);

  outcome.Complete = true;
  return outcome;
}

}  // namespace korvelin
