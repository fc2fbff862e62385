#include "results/WholeBlocks.h"

#include "results/ResultLines.h"

#include <string_view>

namespace korvelin {
namespace {

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// True when nothing but blank lines stands from line `from` on.
bool OnlyBlanksFrom(const std::vector<std::string>& lines, std::size_t from) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (!IsBlank(lines[i])) return false;
  return true;
}

}  // namespace

WholeBlocks ResultFileWholeBlocks(const std::vector<std::string>& lines, bool lastLineEnded) {
  // Only lines with their line end count as written; a line without one is
  // the cut end of a block.
  const std::size_t complete = lines.size() - (lastLineEnded || lines.empty() ? 0 : 1);
  int steps = 0;
  std::size_t lastStep = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (IsStepLine(lines[i])) {
      ++steps;
      lastStep = i;
    }
  if (steps == 0) return {lines.size(), 0, false};

  // Blocks are written one after the other: every block before the last
  // step line was finished before that line was begun. The last one is
  // whole with its end line and six frequency lines; its closing empty line
  // may be missing from a file that an editor saved.
  std::size_t end = lastStep + 1;
  while (end < complete && !StartsWith(lines[end], " #") && !IsStepLine(lines[end])) ++end;
  if (end < complete && StartsWith(lines[end], " #") && end + 6 < complete) {
    const std::size_t kept = end + 7;
    if (OnlyBlanksFrom(lines, kept)) return {lines.size(), steps, false};
    // Something after the last block's end: the empty line and the first
    // characters of the next block's step line.
    const std::size_t keep = kept < complete && lines[kept].empty() ? kept + 1 : kept;
    return {keep, steps, true};
  }
  const std::size_t start = lastStep > 0 && lines[lastStep - 1].empty() ? lastStep - 1 : lastStep;
  return {start, steps - 1, true};
}

WholeBlocks FrequencyFileWholeSections(const std::vector<std::string>& lines, bool lastLineEnded) {
  const std::size_t complete = lines.size() - (lastLineEnded || lines.empty() ? 0 : 1);
  int sections = 0;
  std::size_t keep = lines.size() < 3 ? lines.size() : 3;  // the title lines
  for (std::size_t i = 0; i < complete; ++i)
    if (StartsWith(lines[i], " #")) {
      ++sections;
      keep = i + 1 < complete && lines[i + 1].empty() ? i + 2 : i + 1;
    }
  if (OnlyBlanksFrom(lines, keep)) return {lines.size(), sections, false};
  return {keep, sections, true};
}

bool LooksLikeResultFile(const std::vector<std::string>& lines) {
  return lines.size() >= 15 && IsStepLine(lines[14]);
}

bool LooksLikeFrequencyFile(const std::vector<std::string>& lines) {
  return !lines.empty() && lines[0] == "  FREQUENCY DISTRIBUTION OF SOIL SALINITY";
}

std::string CutResultFileMessage(const std::string& name, int blocks) {
  return "The output file \"" + name +
         "\" ends inside a time-step block (the run that wrote it was stopped): only the " +
         std::to_string(blocks) + " whole time-step blocks before it are shown.";
}

std::string CutFrequencyFileMessage(const std::string& name, int sections) {
  return "The frequency file \"" + name +
         "\" ends inside the section of a time step (the run that wrote it was stopped): only the " +
         std::to_string(sections) + " whole sections before it are shown.";
}

}  // namespace korvelin
