#pragma once
// The layout of the result file (.res) and the frequency file (.frq), the
// one description that the writer, the readers and the tests share. Other
// programs and users' spreadsheets read these files by line counts and
// character positions, so every count and marker here is part of the format.
#include <array>
#include <cstddef>
#include <string_view>

namespace korvelin::result_format {

// Lines of the header before the first block, and lines of every block.
inline constexpr int kHeaderLines = 13;
inline constexpr int kBlockLines = 22;
// Within a block: the empty line, the step line, the star line, then the
// value lines, " #", two lines per land type for its frequency
// distribution, and an empty line.
inline constexpr int kStepLineInBlock = 1;
inline constexpr int kFirstValueLineInBlock = 3;

// The step line of a block starts with the unit's marker; the readers tell
// the unit by its first 8 characters.
inline constexpr std::string_view kMonthStepPrefix = "  MONTH: ";
inline constexpr std::string_view kWeekStepPrefix = "   WEEK: ";
inline constexpr std::string_view kDayStepPrefix = "   DAY: ";
inline constexpr std::size_t kStepMarkerWidth = 8;

inline constexpr std::string_view StepPrefix(std::string_view Tstep) {
  if (Tstep == "Month") return kMonthStepPrefix;
  if (Tstep == "Week") return kWeekStepPrefix;
  if (Tstep == "Day") return kDayStepPrefix;
  return "";
}
// The marker by which the readers know the step lines of a unit: the first
// kStepMarkerWidth characters of its prefix ("  MONTH:").
inline constexpr std::string_view StepMarkerOf(std::string_view Tstep) {
  return StepPrefix(Tstep).substr(0, kStepMarkerWidth);
}
// The unit of a step line ("Month", "Week", "Day"), or "" when the line is
// no step line.
inline constexpr std::string_view StepLineUnit(std::string_view line) {
  for (std::string_view unit : {"Month", "Week", "Day"}) {
    const std::string_view marker = StepMarkerOf(unit);
    if (line.substr(0, kStepMarkerWidth) == marker) return unit;
  }
  return "";
}

// A run with a start date says so in the header's last two credit lines
// (lines 8 and 9), which every reader skips; the start date follows the
// prefix of line 9 as YYYY-MM-DD. A run without one keeps the credits.
inline constexpr int kDatedHeaderLine = 8;  // 0-based: the header's 9th line
inline constexpr std::string_view kDatedCredit =
    " keeps one season and steps by months, weeks or days. This run is dated:";
inline constexpr std::string_view kStartDatePrefix = " its first time step begins on ";
inline constexpr std::string_view kStartDateSuffix = "; a step is dated by its last day.";

// A run of the closed balances says so in the header's credit lines 6 and 7
// (0-based 5 and 6), which every reader skips; line 7 is then exactly
// kClosedMark. A run of the specified balances keeps the credits.
inline constexpr int kClosedHeaderLine = 6;  // 0-based: the header's 7th line
inline constexpr std::string_view kClosedCredit =
    " The fuller members compute season by season. This run's water and salt";
inline constexpr std::string_view kClosedMark =
    " balances are closed (every step's books close); this member";

// The value lines of a block and their symbols, in order. "FfT" is the
// engine's Fft; "Cr4" is a fourth land type this member of the model family
// does not have, always written as not applicable.
struct ValueLine {
  std::array<std::string_view, 4> symbols;
  int count;
};
inline constexpr std::array<ValueLine, 11> kValueLines = {{
    {{"It", "Is", "IaA", "IaB"}, 4},
    {{"FfA", "FfB", "FfT", "Io"}, 4},
    {{"JsA", "JsB", "EaU"}, 3},
    {{"LrA", "LrB", "LrU", "LrT"}, 4},
    {{"RrA", "RrB", "RrU", "RrT"}, 4},
    {{"Gd", "Ga", "Gb"}, 3},
    {{"Gw", "Dw", "Zs"}, 3},
    {{"A", "B", "U"}, 3},
    {{"CrA", "CrB", "CrU", "Cr4"}, 4},
    {{"Cxf", "Cxa", "Cxb", "Cqf"}, 4},
    {{"Ci", "Cd", "Cw"}, 3},
}};

// The columns of a value line: an 8-character label before the first value,
// then pairs of a 10-character value and a 10-character label, so that
// every pair is 20 characters. The readers take a value with the two
// blanks after it, 12 characters, as the Output page has always read them.
inline constexpr std::size_t kFirstValueColumn = 8;
inline constexpr std::size_t kValuePairWidth = 20;
inline constexpr std::size_t kValueReadWidth = 12;
// Where value k (from 0) of a value line starts.
inline constexpr std::size_t ValueColumn(std::size_t k) { return kFirstValueColumn + k * kValuePairWidth; }
// The frequency line of a land type: 8-character labels and 10-character
// values, pairs of 18 characters.
inline constexpr std::size_t kFrequencyPairWidth = 18;
inline constexpr std::size_t kFrequencyValueWidth = 10;
inline constexpr std::size_t FrequencyColumn(std::size_t k) {
  return kFirstValueColumn + k * kFrequencyPairWidth;
}

inline constexpr int CountBlockFields() {
  int n = 0;
  for (const ValueLine& line : kValueLines) n += line.count;
  return n;
}
// The fields of a block's value lines, in block order.
inline constexpr int kBlockFieldCount = CountBlockFields();

// The symbol of field i in block order.
inline constexpr std::string_view BlockFieldSymbol(int i) {
  for (const ValueLine& line : kValueLines) {
    if (i < line.count) return line.symbols[static_cast<std::size_t>(i)];
    i -= line.count;
  }
  return "";
}
// The block-order index of `symbol`, or -1.
inline constexpr int BlockFieldIndex(std::string_view symbol) {
  for (int i = 0; i < kBlockFieldCount; ++i)
    if (BlockFieldSymbol(i) == symbol) return i;
  return -1;
}

// The land types with a frequency distribution in every block, and its
// frequencies (the fraction of the land not exceeding the salinity).
inline constexpr std::array<std::string_view, 3> kFrequencyLands = {"CrA", "CrB", "CrU"};
inline constexpr std::array<double, 4> kFrequencies = {0.2, 0.4, 0.6, 0.8};
inline constexpr std::array<std::string_view, 4> kFrequencyPercents = {"20", "40", "60", "80"};

}  // namespace korvelin::result_format
