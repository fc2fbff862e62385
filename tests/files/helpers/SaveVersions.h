#pragma once
// The two versions of an input file and a group file that the save loop
// writes in turn; the kill test builds the same to know their bytes.
#include <string>

#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "results/OutputSide.h"

namespace korvelin::files_test {

// Version 0 or 1 of the data set and of its group (read from `resultFile`).
inline bool PrepareVersion(TDataMod& dm, TOutputGroup& group, int version, const std::string& resultFile) {
  SetInputDefaults(dm);
  dm.Title1 = version == 0 ? "Version A" : "Version B, with a title of another length";
  dm.FileName = resultFile;
  return SelectOutputGroup(dm, group, *FindCategory(version == 0 ? "CrA" : "Cxf"));
}

// Saves both files of a version as the program does.
inline bool SaveVersion(TDataMod& dm, const TOutputGroup& group, const std::string& inputFile,
                        const std::string& groupFile) {
  return dm.WriteInputFile(inputFile) && WriteGroupFile(dm, group, groupFile);
}

}  // namespace korvelin::files_test
