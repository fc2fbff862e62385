#include "sweep/Scenarios.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "platform/Numbers.h"
#include "platform/Csv.h"
#include "platform/Text.h"

namespace korvelin::sweep {

namespace {

// The digest of a scenario table's values, row by row (FNV-1a over each
// row's values in their shortest form): the same values give the same
// digest whether they come from a table file or from memory.
class TableDigest {
 public:
  void Add(const std::vector<InputValueText>& row) {
    std::string canonical;
    for (const InputValueText& v : row) {
      canonical += ',';
      canonical += v.text.empty() ? ShortestInputNumber(v.number) : v.text;
    }
    canonical += '\n';
    for (unsigned char ch : canonical) {
      h_ ^= ch;
      h_ *= 0x100000001b3ULL;
    }
  }
  std::string Text() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h_));
    return text;
  }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

// The most values one --set list may hold.
constexpr std::int64_t kMaxListValues = 10'000'000;

// A value's text without the blanks and tabs around it (and the CR of a
// CR LF line end).
std::string_view TrimValue(std::string_view s) { return korvelin::Trim(s, " \t\r"); }

// Decimals written in a number's text: "0.25" 2, "5e-3" 3, "1.5e1" 0.
int DecimalsOf(std::string_view text) {
  text = TrimValue(text);
  std::size_t e = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view exp = text.substr(e + 1);
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  }
  const std::size_t dot = mantissa.find('.');
  const int fraction = dot == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  return std::max(0, fraction - exponent);
}

// x rounded to `decimals` decimals: the double nearest to the decimal text.
double RoundTo(double x, int decimals) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed,
                               std::min(decimals, 340));
  double y = x;
  if (r.ec == std::errc()) std::from_chars(buffer, r.ptr, y);
  return y == 0 ? 0.0 : y;  // no negative zero
}

std::optional<double> Number(std::string_view text, std::string_view what, std::string& error,
                             char decimal = '.') {
  if (auto v = ParseNumber(TrimValue(text), decimal)) return *v;
  error = std::string(what) + ": \"" + std::string(TrimValue(text)) + "\" is not a number";
  return std::nullopt;
}

std::string SettableList() {
  std::string names;
  for (const InputSymbol& s : InputSymbols()) {
    if (!names.empty()) names += ' ';
    names += s.symbol;
  }
  return names;
}

const InputSymbol* Settable(std::string_view symbol, std::string& error) {
  if (symbol.empty()) {
    error = "an input symbol is missing";
    return nullptr;
  }
  if (symbol == DrainSpacingInput().symbol) return &DrainSpacingInput();
  const InputSymbol* input = FindInputSymbol(symbol);
  if (!input)
    error = "\"" + std::string(symbol) + "\" is not an input that can be set; the inputs are: " +
            SettableList();
  return input;
}

bool WholeReal(const InputSymbol& input, const InputValueText& v) {
  return input.kind == InputKind::kReal && v.text.empty() && v.number == std::floor(v.number);
}

void MarkWholeReals(VariedInput& varied) {
  varied.wholeReals = varied.input->kind == InputKind::kReal;
  for (const InputValueText& v : varied.values) varied.wholeReals = varied.wholeReals && WholeReal(*varied.input, v);
}

}  // namespace

bool ParseInputValue(const InputSymbol& input, std::string_view text, InputValueText& value,
                     std::string& error, char decimal) {
  const std::string symbol(input.symbol);
  text = TrimValue(text);
  if (text.empty()) {
    error = symbol + ": an empty value";
    return false;
  }
  if (input.kind == InputKind::kTimeStep) {
    if (text != "Month" && text != "Week" && text != "Day") {
      error = symbol + ": \"" + std::string(text) + "\" is no time step (Month, Week or Day)";
      return false;
    }
    value.text = std::string(text);
    value.number = 0;
    return true;
  }
  const auto number = Number(text, symbol, error, decimal);
  if (!number) return false;
  if (input.kind != InputKind::kReal) {
    if (*number != std::floor(*number) || std::fabs(*number) > 1e9) {
      error = symbol + ": \"" + std::string(text) + "\" is not a whole number";
      return false;
    }
    if (input.kind == InputKind::kKey && !IsDrainageKey(*number)) {
      error = symbol + ": \"" + std::string(text) + "\" must be 0 or 1";
      return false;
    }
  }
  value.number = *number == 0 ? 0.0 : *number;
  return true;
}

std::optional<std::vector<double>> RangeValues(std::string_view fromText, std::string_view toText,
                                               std::string_view stepText, std::string& error) {
  const auto from = Number(fromText, "from", error);
  if (!from) return std::nullopt;
  const auto to = Number(toText, "to", error);
  if (!to) return std::nullopt;
  const auto step = Number(stepText, "step", error);
  if (!step) return std::nullopt;
  if (*step == 0) {
    error = "the step is zero";
    return std::nullopt;
  }
  if ((*to - *from) * *step < 0) {
    error = "the step " + std::string(TrimValue(stepText)) + " does not lead from " +
            std::string(TrimValue(fromText)) + " to " + std::string(TrimValue(toText));
    return std::nullopt;
  }
  const int decimals = std::max(DecimalsOf(fromText), DecimalsOf(stepText));
  std::vector<double> values;
  for (std::int64_t i = 0;; ++i) {
    const double v = RoundTo(*from + static_cast<double>(i) * *step, decimals);
    if (*step > 0 ? v > *to : v < *to) break;
    if (static_cast<std::int64_t>(values.size()) >= kMaxListValues) {
      error = "more than " + std::to_string(kMaxListValues) + " values";
      return std::nullopt;
    }
    values.push_back(v);
  }
  return values;
}

std::optional<std::vector<InputValueText>> SetListValues(const InputSymbol& input, std::string_view list,
                                                         std::string& error) {
  list = Trim(list);
  std::vector<InputValueText> out;
  std::string why;
  if (list.find(':') != std::string_view::npos) {
    // from:to:step
    std::vector<std::string_view> parts;
    std::string_view rest = list;
    for (std::size_t c; (c = rest.find(':')) != std::string_view::npos; rest.remove_prefix(c + 1))
      parts.push_back(rest.substr(0, c));
    parts.push_back(rest);
    if (parts.size() != 3 || input.kind == InputKind::kTimeStep) {
      error = "a range is from:to:step";
      return std::nullopt;
    }
    const auto values = RangeValues(parts[0], parts[1], parts[2], error);
    if (!values) return std::nullopt;
    for (double v : *values) {
      InputValueText value;
      if (!ParseInputValue(input, ShortestInputNumber(v), value, error)) return std::nullopt;
      out.push_back(value);
    }
    return out;
  }
  std::string_view rest = list;
  for (;;) {
    const std::size_t c = rest.find(',');
    InputValueText value;
    if (!ParseInputValue(input, rest.substr(0, c), value, error)) return std::nullopt;
    out.push_back(value);
    if (c == std::string_view::npos) break;
    rest.remove_prefix(c + 1);
  }
  return out;
}

namespace {

// The scenarios of a product, `count`, times the `n` values of one more
// input's list.
bool GrowProduct(std::int64_t& count, std::size_t n, std::string& error) {
  const auto values = static_cast<std::int64_t>(n);
  if (count > kMaxScenarios / values) {
    error = "more than " + std::to_string(kMaxScenarios) + " scenarios";
    return false;
  }
  count *= values;
  return true;
}

}  // namespace

bool CheckInputValue(const InputSymbol& input, InputValueText& value, std::string& error) {
  const std::string symbol(input.symbol);
  if (input.kind == InputKind::kTimeStep) {
    if (value.text != "Month" && value.text != "Week" && value.text != "Day") {
      error = symbol + ": \"" + value.text + "\" is no time step (Month, Week or Day)";
      return false;
    }
    value.number = 0;
    return true;
  }
  if (!value.text.empty()) {
    error = symbol + ": \"" + value.text + "\" is a text, not a number";
    return false;
  }
  const double x = value.number;
  if (std::isnan(x)) {
    error = symbol + ": an empty value";
    return false;
  }
  if (!std::isfinite(x)) {
    error = symbol + ": \"" + std::string(x > 0 ? "inf" : "-inf") + "\" is not a number";
    return false;
  }
  if (input.kind != InputKind::kReal) {
    if (x != std::floor(x) || std::fabs(x) > 1e9) {
      error = symbol + ": \"" + ShortestInputNumber(x) + "\" is not a whole number";
      return false;
    }
    if (input.kind == InputKind::kKey && x != 0 && x != 1) {
      error = symbol + ": \"" + ShortestInputNumber(x) + "\" must be 0 or 1";
      return false;
    }
  }
  value.number = x == 0 ? 0.0 : x;
  return true;
}

std::optional<ScenarioPlan> ScenarioPlan::FromValueLists(const std::vector<InputValueList>& lists,
                                                         std::string& error) {
  ScenarioPlan plan;
  plan.count_ = 1;
  std::set<std::string_view> seen;
  for (const InputValueList& list : lists) {
    const InputSymbol* input = Settable(list.symbol, error);
    if (!input) return std::nullopt;
    if (!seen.insert(input->symbol).second) {
      error = list.symbol + " is set twice";
      return std::nullopt;
    }
    if (list.values.empty()) {
      error = list.symbol + ": an empty list";
      return std::nullopt;
    }
    VariedInput varied{input, list.values};
    for (InputValueText& value : varied.values)
      if (!CheckInputValue(*input, value, error)) return std::nullopt;
    if (!GrowProduct(plan.count_, varied.values.size(), error)) return std::nullopt;
    MarkWholeReals(varied);
    plan.inputs_.push_back(std::move(varied));
  }
  if (plan.inputs_.empty()) plan.count_ = 1;
  return plan;
}

namespace {

// The inputs a scenario table's header names, a column each: inputs a sweep
// may vary, none twice.
std::optional<std::vector<VariedInput>> TableColumns(const std::vector<std::string>& names,
                                                     std::string& error) {
  std::vector<VariedInput> columns;
  std::set<std::string_view> seen;
  std::string why;
  for (const std::string& name : names) {
    const InputSymbol* input = Settable(name, why);
    if (!input) {
      error = "header: " + why;
      return std::nullopt;
    }
    if (!seen.insert(input->symbol).second) {
      error = "header: " + std::string(input->symbol) + " stands twice";
      return std::nullopt;
    }
    columns.push_back({input, {}, input->kind == InputKind::kReal});
  }
  return columns;
}

// One row of a scenario table: a value for every column, each one its
// input takes (`take(c, why)` reads or checks the value of column c). A
// fault is named by the row's line in the table's file.
template <class Take>
bool TakeRow(const std::vector<VariedInput>& columns, std::size_t values, long line, Take&& take,
             std::string& error) {
  const std::string where = "line " + std::to_string(line) + ": ";
  if (values != columns.size()) {
    error = where + std::to_string(values) + " values for " + std::to_string(columns.size()) + " columns";
    return false;
  }
  std::string why;
  for (std::size_t c = 0; c < values; ++c) {
    if (!take(c, why)) {
      error = where + why;
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<ScenarioPlan> ScenarioPlan::FromRows(const std::vector<std::string>& symbols,
                                                   std::vector<std::vector<InputValueText>> rows,
                                                   std::string& error) {
  ScenarioPlan plan;
  auto columns = TableColumns(symbols, error);
  if (!columns) return std::nullopt;
  plan.inputs_ = std::move(*columns);
  if (rows.empty()) {
    error = "the table has no scenarios";
    return std::nullopt;
  }
  if (static_cast<std::int64_t>(rows.size()) > kMaxScenarios) {
    error = "more than " + std::to_string(kMaxScenarios) + " scenarios";
    return std::nullopt;
  }
  // The digest of the values as a table file of the same values gives it.
  TableDigest digest;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<InputValueText>& row = rows[r];
    const auto check = [&](std::size_t c, std::string& why) {
      return CheckInputValue(*plan.inputs_[c].input, row[c], why);
    };
    // Named as the lines of the table's file would be: the header is line 1.
    if (!TakeRow(plan.inputs_, row.size(), static_cast<long>(r + 2), check, error)) return std::nullopt;
    for (std::size_t c = 0; c < row.size(); ++c)
      plan.inputs_[c].wholeReals = plan.inputs_[c].wholeReals && WholeReal(*plan.inputs_[c].input, row[c]);
    digest.Add(row);
  }
  auto table = std::make_shared<Table>();
  table->digest = digest.Text();
  table->rows = std::move(rows);
  plan.count_ = static_cast<std::int64_t>(table->rows.size());
  plan.table_ = std::move(table);
  return plan;
}

std::optional<ScenarioPlan> ScenarioPlan::FromSetLists(const std::vector<std::string>& specs,
                                                       std::string& error) {
  ScenarioPlan plan;
  plan.count_ = 1;
  std::set<std::string_view> seen;
  for (const std::string& spec : specs) {
    const std::size_t eq = spec.find('=');
    if (eq == std::string::npos) {
      error = "--set " + spec + ": expected SYM=LIST";
      return std::nullopt;
    }
    const std::string_view symbol = TrimValue(std::string_view(spec).substr(0, eq));
    const std::string_view list = TrimValue(std::string_view(spec).substr(eq + 1));
    std::string why;
    const InputSymbol* input = Settable(symbol, why);
    if (!input) {
      error = "--set " + spec + ": " + why;
      return std::nullopt;
    }
    if (!seen.insert(input->symbol).second) {
      error = "--set " + spec + ": " + std::string(symbol) + " is set twice";
      return std::nullopt;
    }
    if (list.empty()) {
      error = "--set " + spec + ": an empty list";
      return std::nullopt;
    }
    VariedInput varied{input, {}};
    auto values = SetListValues(*input, list, why);
    if (!values) {
      error = "--set " + spec + ": " + why;
      return std::nullopt;
    }
    varied.values = std::move(*values);
    if (!GrowProduct(plan.count_, varied.values.size(), error)) return std::nullopt;
    MarkWholeReals(varied);
    plan.inputs_.push_back(std::move(varied));
  }
  if (plan.inputs_.empty()) plan.count_ = 1;  // the base data set alone
  return plan;
}

std::optional<ScenarioPlan> ScenarioPlan::FromTable(std::string text, std::string& error) {
  auto table = std::make_shared<Table>();
  table->text = std::move(text);
  const std::string_view all = table->text;
  CsvReader reader(all);
  table->separator = reader.separator();
  table->decimal = reader.decimal();
  CsvRecord record;
  std::string why;
  if (!reader.Next(record, why)) {
    error = why.empty() ? "the table is empty" : why;
    return std::nullopt;
  }
  ScenarioPlan plan;
  for (std::string& name : record.fields) name = std::string(TrimValue(name));
  auto columns = TableColumns(record.fields, error);
  if (!columns) return std::nullopt;
  plan.inputs_ = std::move(*columns);
  // Every row is checked now, so that a sweep never stops at a bad row; the
  // values are not kept, only where every 64th row starts.
  std::vector<InputValueText> row(plan.inputs_.size());
  TableDigest digest;
  for (std::int64_t n = 0;; ++n) {
    const std::size_t offset = reader.offset();
    const long line = reader.line();
    if (!reader.Next(record, why)) {
      if (!why.empty()) {
        error = why;
        return std::nullopt;
      }
      break;
    }
    if (n % kRowsPerMark == 0) table->marks.emplace_back(offset, line);
    if (n >= kMaxScenarios) {
      error = "line " + std::to_string(record.line) + ": more than " + std::to_string(kMaxScenarios) +
              " scenarios";
      return std::nullopt;
    }
    const auto parse = [&](std::size_t c, std::string& why) {
      return ParseInputValue(*plan.inputs_[c].input, record.fields[c], row[c], why, table->decimal);
    };
    if (!TakeRow(plan.inputs_, record.fields.size(), record.line, parse, error)) return std::nullopt;
    for (std::size_t c = 0; c < row.size(); ++c)
      plan.inputs_[c].wholeReals = plan.inputs_[c].wholeReals && WholeReal(*plan.inputs_[c].input, row[c]);
    digest.Add(row);
    plan.count_ = n + 1;
  }
  if (plan.count_ == 0) {
    error = "the table has no scenarios";
    return std::nullopt;
  }
  table->digest = digest.Text();
  plan.table_ = std::move(table);
  return plan;
}

std::vector<InputValueText> ScenarioPlan::Values(std::int64_t number) const {
  std::vector<InputValueText> values(inputs_.size());
  if (table_ && !table_->rows.empty()) return table_->rows[static_cast<std::size_t>(number - 1)];
  if (table_) {
    // From the mark before the row: at most 63 rows read again.
    const auto mark = static_cast<std::size_t>((number - 1) / kRowsPerMark);
    CsvReader reader(table_->text, table_->separator, table_->marks[mark].first,
                     table_->marks[mark].second);
    CsvRecord record;
    std::string why;
    for (std::int64_t skip = (number - 1) % kRowsPerMark; skip >= 0; --skip) reader.Next(record, why);
    for (std::size_t c = 0; c < values.size(); ++c)
      ParseInputValue(*inputs_[c].input, record.fields[c], values[c], why, table_->decimal);
    return values;
  }
  // Mixed radix, the last input the fastest digit.
  std::int64_t k = number - 1;
  for (std::size_t i = inputs_.size(); i-- > 0;) {
    const auto n = static_cast<std::int64_t>(inputs_[i].values.size());
    values[i] = inputs_[i].values[static_cast<std::size_t>(k % n)];
    k /= n;
  }
  return values;
}

std::string ScenarioPlan::CellText(std::size_t i, const InputValueText& v) const {
  if (!v.text.empty()) return v.text;
  return inputs_[i].wholeReals ? ShortestNumber(v.number) : ShortestInputNumber(v.number);
}

void ScenarioPlan::Apply(std::int64_t number, InputData& dm) const {
  const auto values = Values(number);
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    const InputSymbol& input = *inputs_[i].input;
    if (IsDrainSpacing(input)) continue;  // below, once the scenario's Dd is in place
    if (input.kind == InputKind::kTimeStep)
      dm.Tstep = values[i].text;
    else
      SetInputValue(dm, input, values[i].number);
  }
  // Without a layout the checks before any run refuse the sweep; a layout
  // the scenario's drains cannot have makes a rejected row.
  const std::vector<double> factors = DerivedValues(values, dm);
  if (factors.size() == 2 && std::isfinite(factors[0])) {
    dm.QH1 = factors[0];
    dm.QH2 = factors[1];
  }
}

std::string ScenarioPlan::Canonical() const {
  std::string out = table_ ? "table" : "product";
  for (const VariedInput& v : inputs_) {
    out += '\n';
    out += v.input->symbol;
    for (const InputValueText& value : v.values)
      out += ',' + (value.text.empty() ? ShortestInputNumber(value.number) : value.text);
  }
  // A table's values by their digest: the definition stays short however
  // long the table.
  if (table_) out += "\nrows " + std::to_string(count_) + " " + table_->digest;
  if (drainLayout_) {
    const drainage::DrainLayout& l = drainLayout_->layout;
    out += "\ndrain-layout k-above=" + ShortestNumber(l.kAbove) + ",k-below=" + ShortestNumber(l.kBelow) +
           (drainLayout_->impermeableLevel ? ",impermeable-level=" + ShortestNumber(*drainLayout_->impermeableLevel)
                                           : ",impermeable-depth=" + ShortestNumber(l.impermeableDepth)) +
           ",radius=" + ShortestNumber(l.radius);
  }
  return out;
}

const InputSymbol& DrainSpacingInput() {
  static const InputSymbol spacing = [] {
    InputSymbol s;
    s.symbol = "spacing";
    s.kind = InputKind::kReal;
    s.unit = "m";
    s.description = "Drain spacing, giving QH1 and QH2 by Hooghoudt's equation with the drain layout";
    s.range = {0, std::numeric_limits<double>::infinity(), true, false};
    s.drainage = true;
    s.scope = InputScope::kDrains;
    return s;
  }();
  return spacing;
}

std::optional<DrainLayoutSpec> ParseDrainLayout(std::string_view text, std::string& error) {
  drainage::DrainLayout layout;
  double level = 0;
  struct Key {
    std::string_view name;
    double* field;
    bool seen = false;
  };
  Key keys[] = {{"k-above", &layout.kAbove},
                {"k-below", &layout.kBelow},
                {"impermeable-depth", &layout.impermeableDepth},
                {"radius", &layout.radius},
                {"impermeable-level", &level}};
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = TrimValue(text.substr(start, comma - start));
    start = comma + 1;
    const std::size_t eq = item.find('=');
    const std::string_view name = TrimValue(item.substr(0, eq));
    Key* key = nullptr;
    for (Key& k : keys)
      if (k.name == name) key = &k;
    if (eq == std::string_view::npos || !key) {
      error = "\"" + std::string(item) +
              "\": give k-above=KA,k-below=KB,impermeable-depth=D,radius=R (or impermeable-level=Z, the "
              "layer's depth below the soil surface, in place of impermeable-depth)";
      return std::nullopt;
    }
    if (key->seen) {
      error = std::string(name) + " is given twice";
      return std::nullopt;
    }
    const auto v = Number(item.substr(eq + 1), name, error);
    if (!v) return std::nullopt;
    *key->field = *v;
    key->seen = true;
  }
  const bool byLevel = keys[4].seen;
  if (byLevel && keys[2].seen) {
    error = "give impermeable-depth (below drain level) or impermeable-level (below the soil surface), not both";
    return std::nullopt;
  }
  for (const Key& k : keys)
    if (!k.seen && k.name != "impermeable-level" && !(byLevel && k.name == "impermeable-depth")) {
      error = "the drain layout needs " + std::string(k.name) + "=";
      return std::nullopt;
    }
  DrainLayoutSpec spec{layout, std::nullopt};
  if (byLevel) {
    if (!std::isfinite(level) || level < 0) {
      error = "impermeable-level " + ShortestInputNumber(level) + ": a depth below the soil surface, 0 or more";
      return std::nullopt;
    }
    spec.impermeableLevel = level;
    spec.layout.impermeableDepth = 0;  // each scenario's own, from its Dd
  }
  if (std::string why = drainage::LayoutRefusal(spec.layout); !why.empty()) {
    error = why;
    return std::nullopt;
  }
  return spec;
}

drainage::DrainLayout ScenarioPlan::LayoutFor(const InputData& scenario) const {
  drainage::DrainLayout l = drainLayout_->layout;
  if (drainLayout_->impermeableLevel) l.impermeableDepth = *drainLayout_->impermeableLevel - scenario.Dd;
  return l;
}

std::string ScenarioPlan::DrainRefusal(const std::vector<InputValueText>& values, const InputData& scenario) const {
  if (!drainLayout_) return "";
  const drainage::DrainLayout l = LayoutFor(scenario);
  if (drainLayout_->impermeableLevel && l.impermeableDepth < 0)
    return "the impermeable layer at " + ShortestInputNumber(*drainLayout_->impermeableLevel) +
           " m lies above the drains at Dd = " + ShortestInputNumber(scenario.Dd) + " m";
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (IsDrainSpacing(*inputs_[i].input))
      if (std::string why = drainage::SpacingRefusal(values[i].number, l); !why.empty()) return why;
  return "";
}

std::string ScenarioPlan::SetDrainLayout(const DrainLayoutSpec& spec) {
  const drainage::DrainLayout& layout = spec.layout;
  if (std::string why = drainage::LayoutRefusal(layout); !why.empty()) return why;
  bool spacing = false;
  for (const VariedInput& v : inputs_) {
    if (IsDrainSpacing(*v.input)) spacing = true;
    if (v.input->symbol == std::string_view("QH1") || v.input->symbol == std::string_view("QH2"))
      return std::string(v.input->symbol) + " is varied as well as given by the drain spacing";
    for (const InputValueText& value : v.values)
      if (IsDrainSpacing(*v.input))
        if (std::string why = drainage::SpacingRefusal(value.number, layout); !why.empty()) return why;
  }
  if (!spacing) return "a drain layout needs a varied spacing (spacing=LIST)";
  drainLayout_ = spec;
  return "";
}

std::vector<std::string> ScenarioPlan::DerivedNames() const {
  if (!drainLayout_) return {};
  return {"QH1", "QH2"};
}

std::vector<double> ScenarioPlan::DerivedValues(const std::vector<InputValueText>& values,
                                                const InputData& scenario) const {
  if (!drainLayout_) return {};
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (IsDrainSpacing(*inputs_[i].input)) {
      if (!DrainRefusal(values, scenario).empty())
        return {std::nan(""), std::nan("")};  // an empty cell: the row is rejected
      const drainage::DrainFactors f = drainage::Factors(values[i].number, LayoutFor(scenario));
      return {f.QH1, f.QH2};
    }
  return {};
}

std::string GivenValueRefusal(const InputSymbol& input, const GivenValue& given, InputValueText& value) {
  std::string why;
  switch (given.kind) {
    case GivenValue::Kind::kNone: return std::string(input.symbol) + ": no value";
    case GivenValue::Kind::kText:
      if (!ParseInputValue(input, given.text, value, why)) return why;
      break;
    case GivenValue::Kind::kNumber:
      if (std::isnan(given.number)) return std::string(input.symbol) + ": no value";
      value = {given.number, {}};
      if (!CheckInputValue(input, value, why)) return why;
      break;
  }
  return "";
}

}  // namespace korvelin::sweep
