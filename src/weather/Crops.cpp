#include "weather/Crops.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "weather/ShippedCrops.h"

namespace korvelin::weather {

namespace {

std::string Key(std::string_view name) {
  std::string key;
  for (char c : Trim(name, " \t")) key += c == '-' || c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::string Shortest(const std::optional<double>& x) { return x ? ShortestInputNumber(*x) : ""; }
std::string Shortest(const std::optional<int>& x) { return x ? std::to_string(*x) : ""; }

}  // namespace

const std::vector<std::string>& CropColumns() {
  static const std::vector<std::string> columns = {"crop",  "kc_ini", "kc_mid", "kc_end", "l_ini",     "l_dev",
                                                   "l_mid", "l_late", "height", "threshold", "slope", "source"};
  return columns;
}

const Crop* CropTable::Find(std::string_view name) const {
  const std::string key = Key(name);
  for (const Crop& c : crops)
    if (Key(c.name) == key) return &c;
  return nullptr;
}

std::string CropTable::Names() const {
  std::string names;
  for (const Crop& c : crops) names += (names.empty() ? "" : ", ") + c.name;
  return names;
}

CropTableRead ParseCropTable(std::string_view text, const std::string& fileName) {
  CropTableRead read;
  auto problem = [&](long line, int column, std::string message) {
    if (read.problems.size() < kMaxWeatherProblems) read.problems.push_back({fileName, line, column, std::move(message)});
  };
  CsvReader reader(text);
  CsvRecord record;
  std::string error;
  if (!reader.Next(record, error)) {
    problem(error.empty() ? 0 : reader.errorLine(), 0, error.empty() ? "the file is empty" : reader.reason());
    return read;
  }
  const std::vector<std::string>& names = CropColumns();
  std::vector<int> columnOf;
  std::vector<bool> present(names.size());
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const std::string_view name = Trim(record.fields[i], " \t");
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : ",") + n;
      problem(record.line, static_cast<int>(i) + 1, "unknown column '" + std::string(name) + "': the columns are " + list);
      columnOf.push_back(-1);
      continue;
    }
    const int c = static_cast<int>(it - names.begin());
    if (present[c]) problem(record.line, static_cast<int>(i) + 1, "the column " + std::string(name) + " stands twice");
    present[c] = true;
    columnOf.push_back(c);
  }
  for (int needed : {0, 9, 10})
    if (!present[needed]) problem(record.line, 0, "no column " + names[needed] + ": a crop table needs crop, threshold and slope");
  if (!read.problems.empty()) return read;
  while (reader.Next(record, error)) {
    if (record.fields.size() != columnOf.size()) {
      problem(record.line, 0,
              std::to_string(record.fields.size()) + " fields where the header has " + std::to_string(columnOf.size()));
      continue;
    }
    Crop crop;
    crop.line = record.line;
    bool good = true;
    for (std::size_t i = 0; i < columnOf.size(); ++i) {
      const int c = columnOf[i];
      const std::string_view cell = Trim(record.fields[i], " \t");
      const int column = static_cast<int>(i) + 1;
      if (c == 0) {
        crop.name = std::string(cell);
        continue;
      }
      if (c == 11) {
        crop.source = std::string(cell);
        continue;
      }
      if (cell.empty()) continue;
      const std::optional<double> x = ParseNumber(cell, reader.decimal());
      const bool days = c >= 4 && c <= 7;
      if (!x || *x < 0 || (days && (*x != std::floor(*x) || *x > 400)) || (c <= 3 && *x > 2) || (c == 8 && *x > 30) ||
          (c == 9 && *x > 100) || (c == 10 && *x > 100)) {
        problem(record.line, column,
                names[c] + " '" + std::string(cell) + "' is not " +
                    (days ? "a number of days (0 to 400)"
                          : c <= 3 ? "a crop coefficient (0 to 2)"
                                   : c == 8 ? "a height in m (0 to 30)" : "a number from 0 to 100"));
        good = false;
        continue;
      }
      switch (c) {
        case 1: crop.kcIni = *x; break;
        case 2: crop.kcMid = *x; break;
        case 3: crop.kcEnd = *x; break;
        case 4: crop.lIni = static_cast<int>(*x); break;
        case 5: crop.lDev = static_cast<int>(*x); break;
        case 6: crop.lMid = static_cast<int>(*x); break;
        case 7: crop.lLate = static_cast<int>(*x); break;
        case 8: crop.height = *x; break;
        case 9: crop.threshold = *x; break;
        default: crop.slope = *x; break;
      }
    }
    if (!good) continue;
    if (crop.name.empty()) {
      problem(record.line, 0, "a crop without a name");
      continue;
    }
    if (read.table.Find(crop.name)) {
      problem(record.line, 0, "the crop '" + crop.name + "' stands twice");
      continue;
    }
    if (!crop.threshold || !crop.slope) {
      problem(record.line, 0, "the crop '" + crop.name + "' needs a threshold and a slope");
      continue;
    }
    read.table.crops.push_back(std::move(crop));
  }
  if (!error.empty()) problem(reader.errorLine(), 0, reader.reason());
  if (read.problems.empty() && read.table.crops.empty()) problem(0, 0, "the table holds no crops");
  return read;
}

CropTableRead ReadCropTableFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CropTableRead read;
    read.problems.push_back({path, 0, 0, "the file cannot be opened"});
    return read;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseCropTable(text.str(), path);
}

std::string_view ShippedCropsCsv() { return kShippedCropsCsv; }

const CropTable& ShippedCrops() {
  static const CropTable table = ParseCropTable(kShippedCropsCsv, "crops.csv").table;
  return table;
}

std::string CropTableCsv(const CropTable& table) {
  std::string out = CsvRow(CropColumns());
  for (const Crop& c : table.crops)
    AppendCsvRow(out, {c.name, Shortest(c.kcIni), Shortest(c.kcMid), Shortest(c.kcEnd), Shortest(c.lIni),
                       Shortest(c.lDev), Shortest(c.lMid), Shortest(c.lLate), Shortest(c.height),
                       Shortest(c.threshold), Shortest(c.slope), c.source});
  return out;
}

double RelativeYield(double threshold, double slope, double ECe) {
  if (ECe <= threshold) return 100.0;
  return std::max(0.0, 100.0 - slope * (ECe - threshold));
}

double SalinityAtYield(double threshold, double slope, double percent) {
  return threshold + (100.0 - percent) / slope;
}

double LeachingRequirement(double ECw, double threshold) {
  const double denominator = 5.0 * threshold - ECw;
  return denominator <= 0 ? 1.0 : std::min(1.0, ECw / denominator);
}

std::optional<double> CropCoefficient(double kcIni, double kcMid, double kcEnd, const Crop& s, int day) {
  if (day < 0) return std::nullopt;
  // Eq. 66 with i the day of the season counted from 1.
  const double i = day + 1;
  const int endIni = *s.lIni, endDev = endIni + *s.lDev, endMid = endDev + *s.lMid, endLate = endMid + *s.lLate;
  if (day < endIni) return kcIni;
  if (day < endDev) return kcIni + (i - endIni) / *s.lDev * (kcMid - kcIni);
  if (day < endMid) return kcMid;
  if (day < endLate) return kcMid + (i - endMid) / *s.lLate * (kcEnd - kcMid);
  return std::nullopt;
}

double ClimateAdjustedKc(double kcTable, double u2, double rhMin, double height) {
  u2 = std::clamp(u2, 1.0, 6.0);
  rhMin = std::clamp(rhMin, 20.0, 80.0);
  height = std::clamp(height, 0.1, 10.0);
  return kcTable + (0.04 * (u2 - 2.0) - 0.004 * (rhMin - 45.0)) * std::pow(height / 3.0, 0.3);
}

}  // namespace korvelin::weather
