// korvelin-batch graph KEY FILE.res OUT.{bmp,png,svg} [--scale F]: the graph
// of an output group, drawn as the Graphics page draws it after "Go" and
// "See graph", without a display: a 742 x 447 bitmap or PNG picture (F times
// that size with the same layout), or a vector drawing.
#include <charconv>
#include <cmath>
#include <iostream>

#include "app/batch/Commands.h"
#include "app/batch/Pictures.h"
#include "graphics/DrawGraph.h"
#include "graphics/GraphFormat.h"
#include "data/DataMod.h"
#include "platform/Files.h"
#include "platform/Dialogs.h"
#include "results/OutputGroup.h"
#include "results/OutputSide.h"

namespace korvelin::batch {

namespace {

// A scale is a plain decimal number with '.', from 0.1 up to the largest
// picture a graph file is drawn at.
bool ParseScale(const std::string& text, double& scale) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, scale, std::chars_format::fixed);
  return ec == std::errc() && ptr == end && std::isfinite(scale) && scale >= 0.1 && scale <= 40;
}

}  // namespace

int CmdGraph(const Invocation& args) {
  const std::vector<std::string>& positional = args.Arguments();
  double scale = 1;
  if (args.Has("--scale") && !ParseScale(args.Value("--scale"), scale))
    args.Refuse("--scale takes a number from 0.1 to 40");
  const OutputCategory* category = FindCategory(positional[0]);
  if (!category || category->frequency) {
    std::cerr << "korvelin-batch: unknown output group key '" << positional[0]
              << "' (one of " << GroupKeyList() << ")\n";
    return exit_code::kUsageOrFile;
  }
  std::string why;
  const PictureFiles* pictures = Pictures(why);
  if (!pictures) {
    std::cerr << "korvelin-batch: " << why << '\n';
    return exit_code::kUsageOrFile;
  }
  const std::string& out = positional[2];
  const auto format = GraphFormatOf(out);
  if (!format) {
    std::cerr << "korvelin-batch: " << UnknownGraphFormatMessage(out) << '\n';
    return exit_code::kUsageOrFile;
  }
  ConsoleDialogs dialogs;
  const InputData none;  // no data set: the group's unit is the result file's
  TOutputGroup group;
  const std::string resultFile = ChangeFileExt(positional[1], ".res");
  // "Go": the extraction reports a file that cannot be read.
  std::vector<std::string> messages;
  const bool selected = SelectOutputGroup(none, group, resultFile, *category, messages);
  ShowMessages(dialogs, messages);
  if (!selected) return exit_code::kUsageOrFile;

  // "See graph": drawn once (its message, if any, shown once), then drawn
  // again from the recording at the scale or as a vector drawing.
  const bool saved = SaveDrawing(*pictures, out, *format, kGraphWidth, kGraphHeight, scale, [&](Canvas& drawing) {
    GraphScale graphScale;
    const DrawOutcome outcome = DrawGraph(none, group, resultFile, drawing, graphScale);
    if (!outcome.Message.empty()) dialogs.Message(outcome.Message);
    return outcome.Complete;
  });
  return saved ? exit_code::kDone : exit_code::kRefused;  // not saved: the no-data message has been shown
}

}  // namespace korvelin::batch
