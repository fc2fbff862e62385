#pragma once
// Rules of the data set that every front applies alike: the land-use sum and
// which inputs do not apply (stored as -1) given the inputs they depend on.
#include <array>
#include <string_view>

#include "data/DataMod.h"

namespace korvelin {

// The land-use sum A + B of the irrigated land, an A or B of -1 (not
// applicable) counting as absent land.
inline double LandUseSum(double A, double B) {
  if (A == -1) return B;
  if (B == -1) return A;
  return A + B;
}

// Stores -1 (not applicable) in every input of season 1 that the input
// table marks so and that does not apply given A, B, Gw and Kd: the inputs
// of a land type that is absent or fully covered by the other irrigated
// type, the unirrigated land's inputs when the land-use sum covers
// everything, the well-water use Fw without pumping, and the drainage
// inputs without drains (InputSymbols.h). What the Input page stores when
// the user saves; the step series applies the same after each row.
void SetNotApplicable(TDataMod& dm);

}  // namespace korvelin
