// The group table: text lines, grid cells, headings and presence flags of
// the current output group.
#include <algorithm>
#include <array>

#include "platform/Numbers.h"
#include "results/OutputSide.h"

namespace korvelin {
namespace {

// countAfter must equal the number of gridHeaders, since the header row takes gridHeaders[c - 1]
// for each column up to it. It must also agree with SeriesPerRow in GroupFile.cpp, which falls
// back to 7 for a key it does not list. For Zs, Dw and EaU `shown` names series 5 or 6, where the
// values sit, while countAfter is 1.
struct TableTexts {
  const char* key;
  const char* title1;
  const char* title2;  // null: the second title line is empty
  std::array<const char*, 3> headings;  // Month, Week, Day
  std::vector<const char*> gridHeaders;
  std::vector<int> shown;  // series shown, in order
  int countAfter;          // SeriesCount the table leaves
};

// The spacing inside the headings is part of the group-file format: ReadGroupFile recovers the key
// by taking 5 characters from index 9 of that line and dropping the blanks. " Month    CrA
// CrB" gives " CrA " and so "CrA". A first name moved outside characters 9 to 13 would be read
// back as another key.
const std::vector<TableTexts>& Tables() {
  static const std::vector<TableTexts> tables = {
      {"CrA", "Soil salinities of the root zone CrA (irr. A crops), CrB (irr. B crops),",
       "CrU (not irr.), Cr4 (full rotation), see symbols",
       {" Month    CrA       CrB       CrU       Cr4", "  Week    CrA       CrB       CrU       Cr4",
        "  Day     CrA       CrB       CrU       Cr4"},
       {" CrA", " CrB", " CrU", " Cr4"}, {1, 2, 3, 4}, 4},
      {"Cxf", "Salinity of the trans. zone (Cxf, Cxa, Cxb), aquifer (Cqf), (mixed) irrigation",
       "water (Ci), drainage (Cd) and well water (Cw) EC in dS/m, see symbols list",
       {" Month    Cxf       Cxa       Cxb       Cqf       Ci        Cd        Cw",
        "  Week    Cxf       Cxa       Cxb       Cqf       Ci        Cd        Cw",
        "  Day     Cxf       Cxa       Cxb       Cqf       Ci        Cd        Cw"},
       {" Cxf", " CxA", " CxB", " Cqf", " Ci", " Cd", " Cw"}, {1, 2, 3, 4, 5, 6, 7}, 7},
      {"Zs", "Salt salt accumulation above the soil surface (Zs) in m.dS/m per season",
       "only when the water table is above the surface, see symbols list",
       {" Month    Zs", "  Week    Zs", "  Day     Zs"}, {" Zs"}, {6}, 1},
      {"Gd", "Drain (Gd, Ga, Gb) and well (Gw) discharge in m/month",
       "Ga and Gb are drainage flows above and below drain level, see symbols list",
       {" Month    Gd        Ga        Gb        Gw ", "  Week    Gd        Ga        Gb        Gw ",
        "  Day     Gd        Ga        Gb        Gw "},
       {" Gd", " Ga", " Gb", " Gw"}, {1, 2, 3, 4}, 4},
      {"Dw", "Level of water the table (LWT in m) relative to the soil surface",
       "When the watertable is below soil surface the depth is given as a negative value",
       {" Month     Dw", "  Week     Dw", "  Day     Dw"}, {" Dw"}, {5}, 1},
      {"LrA", "Water percolating down to the water table in A land (LrA), B land (RrB),",
       "un-irr. land (LrU), and total area average (Lr) in m/timestep, see symbols list",
       {" Month    LrA       LrB       LrU       Lr", "  Week    LrA       LrB       LrU       Lr",
        "  Day     LrA       LrB       LrU       Lr"},
       {" LrA", " LrB", " LrU", " Lrt"}, {1, 2, 3, 4}, 4},
      {"RrA", "Capillary rise of up from the water table in A land (RrA), B land (RrB),",
       "un-irr. land (RrU) and total area average (Rr) in m/timestep, see symbols list",
       {" Month    RrA       RrB       RrU       Rr", "  Week    RrA       RrB       RrU       Rr",
        "  Day     RrA       RrB       RrU       Rr"},
       {" RrA", " RrB", " RrU", " Rrt"}, {1, 2, 3, 4}, 4},
      {"It", "Amounts of irrigation water (m/timestep), It = total, Is = net, Io = bypass,",
       "IaA and IaB are field applications to land under A and B crops, see symbols",
       {" Month    It        Is        Io        IaA       IaB",
        "  Week    It        Is        Io        IaA       IaB",
        "  Day     It        Is        Io        IaA       IaB"},
       {" It", " Is", " Io", " IaA", " IaB"}, {1, 2, 3, 4, 5}, 5},
      {"FfA", "Irrigation efficiency in A (FfA) and B land (FfB) and total (Fft)",
       "sufficiency in A (JsA) and B land (JsB), fractions, see symbols list",
       {" Month    FfA       FfB       Fft       JsA       JsB",
        "  Week    FfA       FfB       Fft       JsA       JsB",
        "  Day     FfA       FfB       Fft       JsA       JsB"},
       {" FfA", " FfB", " Fft", " JsA", " JsB"}, {1, 2, 3, 4, 5}, 5},
      {"EaU", "Actual evaporation from unirrigated land  EaU in m/timestep,", "see symbols list",
       {" Month    EaU", "  Week    EaU", "  Day     EaU"}, {" EaU"}, {6}, 1},
      {"A", "Area fraction of irrigated A land, B land,  un-irrigated land (U), see symbols list",
       nullptr,
       {" Month     A         B         U", "  Week     A         B         U",
        "  Day    A         B         U"},
       {"  A", "  B", "  U"}, {1, 2, 3}, 3},
  };
  return tables;
}

// The match is exact and case-sensitive. The pointer stays valid because the catalogue is static.
const TableTexts* FindTable(const std::string& key) {
  for (const auto& t : Tables())
    if (key == t.key) return &t;
  return nullptr;
}

std::string TitleLine(const char* text) { return std::string("\"") + text + "\" "; }

}  // namespace

// The text is cut, not rounded, at 12 characters. CentreText relies on this limit, as it takes out
// at most two characters to reach 10.
std::string NumberText(double value) {
  std::string text = GeneralText(value);
  if (text.size() > 12) text.resize(12);
  return text;
}

// Makes a cell of exactly 10 characters, the step at which ReadGroupFile looks for values, from a
// text of at most 12. Spaces are added in pairs, one on each side, until the length is 11 or 12;
// then characters are removed at index 9 until 10 remain. "0.5" becomes "0.5 ", grows to 12, and
// ends with four spaces before it and three after.
std::string CentreText(std::string text) {
  if (text.size() < 10) text += ' ';
  while (text.size() < 11) {
    text += ' ';
    text.insert(0, 1, ' ');
    if (text.size() > 12) text.resize(12);
  }
  if (text.size() > 11) text.erase(9, 1);
  if (text.size() > 10) text.erase(9, 1);
  return text;
}

// CellsStart in GroupFile.cpp expects the first cell right after the digits and four spaces, so
// the trailing spaces must stay four.
std::string RowLabel(int step) {
  return (step < 10 ? "  " : " ") + std::to_string(step) + "    ";
}

// Reads Series without changing it and derives texts, lines and grid from it. On entry SeriesCount
// must reach the highest series in `shown`, because a value slot not filled here keeps its earlier
// text. The count is replaced by countAfter further down, so it must be set again before another
// build: after Zs it is 1, and the loops would no longer reach series 6.
void BuildGroupTable(const InputData& in, TOutputGroup& group, const std::string& tableKey,
                     const std::string& sourceFile) {
  const TableTexts* table = FindTable(tableKey);
  if (!table) return;  // only ever called with the keys of the catalogue
  const int length = group.SeriesLength;
  const int count = std::clamp(group.SeriesCount, 0, 7);
  const bool level = tableKey == "Dw";

  // A series counts as present when it has a value above 0 anywhere.
  group.SeriesPresent.fill(false);
  for (int i = 1; i <= count; ++i)
    for (int r = 0; r < length && r < static_cast<int>(group.Series[i].size()); ++r)
      if (group.Series[i][r] > 0) group.SeriesPresent[i] = true;
  // Levels below the soil surface are negative and fail the test above, yet they are real values,
  // so the flag does not depend on them.
  if (level) group.SeriesPresent[5] = true;

  std::string unit = GroupTimeUnit(in, group);
  // Any unit other than exactly "Week" or "Day" counts as a month, and the next line makes the
  // grid's corner cell agree with the heading chosen here.
  int unitIndex = unit == "Week" ? 1 : unit == "Day" ? 2 : 0;
  if (unitIndex == 0) unit = "Month";

  group.Lines.assign(3, std::string());
  group.Lines[0] = TitleLine(table->title1);
  group.Lines[1] = table->title2 ? TitleLine(table->title2) : std::string();
  group.Lines[2] = table->headings[unitIndex];

  // One entry more than there are blocks, so that r means the same row here, in `values` and in
  // Grid, where row 0 is the header.
  for (auto& texts : group.SeriesTexts) texts.assign(length + 1, std::string());
  // The numbers behind the cells, for the table's CSV: a "-" field of the
  // result file (read as -1) has none; the water level is a number always.
  std::array<std::vector<std::optional<double>>, 8> values;
  for (auto& v : values) v.assign(length + 1, std::nullopt);

  for (int r = 1; r <= length; ++r) {
    const int step = r - 1;
    std::string line = RowLabel(step);
    for (int i = 1; i <= count; ++i) {
      // A series shorter than the group is filled up with zeros.
      const double v = r - 1 < static_cast<int>(group.Series[i].size()) ? group.Series[i][r - 1] : 0.0;
      if (level || v >= 0) values[i][r] = v;
      if (level) {
        // The water level is a number whatever its sign.
        if (i != 5) continue;
        std::string text = NumberText(v);
        group.SeriesTexts[i][r] = text;
        group.ValueSlots[i] = CentreText(text);
        continue;
      }
      // A number is written only for a value of 0 or more in a present series. With 0.2, -1 and 0
      // the series is present: the cells are 0.2, kZeroCell and 0. With only 0 and -1 it is not: 0
      // gives kZeroCell and -1 gives kNotApplicableCell.
      const bool present = group.SeriesPresent[i];
      std::string cell;
      if (v < 0)
        cell = present ? kZeroCell : kNotApplicableCell;
      else if (!present)
        cell = kZeroCell;
      if (cell.empty()) {
        std::string text = NumberText(v);
        // The grid keeps the whole number text: the text lines are cut to
        // their 10-character cells, the grid and the clipboard are not.
        group.SeriesTexts[i][r] = text;
        group.ValueSlots[i] = CentreText(text);
      } else {
        group.SeriesTexts[i][r] = cell.substr(0, 6);
        group.ValueSlots[i] = cell;
      }
    }
    for (int i : table->shown) line += group.ValueSlots[i];
    group.Lines.push_back(line);
  }

  // ReadGroupFile accepts a file only if its first line starts with "Data f, quote included, so
  // this beginning must not change.
  group.DataFromLine = "\"Data from: " + sourceFile + "\"";
  group.TextArea.clear();
  group.TextArea.push_back(group.DataFromLine);
  group.TextArea.insert(group.TextArea.end(), group.Lines.begin(), group.Lines.end());

  group.SeriesCount = table->countAfter;
  // Zs, Dw and EaU have their texts in series 5 or 6, but the grid reads series 1 up to
  // SeriesCount. Only texts and values are copied; Series stays where it was.
  if (table->shown.size() == 1 && table->shown[0] != 1) {
    group.SeriesTexts[1] = group.SeriesTexts[table->shown[0]];
    values[1] = values[table->shown[0]];
  }

  const int columns = group.SeriesCount + 1;
  // Each series fewer moves the grid 30 to the right and makes it 61 narrower, which keeps its
  // centre nearly in place: 4 series give left 150 and width 309, 7 give 60 and 492.
  group.GridLeft = (7 - group.SeriesCount) * 30 + 60;
  group.GridColumns = columns;
  group.GridWidth = columns * 61 + 4;
  group.GridRows = length + 1;
  // The height stops growing at 14 blocks, where 15 * 24 + 12 = 372 is held at 356.
  group.GridHeight = std::min((length + 1) * 24 + 12, 356);

  group.Grid.assign(length + 1, std::vector<std::string>(columns));
  group.GridValues.assign(length + 1, std::vector<std::optional<double>>(columns));
  group.Grid[0][0] = unit;
  for (int c = 1; c < columns; ++c) group.Grid[0][c] = table->gridHeaders[c - 1];
  for (int r = 1; r <= length; ++r) {
    group.Grid[r][0] = std::to_string(r - 1);
    for (int c = 1; c < columns; ++c) {
      const std::string& text = group.SeriesTexts[c][r];
      // A text is empty when the series lay beyond the count on entry; its GridValues entry is
      // then empty too.
      group.Grid[r][c] = text.empty() ? "  -" : text;
      group.GridValues[r][c] = values[c][r];
    }
  }

  group.GroupHeading1 = group.Lines[0];
  group.GroupHeading2 = group.Lines[1];
  group.GroupHeading3 = group.Lines[2];
  // With this mark GroupFileLines saves DataFromLine and SeriesLength + 3 of the Lines; LineCount
  // is not set here and plays no part.
  group.LinesHold = LinesContent::kTable;
}

// Tabs and single CRs stand only between cells and rows, so nothing follows the last cell.
std::string GridClipboardText(const std::vector<std::vector<std::string>>& cells) {
  std::string text;
  for (size_t r = 0; r < cells.size(); ++r) {
    if (r) text += '\r';
    for (size_t c = 0; c < cells[r].size(); ++c) {
      if (c) text += '\t';
      text += cells[r][c];
    }
  }
  return text;
}

}  // namespace korvelin
