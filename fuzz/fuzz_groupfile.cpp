// Opening an arbitrary file as a group file ("Group file" on the Output
// page), then drawing what was read and saving it again. A group that is
// read has equal-length series of finite values, one per row of the file;
// saving an opened group file writes its lines unchanged.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "graphics/DrawGraph.h"
#include "platform/Files.h"
#include "results/OutputSide.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  const std::string path = fuzz::WriteScratchFile("group.prn", data, size);
  std::vector<std::string> messages;
  TDataMod dm;
  TOutputGroup group;
  dm.NS = 1;
  dm.Tstep = "Week";
  const GroupOpenOutcome outcome = OpenGroupFile(dm, group, path, messages);
  KORVELIN_FUZZ_CHECK(outcome != GroupOpenOutcome::kMissing && outcome != GroupOpenOutcome::kLoadFailed);
  if (outcome != GroupOpenOutcome::kOpened) {
    KORVELIN_FUZZ_CHECK(!messages.empty());
    return 0;
  }
  KORVELIN_FUZZ_CHECK(group.SeriesLength == group.LineCount - 5 && group.Blocks == group.SeriesLength);
  KORVELIN_FUZZ_CHECK(group.SeriesCount >= 1 && group.SeriesCount <= 7);
  for (int s = 1; s <= 7; ++s) {
    if (group.Series[s].empty()) continue;
    KORVELIN_FUZZ_CHECK(group.Series[s].size() == static_cast<size_t>(group.SeriesLength));
    for (double v : group.Series[s]) KORVELIN_FUZZ_CHECK(std::isfinite(v));
  }
  fuzz::NullCanvas canvas;
  GraphScale scale;
  DrawGraph(dm, group, path, canvas, scale);

  const std::string saved = (fuzz::ScratchFolder() / "saved.prn").string();
  KORVELIN_FUZZ_CHECK(WriteGroupFile(group, saved, messages));
  KORVELIN_FUZZ_CHECK(ReadTextLines(saved) == group.Lines);
  return 0;
}
