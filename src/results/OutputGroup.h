#pragma once
// The output side's own state of the current output group, and the
// catalogue of the Output page's output categories.
//
// The group lives here and nowhere in the data set, so that viewing output
// never changes the data set: its series, headings and slots (GroupView),
// and the number of blocks of the group and its time-step unit, which stay
// out of the inputs Ntst and Tstep that the next run reads.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/InputData.h"
#include "platform/StepDates.h"

namespace korvelin {

using DataSetR = std::vector<double>;            // one series
using DataSetVar = std::array<DataSetR, 8>;      // series 1..7 (index 0 unused)
using LineSet = std::vector<std::string>;        // the lines of a text file

// The output group as the tables, the group files and the graphs see it:
// its series, its key and headings, the table's texts and value slots, and
// the lines of the file or table the Output page shows.
struct GroupView {
  std::string GroupKey;                                // at most 7 characters
  std::string GroupHeading1;
  std::string GroupHeading2;
  std::string GroupHeading3;
  std::string DataFromLine;                            // "Data from: " the file the table was taken from
  DataSetVar Series;
  int SeriesLength = 0;
  int SeriesCount = 0;
  std::array<std::string, 8> ValueSlots;               // 1..7, at most 12 characters each
  std::array<std::vector<std::string>, 8> SeriesTexts; // 1..7, one text per table row
  LineSet Lines;
  int LineCount = 0;
  bool GroupNotGraphable = false;                      // a frequency copy was opened as a group file
};

// What the group's Lines hold at the moment; decides what "Save group"
// writes.
enum class LinesContent {
  kNothing,
  kTextFile,    // a result or frequency file loaded for viewing
  kTable,       // the text lines of a group table
  kGroupFile,   // the lines of an opened group file
};

struct TOutputGroup : GroupView {
  // Flag i (1..7, index 0 unused): series i has a value above 0. For "Dw"
  // flag 5 is always set.
  std::array<bool, 8> SeriesPresent{};
  // Number of blocks of the group (step 0 included): what the table, the
  // group file and the graphs count, instead of the input Ntst.
  int Blocks = 0;
  // Time-step unit of the viewed output ("Month", "Week", "Day"); empty
  // until a result file has told it (then the data set's unit stands in).
  std::string Tstep;
  // The start date of a dated run's result file: the graphs date their
  // time axis by it. None for an undated run and for group files.
  std::optional<Date> Start;
  // The series hold a whole group (an extraction or a group-file read that
  // succeeded); false after a failure, so nothing is built from old series.
  bool Usable = false;
  LinesContent LinesHold = LinesContent::kNothing;

  // The group table as the Output page shows it.
  std::vector<std::string> TextArea;              // DataFromLine, then the table lines
  std::vector<std::vector<std::string>> Grid;     // [row][column]; row 0 header, column 0 steps
  // The number behind each value cell of Grid, [row][column] as Grid, also
  // where the cell shows "-"; empty where the result file had no value.
  std::vector<std::vector<std::optional<double>>> GridValues;
  int GridLeft = 0;
  int GridColumns = 0;
  int GridRows = 0;
  int GridWidth = 0;   // with the default column width of 60
  int GridHeight = 0;
};

// One option of the category panel.
struct OutputCategory {
  const char* option;         // "RadioButton1"
  const char* caption;        // shown exactly, trailing spaces included
  const char* groupKey;       // "" for the frequency option
  const char* extractionKey;  // the result-file fields read
  const char* tableKey;       // the table built
  bool negateLevel;           // series 5 (Dw) negated before the table
  bool percentAfterTable;     // series 1..SeriesCount times 100 after the table
  bool frequency;             // shows the frequency file instead
};

// The twelve options, top to bottom.
extern const std::array<OutputCategory, 12> kOutputCategories;

// The category whose group key is `key` ("CrA", "Zs", "A" ...), or null.
const OutputCategory* FindCategory(std::string_view groupKey);
// The group keys of the categories, in their order, separated by blanks:
// "CrA Cxf Zs ...".
std::string GroupKeyList();

// The unit word of the group: its own unit, else the data set's.
std::string GroupTimeUnit(const InputData& in, const TOutputGroup& group);

}  // namespace korvelin
