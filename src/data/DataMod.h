#pragma once
// TDataMod: the object the fronts share. It is the input data set (an
// InputData), named by FileName, the input file it was read from or saved
// in. The engine and the checks read the inputs; where a series run from
// them stands (RunCounters) is kept by the run and its front, next to the
// data set; the output side keeps its group in a GroupView of its own.
#include <array>
#include <string>
#include <vector>

#include "data/InputData.h"

namespace korvelin {

class TDataMod : public InputData {
 public:
  TDataMod() { DataModuleCreate(); }

  // Creation handler: empties FileName; nothing else is initialised (every
  // field starts zero or empty).
  void DataModuleCreate() { FileName.clear(); }

  // The input file (see InputFile.cpp). WriteInputFile creates or
  // overwrites `name` with the inputs (FileName stays as it is);
  // ReadInputFile reads the file named by FileName.
  // Both add the message for a file that cannot be opened to `messages`
  // and return false; a malformed or short file throws FileError.
  // ReadInputFile also adds the note on an older file without a time unit,
  // before anything it throws: the front shows `messages` first.
  bool WriteInputFile(const std::string& name, std::vector<std::string>& messages) const;
  bool ReadInputFile(std::vector<std::string>& messages);

  // The input file of the data set.
  std::string FileName;
};

}  // namespace korvelin
