#pragma once
// The two message lists of a run: Error.lst (the input errors that refused
// a step) and Warning.lst (the runtime warnings of a step). This is the one
// place that knows their layout: every front that shows or keeps a list
// formats the run's messages here, and the fronts that keep list files
// write them here. The loaders read a list file back.
#include <string>
#include <vector>

#include "data/InputData.h"
#include "platform/Feedback.h"

namespace korvelin {

inline constexpr const char* kErrorListName = "Error.lst";
inline constexpr const char* kWarningListName = "Warning.lst";

inline constexpr const char* kErrorListHeader = " THE FOLLOWING ERRORS WERE FOUND IN THE INPUT FILE:";
inline constexpr const char* kWarningListHeader = " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:";

// The lines of Error.lst: the header, an empty line, then one line per
// error. A list of two lines holds no error.
std::vector<std::string> ErrorListLines(const RunMessages& errors);
// The lines of Warning.lst: the header, then the lines of every warning,
// each warning followed by an empty line (so that a list of the header
// alone holds none, and of three or more lines holds some).
std::vector<std::string> WarningListLines(const RunMessages& warnings);
// The warnings of several steps in one list: the header, then before the
// warnings of each step that has any the line " Time step N:".
std::vector<std::string> SeriesWarningListLines(const RunMessages& warnings);

// Writes Error.lst (Warning.lst) with the messages to `path`, whole
// (CR LF after every line), replacing the old list; throws FileError
// naming the file when it cannot be written.
void WriteErrorList(const std::string& path, const RunMessages& errors);
void WriteWarningList(const std::string& path, const RunMessages& warnings);

// The path of a list file in `listFolder` ("" gives the bare name).
std::string ListFilePath(const std::string& listFolder, const std::string& name);

// Read Error.lst into `lines`. A list of more than two lines holds errors:
// then `lines` becomes the whole file, `count` its line count, and the
// result is true. Otherwise `lines` and `count` keep what they held. A list
// that cannot be read throws FileError.
bool LoadErrorList(std::vector<std::string>& lines, const std::string& listFolder, int& count);
// The same for Warning.lst.
bool LoadWarningList(std::vector<std::string>& lines, const std::string& listFolder, int& count);

}  // namespace korvelin
