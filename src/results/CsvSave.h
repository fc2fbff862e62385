#pragma once
// The desktop program's CSV saves: the result file on the Output page
// ("Export CSV...") and the group table shown there ("Save as CSV"). Both
// go through the dialogs like the program's other saves, so tests script
// them.
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "results/OutputGroup.h"

namespace korvelin {

inline constexpr const char* kCsvFilter = "CSV files (*.csv)|*.csv";
inline constexpr const char* kCsvNotSaved = "The CSV file was not saved";
inline constexpr const char* kCsvSavedIn = "The CSV file is saved in ";

// The group table as CSV: "step" and the symbols of its columns (named as
// the result-file export names them: "Cxa", "LrT", "FfT"), then one row per
// step. `cells` are the grid's texts as they stand, edits included, as the
// clipboard takes them: a number is written in its shortest form with '.',
// a cell that shows "-" the number behind it, if any; a cell that holds no
// number is empty.
std::string GroupTableCsv(const TOutputGroup& group, const std::vector<std::vector<std::string>>& cells);

// The save dialog of `request` (its filter and initial folder; the default
// extension is "csv"), ".csv" added to a name without an extension, and
// the program's own overwrite question: the path to write, or nothing when
// the dialog was cancelled or the user would not overwrite (`notSaved`,
// when given, is then shown).
std::optional<std::string> ChooseCsvFile(Dialogs& dialogs, FileDialogRequest request,
                                         const char* notSaved = nullptr);
// `bytes` written over `path`, a failure shown as a message; true when the
// file was written.
bool WriteCsvFile(Dialogs& dialogs, const std::string& path, const std::string& bytes);

// The save dialog (proposing `proposedName`), ".csv" added to a name
// without an extension, the program's own overwrite question, then `bytes`
// written over the chosen file; a message tells where it was saved, or
// that it was not. True when the file was written.
bool SaveCsvFile(Dialogs& dialogs, const std::string& title, const std::string& initialDir,
                 const std::string& proposedName, const std::string& bytes);

}  // namespace korvelin
