// TEMPORARY STUB, to be replaced by the frequency distribution writer.
#include "engine/Engine.h"

namespace korvelin {

void FrequencyDistribution(TEngine&, TDataMod&, double, double, double, int) {}  // TEMPORARY STUB

}  // namespace korvelin
