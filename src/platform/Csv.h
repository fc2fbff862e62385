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
// The same row appended to `out`.
void AppendCsvRow(std::string& out, const std::vector<std::string>& fields);
// A record as CsvReader read it (CsvRecord::text), its bytes kept as they
// stand, followed by CR LF: a table that passes rows on unchanged (the
// merge of a sweep's parts) gives them to the letter.
void AppendCsvRecord(std::string& out, std::string_view text);

// One record of a CSV text as read: its fields (unquoted), its text without
// the line end, and the line on which it starts (from 1).
struct CsvRecord {
  std::vector<std::string> fields;
  std::string_view text;
  long line = 0;
};

// The one reader of every table the program takes from outside (step
// series, scenario tables, sweep tables to merge), record by record, so
// that a table of any length is read in the memory of one record:
// - a UTF-8 byte order mark before the first record is skipped;
// - the separator is ',' with the decimal point, or ';' with the decimal
//   comma when the first line holds ';' and no ',' (as spreadsheets in many
//   countries save);
// - fields are quoted as RFC 4180 says ('"' around, an inner '"' doubled;
//   a quoted field may hold the separator, CR and LF);
// - records end with CR LF or LF; empty lines are skipped;
// - a last record without its line end is read, and LastRecordCut() tells
//   it: a file whose writer was killed may stop inside a row.
class CsvReader {
 public:
  // `text` must outlive the reader.
  explicit CsvReader(std::string_view text);
  // A reader of a table whose separator is known, from `offset` (a record
  // found before by offset() and line()).
  CsvReader(std::string_view text, char separator, std::size_t offset, long line)
      : text_(text), i_(offset), line_(line), separator_(separator) {}
  char separator() const { return separator_; }
  // The decimal separator of the table's numbers: '.' or ','.
  char decimal() const { return separator_ == ';' ? ',' : '.'; }
  // The next record into `record` (its fields' room reused): true when one
  // was read; false at the end of the text, or with `error` set when a
  // quoted field is not closed or a quote stands inside an unquoted field.
  bool Next(CsvRecord& record, std::string& error);
  // The last record read had no line end.
  bool LastRecordCut() const { return cut_; }
  // After a failed Next: the line of the fault and what it is, without the
  // "line N: " that `error` starts with.
  long errorLine() const { return errorLine_; }
  const std::string& reason() const { return reason_; }
  // The offset of the next record in the text, and a reader that starts
  // there (for going back to a record found before).
  std::size_t offset() const { return i_; }
  long line() const { return line_; }
  void Seek(std::size_t offset, long line) {
    i_ = offset;
    line_ = line;
    cut_ = false;
  }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
  long line_ = 1;
  char separator_ = ',';
  bool cut_ = false;
  long errorLine_ = 0;
  std::string reason_;
};

// Every record of `text` (through CsvReader). Gives nothing and sets
// `error` as CsvReader::Next does.
std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text, std::string& error);

// The first byte of `text` that is no text (a control character other than
// tab, CR and LF, or DEL): its line and column (from 1), or false.
bool FindBinaryByte(std::string_view text, long& line, long& column);

// A count with thousands grouped by ',', as messages write large counts:
// "9,999,635".
std::string GroupedCount(long long n);

}  // namespace korvelin
