/*
 * Ties each option of the Output page to the fields it extracts and the table it builds, and looks
 * options up by group key.
 */
#include "results/OutputGroup.h"

#include "data/InputData.h"

namespace korvelin {

// Zs and Dw are extracted with the fields of Gd, and EaU with those of FfA, so extractionKey and
// tableKey may differ. The percent flag is set for FfA and A, the same keys whose values
// ReadGroupFile multiplies by 100; a change to one needs the other.
const std::array<OutputCategory, 12> kOutputCategories = {{
    {"RadioButton1", " Soil salinities rootzone           ", "CrA", "CrA", "CrA", false, false, false},
    {"RadioButton2", "Other salinities               ", "Cxf", "Cxf", "Cxf", false, false, false},
    {"RadioButton3", "Salt storage at soil surface (Zs)", "Zs", "Gd", "Zs", false, false, false},
    {"RadioButton4", "Drain and well discharge     ", "Gd", "Gd", "Gd", false, false, false},
    {"RadioButton5", "Depth of the water table (Dw) ", "Dw", "Gd", "Dw", true, false, false},
    {"RadioButton6", "Percolation from the root zone      ", "LrA", "LrA", "LrA", false, false, false},
    {"RadioButton7", "Capillary rise into the rootzone     ", "RrA", "RrA", "RrA", false, false, false},
    {"RadioButton8", "Canal/field irrigation, bypass      ", "It", "It", "It", false, false, false},
    {"RadioButton9", "Irrigation efficiency/sufficiency ", "FfA", "FfA", "FfA", false, true, false},
    {"RadioButton10", "Actual evaporation fallow land ", "EaU", "FfA", "EaU", false, false, false},
    {"RadioButton11", "Crop area fractions", "A", "A", "A", false, true, false},
    {"RadioButton13", "See the frequency of salinity       ", "", "", "", false, false, true},
}};

const OutputCategory* FindCategory(std::string_view groupKey) {
  // Without this check an empty key would match the frequency option, which has no group.
  if (groupKey.empty()) return nullptr;
  for (const auto& c : kOutputCategories)
    if (groupKey == c.groupKey) return &c;
  return nullptr;
}

std::string GroupKeyList() {
  std::string keys;
  for (const auto& c : kOutputCategories) {
    if (*c.groupKey == '\0') continue;  // the frequency option has no group
    if (!keys.empty()) keys += ' ';
    keys += c.groupKey;
  }
  return keys;
}

// The fallback applies only until the group has a unit of its own; the data set is never written.
std::string GroupTimeUnit(const InputData& in, const TOutputGroup& group) {
  return group.Tstep.empty() ? in.Tstep : group.Tstep;
}

}  // namespace korvelin
