#pragma once
// The fields of the Input page, as one table: every input of the data set
// (titles aside) with its group, label, control names, initial text and the
// explanation shown when the user enters the field or clicks its label.
#include <array>
#include <span>
#include <string_view>

namespace korvelin {

enum class FieldKind {
  kEdit,           // a one-line text field
  kTimeSelector,   // "month", "week", "day"
  kNoYesSelector,  // "no", "yes" (0 and 1)
};

struct InputFieldEntry {
  int group;                   // 1..14, the numbered group of the page
  std::string_view symbol;     // the data-set symbol (A, IaA, Cxb0 ...)
  std::string_view label;      // caption of the symbol label
  std::string_view labelName;  // object name of the label
  std::string_view control;    // object name of the field or selector
  std::string_view initial;    // initial text, or the selector's initial entry
  FieldKind kind;
  std::string_view labelHint;  // explanation given to the label
  std::string_view fieldHint;  // explanation given to the field (may differ)
};

// The headings of the fourteen groups, shown as written.
extern const std::array<std::string_view, 14> kGroupHeadings;

// Every input field in page order (group by group, left to right).
std::span<const InputFieldEntry> InputFieldTable();

// The entry of a symbol or of a control name; nullptr when unknown.
const InputFieldEntry* FindFieldBySymbol(std::string_view symbol);
const InputFieldEntry* FindFieldByControl(std::string_view control);

// Entries of the selectors, in the order that maps them to data values.
inline constexpr std::array<std::string_view, 3> kTimeStepEntries{"month", "week", "day"};
inline constexpr std::array<std::string_view, 3> kTimeStepValues{"Month", "Week", "Day"};
inline constexpr std::array<std::string_view, 2> kNoYesEntries{"no", "yes"};

// The explanation lines hold at most this many characters in the upper line.
inline constexpr std::size_t kExplainSplit = 70;

}  // namespace korvelin
