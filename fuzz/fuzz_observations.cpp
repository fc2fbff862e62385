// The observation-file reader of the calibration on arbitrary bytes: a
// file it takes names observable quantities once each and holds at least
// one finite value, its points in row order with increasing steps from 0,
// each within its columns; checked against a run of 12 steps, a point
// beyond it is a problem. A refused file is explained.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "calibrate/Observations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  using namespace korvelin::calibrate;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ObservationsRead read = ParseObservations(text, "obs.csv");
  if (!read.problems.empty()) {
    for (const SeriesProblem& p : read.problems) KORVELIN_FUZZ_CHECK(!p.message.empty());
    // Twenty listed, the rest counted in one closing line.
    KORVELIN_FUZZ_CHECK(read.problems.size() <= kMaxSeriesProblems + 1);
    return 0;
  }
  const Observations& obs = read.observations;
  KORVELIN_FUZZ_CHECK(!obs.points.empty());
  std::set<std::string> names;
  for (const std::string& q : obs.quantities) {
    KORVELIN_FUZZ_CHECK(IsObservable(q));
    KORVELIN_FUZZ_CHECK(names.insert(q).second);
  }
  int previous = -1, line = 0;
  for (const Observation& p : obs.points) {
    KORVELIN_FUZZ_CHECK(p.quantity >= 0 && p.quantity < static_cast<int>(obs.quantities.size()));
    KORVELIN_FUZZ_CHECK(std::isfinite(p.value) && p.step >= 0);
    if (p.line != line) {
      KORVELIN_FUZZ_CHECK(p.step > previous && p.line > line);
      previous = p.step;
      line = p.line;
    }
  }
  const bool beyond = obs.lastStep() > 12;
  KORVELIN_FUZZ_CHECK(CheckObservations(obs, 12, "obs.csv").empty() == !beyond);
  KORVELIN_FUZZ_CHECK(CheckObservations(obs, 12, "obs.csv").size() <= kMaxSeriesProblems + 1);
  return 0;
}
