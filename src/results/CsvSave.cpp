#include "results/CsvSave.h"

#include <cctype>

#include "platform/AtomicFile.h"
#include "platform/Csv.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "results/OutputSide.h"
#include "results/ResultTable.h"
#include "platform/Text.h"

namespace korvelin {
namespace {

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A grid heading as the export names the column: the table writes " CxA"
// and " Lrt" where the result file writes "Cxa" and "LrT".
std::string ColumnName(const std::string& heading) {
  const std::string text = std::string(Trim(heading));
  for (const std::string& column : ResultTableColumns())
    if (SameLetters(column, text)) return column;
  return text;
}

// A cell text as a number, in either decimal separator.
std::optional<double> CellNumber(const std::string& text) {
  const std::string t = std::string(Trim(text));
  if (auto v = ParseNumber(t, DecimalSeparator())) return v;
  return ParseNumber(t, OtherSeparator(DecimalSeparator()));
}

}  // namespace

std::string GroupTableCsv(const TOutputGroup& group, const std::vector<std::vector<std::string>>& cells) {
  std::string csv;
  std::vector<std::string> fields;
  for (size_t r = 0; r < cells.size(); ++r) {
    fields.clear();
    for (size_t c = 0; c < cells[r].size(); ++c) {
      const std::string& text = cells[r][c];
      if (r == 0) {
        fields.push_back(c == 0 ? std::string("step") : ColumnName(text));
        continue;
      }
      if (c == 0) {
        fields.push_back(std::string(Trim(text)));
        continue;
      }
      std::optional<double> value = CellNumber(text);
      // A cell left as the table made it shows "-" for a zero of a land
      // type that has none; the number behind it is kept.
      const bool asBuilt = r < group.Grid.size() && c < group.Grid[r].size() && group.Grid[r][c] == text;
      if (!value && asBuilt && r < group.GridValues.size() && c < group.GridValues[r].size())
        value = group.GridValues[r][c];
      fields.push_back(value ? ShortestNumber(*value) : std::string());
    }
    csv += CsvRow(fields);
  }
  return csv;
}

std::optional<std::string> ChooseCsvFile(Dialogs& dialogs, FileDialogRequest request,
                                         const char* notSaved) {
  request.defaultExt = "csv";
  const auto chosen = dialogs.SaveFile(request);
  std::optional<std::string> path;
  if (chosen && !chosen->empty()) {
    path = *chosen;
    if (ExtractFileName(*path).find('.') == std::string::npos) *path += ".csv";
    if (FileExists(*path) && !dialogs.AskYesNo(kOverwriteQuestion)) path.reset();
  }
  if (!path && notSaved) dialogs.Message(notSaved);
  return path;
}

bool WriteCsvFile(Dialogs& dialogs, const std::string& path, const std::string& bytes) {
  try {
    WriteFileReplacing(path, bytes);
  } catch (const FileError& e) {
    dialogs.Message(e.what());
    return false;
  }
  return true;
}

bool SaveCsvFile(Dialogs& dialogs, const std::string& title, const std::string& initialDir,
                 const std::string& proposedName, const std::string& bytes) {
  FileDialogRequest request;
  request.title = title;
  request.filter = kCsvFilter;
  request.initialDir = initialDir;
  request.fileName = proposedName;
  const auto path = ChooseCsvFile(dialogs, request, kCsvNotSaved);
  if (!path || !WriteCsvFile(dialogs, *path, bytes)) return false;
  dialogs.Message(kCsvSavedIn + *path);
  return true;
}

}  // namespace korvelin
