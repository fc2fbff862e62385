#pragma once
// Weather records and the reference evapotranspiration of each: the CSV
// file of daily or monthly records, and ET0 per record by the FAO
// Penman-Monteith method with the paper's procedures for missing
// humidity, radiation and wind, or by Hargreaves' method where only
// temperatures are known.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StepDates.h"

namespace korvelin::weather {

// The columns of a weather file, in this order when written; each is
// optional but date, tmax and tmin.
struct WeatherColumn {
  std::string_view name;
  std::string_view description;
  std::string_view unit;
};
inline constexpr std::size_t kWeatherColumnCount = 12;
const std::array<WeatherColumn, kWeatherColumnCount>& WeatherColumns();

// One day, or one month's means (dated by any day of the month).
struct WeatherRecord {
  Date date{};
  long line = 0;  // the record's line in its file (0: not from a file)
  std::optional<double> tmax, tmin, rhMax, rhMin, rhMean, tdew, ea, wind, sunshine, rs, rain;
};

// "weather.csv, line 3, column 2: message" (line 0: the file as a whole).
struct WeatherProblem {
  std::string file;
  long line = 0;
  int column = 0;
  std::string message;
  std::string Text() const;
};

struct WeatherRead {
  std::vector<WeatherRecord> records;
  std::vector<WeatherProblem> problems;  // empty: the file is good
};

// The most problems a read lists (the others are counted in a last one),
// and the most records a file may hold: a thousand years of days.
inline constexpr std::size_t kMaxWeatherProblems = 20;
inline constexpr std::size_t kMaxWeatherRecords = 366000;

// Reads a weather file's text: header of column names (any order, any
// subset holding date, tmax and tmin), then one record a line, dates
// increasing: each a day (`Tstep` "Day"), or each a month (`Tstep` "Month",
// one record a month, any day of it). An empty cell is a value not
// measured.
WeatherRead ParseWeather(std::string_view text, const std::string& fileName, std::string_view Tstep);
WeatherRead ReadWeatherFile(const std::string& path, std::string_view Tstep);

// The station.
struct Site {
  double latitude = 0;    // degrees, south negative
  double elevation = 0;   // m above sea level
  double windHeight = 2;  // m, the height the wind is measured at
  double kRs = 0.16;      // Eq. 50's coefficient: 0.16 interior, 0.19 coastal
};

enum class Et0Method { kPenmanMonteith, kHargreaves };

// The terms of one record's ET0, as chapter 3 names them.
struct Et0Terms {
  Date date{};
  double et0 = 0;  // mm/day (a month: its mean day)
  bool hargreaves = false;
  double P = 0, gamma = 0, T = 0, Delta = 0, es = 0, ea = 0, Ra = 0, N = 0, Rs = 0, Rso = 0, Rns = 0,
         Rnl = 0, Rn = 0, G = 0, u2 = 0;
  // The missing-data procedures the record needed.
  bool eaFromTmin = false, rsFromTemperature = false, windDefault = false;
};

// The day of the year of `date` (1 January = 1).
int DayOfYear(const Date& date);

// One record's ET0 on day of the year J with soil heat flux G (0 for a
// day): Penman-Monteith (Hargreaves when `method` says so, or when the
// record holds no humidity, radiation or wind at all).
Et0Terms Et0Of(const WeatherRecord& record, const Site& site, int J, double G, Et0Method method);

struct Et0Series {
  std::vector<Et0Terms> rows;
  // The missing-data estimates counted: "note: ..." lines, none when the
  // records were complete.
  std::vector<std::string> notes;
};
// Every record's ET0: daily records with G = 0, monthly records on the
// 15th of their month with G from the neighbouring months (Eq. 43, or
// Eq. 44 when the next month is not in the file).
Et0Series ComputeEt0(const std::vector<WeatherRecord>& records, const Site& site, std::string_view Tstep,
                     Et0Method method);

// The method's name in files and options: "penman-monteith", "hargreaves".
std::string_view MethodName(bool hargreaves);

// The ET0 file: date,et0,method (mm/day), CR LF.
std::string Et0Csv(const Et0Series& series);

}  // namespace korvelin::weather
