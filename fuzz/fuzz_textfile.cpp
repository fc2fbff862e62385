// The text-file loader of the Output page on arbitrary bytes: it keeps
// every line (CR LF or LF, one CR before the LF dropped) and takes the time
// unit from the 15th line only when that line is a step line. Only a result
// or frequency file that ends inside a block loses lines: the cut block,
// which is never blank, with one message.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "results/OutputSide.h"

namespace {

std::vector<std::string> SplitLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line += static_cast<char>(data[i]);
      open = true;
    }
  }
  if (open) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  const std::string path = fuzz::WriteScratchFile("view.res", data, size);
  std::vector<std::string> messages;
  TDataMod dm;
  TOutputGroup group;
  group.Tstep = "kept";
  KORVELIN_FUZZ_CHECK(LoadTextFile(group, path, messages));
  const std::vector<std::string> expected = SplitLines(data, size);
  std::string unit = "kept";
  if (expected.size() >= 15) {
    const std::string start = expected[14].substr(0, 8);
    if (start == "  MONTH:") unit = "Month";
    if (start == "   WEEK:") unit = "Week";
    if (start == "   DAY: ") unit = "Day";
  }
  KORVELIN_FUZZ_CHECK(group.Tstep == unit);
  KORVELIN_FUZZ_CHECK(group.LineCount == static_cast<int>(group.Lines.size()));
  if (messages.empty()) {
    KORVELIN_FUZZ_CHECK(group.Lines == expected);
  } else {
    const bool frequencyFile = !expected.empty() && expected[0] == "  FREQUENCY DISTRIBUTION OF SOIL SALINITY";
    KORVELIN_FUZZ_CHECK(unit != "kept" || frequencyFile);
    KORVELIN_FUZZ_CHECK(messages.size() == 1);
    KORVELIN_FUZZ_CHECK(group.Lines.size() < expected.size());
    KORVELIN_FUZZ_CHECK(std::equal(group.Lines.begin(), group.Lines.end(), expected.begin()));
    const bool leftOutIsBlank =
        std::all_of(expected.begin() + static_cast<std::ptrdiff_t>(group.Lines.size()), expected.end(),
                    [](const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; });
    KORVELIN_FUZZ_CHECK(!leftOutIsBlank);
  }
  return 0;
}
