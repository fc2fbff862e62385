#pragma once
// Graph drawing: the current output group as a line, step or bar graph on a
// 742 x 447 picture, with titles, value and time axes, legend, heading,
// note and footer.
#include <string>

#include "data/InputData.h"
#include "graphics/Canvas.h"
#include "graphics/GraphLayout.h"
#include "graphics/ScaleGraph.h"
#include "results/OutputGroup.h"

namespace korvelin {

inline constexpr int kGraphWidth = 742;
inline constexpr int kGraphHeight = 447;

// A canvas that draws nothing and measures texts as a fixed-pitch font
// would: for drawing a graph only for what it finds out (its texts, its
// scale), or for checking that it can be drawn.
class NullCanvas : public Canvas {
 public:
  int Width() const override { return kGraphWidth; }
  int Height() const override { return kGraphHeight; }
  void SetPenColour(Rgb) override {}
  void SetPenWidth(int) override {}
  void SetBrushColour(Rgb) override {}
  void SetFontColour(Rgb) override {}
  void SetFontBold(bool) override {}
  void SetFontName(const std::string&) override {}
  void SetFontSize(int) override {}
  void FillRect(int, int, int, int) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void TextOut(int, int, const std::string&) override {}
  int TextWidth(const std::string& text) override { return 7 * static_cast<int>(text.size()); }
  int TextHeight(const std::string&) override { return 13; }
};

inline constexpr const char* kNoDataMessage = "Only zero data present. Graph is not made";

// Draws `group` on `canvas`, scaling it into `scale` first: its layout
// (LayoutGraph), painted (PaintGraph). Besides the group's series the
// drawing reads its presence flags, its own number of blocks (the time
// axis) and its unit (else the data set's); the footer names `shownFile`,
// the file the output was taken from. The no-data message is returned in
// the outcome, for the front to show. The caller enables the save action
// before the call.
DrawOutcome DrawGraph(const InputData& in, const TOutputGroup& group, const std::string& shownFile,
                      Canvas& canvas, GraphScale& scale);

}  // namespace korvelin
