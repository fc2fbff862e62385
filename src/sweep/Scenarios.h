#pragma once
// The scenarios of a sweep: which inputs vary and the values each scenario
// gives them, either the product of value lists (the last list varying
// fastest) or the rows of a scenario table. Scenarios are numbered from 1.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DataMod.h"
#include "data/InputSymbols.h"
#include "drainage/Hooghoudt.h"

namespace korvelin::sweep {

// The drain layout of a sweep over the spacing: the layout, and, when the
// impermeable layer is given below the soil surface, its depth there (the
// layout's impermeable depth below drain level then follows from each
// scenario's Dd).
struct DrainLayoutSpec {
  drainage::DrainLayout layout;
  std::optional<double> impermeableLevel;
};

// One value an input takes: its number (for Tstep, 0) and, for Tstep, the
// unit's name.
struct InputValueText {
  double number = 0;
  std::string text;  // Tstep only
};

struct VariedInput {
  const InputSymbol* input = nullptr;
  std::vector<InputValueText> values;  // a list of --set; unused for a table
  // A real input every one of whose values is a whole number: its column
  // writes them "2.0", so that the column is read as one of reals.
  bool wholeReals = false;
};

// The values of one varied input that are numbers already (Tstep: the
// unit's name in `text`), as a script holds them.
struct InputValueList {
  std::string symbol;
  std::vector<InputValueText> values;
};

class ScenarioPlan {
 public:
  // The product of value lists as FromSetLists makes it (the last list
  // varying fastest), from values that never pass through text; refused
  // as --set refuses them (an unknown symbol, a symbol set twice, an
  // empty list, a missing value (NaN), a fraction for a whole-number input).
  static std::optional<ScenarioPlan> FromValueLists(const std::vector<InputValueList>& lists,
                                                    std::string& error);
  // A table's scenarios from values, one row a scenario, refused as
  // FromTable refuses the table's file (row i named line i + 2).
  static std::optional<ScenarioPlan> FromRows(const std::vector<std::string>& symbols,
                                              std::vector<std::vector<InputValueText>> rows,
                                              std::string& error);
  // "SYM=v1,v2,..." or "SYM=from:to:step" for each --set, in order. Gives
  // nothing and sets `error` for an unknown or non-settable symbol, a symbol
  // set twice, an empty list or value, a malformed number, a step of zero or
  // of the wrong sign, a whole-number input given a fraction.
  static std::optional<ScenarioPlan> FromSetLists(const std::vector<std::string>& specs,
                                                  std::string& error);
  // The text of a scenario table: a header of symbols, one scenario a row
  // (the shared CSV reader's tables: ',' or ';' with the decimal comma, a
  // byte order mark, quoted fields). The table is checked whole here, then
  // kept as its text and read again row by row as the scenarios run: the
  // memory is the file's size, not that of its values.
  static std::optional<ScenarioPlan> FromTable(std::string text, std::string& error);

  const std::vector<VariedInput>& inputs() const { return inputs_; }
  std::int64_t count() const { return count_; }
  // The values of scenario `number` (1..count), one per varied input.
  std::vector<InputValueText> Values(std::int64_t number) const;
  // The table's cell of varied input `i`'s value `v`: the shortest text
  // that reads back to it, a whole number of a real input given a point
  // when its column would otherwise hold no point at all (pandas then
  // reads it as integers).
  std::string CellText(std::size_t i, const InputValueText& v) const;
  // Puts the values of scenario `number` into `dm`.
  void Apply(std::int64_t number, InputData& dm) const;
  // The definition as text, for the sweep's identity (the hash of the
  // sweep column): the lists as parsed, or the table's values, and the
  // drain layout.
  std::string Canonical() const;

  // The drain layout that turns a varied `spacing` into each scenario's
  // QH1 and QH2 (Hooghoudt's equation). Refused, with the reason, when the
  // plan varies no spacing, varies QH1 or QH2 itself, or the layout or a
  // spacing cannot be used.
  std::string SetDrainLayout(const DrainLayoutSpec& layout);
  const std::optional<DrainLayoutSpec>& drainLayout() const { return drainLayout_; }
  // Why scenario `values` (made into the data set `scenario`) gives no
  // drain factors: a spacing the equation cannot take, an impermeable
  // layer above the drains; empty when it gives them.
  std::string DrainRefusal(const std::vector<InputValueText>& values, const InputData& scenario) const;
  // The columns derived from the varied values (QH1, QH2 with a drain
  // layout), and their values for scenario `values` made into the data set
  // `scenario` (NaN where DrainRefusal refuses it).
  std::vector<std::string> DerivedNames() const;
  std::vector<double> DerivedValues(const std::vector<InputValueText>& values, const InputData& scenario) const;

 private:
  // A table's scenarios: its text, where every 64th row starts, the
  // separators, and a digest of its values for the sweep's identity.
  struct Table {
    std::string text;
    std::vector<std::pair<std::size_t, long>> marks;  // (offset, line) of rows 1, 65, 129, ...
    char separator = ',';
    char decimal = '.';
    std::string digest;
    // A table given as values (FromRows): its rows, held as they are.
    std::vector<std::vector<InputValueText>> rows;
  };
  static constexpr std::int64_t kRowsPerMark = 64;

  std::vector<VariedInput> inputs_;
  std::optional<DrainLayoutSpec> drainLayout_;
  // The layout of the scenario's drains: with an impermeable level, the
  // layer lies that level less the scenario's Dd below drain level.
  drainage::DrainLayout LayoutFor(const InputData& scenario) const;
  std::shared_ptr<const Table> table_;
  std::int64_t count_ = 0;
};

// The drain spacing (m), which a sweep may vary like an input when it has a
// drain layout: each scenario's QH1 and QH2 are the spacing's drain factors.
// It is no input of the data set (no field of the input file).
const InputSymbol& DrainSpacingInput();
inline bool IsDrainSpacing(const InputSymbol& input) { return &input == &DrainSpacingInput(); }

// "k-above=KA,k-below=KB,impermeable-depth=D,radius=R" (every keyword once,
// in any order), or impermeable-level=Z in place of impermeable-depth: the
// impermeable layer Z m below the soil surface, so that each scenario's
// layer lies Z - Dd below its drains; empty with `error` otherwise.
std::optional<DrainLayoutSpec> ParseDrainLayout(std::string_view text, std::string& error);

// The most scenarios one sweep may hold.
inline constexpr std::int64_t kMaxScenarios = 1'000'000'000;

// Parses one value for `input`; false with `error` when it is malformed.
bool ParseInputValue(const InputSymbol& input, std::string_view text, InputValueText& value,
                     std::string& error, char decimal = '.');

// The values of one --set list for `input`: "v1,v2,..." or "from:to:step".
std::optional<std::vector<InputValueText>> SetListValues(const InputSymbol& input, std::string_view list,
                                                         std::string& error);
// Checks a value that is a number already for `input` (a whole number for
// an integer input, 0 or 1 for a key, a unit name for Tstep, no NaN or
// infinity), with the words ParseInputValue uses.
bool CheckInputValue(const InputSymbol& input, InputValueText& value, std::string& error);

// A scenario's value as a table of features or a frame of Python holds
// it: none (a null, a NaN), a number, or a text (a number kept as text,
// or Tstep's unit).
struct GivenValue {
  enum class Kind { kNone, kNumber, kText };
  Kind kind = Kind::kNone;
  double number = 0;
  std::string text;
};
// Why `given` cannot be `input`'s value in a scenario ("Gw: no value", a
// text that is no number, a fraction for a whole-number input), or empty
// with `value` set: the one check of the region's features for every front.
std::string GivenValueRefusal(const InputSymbol& input, const GivenValue& given, InputValueText& value);

// The values from, from + step, ... up to `to` inclusive, each rounded to
// the larger number of decimals of `from` and `step` so that no error of
// the binary sum accumulates. Empty with `error` for a step of zero or of
// the wrong sign, or too many values.
std::optional<std::vector<double>> RangeValues(std::string_view from, std::string_view to,
                                               std::string_view step, std::string& error);

}  // namespace korvelin::sweep
