// The reader of step series that may carry dates (keyed by `date`, or by
// step with each step's date in a last column `date`) on arbitrary bytes,
// for a dated run of 12 steps of each unit and for a run without a start:
// the problems stay few and are explained; a series read without problems
// has strictly increasing steps, one value slot per column, finite values,
// and the file saved for the dated run (each step's date last) reads back
// to the same series, with the start and without it.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "run/DatedSeries.h"
#include "run/StepSeries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  using namespace std::chrono;
  constexpr int kSteps = 12;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<Date> start = Date{year{2024}, month{1}, day{15}};
  for (const char* unit : {"Month", "Week", "Day"}) {
    for (const std::optional<Date>& at : {start, std::optional<Date>()}) {
      const SeriesRead read = ParseDatedOrSteppedSeries(text, "s.csv", kSteps, at, unit);
      KORVELIN_FUZZ_CHECK(read.problems.size() <= kMaxSeriesProblems + 2);
      for (const SeriesProblem& p : read.problems) KORVELIN_FUZZ_CHECK(!p.message.empty());
      if (!read.problems.empty()) continue;
      const StepSeries& series = read.series;
      int previous = 0;
      for (const StepSeries::Row& row : series.rows) {
        KORVELIN_FUZZ_CHECK(row.step > previous);
        previous = row.step;
        KORVELIN_FUZZ_CHECK(row.values.size() == series.symbols.size());
        for (const auto& v : row.values) KORVELIN_FUZZ_CHECK(!v || std::isfinite(*v));
      }
      const std::string saved = DatedStepSeriesCsv(series, start, unit);
      for (const std::optional<Date>& again : {start, std::optional<Date>()}) {
        const SeriesRead back = ParseDatedOrSteppedSeries(saved, "back.csv", kSteps, again, unit);
        KORVELIN_FUZZ_CHECK(back.problems.empty());
        KORVELIN_FUZZ_CHECK(StepSeriesCsv(back.series) == StepSeriesCsv(series));
      }
    }
  }
  return 0;
}
