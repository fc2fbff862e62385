// The scenario-table reader on arbitrary bytes: a table it takes has at
// least one scenario and one column per varied input; every scenario's
// values read again from the kept text are values the input takes (finite,
// whole for whole-number inputs, a unit for Tstep), and the definition is
// the same when the table is read again. A refused table is explained.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "sweep/Scenarios.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  using namespace korvelin::sweep;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto plan = ScenarioPlan::FromTable(text, error);
  if (!plan) {
    KORVELIN_FUZZ_CHECK(!error.empty());
    return 0;
  }
  KORVELIN_FUZZ_CHECK(plan->count() >= 1 && !plan->inputs().empty());
  const std::int64_t count = plan->count();
  for (std::int64_t n : {std::int64_t{1}, count / 2 + 1, count, std::min<std::int64_t>(65, count)}) {
    const auto values = plan->Values(n);
    KORVELIN_FUZZ_CHECK(values.size() == plan->inputs().size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const InputSymbol& input = *plan->inputs()[i].input;
      if (input.kind == InputKind::kTimeStep) {
        KORVELIN_FUZZ_CHECK(values[i].text == "Month" || values[i].text == "Week" ||
                            values[i].text == "Day");
      } else {
        KORVELIN_FUZZ_CHECK(std::isfinite(values[i].number));
        if (input.kind != InputKind::kReal)
          KORVELIN_FUZZ_CHECK(values[i].number == std::floor(values[i].number));
      }
    }
  }
  std::string again;
  const auto second = ScenarioPlan::FromTable(text, again);
  KORVELIN_FUZZ_CHECK(second && second->Canonical() == plan->Canonical());
  return 0;
}
