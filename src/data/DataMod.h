#pragma once
// TDataMod: the object the fronts share. It is the input data set (an
// InputData), the counters of the series run from it (RunCounters), and the
// output side's working state that the run control, the engine and the
// output side pass to each other. The engine and the checks take the inputs
// and the counters as what they are, read-only.
#include <array>
#include <string>
#include <vector>

#include "data/InputData.h"

namespace korvelin {

using DataSetR = std::vector<double>;            // one series
using DataSetVar = std::array<DataSetR, 8>;      // series 1..7 (index 0 unused)
using LineSet = std::vector<std::string>;        // the lines of a text file

class TDataMod : public InputData, public RunCounters {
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

  // --- fields, in their declared order (the inputs and the run counters
  // are the bases') ---
  std::string FileName;
  std::string GroupHeading1;
  std::string GroupHeading2;
  std::string GroupHeading3;
  std::string DataFromLine;
  DataSetVar Series;
  int SeriesLength = 0;
  LineSet Lines;
  LineSet ErrorLines;
  LineSet WarningLines;
  int LineCount = 0;
  bool GroupNotGraphable = false;

  std::array<std::string, 8> ValueSlots;             // 1..7, at most 12 characters each
  std::array<std::vector<std::string>, 8> SeriesTexts;  // 1..7, one text per table row
  int SeriesCount = 0;
  std::string GroupKey;                                // at most 7 characters
};

}  // namespace korvelin
