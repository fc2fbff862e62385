#pragma once
// CSV as the sweep table and its scenario tables need it: ',' and '.'
// always, whatever the separator in force, CR LF after every record, fields
// quoted as RFC 4180 says where they hold a comma, a quote or a line end.
// (To be merged with the CSV export's platform/Csv.h, which writes numbers
// and fields the same way.)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::sweep {

// The shortest text with '.' that reads back to the same double (no
// exponent where the plain form is as short); "" for a value that is not
// finite, which the table shows as not applicable.
std::string ShortestNumber(double x);

// Appends `field`, quoted when it must be.
void AppendCsvField(std::string& out, std::string_view field);

struct CsvRecord {
  std::vector<std::string> fields;
  std::string_view text;  // the record as it stands in the input, without its line end
  long line = 0;          // the line on which it starts (from 1)
};

// Splits `text` into records (CR LF or LF; quoted fields may hold both).
// Gives nothing and sets `error` when a quoted field is not closed or a
// quote stands inside an unquoted field. A last line without a line end is
// a record; empty lines are skipped.
std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text, std::string& error);

}  // namespace korvelin::sweep
