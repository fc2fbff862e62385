#include "data/FileKind.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Errors.h"

namespace korvelin {

namespace {

// Line `index` (from 0) of `text`, without its line end; nothing when the
// text has fewer lines.
bool NthLine(std::string_view text, int index, std::string_view& line) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
  if (start > text.size()) return false;
  const std::size_t end = text.find('\n', start);
  line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

FileKind FileKindOfText(std::string_view head) {
  std::string_view line;
  if (NthLine(head, 0, line) && StartsWith(line, kResultFirstLine)) return FileKind::kResult;
  if (NthLine(head, 2, line) && StartsWith(line, kInputThirdLine)) return FileKind::kInput;
  return FileKind::kOther;
}

FileKind FileKindOf(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw FileError(path + ": Is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError(path + ": " + std::strerror(errno));
  // Two titles and the third line: the titles are at most a few hundred
  // characters in any file the program writes.
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (in.bad()) throw FileError(path + ": " + std::strerror(errno));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return FileKindOfText(head);
}

}  // namespace korvelin
