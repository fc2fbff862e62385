/*
 * Checks the parts one after the other against the first header and the first row's sweep and
 * total, then sorts the gathered rows by scenario number and looks for repeats and gaps before
 * writing anything. The rows are views into the parts' texts, so the parts must stay unchanged
 * until the merged text is built. The first problem found ends the merge with its message; an
 * empty string means success.
 */
#include "sweep/Merge.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/Csv.h"

namespace korvelin::sweep {

namespace {

// The whole text must be a number of 1 or more: "12x" leaves characters unread, "" and "+3" do not
// parse, and a value too large for 64 bits sets the error code.
bool WholeNumber(const std::string& text, std::int64_t& out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && out >= 1;
}

// A row found in a part: its scenario number, its text and its part.
struct FoundRow {
  std::int64_t number;
  std::string_view text;
  std::size_t part;
};

}  // namespace

std::string MergeTables(const std::vector<TablePart>& parts, std::string& merged) {
  if (parts.empty()) return "no parts to merge";
  std::string header, sweep;
  std::int64_t total = 0;
  // Only the rows the parts hold are kept (as views of the parts' texts):
  // the memory is that of the files, whatever total of scenarios they claim.
  std::vector<FoundRow> rows;
  CsvRecord rec;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const TablePart& part = parts[p];
    CsvReader reader(part.text);
    std::string why;
    if (!reader.Next(rec, why)) {
      if (!why.empty()) return part.name + ": " + why;
      return part.name + ": no header; not a sweep table";
    }
    // A copy, because the reads below reuse rec for the rows.
    const std::vector<std::string> head = rec.fields;
    if (head.size() < 3 || head[0] != "scenario" || head[1] != "scenarios" || head[2] != "sweep")
      return part.name + ": the header does not start with scenario,scenarios,sweep; not a sweep table";
    // Tested after the column names, so that a file of another kind is reported as such and not as
    // a stopped sweep.
    if (reader.LastRecordCut())
      return part.name + ": the file ends inside its header; its sweep was stopped before the "
                         "first row (run that shard again)";
    // The first part sets the header; later ones must match it character for character, quoting
    // included.
    if (header.empty()) {
      header = std::string(rec.text);
    } else if (rec.text != header) {
      return part.name + ": its columns differ from those of " + parts.front().name +
             "; parts of different sweeps";
    }
    while (reader.Next(rec, why)) {
      const std::string where = part.name + ", line " + std::to_string(rec.line) + ": ";
      // A sweep writes whole rows; a row without its line end is the one a
      // killed sweep or a full disk cut.
      if (reader.LastRecordCut())
        return where + "the last row is cut (the file ends inside it, as when its sweep was "
                       "killed or its disk was full); remove that row and run its scenario again";
      if (rec.fields.size() != head.size())
        return where + std::to_string(rec.fields.size()) + " cells for " +
               std::to_string(head.size()) + " columns";
      std::int64_t number = 0, count = 0;
      if (!WholeNumber(rec.fields[0], number) || !WholeNumber(rec.fields[1], count) ||
          number > count)
        return where + "no scenario number within its total";
      if (sweep.empty()) {
        sweep = rec.fields[2];
        total = count;
      } else if (rec.fields[2] != sweep) {
        return where + "sweep " + rec.fields[2] + " is not sweep " + sweep +
               "; parts of different sweeps";
      } else if (count != total) {
        return where + "a total of " + std::to_string(count) + " scenarios, not " +
               std::to_string(total);
      }
      rows.push_back({number, rec.text, p});
    }
    // Next also returns false at a plain end of the text; only a reason in `why` makes it a
    // failure. A part with a header and no rows passes.
    if (!why.empty()) return part.name + ": " + why;
  }
  if (sweep.empty()) return "the parts hold no scenarios";
  // Stable, so rows with equal numbers stay in the order of the parts and the message below blames
  // the later one.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const FoundRow& a, const FoundRow& b) { return a.number < b.number; });
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i].number == rows[i - 1].number)
      return parts[rows[i].part].name + ": scenario " + std::to_string(rows[i].number) +
             " is given twice (also in " + parts[rows[i - 1].part].name + ")";
  // Every number lies in 1..total and none repeats, so as many rows as the total means that none
  // is missing.
  const auto present = static_cast<std::int64_t>(rows.size());
  if (present < total) {
    // The first missing numbers, from the gaps between the sorted rows.
    std::string missing;
    int shown = 0;
    std::int64_t expect = 1;
    // The extra turn, with i past the last row, covers the gap up to the total. Rows 2 and 5 of 6:
    // the turns list 1, then 3 and 4, then 6. Listing stops at ten numbers.
    for (std::size_t i = 0; i <= rows.size() && shown < 10; ++i) {
      const std::int64_t upto = i < rows.size() ? rows[i].number : total + 1;
      for (; expect < upto && shown < 10; ++expect, ++shown)
        missing += (shown ? ", " : "") + std::to_string(expect);
      expect = upto + 1;
    }
    const std::int64_t absent = total - present;
    return std::to_string(absent) + " of " + std::to_string(total) +
           " scenarios missing: " + missing + (absent > shown ? ", ..." : "");
  }
  std::size_t size = header.size() + kCsvLineEnd.size();
  for (const FoundRow& r : rows) size += r.text.size() + kCsvLineEnd.size();
  // Not touched before this point, so a refused merge leaves the caller's text as it was.
  merged.clear();
  merged.reserve(size);
  AppendCsvRecord(merged, header);
  for (const FoundRow& r : rows) AppendCsvRecord(merged, r.text);
  return "";
}

}  // namespace korvelin::sweep
