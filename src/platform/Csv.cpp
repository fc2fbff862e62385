#include "platform/Csv.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace korvelin {

std::string ShortestInputNumber(double x) {
  if (!std::isfinite(x)) return std::string();
  if (x == 0) return "0";  // negative zero included
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

std::string ShortestNumber(double x) {
  std::string text = ShortestInputNumber(x);
  if (!text.empty() && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvRow(const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) row += ',';
    row += CsvField(fields[i]);
  }
  row += kCsvLineEnd;
  return row;
}

std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text, std::string& error) {
  std::vector<CsvRecord> records;
  std::size_t i = 0;
  long line = 1;
  while (i < text.size()) {
    // Skip empty lines.
    if (text[i] == '\n') { ++i; ++line; continue; }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') { i += 2; ++line; continue; }
    CsvRecord record;
    record.line = line;
    const std::size_t start = i;
    std::string field;
    bool quoted = false;
    for (;;) {
      if (i < text.size() && text[i] == '"' && field.empty() && !quoted) {
        quoted = true;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            error = "line " + std::to_string(record.line) + ": a quoted field is not closed";
            return std::nullopt;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
      }
      // After a field: a comma, a line end or the end of the text.
      const bool end = i >= text.size() || text[i] == '\n' ||
                       (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                       (text[i] == '\r' && i + 1 == text.size());
      if (end || text[i] == ',') {
        record.fields.push_back(std::move(field));
        field.clear();
        quoted = false;
        if (end) break;
        ++i;
        continue;
      }
      if (quoted || text[i] == '"') {
        error = "line " + std::to_string(line) + ": a quote stands inside a field";
        return std::nullopt;
      }
      field += text[i++];
    }
    std::size_t stop = i;
    record.text = text.substr(start, stop - start);
    if (i < text.size()) {
      if (text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace korvelin
