#pragma once
// Which of the program's files a file is, told by its content (a name's
// extension says little: other programs write ".inp" files too). The
// input file's first two lines are the user's titles and its third line
// is fixed; the result file's first line is fixed. The desktop's MIME
// types (share/mime/korvelin.xml) look for the same texts.
#include <string>
#include <string_view>

namespace korvelin {

enum class FileKind { kInput, kResult, kOther };

// The fixed texts the input file writer and the result file writer put
// there.
inline constexpr std::string_view kInputThirdLine = "1.      Area    Nm      Kd      Tst";
inline constexpr std::string_view kResultFirstLine =
    " VANDREL: A predictive computation method for soil and groundwater,";

// The kind of a file whose first bytes are `head` (CR LF or LF lines).
FileKind FileKindOfText(std::string_view head);

// Reads the start of the file. Throws FileError "<path>: <reason>" when
// it cannot be read.
FileKind FileKindOf(const std::string& path);

}  // namespace korvelin
