#pragma once
// The input file as text, for fronts that hand a data set from memory to a
// run exactly as a run of the written file would read it (the sweeps).
#include <istream>
#include <string>
#include <vector>

#include "data/InputData.h"

namespace korvelin {

// The bytes TDataMod::WriteInputFile writes for `dm`.
std::string InputFileText(const InputData& dm);

// Reads an input file's text into `dm` as TDataMod::ReadInputFile reads the
// file named `name`: the same values, the same FileError texts (naming
// `name`), the same drainage inputs kept without drains, the same note in
// `messages` on an older file without a time unit.
void ReadInputText(InputData& dm, std::istream& in, const std::string& name,
                   std::vector<std::string>& messages);

}  // namespace korvelin
