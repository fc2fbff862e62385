#pragma once
// Files from outside the program's own choosers: the command line, files
// dropped on the main window and the recent files (TMainForm's handlers in
// DesktopFiles.cpp); the messages they give.
#include <string>

namespace korvelin {

inline constexpr const char* kOneFileAtATime =
    "Please open one file at a time: an input file or a result file of this program.";

// A file of neither kind.
std::string ForeignFileMessage(const std::string& path);
// A file that cannot be read; `reason` is "<path>: <the system's reason>".
std::string UnreadableFileMessage(const std::string& reason);
// A recent file that has gone.
std::string GoneRecentFileMessage(const std::string& path);

}  // namespace korvelin
