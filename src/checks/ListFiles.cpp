#include "checks/ListFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace korvelin {

std::string ListFilePath(const std::string& listFolder, const std::string& name) {
  if (listFolder.empty()) return name;
  if (listFolder.back() == '/') return listFolder + name;
  return listFolder + "/" + name;
}

std::vector<std::string> WarningList(const std::vector<std::string>& warnings) {
  std::vector<std::string> lines;
  lines.reserve(warnings.size() + 1);
  lines.emplace_back(kWarningListHeader);
  lines.insert(lines.end(), warnings.begin(), warnings.end());
  return lines;
}

void WriteListFile(const std::string& path, const std::vector<std::string>& lines) {
  // A list lives only until the program has read it back, so it needs no
  // flush to the disk; but every failure is one.
  std::string text;
  for (const auto& line : lines) text += line + kCrLf;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw FileError(path + ": " + std::strerror(errno));
  std::string_view rest(text);
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      throw FileError(path + ": " + std::strerror(error));
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) throw FileError(path + ": " + std::strerror(errno));
}

namespace {

// The header and its empty line alone mean an empty list; the lines held
// before stay in place for the window that still shows them.
bool LoadList(const std::string& path, LineSet& lines, int& count) {
  LineSet read = ReadTextLines(path);
  if (read.size() <= 2) return false;
  count = static_cast<int>(read.size());
  lines = std::move(read);
  return true;
}

}  // namespace

bool LoadErrorList(TDataMod& data, const std::string& listFolder, int& count) {
  return LoadList(ListFilePath(listFolder, kErrorListName), data.ErrorLines, count);
}

bool LoadWarningList(TDataMod& data, const std::string& listFolder, int& count) {
  return LoadList(ListFilePath(listFolder, kWarningListName), data.WarningLines, count);
}

}  // namespace korvelin
