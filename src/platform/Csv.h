#pragma once
// CSV for other programs (pandas, R, spreadsheets): the result-file export,
// the output-group table, the symbol list and the sweep tables all follow
// these conventions.
//
// - Fields are separated by ',' and numbers use '.', whatever the decimal
//   separator in force: a CSV file is read the same everywhere.
// - A field holding a comma, a quotation mark, a carriage return or a line
//   feed is quoted as RFC 4180 says (enclosed in '"', an inner '"' doubled);
//   every other field is written as it is.
// - Every row, the header included, ends with CR LF, like every other file
//   the program writes and as RFC 4180 says. pandas, R and the spreadsheets
//   read CR LF and LF alike.
// - A value that does not apply is an empty field, so that a numeric column
//   stays numeric (pandas reads it as NaN).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin {

// The line end of every CSV row.
inline constexpr std::string_view kCsvLineEnd = "\r\n";

// The shortest text that reads back to exactly `x` (std::to_chars without a
// precision, never the C locale): "0.81", "-1.5", "1e-05", "1.23e+20". The
// text always holds a '.' or an exponent ("3.0", not "3"), so that a column
// of whole numbers is still read as a column of reals. Negative zero is
// written "0.0", as the program's other files write it as zero. A value
// that is not finite gives the empty field (not applicable).
std::string ShortestNumber(double x);
// The same for an input's value as a user would type it: whole numbers
// without a point ("365", "0.05", "0"), so that a value of an integer input
// reads back as one.
std::string ShortestInputNumber(double x);

// One field: quoted when it holds ',', '"', CR or LF, as it is otherwise.
std::string CsvField(std::string_view text);

// The fields joined by ',' (each through CsvField), followed by CR LF.
std::string CsvRow(const std::vector<std::string>& fields);

// One record of a CSV text as read: its fields (unquoted), its text without
// the line end, and the line on which it starts (from 1).
struct CsvRecord {
  std::vector<std::string> fields;
  std::string_view text;
  long line = 0;
};
// Splits `text` into records (CR LF or LF; quoted fields may hold both).
// Gives nothing and sets `error` when a quoted field is not closed or a
// quote stands inside an unquoted field. A last line without a line end is
// a record; empty lines are skipped.
std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text, std::string& error);

}  // namespace korvelin
