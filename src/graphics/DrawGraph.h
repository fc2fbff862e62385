#pragma once
// Graph drawing: the current output group as a line, step or bar graph on a
// 742 x 447 picture, with titles, value and time axes, legend, heading,
// note and footer.
#include <string>

#include "data/DataMod.h"
#include "graphics/Canvas.h"
#include "graphics/ScaleGraph.h"
#include "results/OutputGroup.h"

namespace korvelin {

inline constexpr int kGraphWidth = 742;
inline constexpr int kGraphHeight = 447;

inline constexpr const char* kNoDataMessage = "Only zero data present. Graph is not made";

// What became of one drawing, for the Graphics page.
struct DrawOutcome {
  bool NoGraph = false;         // nothing to draw: the See graph handler returns to the Output page
  bool ShowOutputPage = false;  // "FfA" and "A" without data: switch to the Output page at once
  bool Complete = false;        // the graph is drawn: show the image, enable Save graph and Symbols
  bool PictureTouched = false;  // false only when the picture was left as it was
  std::string Message;          // for the front's message box; empty when there is none
};

// Draws the group of `dm` on `canvas`, scaling it into `scale` first. Besides
// the data module's series the drawing reads the output side's presence
// flags, the group's own number of blocks (the time axis) and its unit. The
// no-data message is returned in the outcome, for the front to show. The caller
// enables the save action before the call.
DrawOutcome DrawGraph(TDataMod& dm, const TOutputGroup& group, Canvas& canvas, GraphScale& scale);

}  // namespace korvelin
