#pragma once
// The operations of the output side: extraction of an output group from a
// result file, the group table, group files and the text-file loader. They
// work on the output side's own group state; the files they read or write
// are named in their arguments, and of the data set they read at most its
// time-step unit.
// Their messages are added, in the order they arise, to the `messages` the
// caller passes, for the front to show; only the group save, which asks,
// takes the dialogs. Nothing here knows about widgets: the Output page
// shows what these leave behind.
#include <string>
#include <string_view>
#include <vector>

#include "data/InputData.h"
#include "platform/Dialogs.h"
#include "results/OutputGroup.h"

namespace korvelin {

// "The file "NAME"could not be opened. It may be damaged or in use by
// another program." (no space after the closing quote mark).
std::string CouldNotOpenMessage(const std::string& name);
inline constexpr const char* kNoGroupSelected = "No output group could be selected";
inline constexpr const char* kFileMissing = "File does not exist, please select another one,";
inline constexpr const char* kNotGraphableMessage =
    "This frequency group file is only meant for spreadsheet use. Graph cannot be made";
inline constexpr const char* kDotsMessage =
    "The number of dots (.) in the file name should not be greater than 1. Please adjust.";
inline constexpr const char* kGroupNotSaved = "The group data were not saved";
inline constexpr const char* kGroupSavedIn = "The group data are saved in ";
inline constexpr const char* kOverwriteQuestion = "The file already exists, overwrite?";

// --- number and cell texts of the table ---

// The shortest decimal text of at most 15 significant digits, cut to its
// first 12 characters.
std::string NumberText(double value);
// A number text centred into the 10 characters of a table cell.
std::string CentreText(std::string text);
// The row label of a step: "  9    ", " 10    ", " 100    ".
std::string RowLabel(int step);
// The 10-character cells of values that are not shown as numbers.
inline constexpr const char* kZeroCell = "   -      ";
inline constexpr const char* kNotApplicableCell = "  n.a.    ";

// --- output groups of a result file ---

// Reads the group of extraction key `key` ("It", "FfA", "LrA", "RrA", "Gd",
// "A", "CrA", "Cxf") from the result file `resultFile` (its extension made
// ".res") into Series, SeriesLength and SeriesCount, and the group's block
// count and time unit into `group`. Returns false when nothing usable was
// read; the message has then been added and the previous group is
// unchanged.
bool ExtractGroup(TOutputGroup& group, const std::string& resultFile, const std::string& key,
                  std::vector<std::string>& messages);

// Turns the extracted series into the table of `tableKey`: Lines, the text
// area, the grid, DataFromLine (naming `sourceFile`), GroupHeading1..3,
// SeriesTexts, ValueSlots, the presence flags, and SeriesCount as the table
// leaves it. The data set's unit stands in for a group without one.
void BuildGroupTable(const InputData& in, TOutputGroup& group, const std::string& tableKey,
                     const std::string& sourceFile);

// "Go" with one of the group categories: sets GroupKey, extracts from the
// result file `resultFile` (its extension made ".res"), negates the
// water-table depth, builds the table and turns fractions into percentages
// where the category says so. False (after the message) when the
// extraction failed: no table is built and the group stays as it was.
bool SelectOutputGroup(const InputData& in, TOutputGroup& group, const std::string& resultFile,
                       const OutputCategory& category, std::vector<std::string>& messages);

// The block fields an extraction key reads, the group's series 1..n in
// order ("It": It Is Io IaA IaB); empty for a key that is none.
std::vector<std::string_view> GroupFieldSymbols(std::string_view extractionKey);

// The group of `category` from the records of a run held in memory, as
// SelectOutputGroup makes it from the result file the run wrote, but with
// the records' exact values: the series, the group's blocks and unit, the
// table (its "Data from" line naming `resultName`).
// `records` hold one record a block, step 0 first.
struct StepRecord;
void GroupFromRecords(const std::vector<StepRecord>& records, const OutputCategory& category,
                      const std::string& resultName, const InputData& in, TOutputGroup& group);

// "Go" with the frequency category: loads the frequency file of the result
// file `resultFile` into Lines.
bool LoadFrequencyFile(TOutputGroup& group, const std::string& resultFile,
                       std::vector<std::string>& messages);

// --- text files and group files ---

// Loads the whole file into Lines and LineCount and takes the group's time
// unit from its 15th line. False (after the message) when it cannot be read;
// Lines then keep what they held.
bool LoadTextFile(TOutputGroup& group, const std::string& name,
                  std::vector<std::string>& messages);

// Writes the group file of the current table to `name`; after a group file
// was opened, its lines unchanged. False (after the message) when the file
// cannot be created.
bool WriteGroupFile(const TOutputGroup& group, const std::string& name,
                    std::vector<std::string>& messages);
// The lines WriteGroupFile writes (each to be followed by CR LF).
std::vector<std::string> GroupFileLines(const TOutputGroup& group);
// Writes the lines held (the frequency file as last shown) to `name`, never
// more than Lines holds.
bool WriteFrequencyCopy(const GroupView& group, const std::string& name,
                        std::vector<std::string>& messages);

// Reads the group file `name` into DataFromLine, GroupHeading1,
// GroupHeading2, GroupKey, SeriesCount, SeriesLength, Series and the group's
// block count (its unit, if the file has none, the data set's); a frequency
// copy only sets GroupNotGraphable. Returns false when no group was read (a
// frequency copy, or a failure after its message).
bool ReadGroupFile(const InputData& in, TOutputGroup& group, const std::string& name,
                   std::vector<std::string>& messages);

// The presence flags of a group just read from a group file, and the copies
// that let the graphs find "Dw" in series 5 and "Zs"/"EaU" in series 6.
void SetOpenedGroupPresence(TOutputGroup& group);

// Number of dots in the final path component.
int DotsInFileName(const std::string& path);

// The group save dialog: `chosen` := the chosen path with ".prn"; asks
// before overwriting. False when cancelled (saveCancelled set) or not to be
// written.
bool ChooseGroupSaveFile(std::string& chosen, Dialogs& dialogs, bool& saveCancelled,
                         const std::string& initialDir);

// "Save group" after its status text: the dialog, the dot check (before
// anything is written), the group file or the frequency copy, the final
// message, all through `dialogs`. True when a file was written.
bool GroupSave(Dialogs& dialogs, TOutputGroup& group, bool frequencySelected,
               bool& saveCancelled, const std::string& initialDir);

// "Group file" after its open dialog: what became of the chosen file.
enum class GroupOpenOutcome {
  kMissing,       // no such file (message added)
  kLoadFailed,    // the file could not be read (message added)
  kNotGraphable,  // a frequency copy: Lines hold it, no group
  kReadFailed,    // not a readable group (message added); Lines hold the file
  kOpened,        // Lines hold the file and the group is ready for the graphs
};
GroupOpenOutcome OpenGroupFile(const InputData& in, TOutputGroup& group, const std::string& path,
                               std::vector<std::string>& messages);

// The clipboard text of the grid: cells of a row separated by a tab, rows by
// a carriage return, nothing after the last.
std::string GridClipboardText(const std::vector<std::vector<std::string>>& cells);

}  // namespace korvelin
