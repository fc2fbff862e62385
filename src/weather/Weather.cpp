#include "weather/Weather.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "weather/Et0.h"

namespace korvelin::weather {

namespace {

// The line of a closing "... and N more problems".
constexpr long kSummaryLine = 2147483647;

enum Column { kDate, kTmax, kTmin, kRhMax, kRhMin, kRhMean, kTdew, kEa, kWind, kSunshine, kRs, kRain };

struct Range {
  double low, high;
};
// What a measured value can be: beyond it the number is a fault of the
// file (a unit mixed up, a missing-value code such as -999), not weather.
constexpr std::array<Range, kWeatherColumnCount> kRanges = {{{0, 0},
                                                            {-90, 60},
                                                            {-90, 60},
                                                            {0, 100},
                                                            {0, 100},
                                                            {0, 100},
                                                            {-90, 60},
                                                            {0, 20},
                                                            {0, 100},
                                                            {0, 24},
                                                            {0, 60},
                                                            {0, 1e5}}};

std::optional<double>& Slot(WeatherRecord& r, int column) {
  switch (column) {
    case kTmax: return r.tmax;
    case kTmin: return r.tmin;
    case kRhMax: return r.rhMax;
    case kRhMin: return r.rhMin;
    case kRhMean: return r.rhMean;
    case kTdew: return r.tdew;
    case kEa: return r.ea;
    case kWind: return r.wind;
    case kSunshine: return r.sunshine;
    case kRs: return r.rs;
    default: return r.rain;
  }
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string ColumnList() {
  std::string list;
  for (const WeatherColumn& c : WeatherColumns()) list += (list.empty() ? "" : ",") + std::string(c.name);
  return list;
}

long MonthIndex(const Date& d) { return static_cast<int>(d.year()) * 12L + static_cast<unsigned>(d.month()) - 1; }

class Problems {
 public:
  Problems(const std::string& file, std::vector<WeatherProblem>& out) : file_(file), out_(out) {}
  void Add(long line, int column, std::string message) {
    if (out_.size() < kMaxWeatherProblems)
      out_.push_back({file_, line, column, std::move(message)});
    else
      ++unlisted_;
  }
  void Close() {
    if (unlisted_ > 0) out_.push_back({file_, kSummaryLine, 0, "... and " + GroupedCount(unlisted_) + " more problems"});
  }

 private:
  const std::string& file_;
  std::vector<WeatherProblem>& out_;
  long long unlisted_ = 0;
};

}  // namespace

const std::array<WeatherColumn, kWeatherColumnCount>& WeatherColumns() {
  static const std::array<WeatherColumn, kWeatherColumnCount> columns = {{
      {"date", "Day of the weather record (a monthly record: any day of its month), YYYY-MM-DD", "date"},
      {"tmax", "Maximum air temperature of the day (monthly: mean of the daily maxima)", "degC"},
      {"tmin", "Minimum air temperature of the day (monthly: mean of the daily minima)", "degC"},
      {"rh_max", "Maximum relative humidity of the day", "%"},
      {"rh_min", "Minimum relative humidity of the day", "%"},
      {"rh_mean", "Mean relative humidity of the day", "%"},
      {"tdew", "Dew point temperature", "degC"},
      {"ea", "Actual vapour pressure", "kPa"},
      {"wind", "Wind speed at the measuring height (--wind-height)", "m/s"},
      {"sunshine", "Actual duration of sunshine n", "hours/day"},
      {"rs", "Solar (shortwave) radiation", "MJ/m2/day"},
      {"rain", "Rainfall of the record's day (monthly: of its month)", "mm"},
  }};
  return columns;
}

std::string WeatherProblem::Text() const {
  if (line == kSummaryLine || line == 0) return file + ": " + message;
  std::string where = file + ", line " + std::to_string(line);
  if (column > 0) where += ", column " + std::to_string(column);
  return where + ": " + message;
}

WeatherRead ParseWeather(std::string_view text, const std::string& fileName, std::string_view Tstep) {
  WeatherRead read;
  Problems problems(fileName, read.problems);
  const bool monthly = Tstep == "Month";
  if (long line = 0, column = 0; FindBinaryByte(text, line, column)) {
    problems.Add(line, static_cast<int>(column), "the file is not a text file (binary data)");
    problems.Close();
    return read;
  }
  CsvReader reader(text);
  CsvRecord record;
  std::string error;
  if (!reader.Next(record, error)) {
    if (!error.empty())
      problems.Add(reader.errorLine(), 0, reader.reason());
    else
      problems.Add(0, 0, "the file is empty: give a header " + ColumnList() + " and one record a line");
    problems.Close();
    return read;
  }
  // The header: every name a weather column, once.
  std::vector<int> columnOf;
  std::array<bool, kWeatherColumnCount> present{};
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const std::string_view name = Trim(record.fields[i], " \t");
    int found = -1;
    for (std::size_t c = 0; c < kWeatherColumnCount; ++c)
      if (WeatherColumns()[c].name == name) found = static_cast<int>(c);
    if (found < 0)
      problems.Add(record.line, static_cast<int>(i) + 1,
                   name.empty() || name == "Unnamed: 0"
                       ? std::string("a column without a name (pandas' index?): write the table with "
                                     "index=False, the dates in the column date")
                       : "unknown column " + Quoted(name) + ": the weather columns are " + ColumnList());
    else if (present[found])
      problems.Add(record.line, static_cast<int>(i) + 1, "the column " + std::string(name) + " stands twice");
    else
      present[found] = true;
    columnOf.push_back(found);
  }
  for (int needed : {kDate, kTmax, kTmin})
    if (!present[needed])
      problems.Add(record.line, 0,
                   "no column " + std::string(WeatherColumns()[needed].name) +
                       ": every record needs date, tmax and tmin");
  if (!read.problems.empty()) {
    problems.Close();
    return read;
  }

  std::optional<Date> previous;
  long previousLine = 0;
  while (reader.Next(record, error)) {
    if (read.records.size() >= kMaxWeatherRecords) {
      problems.Add(record.line, 0,
                   "more than " + GroupedCount(static_cast<long long>(kMaxWeatherRecords)) +
                       " records: split the file");
      break;
    }
    if (record.fields.size() != columnOf.size()) {
      problems.Add(record.line, 0,
                   std::to_string(record.fields.size()) + " fields where the header has " +
                       std::to_string(columnOf.size()));
      continue;
    }
    WeatherRecord r;
    r.line = record.line;
    bool good = true;
    for (std::size_t i = 0; i < columnOf.size(); ++i) {
      const int c = columnOf[i];
      const std::string_view cell = Trim(record.fields[i], " \t");
      const std::string name(WeatherColumns()[c].name);
      const int column = static_cast<int>(i) + 1;
      if (c == kDate) {
        const std::optional<Date> d = ParseIsoDate(cell);
        if (!d) {
          problems.Add(record.line, column, "date " + Quoted(cell) + " is not a date YYYY-MM-DD");
          good = false;
        } else
          r.date = *d;
        continue;
      }
      if (cell.empty()) continue;  // not measured
      const std::optional<double> x = ParseNumber(cell, reader.decimal());
      if (!x) {
        problems.Add(record.line, column, name + " " + Quoted(cell) + " is not a number");
        good = false;
        continue;
      }
      if (*x < kRanges[c].low || *x > kRanges[c].high) {
        problems.Add(record.line, column,
                     name + " " + std::string(cell) + " " + std::string(WeatherColumns()[c].unit) +
                         " is outside " + GeneralText(kRanges[c].low, '.') + " to " +
                         GeneralText(kRanges[c].high, '.') + " (a missing value is an empty cell)");
        good = false;
        continue;
      }
      Slot(r, c) = *x;
    }
    if (!good) continue;
    if (!r.tmax || !r.tmin) {
      problems.Add(record.line, 0, "tmax and tmin are needed on every record");
      continue;
    }
    if (*r.tmax < *r.tmin) {
      problems.Add(record.line, 0,
                   "tmax " + GeneralText(*r.tmax, '.') + " is below tmin " + GeneralText(*r.tmin, '.') +
                       ": are the columns swapped?");
      continue;
    }
    if (r.rhMax && r.rhMin && *r.rhMax < *r.rhMin) {
      problems.Add(record.line, 0, "rh_max is below rh_min");
      continue;
    }
    if (previous) {
      const bool after = monthly ? MonthIndex(r.date) > MonthIndex(*previous) : r.date > *previous;
      if (!after) {
        problems.Add(record.line, 0,
                     IsoDate(r.date) + " does not come after " + IsoDate(*previous) + " (line " +
                         std::to_string(previousLine) + ")" +
                         (monthly ? ": monthly records need one month each, in order"
                                  : ": the days must increase"));
        continue;
      }
    }
    previous = r.date;
    previousLine = record.line;
    read.records.push_back(r);
  }
  if (!error.empty()) problems.Add(reader.errorLine(), 0, reader.reason());
  if (read.problems.empty() && read.records.empty()) problems.Add(0, 0, "the file holds no records");
  problems.Close();
  return read;
}

WeatherRead ReadWeatherFile(const std::string& path, std::string_view Tstep) {
  std::error_code ec;
  WeatherRead refused;
  if (std::filesystem::is_directory(path, ec)) {
    refused.problems.push_back({path, 0, 0, "is a folder, not a weather file"});
    return refused;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    refused.problems.push_back(
        {path, 0, 0, std::string("the file cannot be opened (") + std::strerror(errno ? errno : ENOENT) + ")"});
    return refused;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseWeather(text.str(), path, Tstep);
}

int DayOfYear(const Date& date) {
  using namespace std::chrono;
  const sys_days first{year_month_day{date.year(), January, day{1}}};
  return static_cast<int>((sys_days{date} - first).count()) + 1;
}

std::string_view MethodName(bool hargreaves) { return hargreaves ? "hargreaves" : "penman-monteith"; }

Et0Terms Et0Of(const WeatherRecord& r, const Site& site, int J, double G, Et0Method method) {
  Et0Terms t;
  t.date = r.date;
  const double tmax = *r.tmax, tmin = *r.tmin;
  t.T = (tmax + tmin) / 2.0;
  t.P = AtmosphericPressure(site.elevation);
  t.gamma = PsychrometricConstant(t.P);
  t.Delta = SaturationSlope(t.T);
  t.es = MeanSaturationVapourPressure(tmax, tmin);
  t.Ra = ExtraterrestrialRadiation(site.latitude, J);
  t.N = DaylightHours(site.latitude, J);
  t.G = G;
  const bool humidity = r.ea || r.tdew || r.rhMax || r.rhMean;
  const bool radiation = r.rs || r.sunshine;
  t.hargreaves = method == Et0Method::kHargreaves || (!humidity && !radiation && !r.wind);
  if (t.hargreaves) {
    t.et0 = Hargreaves(tmax, tmin, t.Ra);
    return t;
  }
  // Humidity: the measured vapour pressure first, then the dew point, then
  // the relative humidities in the paper's order of preference; without
  // any, the dew point is taken as the minimum temperature (Eq. 48).
  if (r.ea)
    t.ea = *r.ea;
  else if (r.tdew)
    t.ea = VapourPressureFromDewPoint(*r.tdew);
  else if (r.rhMax && r.rhMin)
    t.ea = VapourPressureFromRhMaxMin(tmax, tmin, *r.rhMax, *r.rhMin);
  else if (r.rhMax)
    t.ea = VapourPressureFromRhMax(tmin, *r.rhMax);
  else if (r.rhMean)
    t.ea = VapourPressureFromRhMean(tmax, tmin, *r.rhMean);
  else {
    t.ea = VapourPressureFromDewPoint(tmin);
    t.eaFromTmin = true;
  }
  if (r.rs)
    t.Rs = *r.rs;
  else if (r.sunshine)
    t.Rs = SolarRadiationFromSunshine(std::min(*r.sunshine, t.N), t.N, t.Ra);
  else {
    t.Rs = SolarRadiationFromTemperature(tmax, tmin, t.Ra, site.kRs);
    t.rsFromTemperature = true;
  }
  if (r.wind)
    t.u2 = site.windHeight == 2.0 ? *r.wind : WindAt2m(*r.wind, site.windHeight);
  else {
    // The world average of some 2,000 stations (chapter 3, missing wind).
    t.u2 = 2.0;
    t.windDefault = true;
  }
  t.Rso = ClearSkyRadiation(t.Ra, site.elevation);
  t.Rns = NetShortwaveRadiation(t.Rs);
  t.Rnl = NetLongwaveRadiation(tmax, tmin, t.ea, t.Rs, t.Rso);
  t.Rn = t.Rns - t.Rnl;
  t.et0 = PenmanMonteith(t.T, t.Delta, t.gamma, t.Rn, t.G, t.u2, t.es, t.ea);
  return t;
}

Et0Series ComputeEt0(const std::vector<WeatherRecord>& records, const Site& site, std::string_view Tstep,
                     Et0Method method) {
  Et0Series series;
  const bool monthly = Tstep == "Month";
  long fromTmin = 0, fromRange = 0, windDefault = 0, fallback = 0, heatNoNeighbour = 0, heatFromNext = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const WeatherRecord& r = records[i];
    int J = DayOfYear(r.date);
    double G = 0;
    if (monthly) {
      using namespace std::chrono;
      J = DayOfYear(year_month_day{r.date.year(), r.date.month(), day{15}});
      auto mean = [](const WeatherRecord& x) { return (*x.tmax + *x.tmin) / 2.0; };
      const long m = MonthIndex(r.date);
      const WeatherRecord* before = i > 0 && MonthIndex(records[i - 1].date) == m - 1 ? &records[i - 1] : nullptr;
      const WeatherRecord* after =
          i + 1 < records.size() && MonthIndex(records[i + 1].date) == m + 1 ? &records[i + 1] : nullptr;
      if (before && after)
        G = MonthlySoilHeatFlux(mean(*before), mean(*after));
      else if (before)
        G = MonthlySoilHeatFluxFromPrevious(mean(*before), mean(r));
      else if (after) {
        // The first month of a file: Eq. 44 read forwards.
        G = MonthlySoilHeatFluxFromPrevious(mean(r), mean(*after));
        ++heatFromNext;
      } else
        ++heatNoNeighbour;
    }
    Et0Terms t = Et0Of(r, site, J, G, method);
    if (t.hargreaves && method != Et0Method::kHargreaves) ++fallback;
    fromTmin += t.eaFromTmin;
    fromRange += t.rsFromTemperature;
    windDefault += t.windDefault;
    series.rows.push_back(t);
  }
  auto note = [&](long n, const std::string& what) {
    if (n > 0) series.notes.push_back("note: " + GroupedCount(n) + " of " + GroupedCount(static_cast<long long>(records.size())) + " records: " + what);
  };
  note(fallback, "temperatures only, ET0 by Hargreaves' method (FAO-56 Eq. 52)");
  note(fromTmin, "no humidity, ea from the dew point taken as Tmin (FAO-56 Eq. 48)");
  note(fromRange,
       "no radiation or sunshine, Rs from the temperature range (FAO-56 Eq. 50, kRs " +
           GeneralText(site.kRs, '.') + ")");
  note(windDefault, "no wind, u2 = 2 m/s (FAO-56's world average)");
  note(heatFromNext, "the first month of a run of months, soil heat flux from the month after it");
  note(heatNoNeighbour, "a month without neighbouring months, soil heat flux taken as 0");
  return series;
}

std::string Et0Csv(const Et0Series& series) {
  std::string out = CsvRow({"date", "et0", "method"});
  for (const Et0Terms& t : series.rows)
    AppendCsvRow(out, {IsoDate(t.date), ShortestNumber(t.et0), std::string(MethodName(t.hargreaves))});
  return out;
}

}  // namespace korvelin::weather
