// The loaders of Error.lst and Warning.lst on arbitrary bytes. A list is
// present exactly when it has more than two lines; then the lines held are
// the file's lines and the count is their number; otherwise the lines and
// the count held before stay untouched.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "checks/ListFiles.h"
#include "platform/Errors.h"

namespace {

// The lines of the bytes as the program reads text files: LF ends a line,
// one CR before it is dropped, a last line without LF still counts.
size_t LineCountOf(const uint8_t* data, size_t size) {
  size_t lines = 0;
  bool open = false;
  for (size_t i = 0; i < size; ++i) {
    open = data[i] != '\n';
    if (!open) ++lines;
  }
  return lines + (open ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  const std::string folder = fuzz::ScratchFolder().string();
  fuzz::WriteScratchFile(kErrorListName, data, size);
  fuzz::WriteScratchFile(kWarningListName, data, size);
  const size_t expected = LineCountOf(data, size);

  const std::vector<std::string> before = {"held before"};
  std::vector<std::string> errorLines = before, warningLines = before;
  int errors = -7, warnings = -7;
  bool errorsPresent = false, warningsPresent = false;
  try {
    errorsPresent = LoadErrorList(errorLines, folder, errors);
    warningsPresent = LoadWarningList(warningLines, folder + "/", warnings);
  } catch (const FileError&) {
    std::abort();  // the file is there: reading it must not fail
  }
  KORVELIN_FUZZ_CHECK(errorsPresent == (expected > 2));
  KORVELIN_FUZZ_CHECK(warningsPresent == errorsPresent);
  if (errorsPresent) {
    KORVELIN_FUZZ_CHECK(errors == static_cast<int>(expected) && warnings == errors);
    KORVELIN_FUZZ_CHECK(errorLines.size() == expected && warningLines == errorLines);
  } else {
    KORVELIN_FUZZ_CHECK(errors == -7 && warnings == -7);
    KORVELIN_FUZZ_CHECK(errorLines == before && warningLines == before);
  }
  return 0;
}
