#pragma once
// Rules of the data set that every front applies alike: the land-use sum and
// which inputs do not apply (stored as -1) given the inputs they depend on.
#include <array>
#include <string_view>

#include "data/InputData.h"

namespace korvelin {

// The land-use sum A + B of the irrigated land, an A or B of -1 (not
// applicable) counting as absent land.
inline double LandUseSum(double A, double B) {
  if (A == -1) return B;
  if (B == -1) return A;
  return A + B;
}

// The two edges of "a land type is there" at an area fraction of 0.001.
// The balances leave out a land type below it, so a fraction of exactly
// 0.001 still takes part in them; the step's end, the result file and the
// frequency distribution count a land type only above it, so that
// fraction is written as no land.
inline constexpr double kLandFractionEdge = 0.001;
inline bool AbsentFromBalances(double fraction) { return fraction < kLandFractionEdge; }
inline bool PresentInResults(double fraction) { return fraction > kLandFractionEdge; }
// The balances take a land type above 0.999 as covering the whole area.
inline bool CoversWholeArea(double fraction) { return fraction > 1 - kLandFractionEdge; }

// Stores -1 (not applicable) in every input of season 1 that the input
// table marks so and that does not apply given A, B, Gw and Kd: the inputs
// of a land type that is absent or fully covered by the other irrigated
// type, the unirrigated land's inputs when the land-use sum covers
// everything, the well-water use Fw without pumping, and the drainage
// inputs without drains (InputSymbols.h). What the Input page stores when
// the user saves; the step series applies the same after each row.
void SetNotApplicable(InputData& dm);

}  // namespace korvelin
