#include "data/DataMod.h"

namespace korvelin {

// Placeholder until the input file is written: reports failure.
bool TDataMod::WriteInputFile(const std::string&) { return false; }
bool TDataMod::ReadInputFile() { return false; }

}  // namespace korvelin
