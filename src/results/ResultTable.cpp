// The blocks of a result file read into a table, and the table as CSV.
// The lines are found as the output-group extraction finds them: the block
// count from the step lines that follow the block-end lines " #", the step
// marker of the second block, then every value by its place on its line.
#include "results/ResultTable.h"

#include <array>

#include "platform/AtomicFile.h"
#include "platform/Csv.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "results/OutputSide.h"

namespace korvelin {
namespace {

// The eleven value lines of a block, in block order.
const std::array<std::vector<const char*>, 11> kValueLines = {{
    {"It", "Is", "IaA", "IaB"},
    {"FfA", "FfB", "FfT", "Io"},
    {"JsA", "JsB", "EaU"},
    {"LrA", "LrB", "LrU", "LrT"},
    {"RrA", "RrB", "RrU", "RrT"},
    {"Gd", "Ga", "Gb"},
    {"Gw", "Dw", "Zs"},
    {"A", "B", "U"},
    {"CrA", "CrB", "CrU", "Cr4"},
    {"Cxf", "Cxa", "Cxb", "Cqf"},
    {"Ci", "Cd", "Cw"},
}};
constexpr std::array<const char*, 3> kFrequencyLands = {"CrA", "CrB", "CrU"};
constexpr std::array<const char*, 4> kPercentages = {"20", "40", "60", "80"};

// Lines of a block after its step line: the "**********" line, the value
// lines, " #", then two frequency lines per land type.
constexpr size_t kFirstValueLine = 2;
constexpr size_t kFirstFrequencyLine = kFirstValueLine + 11 + 1;
constexpr size_t kLastLineRead = kFirstFrequencyLine + 5;

constexpr const char* kMonthMarker = "  MONTH:";
constexpr const char* kWeekMarker = "   WEEK:";
constexpr const char* kDayMarker = "   DAY: ";

bool StartsWith(const std::string& line, std::string_view prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

bool IsStepLine(const std::string& line) {
  return StartsWith(line, kMonthMarker) || StartsWith(line, kWeekMarker) || StartsWith(line, kDayMarker);
}

std::optional<int> StepNumber(const std::string& line) {
  size_t p = 8;
  while (p < line.size() && line[p] == ' ') ++p;
  size_t q = p;
  while (q < line.size() && line[q] >= '0' && line[q] <= '9') ++q;
  return ParseInteger(std::string_view(line).substr(p, q - p));
}

// The text of `width` characters at `start` of a line, blanks removed. A
// value line's pairs are 20 characters (an 8-character first label,
// 10-character further labels, 10-character fields), read as the Output
// page reads them: the field and the two blanks after it. A frequency
// line's pairs are 18 characters (its labels are 8 characters each).
std::string FieldText(const std::string& line, size_t start, size_t width) {
  std::string text;
  for (size_t i = start; i < line.size() && i < start + width; ++i)
    if (line[i] != ' ') text += line[i];
  return text;
}

// A value text in either decimal separator; the separator in force is
// tried first and is never switched, so that readers in several threads
// do not disturb each other.
std::optional<double> FieldValue(const std::string& text) {
  if (auto v = ParseNumber(text, DecimalSeparator())) return v;
  return ParseNumber(text, OtherSeparator(DecimalSeparator()));
}

}  // namespace

const std::vector<std::string>& ResultTableColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c;
    for (const auto& line : kValueLines)
      for (const char* symbol : line) c.push_back(symbol);
    for (const char* land : kFrequencyLands)
      for (const char* p : kPercentages) c.push_back(std::string(land) + "_" + p);
    return c;
  }();
  return columns;
}

int ResultValueColumnCount() {
  int n = 0;
  for (const auto& line : kValueLines) n += static_cast<int>(line.size());
  return n;
}

std::optional<ResultTable> ReadResultTable(const std::string& path, Dialogs& dialogs) {
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(path);
  } catch (const FileError&) {
    dialogs.Message(CouldNotOpenMessage(path));
    return std::nullopt;
  }
  const size_t n = lines.size();

  // The blocks counted as the Output page counts them: the step line nine
  // lines after each block-end line carries the number of the next block.
  int lastStep = 0;
  for (size_t i = 0; i < n;) {
    while (i < n && !StartsWith(lines[i], " #")) ++i;
    if (i >= n) break;
    i += 1 + 8;
    if (i >= n) break;
    if (IsStepLine(lines[i]))
      if (auto s = StepNumber(lines[i])) lastStep = *s;
    i += 2;
  }
  const long long counted = static_cast<long long>(lastStep) + 1;

  // The step marker of the second block, else of the first step line.
  std::string marker;
  for (size_t i = 0; i < n; ++i)
    if (StartsWith(lines[i], " #")) {
      if (i + 9 < n) marker = lines[i + 9].substr(0, 8);
      break;
    }
  if (!IsStepLine(marker)) {
    marker.clear();
    for (const auto& line : lines)
      if (IsStepLine(line)) {
        marker = line.substr(0, 8);
        break;
      }
  }
  if (marker.empty()) marker = kMonthMarker;

  const auto invalid = [&](const std::string& text) {
    dialogs.Message("Invalid numeric input (\"" + text + "\") in " + path);
    return std::nullopt;
  };

  ResultTable table;
  const size_t columns = ResultTableColumns().size();
  size_t i = 0;
  while (static_cast<long long>(table.rows.size()) < counted) {
    while (i < n && !StartsWith(lines[i], marker)) ++i;
    if (i >= n || i + kLastLineRead >= n) break;
    ResultTable::Row row;
    row.step = static_cast<int>(table.rows.size());
    row.values.reserve(columns);
    for (size_t l = 0; l < kValueLines.size(); ++l) {
      const std::string& line = lines[i + kFirstValueLine + l];
      for (size_t k = 0; k < kValueLines[l].size(); ++k) {
        const std::string text = FieldText(line, 8 + k * 20, 12);
        if (text == "-") {
          row.values.emplace_back();
          continue;
        }
        auto value = FieldValue(text);
        if (!value) return invalid(text);
        row.values.push_back(*value);
      }
    }
    for (size_t land = 0; land < kFrequencyLands.size(); ++land) {
      const std::string& heading = lines[i + kFirstFrequencyLine + 2 * land];
      const std::string& line = lines[i + kFirstFrequencyLine + 2 * land + 1];
      // Land that is absent or free of salt has two empty lines.
      const bool written = !heading.empty();
      for (size_t k = 0; k < kPercentages.size(); ++k) {
        if (!written) {
          row.values.emplace_back();
          continue;
        }
        const std::string text = FieldText(line, 8 + k * 18, 10);
        auto value = FieldValue(text);
        if (!value) return invalid(text);
        row.values.push_back(*value);
      }
    }
    table.rows.push_back(std::move(row));
    i += kLastLineRead + 1;
  }

  const size_t read = table.rows.size();
  if (read == 0) {
    dialogs.Message("The file \"" + path + "\" holds no time-step block of an output file.");
    return std::nullopt;
  }
  if (static_cast<long long>(read) < counted || read < 2) {
    dialogs.Message("The output file \"" + path + "\" ends early: the group holds the " +
                    std::to_string(read) + " time-step blocks that could be read.");
    return std::nullopt;
  }
  return table;
}

std::string ResultTableCsv(const ResultTable& table) {
  std::vector<std::string> fields{"step"};
  for (const auto& c : ResultTableColumns()) fields.push_back(c);
  std::string csv = CsvRow(fields);
  for (const auto& row : table.rows) {
    fields.assign(1, std::to_string(row.step));
    for (const auto& v : row.values) fields.push_back(v ? ShortestNumber(*v) : std::string());
    csv += CsvRow(fields);
  }
  return csv;
}

bool ExportResultCsv(const std::string& resultFile, const std::string& csvFile, Dialogs& dialogs) {
  const auto table = ReadResultTable(resultFile, dialogs);
  if (!table) return false;
  try {
    WriteFileReplacing(csvFile, ResultTableCsv(*table));
  } catch (const FileError& e) {
    dialogs.Message(e.what());
    return false;
  }
  return true;
}

}  // namespace korvelin
