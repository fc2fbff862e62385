#pragma once
// The two message lists of a run: Error.lst (written by FullCheck before
// every step) and Warning.lst (written by the engine during every step).
// Both live in one list folder, the program's start-up folder; "" means the
// current working folder, where the lists are read by their bare names.
#include <string>
#include <vector>

#include "data/DataMod.h"

namespace korvelin {

inline constexpr const char* kErrorListName = "Error.lst";
inline constexpr const char* kWarningListName = "Warning.lst";

inline constexpr const char* kWarningListHeader = " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:";

// The whole Warning.lst of an engine call: its header and the call's lines.
std::vector<std::string> WarningList(const std::vector<std::string>& warnings);
// Writes a list file whole (CR LF after every line), replacing the old one;
// throws FileError naming the file when it cannot be written.
void WriteListFile(const std::string& path, const std::vector<std::string>& lines);

// The path of a list file in `listFolder` ("" gives the bare name).
std::string ListFilePath(const std::string& listFolder, const std::string& name);

// Read Error.lst into data.ErrorLines. A list of more than two lines holds
// errors: then ErrorLines becomes the whole file, `count` its line count, and
// the result is true. Otherwise ErrorLines and `count` keep what they held.
// A list that cannot be read throws FileError.
bool LoadErrorList(TDataMod& data, const std::string& listFolder, int& count);
// The same for Warning.lst and data.WarningLines.
bool LoadWarningList(TDataMod& data, const std::string& listFolder, int& count);

}  // namespace korvelin
