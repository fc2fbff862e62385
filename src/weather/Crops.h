#pragma once
// The crop table: per crop the single crop coefficients and stage lengths
// of FAO Irrigation and Drainage Paper 56 (Tables 11 and 12) and the salt
// tolerance of Paper 29 rev. 1 (Table 4) or Paper 61 (Annex 1), each row
// naming its source. The program ships one (share/crops/crops.csv, built
// in); a user's own table has the same columns.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weather/Weather.h"

namespace korvelin::weather {

struct Crop {
  std::string name;  // English, lower case: "maize", "sweet potato"
  std::optional<double> kcIni, kcMid, kcEnd;
  std::optional<int> lIni, lDev, lMid, lLate;  // days
  std::optional<double> height;               // m, the crop's maximum height
  std::optional<double> threshold, slope;     // ECe (dS/m) and % per dS/m
  std::string source;
  long line = 0;

  bool HasCoefficients() const { return kcIni && kcMid && kcEnd && lIni && lDev && lMid && lLate; }
  int SeasonLength() const { return *lIni + *lDev + *lMid + *lLate; }
};

// A crop's salt tolerance: Maas and Hoffman's threshold (ECe, dS/m) and
// slope (% per dS/m).
struct SaltTolerance {
  std::string crop;
  double threshold = 0, slope = 0;
};

struct CropTable {
  std::vector<Crop> crops;
  // The crop of that name: case, '-' and '_' for a space do not matter.
  const Crop* Find(std::string_view name) const;
  std::string Names() const;  // "barley, bean, ..."
};

struct CropTableRead {
  CropTable table;
  std::vector<WeatherProblem> problems;
};

// The columns, in the order the program writes them; a table needs crop,
// threshold and slope, the others may be missing or empty.
const std::vector<std::string>& CropColumns();

CropTableRead ParseCropTable(std::string_view text, const std::string& fileName);
CropTableRead ReadCropTableFile(const std::string& path);
// The table the program ships, and its text as shipped.
const CropTable& ShippedCrops();
std::string_view ShippedCropsCsv();
// The table as CSV in CropColumns() order, CR LF.
std::string CropTableCsv(const CropTable& table);

// Maas and Hoffman's threshold-slope rule (FAO-29 rev. 1, Eq. in section
// 2.4.3; FAO-61 Annex 1 Eq. 1): Yr = 100 - b (ECe - a) in per cent, 100
// below the threshold a, never below 0.
double RelativeYield(double threshold, double slope, double ECe);
// The ECe at which the rule gives `percent` (the columns of FAO-29 Table 4).
double SalinityAtYield(double threshold, double slope, double percent);
// FAO-29 rev. 1's leaching requirement LR = ECw / (5 ECe - ECw) for water
// of salinity ECw and a crop whose threshold is ECe (a fraction; 1 when
// the water is as saline as 5 ECe or more: no leaching keeps the crop).
double LeachingRequirement(double ECw, double threshold);

// The crop coefficient curve of FAO-56 chapter 6 (Eq. 66): Kc ini through
// the initial stage, a line to Kc mid over the development stage, Kc mid,
// a line to Kc end over the late season stage; `day` counts from 0 on the
// planting day. Outside the season: nothing.
std::optional<double> CropCoefficient(double kcIni, double kcMid, double kcEnd, const Crop& stages, int day);
// Eq. 62 (Kc mid) and Eq. 65 (Kc end, only when the table's value is at
// least 0.45): the coefficient adjusted to the climate from the mean u2
// (1 to 6 m/s) and RHmin (20 to 80 %) of the stage and the crop's height.
double ClimateAdjustedKc(double kcTable, double u2, double rhMin, double height);

}  // namespace korvelin::weather
