#pragma once
// Files that replace a user's file: written beside it under a temporary name,
// flushed to the disk and renamed over it, so that a full disk, a lost
// network folder or a killed program leaves either the old file or the new
// one, never a cut file.
#include <string>
#include <string_view>

namespace korvelin {

// Creates `path`, or replaces it, with exactly `bytes`. A symbolic link is
// followed (the file it points to is replaced, the link stays); the
// permissions of a file that existed are kept. Where the folder is not
// writable but the file is, the file is written in place (there is no other
// way). On failure the old file is as it was, no temporary file is left, and
// FileError says "<path>: <the system's reason>".
void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace korvelin
