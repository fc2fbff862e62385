/*
 * Turns numbers and fields into CSV text and reads such text back. CsvRow builds on AppendCsvRow,
 * which quotes through CsvField, while AppendCsvRecord adds text that is already a finished
 * record. For reading, the CsvReader constructor settles the starting offset and the separator,
 * then each successful Next moves the shared offset and line past one record. ParseCsv runs that
 * loop to the end of the text.
 */
#include "platform/Csv.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace korvelin {

std::string ShortestInputNumber(double x) {
  if (!std::isfinite(x)) return std::string();
  if (x == 0) return "0";  // negative zero included
  // The shortest form of a double needs at most 24 characters, so the conversion cannot run out of
  // room and its error code is not looked at.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

std::string ShortestNumber(double x) {
  std::string text = ShortestInputNumber(x);
  // "3" becomes "3.0", while "1e-05" already reads as a real and stays. The empty text of a value
  // that is not finite must stay empty.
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

void AppendCsvRow(std::string& out, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += CsvField(fields[i]);
  }
  out += kCsvLineEnd;
}

std::string CsvRow(const std::vector<std::string>& fields) {
  std::string row;
  AppendCsvRow(row, fields);
  return row;
}

void AppendCsvRecord(std::string& out, std::string_view text) {
  out += text;
  out += kCsvLineEnd;
}

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text_.size() >= 3 && text_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
  std::size_t end = text_.find('\n', i_);
  const std::string_view first = text_.substr(i_, end == std::string_view::npos ? end : end - i_);
  // A first line "a;b" selects ';', but "a;b,c" keeps ','. Quotes are not considered here.
  if (first.find(';') != std::string_view::npos && first.find(',') == std::string_view::npos)
    separator_ = ';';
}

// Both the end of the text and a fault return false, and `error` is written only for a fault, so
// it must be empty beforehand to tell them apart.
bool CsvReader::Next(CsvRecord& record, std::string& error) {
  const std::string_view text = text_;
  std::size_t& i = i_;
  long& line = line_;
  // Skip empty lines.
  while (i < text.size()) {
    if (text[i] == '\n') { ++i; ++line; continue; }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') { i += 2; ++line; continue; }
    break;
  }
  if (i >= text.size()) return false;
  record.line = line;
  std::size_t used = 0;  // fields of `record` filled, their room kept
  auto field = [&]() -> std::string& {
    if (used == record.fields.size()) record.fields.emplace_back();
    std::string& f = record.fields[used];
    return f;
  };
  const std::size_t start = i;
  std::string* current = &field();
  current->clear();
  bool quoted = false;
  for (;;) {
    if (i < text.size() && text[i] == '"' && current->empty() && !quoted) {
      quoted = true;
      ++i;
      for (;;) {
        if (i >= text.size()) {
          // The search for the closing quote has run to the end of the text, so the record's first
          // line is reported instead of the current one.
          errorLine_ = record.line;
          reason_ = "a quoted field is not closed";
          error = "line " + std::to_string(errorLine_) + ": " + reason_;
          return false;
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            *current += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // The run up to the next quote at once: a long field is copied in one go.
        std::size_t q = text.find('"', i);
        if (q == std::string_view::npos) q = text.size();
        for (std::size_t k = i; k < q; ++k)
          if (text[k] == '\n') ++line;
        current->append(text.substr(i, q - i));
        i = q;
      }
    }
    // After a field: a separator, a line end or the end of the text.
    const bool end = i >= text.size() || text[i] == '\n' ||
                     (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                     (text[i] == '\r' && i + 1 == text.size());
    if (end || text[i] == separator_) {
      ++used;
      quoted = false;
      if (end) break;
      ++i;
      // Adding a field may move the strings, so the pointer is taken anew. For "a," this also
      // makes the second, empty field before the end is seen.
      current = &field();
      current->clear();
      continue;
    }
    // `quoted` is still set after a closing quote, so "a"b is refused as well as a"b.
    if (quoted || text[i] == '"') {
      errorLine_ = line;
      reason_ = "a quote stands inside a field";
      error = "line " + std::to_string(errorLine_) + ": " + reason_;
      return false;
    }
    // The unquoted run up to the next separator, quote or line end.
    std::size_t k = i;
    while (k < text.size() && text[k] != separator_ && text[k] != '"' && text[k] != '\n' &&
           text[k] != '\r')
      ++k;
    // The run stops at a lone CR without moving; taking that one character keeps the loop
    // advancing.
    if (k == i) ++k;  // a CR inside a field
    current->append(text.substr(i, k - i));
    i = k;
  }
  // Drops fields left over from a longer record read before.
  record.fields.resize(used);
  record.text = text.substr(start, i - start);
  // Only a line feed clears this, so a text ending in a bare CR counts as cut.
  cut_ = true;
  if (i < text.size()) {
    if (text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') {
      ++i;
      cut_ = false;
    }
    ++line;
  }
  return true;
}

std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text, std::string& error) {
  std::vector<CsvRecord> records;
  CsvReader reader(text);
  // One record is reused and copied out each time; the copies' `text` still points into the
  // caller's text.
  CsvRecord record;
  while (reader.Next(record, error)) records.push_back(record);
  if (!error.empty()) return std::nullopt;
  return records;
}

bool FindBinaryByte(std::string_view text, long& line, long& column) {
  long l = 1;
  std::size_t lineStart = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, do not compare as below 0x20.
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c == '\n') {
      ++l;
      lineStart = k + 1;
      continue;
    }
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) {
      line = l;
      column = static_cast<long>(k - lineStart) + 1;
      return true;
    }
  }
  return false;
}

std::string GroupedCount(long long n) {
  const std::string digits = std::to_string(n < 0 ? 0 : n);
  std::string out;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // With 7 digits, commas go before k = 1 and k = 4, where 6 and 3 digits remain: 9,999,635.
    if (k && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

}  // namespace korvelin
