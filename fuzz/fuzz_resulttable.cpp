// The CSV export of an arbitrary result file: the table is read whole, or
// up to a last block cut by a stopped run (with its message), or not at
// all. A table read whole has at least two rows of one value per column, rows
// numbered from 0, finite values; its CSV has a header and one CR LF row
// per block, every cell empty or a number that reads back to its value,
// after the step, the date of a dated run and "closed" of closed balances.
// A refused file is always explained.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "results/ResultTable.h"

namespace {
// The table as a front reads it: the messages shown in `dialogs`.
std::optional<korvelin::ResultTable> ReadResultTableInto(const std::string& path, korvelin::Dialogs& dialogs) {
  std::vector<std::string> messages;
  auto table = korvelin::ReadResultTable(path, messages);
  korvelin::ShowMessages(dialogs, messages);
  return table;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  const std::string res = fuzz::WriteScratchFile("table.res", data, size);
  for (char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    ScriptedDialogs dialogs;
    const auto table = ReadResultTableInto(res, dialogs);
    KORVELIN_FUZZ_CHECK(DecimalSeparator() == separator);
    if (!table) {
      KORVELIN_FUZZ_CHECK(dialogs.Messages().size() == 1);
      continue;
    }
    // A file whose last block was cut is read up to it, and says so.
    KORVELIN_FUZZ_CHECK(dialogs.events.size() <= 1);
    if (dialogs.events.empty()) {
      KORVELIN_FUZZ_CHECK(table->rows.size() >= 2);
    } else {
      KORVELIN_FUZZ_CHECK(dialogs.Messages()[0].find("ends early") != std::string::npos);
      KORVELIN_FUZZ_CHECK(!table->rows.empty());
    }
    const size_t columns = ResultTableColumns().size();
    for (size_t r = 0; r < table->rows.size(); ++r) {
      KORVELIN_FUZZ_CHECK(table->rows[r].step == static_cast<int>(r));
      KORVELIN_FUZZ_CHECK(table->rows[r].values.size() == columns);
      for (const auto& v : table->rows[r].values) KORVELIN_FUZZ_CHECK(!v || std::isfinite(*v));
    }
    const std::string csv = ResultTableCsv(*table);
    // After the step, a dated run's date and a closed run's "closed".
    const bool closed = table->balances == Balances::kClosed;
    size_t rows = 0, start = 0;
    for (size_t end; (end = csv.find("\r\n", start)) != std::string::npos; start = end + 2, ++rows) {
      const std::string row = csv.substr(start, end - start);
      size_t cell = row.find(',') + 1, c = 0;
      std::string lead = row.substr(0, cell);
      for (int k = 0; k < (table->start ? 1 : 0) + (closed ? 1 : 0); ++k) {
        const size_t next = row.find(',', cell);
        KORVELIN_FUZZ_CHECK(next != std::string::npos);
        lead += row.substr(cell, next + 1 - cell);
        cell = next + 1;
      }
      if (rows == 0) {
        KORVELIN_FUZZ_CHECK(lead == std::string("step,") + (table->start ? "date," : "") + (closed ? "balances," : ""));
        continue;
      }
      if (closed) KORVELIN_FUZZ_CHECK(lead.size() >= 7 && lead.compare(lead.size() - 7, 7, "closed,") == 0);
      for (; cell != 0 && cell <= row.size(); ++c) {
        const size_t next = row.find(',', cell);
        const std::string text = row.substr(cell, next == std::string::npos ? std::string::npos : next - cell);
        const auto& want = table->rows[rows - 1].values[c];
        KORVELIN_FUZZ_CHECK(text.empty() == !want);
        if (want) {
          double x = 0;
          const auto read = std::from_chars(text.data(), text.data() + text.size(), x);
          KORVELIN_FUZZ_CHECK(read.ptr == text.data() + text.size() && x == *want);
        }
        cell = next == std::string::npos ? 0 : next + 1;
      }
      KORVELIN_FUZZ_CHECK(c == columns);
    }
    KORVELIN_FUZZ_CHECK(start == csv.size() && rows == table->rows.size() + 1);
  }
  SetDecimalSeparator('.');
  return 0;
}
