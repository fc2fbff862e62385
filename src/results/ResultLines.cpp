/*
 * Recovers a run's block count, start date, balances and step unit from lines already in memory,
 * by fixed places and prefixes. CountedBlocks tests a line with IsStepLine before StepNumber reads
 * its digits, and the text StepMarker returns is what MarkerUnit turns into a unit. Nothing here
 * keeps state or reports an error: an item that is not found gives an empty result or a default.
 */
#include "results/ResultLines.h"

#include "engine/ResultFormat.h"
#include "platform/Numbers.h"

namespace korvelin {

bool IsStepLine(const std::string& line) { return !result_format::StepLineUnit(line).empty(); }

std::optional<int> StepNumber(const std::string& line) {
  size_t p = result_format::kStepMarkerWidth;
  while (p < line.size() && line[p] == ' ') ++p;
  size_t q = p;
  while (q < line.size() && line[q] >= '0' && line[q] <= '9') ++q;
  return ParseInteger(std::string_view(line).substr(p, q - p));
}

long long CountedBlocks(const std::vector<std::string>& lines) {
  const size_t n = lines.size();
  int lastStep = 0;
  for (size_t i = 0; i < n;) {
    while (i < n && !StartsWith(lines[i], " #")) ++i;
    if (i >= n) break;
    // A block-end line at index 40 puts the next step line at 49; the 8 lines between are passed
    // unread.
    i += 1 + 8;
    if (i >= n) break;
    if (IsStepLine(lines[i]))
      if (auto s = StepNumber(lines[i])) lastStep = *s;
    i += 2;
  }
  // Step 0 is a block too, so a last number of 12 means 13 blocks. Without a later number the
  // result is 1, even for no lines.
  return static_cast<long long>(lastStep) + 1;
}

std::optional<Date> ResultStartDate(const std::vector<std::string>& lines) {
  namespace rf = result_format;
  if (lines.size() <= static_cast<std::size_t>(rf::kDatedHeaderLine)) return std::nullopt;
  const std::string& line = lines[rf::kDatedHeaderLine];
  if (!StartsWith(line, rf::kStartDatePrefix)) return std::nullopt;
  return ParseIsoDate(std::string_view(line).substr(rf::kStartDatePrefix.size(), 10));
}

Balances ResultBalances(const std::vector<std::string>& lines) {
  namespace rf = result_format;
  if (lines.size() > static_cast<std::size_t>(rf::kClosedHeaderLine) &&
      lines[rf::kClosedHeaderLine] == rf::kClosedMark)
    return Balances::kClosed;
  return Balances::kSpecified;
}

std::string MarkerUnit(const std::string& marker) {
  const std::string_view unit = result_format::StepLineUnit(marker);
  return unit.empty() ? "Month" : std::string(unit);
}

std::string StepMarker(const std::vector<std::string>& lines) {
  const size_t n = lines.size();
  for (size_t i = 0; i < n; ++i)
    if (StartsWith(lines[i], " #")) {
      if (i + 9 < n && IsStepLine(lines[i + 9])) return lines[i + 9].substr(0, 8);
      break;
    }
  for (const auto& line : lines)
    if (IsStepLine(line)) return line.substr(0, 8);
  return "";
}

}  // namespace korvelin
