// Extraction of an output group from a result file, and the "Go" choices.
#include <algorithm>
#include <array>

#include "engine/ResultFormat.h"
#include "engine/StepRecord.h"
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

// Where a block field stands in a block: its value line (0 for the first)
// and its place on that line (1 for the first).
struct FieldPlace {
  int line = 0;
  int field = 0;
};
FieldPlace PlaceOf(std::string_view symbol) {
  for (std::size_t l = 0; l < rf::kValueLines.size(); ++l)
    for (int k = 0; k < rf::kValueLines[l].count; ++k)
      if (rf::kValueLines[l].symbols[static_cast<std::size_t>(k)] == symbol) return {static_cast<int>(l), k + 1};
  return {};
}

// The keys' series, in the order of the group's tables and graphs.
struct KeyFields {
  std::string_view key;
  std::array<std::string_view, 7> symbols;
  int count;
};
constexpr std::array<KeyFields, 8> kKeyFields = {{
    {"It", {"It", "Is", "Io", "IaA", "IaB"}, 5},
    {"FfA", {"FfA", "FfB", "FfT", "JsA", "JsB", "EaU"}, 6},
    {"LrA", {"LrA", "LrB", "LrU", "LrT"}, 4},
    {"RrA", {"RrA", "RrB", "RrU", "RrT"}, 4},
    {"Gd", {"Gd", "Ga", "Gb", "Gw", "Dw", "Zs"}, 6},
    {"A", {"A", "B", "U"}, 3},
    {"CrA", {"CrA", "CrB", "CrU", "Cr4"}, 4},
    {"Cxf", {"Cxf", "Cxa", "Cxb", "Cqf", "Ci", "Cd", "Cw"}, 7},
}};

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

bool ExtractGroup(TOutputGroup& group, const std::string& resultFile, const std::string& key,
                  std::vector<std::string>& messages) {
  const std::vector<std::string_view> symbols = GroupFieldSymbols(key);
  if (symbols.empty()) {
    messages.emplace_back(kNoGroupSelected);
    return false;
  }
  // The group's fields stand on one value line or on two that follow each
  // other.
  std::array<FieldPlace, 8> places{};
  int firstLine = static_cast<int>(rf::kValueLines.size()), lastLine = 0;
  for (std::size_t s = 0; s < symbols.size(); ++s) {
    places[s + 1] = PlaceOf(symbols[s]);
    firstLine = std::min(firstLine, places[s + 1].line);
    lastLine = std::max(lastLine, places[s + 1].line);
  }
  const bool twoLines = lastLine > firstLine;

  const std::string fileName = ChangeFileExt(resultFile, ".res");
  std::vector<std::string> lines;
  bool lastLineEnded = true;
  try {
    lines = ReadTextLines(fileName, lastLineEnded);
  } catch (const FileError&) {
    messages.push_back(CouldNotOpenMessage(fileName));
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
  const int count = static_cast<int>(symbols.size());
  std::array<DataSetR, 8> series;
  std::array<std::string, 8> slots;
  int read = 0;
  size_t i = 0;
  while (read < counted) {
    while (i < n && !StartsWith(lines[i], marker)) ++i;
    if (i >= n) break;
    // The value lines follow the step line and the star line.
    const size_t first = i + 2 + static_cast<size_t>(firstLine);
    if (first >= n || (twoLines && first + 1 >= n)) break;
    for (int s = 1; s <= count; ++s)
      slots[s] = Field(lines[first + static_cast<size_t>(places[s].line - firstLine)], places[s].field);
    for (int s = 1; s <= count; ++s) {
      const std::string text = WithoutSpaces(slots[s]);
      if (text == "-") {
        series[s].push_back(-1);
        continue;
      }
      auto value = ValueTextToReal(text);
      if (!value) {
        messages.push_back("Invalid numeric input (\"" + text + "\") in " + fileName);
        return false;
      }
      series[s].push_back(*value);
    }
    ++read;
    i = first + (twoLines ? 2 : 1);
  }

  if (read == 0) {
    messages.push_back("The file \"" + fileName + "\" holds no time-step block of an output file.");
    return false;
  }
  if (whole.cut || read < counted || read < 2)
    messages.push_back("The output file \"" + fileName + "\" ends early: the group holds the " +
                       std::to_string(read) + " time-step blocks that could be read.");

  for (int s = 1; s <= 7; ++s) group.Series[s] = s <= count ? std::move(series[s]) : DataSetR();
  for (int s = 1; s <= 7; ++s) group.ValueSlots[s] = slots[s].substr(0, 12);
  group.SeriesLength = read;
  group.SeriesCount = count;
  group.Blocks = read;
  group.Tstep = unit;
  group.Start = ResultStartDate(lines);
  group.Usable = true;
  return true;
}

std::vector<std::string_view> GroupFieldSymbols(std::string_view extractionKey) {
  for (const KeyFields& k : kKeyFields)
    if (k.key == extractionKey)
      return {k.symbols.begin(), k.symbols.begin() + k.count};
  return {};
}

namespace {

// The category's table from the extracted series: the level turned into a
// height, the table, the fractions into percentages.
void FinishGroup(const InputData& in, TOutputGroup& group, const OutputCategory& category,
                 const std::string& sourceFile) {
  group.GroupKey = category.groupKey;
  if (category.negateLevel)
    for (double& v : group.Series[5]) v = -v;
  BuildGroupTable(in, group, category.tableKey, sourceFile);
  if (category.percentAfterTable)
    for (int s = 1; s <= group.SeriesCount; ++s)
      for (double& v : group.Series[s]) v *= 100;
}

}  // namespace

bool SelectOutputGroup(const InputData& in, TOutputGroup& group, const std::string& resultFile,
                       const OutputCategory& category, std::vector<std::string>& messages) {
  if (category.frequency) return false;
  if (!ExtractGroup(group, resultFile, category.extractionKey, messages)) return false;
  FinishGroup(in, group, category, ChangeFileExt(resultFile, ".res"));
  return true;
}

void GroupFromRecords(const std::vector<StepRecord>& records, const OutputCategory& category,
                      const std::string& resultName, const InputData& in, TOutputGroup& group) {
  const std::vector<std::string_view> symbols = GroupFieldSymbols(category.extractionKey);
  for (int s = 1; s <= 7; ++s) group.Series[s].clear();
  for (std::size_t s = 0; s < symbols.size(); ++s) {
    DataSetR& series = group.Series[s + 1];
    // A value that does not apply is -1, as the extraction reads "-".
    for (const StepRecord& record : records)
      series.push_back(record.Applies(symbols[s]) ? record.Field(symbols[s]) : -1);
  }
  group.SeriesLength = static_cast<int>(records.size());
  group.SeriesCount = static_cast<int>(symbols.size());
  group.Blocks = static_cast<int>(records.size());
  group.Tstep = records.empty() ? std::string("Month") : records.front().Tstep;
  group.Usable = true;
  FinishGroup(in, group, category, resultName);
}

bool LoadFrequencyFile(TOutputGroup& group, const std::string& resultFile,
                       std::vector<std::string>& messages) {
  return LoadTextFile(group, ChangeFileExt(resultFile, ".frq"), messages);
}

}  // namespace korvelin
