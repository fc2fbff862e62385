#pragma once
// File names and single-byte text files with CR LF line ends.
#include <string>
#include <vector>

namespace korvelin {

// Replace the text after the last dot of the final path component by `ext`
// (which includes its dot, ".res"), or append `ext` when there is none.
// The folder part is kept.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The folder part including its trailing '/', or "" for a bare name.
std::string ExtractFilePath(const std::string& path);
// The final path component.
std::string ExtractFileName(const std::string& path);
bool FileExists(const std::string& path);
// Both name one existing file (the same device and inode, through links
// and other names); false when either does not exist.
bool SameFile(const std::string& a, const std::string& b);
// Deletes the file when it exists; false when it existed and stayed.
bool DeleteFileIfExists(const std::string& path);

// Reads every line of a text file; accepts CR LF and LF, strips the line
// end. Throws FileError with the platform's message when it cannot be read.
std::vector<std::string> ReadTextLines(const std::string& path);
// The same, and whether the last line had its line end: a file that a
// killed program was writing may stop inside a line.
std::vector<std::string> ReadTextLines(const std::string& path, bool& lastLineEnded);

// The line end of every file the program writes.
inline constexpr const char* kCrLf = "\r\n";

}  // namespace korvelin
