/*
 * Runs QuickCheckMessages on the default data set with one change per case and compares the
 * returned list exactly. An empty list means the data set passes, so the flag and the list of each
 * case must agree. The area sum is tested before the drain depth, and a wrong sum leaves the drain
 * message out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "checks/InputChecks.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"

namespace korvelin {
namespace {

const std::string kAreas = "The sum of areas A and B in season 1 must >= 0 and <= 1";
const std::string kDrains = "The drains must be in the transition zone:  Dr < Dd < Dr + Dx";

TEST(QuickCheck, MessagesAndResult) {
  struct Case {
    const char* name;
    std::function<void(TDataMod&)> change;
    bool passes;
    std::vector<std::string> messages;
  };
  // With the default Dr 0.6 and Dx 3 the transition zone ends at 3.6. Both bounds are excluded: Dd
  // 0.6 and 3.6 fail, 3.59 passes. With Kd 0 the depth is not tested.
  const Case cases[] = {
      {"defaults", [](TDataMod&) {}, true, {}},
      // The plain sum is tested here: a -1 for "not applicable" counts.
      {"A -1 and B 0.5", [](TDataMod& d) { d.A[1] = -1; d.B[1] = 0.5; }, false, {kAreas}},
      // Areas and drains both wrong: the check stops after the area message.
      {"A 0.6 and B 0.5 with drains in the root zone",
       [](TDataMod& d) { d.A[1] = 0.6; d.B[1] = 0.5; d.Dd = 0.3; }, false, {kAreas}},
      {"A and B filling the area", [](TDataMod& d) { d.A[1] = 0.75; d.B[1] = 0.25; }, true, {}},
      {"drains at the bottom of the root zone", [](TDataMod& d) { d.Dd = d.Dr; }, false,
       {kDrains}},
      {"drains at the bottom of the transition zone", [](TDataMod& d) { d.Dd = 3.6; }, false,
       {kDrains}},
      {"drains just inside", [](TDataMod& d) { d.Dd = 3.59; }, true, {}},
      {"no drainage system", [](TDataMod& d) { d.Kd = 0; d.Dd = 0.6; }, true, {}},
  };
  // Each case starts from a newly filled data set, so no change reaches the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDataMod data;
    SetInputDefaults(data);
    c.change(data);
    const auto messages = QuickCheckMessages(data);
    EXPECT_EQ(messages.empty(), c.passes);
    EXPECT_EQ(messages, c.messages);
  }
}

}  // namespace
}  // namespace korvelin
