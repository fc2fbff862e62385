// The date parser of --start, the dated series and observations on
// arbitrary bytes: a date taken is a real calendar date of years 1 to
// 9999 that IsoDate writes back as the same ten characters; a run from it
// that the date check lets start writes only dates that read back, in
// order, each found again as its step.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/StepDates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto date = ParseIsoDate(text);
  if (!date) return 0;
  KORVELIN_FUZZ_CHECK(date->ok());
  KORVELIN_FUZZ_CHECK(int(date->year()) >= 1 && int(date->year()) <= 9999);
  KORVELIN_FUZZ_CHECK(IsoDate(*date) == text);
  for (const char* unit : {"Month", "Week", "Day"}) {
    const Date start = StartOfFirstStep(unit, *date);
    KORVELIN_FUZZ_CHECK(start.ok());
    // A run the date check lets start writes only dates the readers take
    // again, in order, each found again as its step; one it refuses names
    // a date that cannot be written.
    for (long long steps : {1LL, 2LL, 13LL, 400LL}) {
      const std::string why = DatedRunRefusal(start, unit, steps);
      if (!why.empty()) {
        KORVELIN_FUZZ_CHECK(why.find("date that can be written") != std::string::npos);
        continue;
      }
      for (long long step = 0; step <= steps; ++step) {
        const Date d = StepDate(start, unit, step);
        KORVELIN_FUZZ_CHECK(ParseIsoDate(IsoDate(d)) == d);
        const DateStep back = StepOfDate(start, unit, d);
        KORVELIN_FUZZ_CHECK(back.exact && back.step == step);
        if (step > 0)
          KORVELIN_FUZZ_CHECK(std::chrono::sys_days(StepDate(start, unit, step - 1)) < std::chrono::sys_days(d));
      }
    }
  }
  return 0;
}
