// Extraction of an output group from a result file, and the "Go" choices.
#include <algorithm>
#include <array>

#include "engine/ResultFormat.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "results/OutputSide.h"
#include "results/ResultLines.h"
#include "results/WholeBlocks.h"

namespace korvelin {
namespace {

namespace rf = result_format;

// Field k (from 1) of a value line, as the readers take it.
std::string Field(const std::string& line, int k) {
  const size_t start = rf::ValueColumn(static_cast<size_t>(k - 1));
  return start < line.size() ? line.substr(start, rf::kValueReadWidth) : std::string();
}

struct KeyLayout {
  const char* key;
  int offset;  // lines skipped after the step line
  int count;
};
constexpr std::array<KeyLayout, 8> kLayouts = {{
    {"It", 1, 5}, {"FfA", 2, 6}, {"LrA", 4, 4}, {"RrA", 5, 4},
    {"Gd", 6, 6}, {"A", 8, 3}, {"CrA", 9, 4}, {"Cxf", 10, 7},
}};

// The value texts of one block, slot 1..n, from the key's first value line
// and the line after it.
std::array<std::string, 8> BlockFields(const std::string& key, const std::string& first,
                                       const std::string& second) {
  std::array<std::string, 8> slots;
  if (key == "It") {
    slots[1] = Field(first, 1);
    slots[2] = Field(first, 2);
    slots[4] = Field(first, 3);
    slots[5] = Field(first, 4);
    slots[3] = Field(second, 4);
  } else if (key == "FfA" || key == "Gd") {
    for (int k = 1; k <= 3; ++k) slots[k] = Field(first, k);
    for (int k = 1; k <= 3; ++k) slots[3 + k] = Field(second, k);
  } else if (key == "Cxf") {
    for (int k = 1; k <= 4; ++k) slots[k] = Field(first, k);
    for (int k = 1; k <= 3; ++k) slots[4 + k] = Field(second, k);
  } else if (key == "A") {
    for (int k = 1; k <= 3; ++k) slots[k] = Field(first, k);
  } else {  // LrA, RrA, CrA
    for (int k = 1; k <= 4; ++k) slots[k] = Field(first, k);
  }
  return slots;
}

std::string WithoutSpaces(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  return s;
}

}  // namespace

std::string CouldNotOpenMessage(const std::string& name) {
  return "The file \"" + name + "\"could not be opened. It may be damaged or in use by another program.";
}

bool ExtractGroup(TDataMod& dm, TOutputGroup& group, const std::string& key,
                  std::vector<std::string>& messages) {
  const KeyLayout* layout = nullptr;
  for (const auto& l : kLayouts)
    if (key == l.key) layout = &l;
  if (!layout) {
    messages.emplace_back(kNoGroupSelected);
    return false;
  }

  dm.FileName = ChangeFileExt(dm.FileName, ".res");
  std::vector<std::string> lines;
  bool lastLineEnded = true;
  try {
    lines = ReadTextLines(dm.FileName, lastLineEnded);
  } catch (const FileError&) {
    messages.push_back(CouldNotOpenMessage(dm.FileName));
    return false;
  }
  // A run that was stopped while writing a block leaves it cut: the group
  // ends with the last whole block, and no cut line is read as a value.
  const WholeBlocks whole = ResultFileWholeBlocks(lines, lastLineEnded);
  if (whole.cut) lines.resize(whole.lines);
  const size_t n = lines.size();

  // Count the blocks: the step line that follows each block-end line " #"
  // (6 frequency lines, an empty line and the next block's empty line on)
  // carries the number of the next step.
  const long long counted = CountedBlocks(lines);

  // The step marker decides the time unit.
  std::string marker = StepMarker(lines);
  const std::string unit = MarkerUnit(marker);
  if (marker.empty()) marker = std::string(rf::StepMarkerOf("Month"));

  // Read every block into temporaries: the group is replaced only when the
  // whole read has succeeded, so the series always have equal lengths.
  const int count = layout->count;
  std::array<DataSetR, 8> series;
  std::array<std::string, 8> slots;
  int read = 0;
  size_t i = 0;
  while (read < counted) {
    while (i < n && !StartsWith(lines[i], marker)) ++i;
    if (i >= n) break;
    const size_t first = i + 1 + layout->offset;
    const bool twoLines = key == "It" || key == "FfA" || key == "Gd" || key == "Cxf";
    if (first >= n || (twoLines && first + 1 >= n)) break;
    slots = BlockFields(key, lines[first], twoLines ? lines[first + 1] : std::string());
    for (int s = 1; s <= count; ++s) {
      const std::string text = WithoutSpaces(slots[s]);
      if (text == "-") {
        series[s].push_back(-1);
        continue;
      }
      auto value = ValueTextToReal(text);
      if (!value) {
        messages.push_back("Invalid numeric input (\"" + text + "\") in " + dm.FileName);
        return false;
      }
      series[s].push_back(*value);
    }
    ++read;
    i = first + (twoLines ? 2 : 1);
  }

  if (read == 0) {
    messages.push_back("The file \"" + dm.FileName + "\" holds no time-step block of an output file.");
    return false;
  }
  if (whole.cut || read < counted || read < 2)
    messages.push_back("The output file \"" + dm.FileName + "\" ends early: the group holds the " +
                       std::to_string(read) + " time-step blocks that could be read.");

  for (int s = 1; s <= 7; ++s) dm.Series[s] = s <= count ? std::move(series[s]) : DataSetR();
  for (int s = 1; s <= 7; ++s) dm.ValueSlots[s] = slots[s].substr(0, 12);
  dm.SeriesLength = read;
  dm.SeriesCount = count;
  group.Blocks = read;
  group.Tstep = unit;
  group.Start = ResultStartDate(lines);
  group.Usable = true;
  return true;
}

bool SelectOutputGroup(TDataMod& dm, TOutputGroup& group, const OutputCategory& category,
                       std::vector<std::string>& messages) {
  if (category.frequency) return false;
  if (!ExtractGroup(dm, group, category.extractionKey, messages)) return false;
  dm.GroupKey = category.groupKey;
  if (category.negateLevel)
    for (double& v : dm.Series[5]) v = -v;
  BuildGroupTable(dm, group, category.tableKey);
  if (category.percentAfterTable)
    for (int s = 1; s <= dm.SeriesCount; ++s)
      for (double& v : dm.Series[s]) v *= 100;
  return true;
}

bool LoadFrequencyFile(TDataMod& dm, TOutputGroup& group, std::vector<std::string>& messages) {
  const std::string frequencyName = ChangeFileExt(dm.FileName, ".frq");
  if (!LoadTextFile(dm, group, frequencyName, messages)) return false;
  dm.FileName = ChangeFileExt(frequencyName, ".res");
  return true;
}

}  // namespace korvelin
