#pragma once
// Reading a result file's lines back as the Output page reads them: the
// step lines by their unit's marker, the step numbers on them, and the
// number of blocks the file says it holds. Shared by the group extraction
// and the CSV export, so both count a file's blocks alike.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Balances.h"
#include "platform/StepDates.h"

namespace korvelin {

inline bool StartsWith(const std::string& line, std::string_view prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

// A block's step line, of any unit ("  MONTH:", "   WEEK:", "   DAY: ").
bool IsStepLine(const std::string& line);

// The step number after the 8 marker characters of a step line.
std::optional<int> StepNumber(const std::string& line);

// The blocks the file holds by its own count: the step line that follows
// each block-end line " #" (six frequency lines, an empty line and the next
// block's empty line on) carries the number of the next block; the count
// is the last such number plus one (a step number may be INT_MAX, hence
// the wide type).
long long CountedBlocks(const std::vector<std::string>& lines);

// The start date a dated run names in its header, or nothing.
std::optional<Date> ResultStartDate(const std::vector<std::string>& lines);
// Closed when the header names the closed balances, specified otherwise.
Balances ResultBalances(const std::vector<std::string>& lines);
// The time-step unit of a step marker ("Month", "Week", "Day"; "Month"
// for none).
std::string MarkerUnit(const std::string& marker);

// The step marker of the file's blocks (the 8 characters that start its step
// lines): the second block's, else, for a file of one block, its first step
// line's; "" when the file has no step line.
std::string StepMarker(const std::vector<std::string>& lines);

}  // namespace korvelin
