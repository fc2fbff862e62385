// The observation-file reader of a dated run on arbitrary bytes, for each
// unit of time step: the rows are keyed by `date` (or `step`), every date
// taken is the date of the step it gives, steps increase from row to row,
// values are finite; a refused file is explained.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "calibrate/Observations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  using namespace korvelin::calibrate;
  using namespace std::chrono;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* unit : {"Month", "Week", "Day"}) {
    const RunCalendar calendar{year_month_day{year{2020}, month{1}, day{31}}, unit};
    const ObservationsRead read = ParseObservations(text, "obs.csv", &calendar);
    if (!read.problems.empty()) {
      for (const SeriesProblem& p : read.problems) KORVELIN_FUZZ_CHECK(!p.message.empty());
      continue;
    }
    const Observations& obs = read.observations;
    KORVELIN_FUZZ_CHECK(!obs.points.empty());
    int previous = -1, line = 0;
    for (const Observation& p : obs.points) {
      KORVELIN_FUZZ_CHECK(p.quantity >= 0 && p.quantity < static_cast<int>(obs.quantities.size()));
      KORVELIN_FUZZ_CHECK(std::isfinite(p.value) && p.step >= 0);
      if (p.line != line) {
        KORVELIN_FUZZ_CHECK(p.step > previous && p.line > line);
        previous = p.step;
        line = p.line;
      }
      // The step's own date names the step again.
      const Date date = StepDate(calendar.start, calendar.Tstep, p.step);
      const DateStep back = StepOfDate(calendar.start, calendar.Tstep, date);
      KORVELIN_FUZZ_CHECK(back.exact && back.step == p.step);
    }
  }
  return 0;
}
