#include "graphics/DrawGraph.h"

#include <algorithm>
#include <cmath>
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

int AddText(GraphLayout& layout, GraphTextRole role, int x, int y, std::string text, Rgb colour,
            bool bold = true) {
  layout.texts.push_back({role, x, y, std::move(text), colour, bold});
  return static_cast<int>(layout.texts.size()) - 1;
}

// The decimals of the value labels. The water level's axis keeps one
// decimal where that names its ticks, but a range of 5 m in 4 steps puts
// ticks at quarter metres, which one decimal would label -0.2 and -0.8 at
// -0.25 and -0.75: its labels get the decimals their ticks need (at most
// three more).
int LabelDecimals(const std::string& key, const GraphScale& scale, int k0) {
  int decimals = scale.PlotDecimals;
  if (key != "Dw") return decimals;
  for (int k = k0; k <= scale.PlotSteps; ++k) {
    const double fraction = static_cast<double>(k) / scale.PlotSteps;
    const double value = scale.PlotHigh - fraction * (scale.PlotHigh - scale.PlotLow);
    for (double unit = std::pow(10.0, -decimals);
         decimals < scale.PlotDecimals + 3 && std::abs(value - std::round(value / unit) * unit) > 1e-9;
         unit = std::pow(10.0, -decimals))
      ++decimals;
  }
  return decimals;
}

void LayValueAxis(GraphLayout& layout, Canvas& measure, const std::string& key, const GraphScale& scale) {
  if (!scale.HasValueScale) return;
  // The percentages have no tick at 120; every other axis starts at its top.
  const int k0 = (key == "FfA" || key == "A") ? 1 : 0;
  const int decimals = LabelDecimals(key, scale, k0);
  for (int k = k0; k <= scale.PlotSteps; ++k) {
    const double fraction = static_cast<double>(k) / scale.PlotSteps;
    const int y = RoundToInt(fraction * 300 + 70);
    GraphTick tick{70, y, 66, y};
    const double value = scale.PlotHigh - fraction * (scale.PlotHigh - scale.PlotLow);
    std::string label = WithSeparator(FormatFixed(value, decimals + 2, decimals));
    // The bottom label would stand on the time axis; only the water level,
    // whose axis ends below the surface, shows it.
    if (k < scale.PlotSteps || key == "Dw") {
      const int x = 64 - measure.TextWidth(label);
      const int top = y - RoundToInt(measure.TextHeight(label) * 0.5);
      tick.label = AddText(layout, GraphTextRole::kValueLabel, x, top, std::move(label), kMaroon);
    }
    layout.valueTicks.push_back(tick);
  }
}

// Every how many values the time axis is labelled: every value while the
// labels fit side by side; otherwise every 2nd, 5th, 10th, 20th, 50th ...
int LabelStride(Canvas& measure, int values, int blocks) {
  if (values <= 1) return 1;
  const double spacing = 600.0 / blocks;
  const int widest = measure.TextWidth(FormatInt(values)) + 4;
  for (int k = 1;; k *= 10)
    for (int m : {1, 2, 5})
      if (k * m * spacing >= widest || k * m >= values) return k * m;
}

// The most steps of each unit the Input page allows: a group of more values
// than these and the initial state comes from a run of any length.
int InputPageSteps(const std::string& unit) { return unit == "Week" ? 132 : unit == "Day" ? 365 : 120; }
// Steps to the year, as the engine's days per step count them.
int StepsPerYear(const std::string& unit) { return unit == "Week" ? 52 : unit == "Day" ? 365 : 12; }

// The time axis of a run of any length: a tick per step would fill the axis
// with thousands of them, so it marks the years instead. A dated run marks
// the first step of every calendar year with the year ("2025"); an undated
// one the end of every year of steps with its number ("1", "2", ...). The
// labels that would run into each other are left out, the ticks stay.
void LayYearAxis(GraphLayout& layout, Canvas& measure, const TOutputGroup& group, const std::string& unit,
                 const GraphScale& scale, int n) {
  int freeFrom = -1000000;
  auto mark = [&](int j, std::string label) {
    const int x = scale.XPixels[j];
    GraphTick tick{x, 370, x, 376};
    if (x - 5 >= freeFrom) {
      freeFrom = x - 5 + measure.TextWidth(label) + 4;
      tick.label = AddText(layout, GraphTextRole::kTimeLabel, x - 5, 380, std::move(label), kMaroon);
    }
    layout.timeTicks.push_back(tick);
  };
  if (group.Start) {
    int year = static_cast<int>(StepDate(*group.Start, unit, 0).year());
    for (int j = 1; j < n; ++j) {
      const int y = static_cast<int>(StepDate(*group.Start, unit, j).year());
      if (y != year) mark(j, FormatInt(y));
      year = y;
    }
    return;
  }
  const int perYear = StepsPerYear(unit);
  for (int j = perYear, k = 1; j < n; j += perYear, ++k) mark(j, FormatInt(k));
}

void LayTimeAxis(GraphLayout& layout, Canvas& measure, const InputData& in, const TOutputGroup& group,
                 const GraphScale& scale) {
  const std::string unit = GroupTimeUnit(in, group);
  if (DrawnValues(group, scale) > InputPageSteps(unit) + 1) {
    LayYearAxis(layout, measure, group, unit, scale, DrawnValues(group, scale));
    return;
  }
  // One season: every value has a labelled tick, value j labelled j + 1.
  // With many steps the labels would run into each other: then only the
  // first and every stride-th are labelled, and the others get the short
  // tick of an unlabelled step.
  const int n = DrawnValues(group, scale);
  const int stride = LabelStride(measure, n, group.Blocks);
  int freeFrom = -1000000;
  for (int j = 0; j < n; ++j) {
    const int x = scale.XPixels[j];
    std::string label = FormatInt(j + 1);
    const bool labelled = (j == 0 || (j + 1) % stride == 0) && x - 5 >= freeFrom;
    GraphTick tick{x, 370, x, labelled ? 376 : 374};
    if (labelled) {
      freeFrom = x - 5 + measure.TextWidth(label) + 2;
      tick.label = AddText(layout, GraphTextRole::kTimeLabel, x - 5, 380, std::move(label), kMaroon);
    }
    layout.timeTicks.push_back(tick);
  }
}

void LayGroupPart(GraphLayout& layout, const GroupStyle& style, const TOutputGroup& group,
                  const GraphScale& scale, bool withCurves) {
  layout.groupPart = true;
  AddText(layout, GraphTextRole::kHeading, 80, style.headingY, style.heading, style.headingColour);
  if (style.note) AddText(layout, GraphTextRole::kNote, style.noteX, 45, style.note, style.headingColour, false);
  int drawn = 0;
  for (const SeriesStyle& series : style.series) {
    if (!withCurves || !PresentGraphed(group.GroupKey, group.SeriesPresent, series.index)) continue;
    GraphCurve curve;
    curve.series = series.index;
    curve.symbol = series.symbol;
    curve.colour = series.colour;
    curve.scaleFactor = scale.ScaleFactor[series.index];
    curve.values = scale.Values[series.index];
    curve.values.resize(std::min<std::size_t>(curve.values.size(), static_cast<std::size_t>(layout.values)));
    if (series.curve == Curve::kBars) {
      curve.curve = CurveKind::kBars;
      curve.fill = kPaleGreen;  // one season: the first sub-step's colour
      layout.curves.push_back(std::move(curve));
      continue;
    }
    ++drawn;
    curve.curve = series.curve == Curve::kLine ? CurveKind::kLine : CurveKind::kSteps;
    curve.penWidth = style.penWidth;
    curve.offset = series.offset == kDefaultOffset ? series.index - 1 : series.offset;
    if (style.legend != Legend::kNone)
      curve.legend = AddText(layout, GraphTextRole::kLegend, 85 + 50 * (drawn - 1), 70,
                             LegendText(style, series, curve.scaleFactor), series.colour);
    layout.curves.push_back(std::move(curve));
  }
  // The salt storage and the fallow evaporation keep their navy pen for the axes.
  layout.axisPen = group.GroupKey == "Zs" || group.GroupKey == "EaU" ? kNavy : kBlue;
}

void PaintCurve(Canvas& canvas, const GraphCurve& curve, int n, const GraphScale& scale) {
  const std::vector<int>& x = scale.XPixels;
  const std::vector<int>& y = scale.YPixels[curve.series];
  n = std::min<int>(n, static_cast<int>(y.size()));
  const int offset = curve.offset;
  for (int j = 1; j < n; ++j) {
    if (curve.curve == CurveKind::kLine) {
      canvas.MoveTo(x[j - 1], y[j - 1]);
      canvas.LineTo(x[j], y[j]);
    } else {
      canvas.MoveTo(x[j - 1] + offset, y[j] - 2 * offset);
      canvas.LineTo(x[j] + offset, y[j] - 2 * offset);
    }
  }
}

// The bars of a run longer than the Input page allows, where a step is
// narrower than a pixel and its own bar would be empty: each pixel column
// holds the bars of the steps that begin in it or that span it, merged
// into one from the surface line to the deepest water table among them
// (and up to the highest level above the surface), so that a decade reads
// as a band.
void PaintMergedBars(Canvas& canvas, int n, int r, const std::vector<int>& x, const std::vector<int>& y,
                     const std::vector<double>& v) {
  constexpr int kLeft = 70, kRight = 670;
  constexpr int kNone = -1;
  std::vector<int> deepest(kRight - kLeft, kNone), highest(kRight - kLeft, kNone);
  for (int j = 0; j < n; ++j) {
    const int from = j == 0 ? kLeft : x[j - 1];
    const int to = std::max(from + 1, x[j]);  // the step's columns, at least its first
    for (int c = std::max(from, kLeft); c < std::min(to, kRight); ++c) {
      int& d = deepest[c - kLeft];
      int& h = highest[c - kLeft];
      if (j == 0 || v[j] <= 0) d = d == kNone ? y[j] + 2 : std::max(d, y[j] + 2);
      else h = h == kNone ? y[j] : std::min(h, y[j]);
    }
  }
  for (int c = kLeft; c < kRight; ++c) {
    if (deepest[c - kLeft] != kNone) canvas.FillRect(c, r, c + 1, deepest[c - kLeft]);
    if (highest[c - kLeft] != kNone) canvas.FillRect(c, highest[c - kLeft], c + 1, r + 2);
  }
}

// The water-level bars: from the surface line down to the water table, or
// up from it to a level above the surface.
void PaintBars(Canvas& canvas, const GraphCurve& curve, int n, const GraphScale& scale, bool merged) {
  const std::vector<int>& x = scale.XPixels;
  const std::vector<int>& y = scale.YPixels[curve.series];
  n = std::min<int>(n, static_cast<int>(y.size()));
  if (n > 0) {
    const int r = scale.SeriesMax[curve.series] <= 0
                      ? 70
                      : 370 - RoundToInt((0 - scale.PlotLow) * 300 / (scale.PlotHigh - scale.PlotLow));
    canvas.SetBrushColour(curve.fill);
    if (merged) {
      PaintMergedBars(canvas, n, r, x, y, scale.Values[curve.series]);
      canvas.SetBrushColour(kTextBackground);
      canvas.SetFontColour(kMaroon);
      canvas.SetPenColour(kBlue);
      return;
    }
    canvas.FillRect(70, r, x[0] - 1, y[0] + 2);
    for (int j = 1; j < n; ++j) {
      const double v = scale.Values[curve.series][j];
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

void PaintText(Canvas& canvas, const GraphText& text) { canvas.TextOut(text.x, text.y, text.text); }

}  // namespace

std::vector<const GraphText*> GraphLayout::Texts(GraphTextRole role) const {
  std::vector<const GraphText*> out;
  for (const GraphText& t : texts)
    if (t.role == role) out.push_back(&t);
  return out;
}

const GraphText* GraphLayout::Text(GraphTextRole role) const {
  for (const GraphText& t : texts)
    if (t.role == role) return &t;
  return nullptr;
}

GraphLayout LayoutGraph(const InputData& in, const TOutputGroup& group, const std::string& shownFile,
                        Canvas& measure, GraphScale& scale) {
  GraphLayout layout;
  DrawOutcome& outcome = layout.outcome;
  const std::string& key = group.GroupKey;
  const GroupStyle* style = FindStyle(key);
  // A group without time steps has nothing to plot, but is no error: its
  // frame, titles, unit and footer are drawn.
  const bool empty = group.Blocks <= 0;

  if (!empty && (key == "Zs" || key == "EaU") && !group.SeriesPresent[6]) {
    outcome.NoGraph = true;
    outcome.Message = kNoDataMessage;
    return layout;
  }

  ScaleGraph(group, group.SeriesPresent, group.Blocks, scale);
  outcome.PictureTouched = true;
  const int titleY = key == "Dw" ? 10 : 15;
  AddText(layout, GraphTextRole::kTitle, 120, titleY, group.GroupHeading1, kTeal);
  AddText(layout, GraphTextRole::kTitle, 120, titleY + 15, group.GroupHeading2, kTeal);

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
      return layout;
    }
  }

  layout.framed = true;
  layout.values = DrawnValues(group, scale);
  layout.hasValueScale = scale.HasValueScale;
  layout.plotLow = scale.PlotLow;
  layout.plotHigh = scale.PlotHigh;
  layout.plotSteps = scale.PlotSteps;
  layout.plotDecimals = scale.PlotDecimals;
  layout.axisPen = kBlue;
  // The axis labels are measured in the bold face they are drawn in.
  measure.SetFontBold(true);
  LayValueAxis(layout, measure, key, scale);
  // The axis of a run of any length counts years.
  const bool years = DrawnValues(group, scale) > InputPageSteps(GroupTimeUnit(in, group)) + 1;
  layout.years = years;
  AddText(layout, GraphTextRole::kUnit, 625, 395, years ? "Year" : GroupTimeUnit(in, group), kMaroon);
  LayTimeAxis(layout, measure, in, group, scale);
  if (style) LayGroupPart(layout, *style, group, scale, !empty);
  AddText(layout, GraphTextRole::kFooter, 70, 415, "Vandrel: " + shownFile, kMaroon);
  outcome.Complete = true;
  return layout;
}

void PaintGraph(const GraphLayout& layout, const GraphScale& scale, Canvas& canvas) {
  if (!layout.outcome.PictureTouched) return;
  canvas.SetBrushColour(kWhite);
  canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
  canvas.SetFontBold(true);
  canvas.SetFontColour(kTeal);
  for (const GraphText* title : layout.Texts(GraphTextRole::kTitle)) PaintText(canvas, *title);

  canvas.SetBrushColour(kTextBackground);
  canvas.SetFontColour(kMaroon);
  canvas.SetPenColour(kBlue);
  if (!layout.framed) return;

  for (const GraphTick& tick : layout.valueTicks) {
    canvas.MoveTo(tick.x0, tick.y0);
    canvas.LineTo(tick.x1, tick.y1);
    if (tick.label >= 0) PaintText(canvas, layout.texts[static_cast<std::size_t>(tick.label)]);
  }
  if (const GraphText* unit = layout.Text(GraphTextRole::kUnit)) PaintText(canvas, *unit);
  for (const GraphTick& tick : layout.timeTicks) {
    if (tick.label >= 0) PaintText(canvas, layout.texts[static_cast<std::size_t>(tick.label)]);
    canvas.MoveTo(tick.x0, tick.y0);
    canvas.LineTo(tick.x1, tick.y1);
  }

  if (layout.groupPart) {
    if (const GraphText* heading = layout.Text(GraphTextRole::kHeading)) {
      canvas.SetFontColour(heading->colour);
      PaintText(canvas, *heading);
    }
    if (const GraphText* note = layout.Text(GraphTextRole::kNote)) {
      canvas.SetFontBold(false);
      PaintText(canvas, *note);
      canvas.SetFontBold(true);
    }
    for (const GraphCurve& curve : layout.curves) {
      if (curve.curve == CurveKind::kBars) {
        PaintBars(canvas, curve, layout.values, scale, layout.years);
        continue;
      }
      canvas.SetPenColour(curve.colour);
      canvas.SetPenWidth(curve.penWidth);
      canvas.SetFontColour(curve.colour);
      if (curve.legend >= 0) PaintText(canvas, layout.texts[static_cast<std::size_t>(curve.legend)]);
      PaintCurve(canvas, curve, layout.values, scale);
    }
    canvas.SetFontColour(kMaroon);
    canvas.SetPenColour(layout.axisPen);
    canvas.SetPenWidth(1);
  }

  canvas.SetPenWidth(1);
  canvas.MoveTo(70, 374);
  canvas.LineTo(70, 70);
  canvas.MoveTo(70, 370);
  canvas.LineTo(670, 370);

  canvas.SetFontColour(kMaroon);
  canvas.SetFontBold(true);
  if (const GraphText* footer = layout.Text(GraphTextRole::kFooter)) PaintText(canvas, *footer);
}

DrawOutcome DrawGraph(const InputData& in, const TOutputGroup& group, const std::string& shownFile,
                      Canvas& canvas, GraphScale& scale) {
  const GraphLayout layout = LayoutGraph(in, group, shownFile, canvas, scale);
  PaintGraph(layout, scale, canvas);
  return layout.outcome;
}

}  // namespace korvelin
