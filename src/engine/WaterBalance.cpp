// TEMPORARY placeholder, replaced by the water balance in the next commit.
#include "engine/Engine.h"

namespace korvelin {

void WaterBalance(TEngine&, TDataMod&) {}
void LandEvaporation(TEngine&, TDataMod&) {}
void EvaporationAndRise(const TEngine&, double, double, double, double, double&, double&) {}
void IrrigationEfficiency(TEngine&, TDataMod&) {}

}  // namespace korvelin
