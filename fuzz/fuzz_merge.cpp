// The merge of sweep tables on arbitrary bytes, cut into up to four parts at
// each form feed: a merge it makes is one header and one whole CR LF row per
// scenario, numbered 1 to the total in order, and merging it alone gives it
// again; a refused merge is explained. Nothing it holds grows with the
// total a part claims.
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Csv.h"
#include "sweep/Merge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  using namespace korvelin::sweep;
  const std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<TablePart> parts;
  for (std::size_t start = 0; parts.size() < 4;) {
    const std::size_t end = all.find('\f', start);
    parts.push_back({"p" + std::to_string(parts.size() + 1) + ".csv",
                     all.substr(start, end == std::string::npos ? end : end - start)});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string merged;
  const std::string why = MergeTables(parts, merged);
  if (!why.empty()) {
    KORVELIN_FUZZ_CHECK(merged.empty());
    return 0;
  }
  KORVELIN_FUZZ_CHECK(merged.size() >= 2 && merged.compare(merged.size() - 2, 2, "\r\n") == 0);
  CsvReader reader(merged);
  CsvRecord rec;
  std::string error;
  KORVELIN_FUZZ_CHECK(reader.Next(rec, error));
  const std::size_t columns = rec.fields.size();
  std::int64_t expect = 1;
  while (reader.Next(rec, error)) {
    KORVELIN_FUZZ_CHECK(!reader.LastRecordCut() && rec.fields.size() == columns);
    std::int64_t number = 0;
    const std::string& f = rec.fields[0];
    std::from_chars(f.data(), f.data() + f.size(), number);
    KORVELIN_FUZZ_CHECK(number == expect);
    ++expect;
  }
  KORVELIN_FUZZ_CHECK(error.empty() && expect > 1);
  std::string again;
  KORVELIN_FUZZ_CHECK(MergeTables({{"m.csv", merged}}, again).empty() && again == merged);
  return 0;
}
