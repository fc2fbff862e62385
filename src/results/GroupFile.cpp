// Text files of the Output page: the loader, group files (writer and
// reader), the frequency copy, and the save and open actions' core.
#include <algorithm>

#include "engine/ResultFormat.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "results/OutputSide.h"
#include "results/WholeBlocks.h"

namespace korvelin {
namespace {

std::string WithoutSpaces(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  return s;
}

// Writes `lines` with CR LF after each, replacing the file in one step so
// that a failed save leaves the previous file; false (its message added)
// when the file cannot be created or written.
bool WriteLines(const std::string& name, const std::vector<const std::string*>& lines,
                std::vector<std::string>& messages) {
  std::string text;
  for (const std::string* line : lines) {
    text += *line;
    text += kCrLf;
  }
  try {
    WriteFileReplacing(name, text);
  } catch (const FileWriteError& e) {
    if (!e.opened())
      messages.push_back(CouldNotOpenMessage(name));
    else
      messages.push_back("Error writing \"" + name + "\": " + e.reason());
    return false;
  }
  return true;
}

// Where the cells of a group-file row begin: after the row label, which is
// the step number between its leading spaces and four spaces (7 characters
// up to step 99, 8 from step 100). A row without a step number is read at
// the fixed 9 characters.
size_t CellsStart(const std::string& line) {
  size_t p = 0;
  while (p < line.size() && line[p] == ' ') ++p;
  size_t q = p;
  while (q < line.size() && line[q] >= '0' && line[q] <= '9') ++q;
  if (q == p) return 9;
  return q + 4;
}

int SeriesPerRow(const std::string& key) {
  static const std::pair<const char*, int> kCounts[] = {
      {"CrA", 4}, {"Cxf", 7}, {"Zs", 1}, {"Gd", 4}, {"Dw", 1}, {"LrA", 4},
      {"RrA", 4}, {"It", 5}, {"FfA", 5}, {"EaU", 1}, {"A", 3}};
  for (const auto& [k, n] : kCounts)
    if (key == k) return n;
  return 7;
}

}  // namespace

bool LoadTextFile(TOutputGroup& group, const std::string& name,
                  std::vector<std::string>& messages) {
  std::vector<std::string> lines;
  bool lastLineEnded = true;
  try {
    lines = ReadTextLines(name, lastLineEnded);
  } catch (const FileError&) {
    messages.push_back(CouldNotOpenMessage(name));
    return false;
  }
  // The 15th line of a result file is the step line of its first block.
  std::string unit;
  if (lines.size() >= 15) unit = result_format::StepLineUnit(lines[14]);
  // A result or frequency file of a stopped run is shown up to its last
  // whole block.
  if (LooksLikeResultFile(lines)) {
    const WholeBlocks whole = ResultFileWholeBlocks(lines, lastLineEnded);
    if (whole.cut) {
      lines.resize(whole.lines);
      messages.push_back(CutResultFileMessage(name, whole.blocks));
    }
  } else if (LooksLikeFrequencyFile(lines)) {
    const WholeBlocks whole = FrequencyFileWholeSections(lines, lastLineEnded);
    if (whole.cut) {
      lines.resize(whole.lines);
      messages.push_back(CutFrequencyFileMessage(name, whole.blocks));
    }
  }
  group.Lines = std::move(lines);
  group.LineCount = static_cast<int>(group.Lines.size());
  group.LinesHold = LinesContent::kTextFile;
  if (!unit.empty()) group.Tstep = unit;
  return true;
}

std::vector<std::string> GroupFileLines(const TOutputGroup& group) {
  std::vector<std::string> lines;
  if (group.LinesHold == LinesContent::kGroupFile) {
    // An opened group file is written again as it was read.
    const size_t count = std::min(group.Lines.size(), static_cast<size_t>(std::max(group.LineCount, 0)));
    lines.assign(group.Lines.begin(), group.Lines.begin() + count);
  } else {
    lines.push_back(group.DataFromLine);
    const size_t count =
        std::min(group.Lines.size(), static_cast<size_t>(std::max(group.SeriesLength, 0)) + 3);
    lines.insert(lines.end(), group.Lines.begin(), group.Lines.begin() + count);
    lines.push_back("#");
  }
  return lines;
}

bool WriteGroupFile(const TOutputGroup& group, const std::string& name,
                    std::vector<std::string>& messages) {
  const std::vector<std::string> lines = GroupFileLines(group);
  std::vector<const std::string*> refs;
  for (const auto& line : lines) refs.push_back(&line);
  return WriteLines(name, refs, messages);
}

bool WriteFrequencyCopy(const GroupView& group, const std::string& name,
                        std::vector<std::string>& messages) {
  std::vector<const std::string*> lines;
  const size_t count = std::min(group.Lines.size(), static_cast<size_t>(std::max(group.LineCount, 0)));
  for (size_t i = 0; i < count; ++i) lines.push_back(&group.Lines[i]);
  return WriteLines(name, lines, messages);
}

bool ReadGroupFile(const InputData& in, TOutputGroup& group, const std::string& name,
                   std::vector<std::string>& messages) {
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(name);
  } catch (const FileError&) {
    messages.push_back(CouldNotOpenMessage(name));
    return false;
  }
  group.LineCount = static_cast<int>(lines.size());
  if (lines.empty() || lines[0].compare(0, 7, "\"Data f") != 0) {
    messages.emplace_back(kNotGraphableMessage);
    group.GroupNotGraphable = true;
    return false;
  }
  group.GroupNotGraphable = false;
  if (lines.size() < 5) {
    messages.push_back("The group file \"" + name + "\" is incomplete: no group was read.");
    return false;
  }
  const int rows = static_cast<int>(lines.size()) - 5;
  const std::string key = WithoutSpaces(lines[3].size() > 9 ? lines[3].substr(9, 5) : "");
  const int count = SeriesPerRow(key);
  const bool percent = key == "A" || key == "FfA";

  std::array<DataSetR, 8> series;
  for (int j = 0; j < rows; ++j) {
    const std::string& line = lines[4 + j];
    const size_t start = CellsStart(line);
    for (int i = 1; i <= count; ++i) {
      const size_t pos = start + static_cast<size_t>(i - 1) * 10;
      const std::string text = WithoutSpaces(pos < line.size() ? line.substr(pos, 10) : "");
      double value = 0;
      if (text != "-" && text != "n.a.") {
        auto v = ParseNumber(text, DecimalSeparator());
        if (!v) {
          messages.push_back("Invalid numeric input (\"" + text + "\") in " + name);
          return false;
        }
        value = *v;
      }
      series[i].push_back(percent ? value * 100 : value);
    }
  }

  group.DataFromLine = lines[0];
  group.GroupHeading1 = lines[1];
  group.GroupHeading2 = lines[2];
  group.GroupKey = key.substr(0, 7);
  group.SeriesCount = count;
  group.SeriesLength = rows;
  for (int s = 1; s <= 7; ++s) group.Series[s] = std::move(series[s]);
  group.Blocks = rows;
  // The reader does not tell the unit: the one last known stays, and before
  // any result file was viewed that is the data set's.
  if (group.Tstep.empty()) group.Tstep = in.Tstep;
  group.Start.reset();  // a group file keeps no dates
  group.Usable = true;
  return true;
}

void SetOpenedGroupPresence(TOutputGroup& group) {
  group.SeriesPresent.fill(false);
  for (int i = 1; i <= std::min(group.SeriesCount, 7); ++i)
    for (double v : group.Series[i])
      if (v > 0) group.SeriesPresent[i] = true;
  if (group.GroupKey == "Dw") {
    group.Series[5] = group.Series[1];
    group.SeriesPresent[5] = true;
  }
  if (group.GroupKey == "Zs" || group.GroupKey == "EaU") {
    group.Series[6] = group.Series[1];
    group.SeriesPresent[6] = group.SeriesPresent[1];
  }
}

int DotsInFileName(const std::string& path) {
  const std::string name = ExtractFileName(path);
  return static_cast<int>(std::count(name.begin(), name.end(), '.'));
}

bool ChooseGroupSaveFile(std::string& chosenName, Dialogs& dialogs, bool& saveCancelled,
                         const std::string& initialDir) {
  saveCancelled = false;
  FileDialogRequest request;
  request.title = "Save group";
  request.filter = "PRN files (*.prn)|*.prn";
  request.defaultExt = "prn";
  request.initialDir = initialDir;
  auto chosen = dialogs.SaveFile(request);
  if (!chosen) {
    saveCancelled = true;
    return false;
  }
  chosenName = ChangeFileExt(*chosen, ".prn");
  if (!FileExists(chosenName)) return true;
  return dialogs.AskYesNo(kOverwriteQuestion);
}

bool GroupSave(Dialogs& dialogs, TOutputGroup& group, bool frequencySelected,
               bool& saveCancelled, const std::string& initialDir) {
  std::string name;
  for (;;) {
    if (!ChooseGroupSaveFile(name, dialogs, saveCancelled, initialDir) || saveCancelled) {
      dialogs.Message(kGroupNotSaved);
      return false;
    }
    // Only the dots of the file's own name count: folders such as
    // /home/first.last or hidden folders are fine.
    if (DotsInFileName(name) > 1) {
      dialogs.Message(kDotsMessage);
      name.clear();
      continue;
    }
    std::vector<std::string> messages;
    const bool written = frequencySelected ? WriteFrequencyCopy(group, name, messages)
                                           : WriteGroupFile(group, name, messages);
    ShowMessages(dialogs, messages);
    if (!written) return false;
    dialogs.Message(kGroupSavedIn + name);
    return true;
  }
}

GroupOpenOutcome OpenGroupFile(const InputData& in, TOutputGroup& group, const std::string& path,
                               std::vector<std::string>& messages) {
  if (!FileExists(path)) {
    messages.emplace_back(kFileMissing);
    return GroupOpenOutcome::kMissing;
  }
  if (!LoadTextFile(group, path, messages)) return GroupOpenOutcome::kLoadFailed;
  group.LinesHold = LinesContent::kGroupFile;
  if (!ReadGroupFile(in, group, path, messages)) {
    if (group.GroupNotGraphable) {
      group.LinesHold = LinesContent::kTextFile;
      return GroupOpenOutcome::kNotGraphable;
    }
    return GroupOpenOutcome::kReadFailed;
  }
  SetOpenedGroupPresence(group);
  return GroupOpenOutcome::kOpened;
}

}  // namespace korvelin
