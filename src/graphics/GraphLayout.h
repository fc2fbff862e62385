#pragma once
// The graph of an output group as a layout: every text with its role,
// place, colour and weight, the ticks of both axes, and the drawn series
// with their style and scale. The drawing is made from it in two steps:
// LayoutGraph decides everything, PaintGraph puts it on a canvas. Other
// fronts (the Python package's figures) read the layout and draw it their
// own way, without telling texts apart by where they stand.
#include <string>
#include <vector>

#include "data/InputData.h"
#include "graphics/Canvas.h"
#include "graphics/ScaleGraph.h"
#include "results/OutputGroup.h"

namespace korvelin {

// What became of one drawing, for the Graphics page.
struct DrawOutcome {
  bool NoGraph = false;         // nothing to draw: the See graph handler returns to the Output page
  bool ShowOutputPage = false;  // "FfA" and "A" without data: switch to the Output page at once
  bool Complete = false;        // the graph is drawn: show the image, enable Save graph and Symbols
  bool PictureTouched = false;  // false only when the picture was left as it was
  std::string Message;          // for the front's message box; empty when there is none
};

enum class GraphTextRole {
  kTitle,       // the two heading lines of the group table, over the graph
  kValueLabel,  // a number of the value axis
  kUnit,        // the time-step unit under the time axis
  kTimeLabel,   // a number of the time axis
  kHeading,     // the group's quantity and unit
  kNote,        // the note on values that do not apply
  kLegend,      // the label of a curve: its symbol, with its scale factor
  kFooter,      // "Vandrel: " and the file the data came from
};

// A text drawn with its top-left corner at (x, y).
struct GraphText {
  GraphTextRole role;
  int x = 0, y = 0;
  std::string text;
  Rgb colour;
  bool bold = true;
};

// A tick of an axis, from (x0, y0) to (x1, y1), with the index of its label
// in the layout's texts (-1: none).
struct GraphTick {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int label = -1;
};

enum class CurveKind {
  kLine,   // the values joined from time position to time position
  kSteps,  // each value held over the time step that ends at its position
  kBars,   // the water level: bars from the soil surface to the level
};

// A drawn series of the group, in the order of the drawing.
struct GraphCurve {
  int series = 0;      // 1..7, the group's series
  std::string symbol;  // "CrA"
  int legend = -1;     // the index of its legend text, -1: none
  Rgb colour;          // of the curve and its legend
  Rgb fill;            // bars: the colour they are filled with
  CurveKind curve = CurveKind::kLine;
  int penWidth = 1;
  int offset = 0;       // pixels right and twice up, that keep step curves apart
  int scaleFactor = 1;  // the values are the group's times this
  // The values as the graph shows them: scaled, the values that do not
  // apply and (but for the water level) negatives as 0.
  std::vector<double> values;
};

struct GraphLayout {
  DrawOutcome outcome;
  std::vector<GraphText> texts;  // in the order they are drawn
  // Past the data check: the axes, unit, group part and footer follow the
  // titles.
  bool framed = false;
  std::vector<GraphTick> valueTicks;  // top to bottom
  std::vector<GraphTick> timeTicks;   // left to right, one a value
  bool groupPart = false;             // the group's heading, note and curves are drawn
  std::vector<GraphCurve> curves;
  Rgb axisPen;                        // the pen of the two axes
  int values = 0;                     // the values of each curve drawn (the time positions)
  // A run longer than the Input page allows: the time axis counts years,
  // and the water-level bars are merged per pixel column.
  bool years = false;
  // The value axis: from PlotLow (bottom) to PlotHigh (top); none when the
  // range is empty.
  bool hasValueScale = false;
  double plotLow = 0, plotHigh = 0;
  int plotSteps = 0, plotDecimals = 0;

  // The texts of one role, in drawing order.
  std::vector<const GraphText*> Texts(GraphTextRole role) const;
  // The first text of `role`, or null.
  const GraphText* Text(GraphTextRole role) const;
};

// Scales `group` into `scale` and lays its graph out, measuring texts with
// `measure` (the canvas it will be painted on, or one that measures as it
// would). Reads the group's series, headings, key, presence flags, blocks
// and unit (else the data set's); the footer names `shownFile`.
GraphLayout LayoutGraph(const InputData& in, const TOutputGroup& group, const std::string& shownFile,
                        Canvas& measure, GraphScale& scale);

// Paints the layout on `canvas` with the pixels of `scale` (the one the
// layout was made with). A layout that leaves the picture as it was
// paints nothing.
void PaintGraph(const GraphLayout& layout, const GraphScale& scale, Canvas& canvas);

}  // namespace korvelin
