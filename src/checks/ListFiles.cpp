/*
 * Lays out a run's messages as the lines of an error or warning list, and moves such lists to and
 * from disk. A writer builds all lines, joins them into one text and hands that over in a single
 * call, so the layout is complete before the file is touched. The writers take a finished path,
 * while the loaders build theirs from a folder and share one test for an empty list.
 */
#include "checks/ListFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace korvelin {

std::string ListFilePath(const std::string& listFolder, const std::string& name) {
  // This test must come first, because back() on an empty string is undefined. "out" and "out/"
  // both give "out/Error.lst".
  if (listFolder.empty()) return name;
  if (listFolder.back() == '/') return listFolder + name;
  return listFolder + "/" + name;
}

std::vector<std::string> ErrorListLines(const RunMessages& errors) {
  std::vector<std::string> lines{kErrorListHeader, ""};
  for (const auto& error : errors)
    for (auto line : MessageLines(error)) lines.emplace_back(line);
  return lines;
}

namespace {

void AppendWarning(const RunMessage& warning, std::vector<std::string>& lines) {
  for (auto line : MessageLines(warning)) lines.emplace_back(line);
  lines.emplace_back();
}

std::string ListText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + kCrLf;
  return text;
}

}  // namespace

std::vector<std::string> WarningListLines(const RunMessages& warnings) {
  std::vector<std::string> lines{kWarningListHeader};
  for (const auto& warning : warnings) AppendWarning(warning, lines);
  return lines;
}

std::vector<std::string> SeriesWarningListLines(const RunMessages& warnings) {
  std::vector<std::string> lines{kWarningListHeader};
  // No step counted from 0 equals -1, so the first warning gets its heading even at step 0.
  // Warnings must arrive grouped by step: steps 1, 2, 1 would give step 1 two headings.
  int step = -1;
  for (const auto& warning : warnings) {
    if (warning.step != step) {
      step = warning.step;
      lines.push_back(" Time step " + std::to_string(step) + ":");
    }
    AppendWarning(warning, lines);
  }
  return lines;
}

void WriteErrorList(const std::string& path, const RunMessages& errors) {
  WriteFileReplacing(path, ListText(ErrorListLines(errors)));
}

void WriteWarningList(const std::string& path, const RunMessages& warnings) {
  WriteFileReplacing(path, ListText(WarningListLines(warnings)));
}

namespace {

// The header and its empty line alone mean an empty list; the lines held
// before stay in place for the window that still shows them.
bool LoadList(const std::string& path, std::vector<std::string>& lines, int& count) {
  std::vector<std::string> read = ReadTextLines(path);
  if (read.size() <= 2) return false;
  // Counts the header and empty lines too, so a single one-line error gives 3. It is taken before
  // the move, which leaves `read` with unspecified contents.
  count = static_cast<int>(read.size());
  lines = std::move(read);
  return true;
}

}  // namespace

bool LoadErrorList(std::vector<std::string>& lines, const std::string& listFolder, int& count) {
  return LoadList(ListFilePath(listFolder, kErrorListName), lines, count);
}

bool LoadWarningList(std::vector<std::string>& lines, const std::string& listFolder, int& count) {
  return LoadList(ListFilePath(listFolder, kWarningListName), lines, count);
}

}  // namespace korvelin
