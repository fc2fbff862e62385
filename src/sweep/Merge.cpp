#include "sweep/Merge.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "platform/Csv.h"

namespace korvelin::sweep {

namespace {

bool WholeNumber(const std::string& text, std::int64_t& out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && out >= 1;
}

}  // namespace

std::string MergeTables(const std::vector<TablePart>& parts, std::string& merged) {
  if (parts.empty()) return "no parts to merge";
  std::string header, sweep;
  std::int64_t total = 0;
  std::vector<std::string> rows;  // by scenario number - 1
  std::vector<std::string> from;  // the part each row came from
  for (const TablePart& part : parts) {
    std::string why;
    const auto records = ParseCsv(part.text, why);
    if (!records) return part.name + ": " + why;
    if (records->empty()) return part.name + ": no header; not a sweep table";
    const CsvRecord& head = records->front();
    if (head.fields.size() < 3 || head.fields[0] != "scenario" || head.fields[1] != "scenarios" ||
        head.fields[2] != "sweep")
      return part.name + ": the header does not start with scenario,scenarios,sweep; not a sweep table";
    if (header.empty()) {
      header = std::string(head.text);
    } else if (head.text != header) {
      return part.name + ": its columns differ from those of " + parts.front().name +
             "; parts of different sweeps";
    }
    for (std::size_t r = 1; r < records->size(); ++r) {
      const CsvRecord& rec = (*records)[r];
      const std::string where = part.name + ", line " + std::to_string(rec.line) + ": ";
      if (rec.fields.size() != head.fields.size())
        return where + std::to_string(rec.fields.size()) + " cells for " +
               std::to_string(head.fields.size()) + " columns";
      std::int64_t number = 0, count = 0;
      if (!WholeNumber(rec.fields[0], number) || !WholeNumber(rec.fields[1], count) ||
          number > count)
        return where + "no scenario number within its total";
      if (sweep.empty()) {
        sweep = rec.fields[2];
        total = count;
        if (total > 100'000'000) return where + "more scenarios than a merge can hold";
        rows.assign(static_cast<std::size_t>(total), std::string());
        from.assign(static_cast<std::size_t>(total), std::string());
      } else if (rec.fields[2] != sweep) {
        return where + "sweep " + rec.fields[2] + " is not sweep " + sweep +
               "; parts of different sweeps";
      } else if (count != total) {
        return where + "a total of " + std::to_string(count) + " scenarios, not " +
               std::to_string(total);
      }
      auto& slot = rows[static_cast<std::size_t>(number - 1)];
      if (!slot.empty())
        return where + "scenario " + std::to_string(number) + " is given twice (also in " +
               from[static_cast<std::size_t>(number - 1)] + ")";
      slot = std::string(rec.text);
      from[static_cast<std::size_t>(number - 1)] = part.name;
    }
  }
  if (sweep.empty()) return "the parts hold no scenarios";
  std::string missing;
  int shown = 0;
  std::int64_t absent = 0;
  for (std::int64_t n = 1; n <= total; ++n)
    if (rows[static_cast<std::size_t>(n - 1)].empty()) {
      ++absent;
      if (shown < 10) {
        missing += (shown ? ", " : "") + std::to_string(n);
        ++shown;
      }
    }
  if (absent > 0)
    return std::to_string(absent) + " of " + std::to_string(total) +
           " scenarios missing: " + missing + (absent > shown ? ", ..." : "");
  merged = header + "\r\n";
  for (const std::string& row : rows) merged += row + "\r\n";
  return "";
}

}  // namespace korvelin::sweep
