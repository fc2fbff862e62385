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

bool LoadTextFile(TDataMod& dm, TOutputGroup& group, const std::string& name,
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
  dm.Lines = std::move(lines);
  dm.LineCount = static_cast<int>(dm.Lines.size());
  group.LinesHold = LinesContent::kTextFile;
  if (!unit.empty()) group.Tstep = unit;
  return true;
}

std::vector<std::string> GroupFileLines(const TDataMod& dm, const TOutputGroup& group) {
  std::vector<std::string> lines;
  if (group.LinesHold == LinesContent::kGroupFile) {
    // An opened group file is written again as it was read.
    const size_t count = std::min(dm.Lines.size(), static_cast<size_t>(std::max(dm.LineCount, 0)));
    lines.assign(dm.Lines.begin(), dm.Lines.begin() + count);
  } else {
    lines.push_back(dm.DataFromLine);
    const size_t count =
        std::min(dm.Lines.size(), static_cast<size_t>(std::max(dm.SeriesLength, 0)) + 3);
    lines.insert(lines.end(), dm.Lines.begin(), dm.Lines.begin() + count);
    lines.push_back("#");
  }
  return lines;
}

bool WriteGroupFile(const TDataMod& dm, const TOutputGroup& group, const std::string& name,
                    std::vector<std::string>& messages) {
  const std::vector<std::string> lines = GroupFileLines(dm, group);
  std::vector<const std::string*> refs;
  for (const auto& line : lines) refs.push_back(&line);
  return WriteLines(name, refs, messages);
}

bool WriteFrequencyCopy(const TDataMod& dm, const std::string& name,
                        std::vector<std::string>& messages) {
  std::vector<const std::string*> lines;
  const size_t count = std::min(dm.Lines.size(), static_cast<size_t>(std::max(dm.LineCount, 0)));
  for (size_t i = 0; i < count; ++i) lines.push_back(&dm.Lines[i]);
  return WriteLines(name, lines, messages);
}

bool ReadGroupFile(TDataMod& dm, TOutputGroup& group, std::vector<std::string>& messages) {
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(dm.FileName);
  } catch (const FileError&) {
    messages.push_back(CouldNotOpenMessage(dm.FileName));
    return false;
  }
  dm.LineCount = static_cast<int>(lines.size());
  if (lines.empty() || lines[0].compare(0, 7, "\"Data f") != 0) {
    messages.emplace_back(kNotGraphableMessage);
    dm.GroupNotGraphable = true;
    return false;
  }
  dm.GroupNotGraphable = false;
  if (lines.size() < 5) {
    messages.push_back("The group file \"" + dm.FileName + "\" is incomplete: no group was read.");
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
          messages.push_back("Invalid numeric input (\"" + text + "\") in " + dm.FileName);
          return false;
        }
        value = *v;
      }
      series[i].push_back(percent ? value * 100 : value);
    }
  }

  dm.DataFromLine = lines[0];
  dm.GroupHeading1 = lines[1];
  dm.GroupHeading2 = lines[2];
  dm.GroupKey = key.substr(0, 7);
  dm.SeriesCount = count;
  dm.SeriesLength = rows;
  for (int s = 1; s <= 7; ++s) dm.Series[s] = std::move(series[s]);
  group.Blocks = rows;
  // The reader does not tell the unit: the one last known stays, and before
  // any result file was viewed that is the data set's.
  if (group.Tstep.empty()) group.Tstep = dm.Tstep;
  group.Start.reset();  // a group file keeps no dates
  group.Usable = true;
  return true;
}

void SetOpenedGroupPresence(TDataMod& dm, TOutputGroup& group) {
  group.SeriesPresent.fill(false);
  for (int i = 1; i <= std::min(dm.SeriesCount, 7); ++i)
    for (double v : dm.Series[i])
      if (v > 0) group.SeriesPresent[i] = true;
  if (dm.GroupKey == "Dw") {
    dm.Series[5] = dm.Series[1];
    group.SeriesPresent[5] = true;
  }
  if (dm.GroupKey == "Zs" || dm.GroupKey == "EaU") {
    dm.Series[6] = dm.Series[1];
    group.SeriesPresent[6] = group.SeriesPresent[1];
  }
}

int DotsInFileName(const std::string& path) {
  const std::string name = ExtractFileName(path);
  return static_cast<int>(std::count(name.begin(), name.end(), '.'));
}

bool ChooseGroupSaveFile(TDataMod& dm, Dialogs& dialogs, bool& saveCancelled,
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
  dm.FileName = ChangeFileExt(*chosen, ".prn");
  if (!FileExists(dm.FileName)) return true;
  return dialogs.AskYesNo(kOverwriteQuestion);
}

bool GroupSave(TDataMod& dm, Dialogs& dialogs, TOutputGroup& group, bool frequencySelected,
               bool& saveCancelled, const std::string& initialDir) {
  const std::string kept = dm.FileName;
  for (;;) {
    if (!ChooseGroupSaveFile(dm, dialogs, saveCancelled, initialDir) || saveCancelled) {
      dialogs.Message(kGroupNotSaved);
      dm.FileName = kept;
      return false;
    }
    // Only the dots of the file's own name count: folders such as
    // /home/first.last or hidden folders are fine.
    if (DotsInFileName(dm.FileName) > 1) {
      dialogs.Message(kDotsMessage);
      dm.FileName.clear();
      continue;
    }
    std::vector<std::string> messages;
    const bool written = frequencySelected ? WriteFrequencyCopy(dm, dm.FileName, messages)
                                           : WriteGroupFile(dm, group, dm.FileName, messages);
    ShowMessages(dialogs, messages);
    if (!written) {
      dm.FileName = kept;
      return false;
    }
    dialogs.Message(kGroupSavedIn + dm.FileName);
    dm.FileName = kept;
    return true;
  }
}

GroupOpenOutcome OpenGroupFile(TDataMod& dm, TOutputGroup& group, const std::string& path,
                               std::vector<std::string>& messages) {
  dm.FileName = path;
  if (!FileExists(path)) {
    messages.emplace_back(kFileMissing);
    return GroupOpenOutcome::kMissing;
  }
  if (!LoadTextFile(dm, group, path, messages)) return GroupOpenOutcome::kLoadFailed;
  group.LinesHold = LinesContent::kGroupFile;
  if (!ReadGroupFile(dm, group, messages)) {
    if (dm.GroupNotGraphable) {
      group.LinesHold = LinesContent::kTextFile;
      return GroupOpenOutcome::kNotGraphable;
    }
    return GroupOpenOutcome::kReadFailed;
  }
  SetOpenedGroupPresence(dm, group);
  return GroupOpenOutcome::kOpened;
}

}  // namespace korvelin
