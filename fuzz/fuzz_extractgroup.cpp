// Output groups of an arbitrary result file: every category of the Output
// page is chosen in turn, as a user would press "Go", and each group that is
// read is tabulated and drawn. An extraction either yields series of equal
// length with finite values, or leaves the previous group as it was.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "graphics/DrawGraph.h"
#include "results/OutputSide.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  const std::string res = fuzz::WriteScratchFile("run.res", data, size);
  fuzz::WriteScratchFile("run.frq", data, size);

  std::vector<std::string> messages;
  TDataMod dm;
  TOutputGroup group;
  dm.NS = 1;
  dm.Tstep = "Month";
  for (const OutputCategory& category : kOutputCategories) {
    dm.FileName = res;
    if (category.frequency) {
      KORVELIN_FUZZ_CHECK(LoadFrequencyFile(group, dm.FileName, messages));
      continue;
    }
    const DataSetVar seriesBefore = group.Series;
    const int lengthBefore = group.SeriesLength, countBefore = group.SeriesCount, blocksBefore = group.Blocks;
    const size_t messagesBefore = messages.size();
    if (!ExtractGroup(group, dm.FileName, category.extractionKey, messages)) {
      KORVELIN_FUZZ_CHECK(messages.size() > messagesBefore);  // the user is told why
      KORVELIN_FUZZ_CHECK(group.Series == seriesBefore && group.SeriesLength == lengthBefore);
      KORVELIN_FUZZ_CHECK(group.SeriesCount == countBefore && group.Blocks == blocksBefore);
      continue;
    }
    KORVELIN_FUZZ_CHECK(group.SeriesLength >= 1 && group.SeriesLength == group.Blocks);
    KORVELIN_FUZZ_CHECK(group.SeriesCount >= 1 && group.SeriesCount <= 7);
    for (int s = 1; s <= group.SeriesCount; ++s) {
      KORVELIN_FUZZ_CHECK(group.Series[s].size() == static_cast<size_t>(group.SeriesLength));
      for (double v : group.Series[s]) KORVELIN_FUZZ_CHECK(std::isfinite(v));
    }
    // "Go" itself: the same extraction, then the table (and percentages).
    dm.FileName = res;
    KORVELIN_FUZZ_CHECK(SelectOutputGroup(dm, group, dm.FileName, category, messages));
    // The table: two title lines, the heading and one row per block.
    KORVELIN_FUZZ_CHECK(group.Lines.size() == static_cast<size_t>(group.SeriesLength) + 3);
    fuzz::NullCanvas canvas;
    GraphScale scale;
    DrawGraph(dm, group, dm.FileName, canvas, scale);
  }
  return 0;
}
