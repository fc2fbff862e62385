#include "checks/ListFiles.h"

#include "platform/Files.h"

namespace korvelin {

std::string ListFilePath(const std::string& listFolder, const std::string& name) {
  if (listFolder.empty()) return name;
  if (listFolder.back() == '/') return listFolder + name;
  return listFolder + "/" + name;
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
