#pragma once
// The Input page's default data set, as it reaches the data module when the
// user saves the page without changing a field.
#include "data/InputData.h"

namespace korvelin {

// Fills the inputs of season 1 with the initial contents of the Input
// page's fields, with one season, a drainage system (Kd = 1), the unit
// "Month", no rotation and no farmers' responses. The titles are emptied;
// season 2 and the working state (file names, counters, series) are left
// as they are.
void SetInputDefaults(InputData& d);

}  // namespace korvelin
