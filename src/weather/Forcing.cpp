#include "weather/Forcing.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "weather/Et0.h"

namespace korvelin::weather {

namespace {

using std::chrono::sys_days;

std::optional<Date> MonthDay(std::string_view text, int year) {
  // "MM-DD": a day of every year (29 February only in leap years).
  if (text.size() != 5 || text[2] != '-') return std::nullopt;
  return ParseIsoDate(std::to_string(year) + "-" + std::string(text));
}

// A land's coefficient on each day of the weather: the crop sown last on
// or before the day, while its season lasts; else the coefficient of land
// without a crop (`fallow`), or nothing.
struct LandCurve {
  std::vector<std::optional<double>> kc;
  long fallowDays = 0;
};

// The mean of u2 and RHmin over days [from, to) of the weather, or nothing
// when the weather does not reach them.
struct StageClimate {
  double u2 = 2, rhMin = 45;
  bool known = false;
};

}  // namespace

std::vector<Planting> ParsePlantings(std::string_view text, const CropTable& table, int firstYear, int lastYear,
                                     std::string& error) {
  std::vector<Planting> plantings;
  error.clear();
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = Trim(text.substr(from, comma - from), " ");
    from = comma + 1;
    const std::size_t colon = item.rfind(':');
    if (colon == std::string_view::npos) {
      error = "'" + std::string(item) + "': give NAME:YYYY-MM-DD (the day it is sown) or NAME:MM-DD (every year)";
      return {};
    }
    const std::string_view name = Trim(item.substr(0, colon), " "), when = Trim(item.substr(colon + 1), " ");
    const Crop* crop = table.Find(name);
    if (!crop) {
      error = "no crop '" + std::string(name) + "' in the crop table (" + table.Names() + ")";
      return {};
    }
    if (!crop->HasCoefficients()) {
      error = "the crop '" + crop->name + "' has no crop coefficients and stage lengths in the crop table";
      return {};
    }
    if (const std::optional<Date> d = ParseIsoDate(when)) {
      plantings.push_back({crop, *d});
    } else if (MonthDay(when, 2000)) {
      for (int y = firstYear; y <= lastYear; ++y)
        if (const std::optional<Date> d = MonthDay(when, y)) plantings.push_back({crop, *d});
    } else {
      error = "'" + std::string(when) + "' is not a date YYYY-MM-DD or a day of every year MM-DD";
      return {};
    }
    if (comma == text.size()) break;
  }
  std::sort(plantings.begin(), plantings.end(), [](const Planting& a, const Planting& b) { return a.date < b.date; });
  for (std::size_t i = 1; i < plantings.size(); ++i) {
    const sys_days end = sys_days{plantings[i - 1].date} + std::chrono::days{plantings[i - 1].crop->SeasonLength()};
    if (sys_days{plantings[i].date} < end) {
      error = plantings[i].crop->name + " sown on " + IsoDate(plantings[i].date) + " while " +
              plantings[i - 1].crop->name + " sown on " + IsoDate(plantings[i - 1].date) + " still grows (until " +
              IsoDate(Date{end - std::chrono::days{1}}) + "): one crop at a time on a land type";
      return {};
    }
  }
  return plantings;
}

Forcing MakeForcing(const std::vector<WeatherRecord>& records, const Site& site, Et0Method method,
                    const ForcingRequest& request) {
  Forcing f;
  if (records.empty()) {
    f.error = "no weather records";
    return f;
  }
  const bool monthlyRecords = request.recordsTstep == "Month";
  if (monthlyRecords && request.Tstep != "Month") {
    f.error = "monthly weather records make monthly steps only: give --tstep Month, or daily records";
    return f;
  }
  // The days of the weather, each with its ET0 and rain.
  const Et0Series et0 = ComputeEt0(records, site, request.recordsTstep, method);
  f.notes = et0.notes;
  std::vector<double> u2, rhMin;
  long negative = 0, noRain = 0;
  f.hasRain = std::any_of(records.begin(), records.end(), [](const WeatherRecord& r) { return r.rain.has_value(); });
  for (std::size_t i = 0; i < records.size(); ++i) {
    const WeatherRecord& r = records[i];
    const Et0Terms& t = et0.rows[i];
    // A day's (or a mean day's) minimum humidity: measured, or from ea by
    // FAO-56 Eq. 63; its wind at 2 m, or the default.
    const double ea = t.hargreaves ? SaturationVapourPressure(*r.tmin) : t.ea;
    const double rh = r.rhMin ? *r.rhMin : std::min(100.0, 100.0 * ea / SaturationVapourPressure(*r.tmax));
    const double wind = t.hargreaves ? 2.0 : t.u2;
    double dayEt0 = t.et0;
    if (dayEt0 < 0) {
      dayEt0 = 0;
      ++negative;
    }
    if (f.hasRain && !r.rain) ++noRain;
    const double rain = r.rain.value_or(0.0);
    if (monthlyRecords) {
      using namespace std::chrono;
      const year_month ym{r.date.year(), r.date.month()};
      if (!f.days.empty() && year_month{f.days.back().date.year(), f.days.back().date.month()} + months{1} != ym) {
        f.error = IsoDate(r.date) + ": the month before it has no record; the steps need every month";
        return f;
      }
      const unsigned n = static_cast<unsigned>((ym / last).day());
      for (unsigned d = 1; d <= n; ++d) {
        f.days.push_back({Date{ym / day{d}}, dayEt0, {}, {}, {}, rain / n});
        u2.push_back(wind);
        rhMin.push_back(rh);
      }
    } else {
      if (!f.days.empty() && sys_days{f.days.back().date} + std::chrono::days{1} != sys_days{r.date}) {
        f.error = "no weather record for " + IsoDate(Date{sys_days{f.days.back().date} + std::chrono::days{1}}) +
                  " (line " + std::to_string(r.line) + " gives " + IsoDate(r.date) +
                  "): the steps need a record for every day";
        return f;
      }
      f.days.push_back({r.date, dayEt0, {}, {}, {}, rain});
      u2.push_back(wind);
      rhMin.push_back(rh);
    }
  }
  const sys_days first = sys_days{f.days.front().date};
  const long dayCount = static_cast<long>(f.days.size());
  auto climate = [&](long from, long to) {
    StageClimate c;
    double su = 0, sr = 0;
    long n = 0;
    for (long d = std::max(0L, from); d < std::min(to, dayCount); ++d, ++n) {
      su += u2[d];
      sr += rhMin[d];
    }
    if (n > 0) c = {su / n, sr / n, true};
    return c;
  };
  // Each land's coefficient day by day; the mid and end values adjusted to
  // the climate of their own stage in this weather.
  long fallowA = 0, fallowB = 0;
  auto curve = [&](const std::vector<Planting>& plantings, std::optional<double> ForcingDay::*slot, long& fallow) {
    for (const Planting& p : plantings) {
      const Crop& c = *p.crop;
      const long sown = static_cast<long>((sys_days{p.date} - first).count());
      const long midFrom = sown + *c.lIni + *c.lDev, lateFrom = midFrom + *c.lMid, end = lateFrom + *c.lLate;
      const double height = c.height.value_or(1.0);
      double kcMid = *c.kcMid, kcEnd = *c.kcEnd;
      if (const StageClimate mid = climate(midFrom, lateFrom); mid.known)
        kcMid = ClimateAdjustedKc(*c.kcMid, mid.u2, mid.rhMin, height);
      if (const StageClimate late = climate(lateFrom, end); late.known && *c.kcEnd >= 0.45)
        kcEnd = ClimateAdjustedKc(*c.kcEnd, late.u2, late.rhMin, height);
      for (long d = std::max(0L, sown); d < std::min(end, dayCount); ++d)
        f.days[d].*slot = CropCoefficient(*c.kcIni, kcMid, kcEnd, c, static_cast<int>(d - sown));
    }
    for (ForcingDay& day : f.days)
      if (!(day.*slot)) {
        ++fallow;
        day.*slot = request.kcU;
      }
  };
  f.hasA = !request.cropsA.empty();
  f.hasB = !request.cropsB.empty();
  f.hasU = request.kcU.has_value();
  if (f.hasA) curve(request.cropsA, &ForcingDay::kcA, fallowA);
  if (f.hasB) curve(request.cropsB, &ForcingDay::kcB, fallowB);
  if (f.hasU)
    for (ForcingDay& day : f.days) day.kcU = request.kcU;
  for (auto [fallow, land] : {std::pair{fallowA, "A"}, std::pair{fallowB, "B"}}) {
    if (fallow == 0) continue;
    if (!request.kcU) {
      // A named copy: a lambda may not capture a structured binding in C++17 compilers.
      const bool onA = std::string(land) == "A";
      const auto it = std::find_if(f.days.begin(), f.days.end(),
                                   [onA](const ForcingDay& d) { return !(onA ? d.kcA : d.kcB); });
      f.error = IsoDate(it->date) + ": no crop grows on " + land +
                " land; give --kc-u K, the coefficient of land without a crop, or crops for every day";
      return f;
    }
    f.notes.push_back("note: " + GroupedCount(fallow) + " days without a crop on " + land +
                      " land, evaporation by --kc-u " + GeneralText(*request.kcU, '.'));
  }
  if (negative > 0)
    f.notes.push_back("note: " + GroupedCount(negative) +
                      " records with a negative ET0 (net radiation below zero) taken as 0");
  if (noRain > 0) f.notes.push_back("note: " + GroupedCount(noRain) + " records without rain taken as dry");

  // The steps: whole months, weeks of seven days or days from the start.
  using namespace std::chrono;
  Date start = f.days.front().date;
  if (request.Tstep == "Month" && start.day() != day{1}) {
    const year_month next = year_month{start.year(), start.month()} + months{1};
    f.notes.push_back("note: the weather begins on " + IsoDate(start) + "; the steps begin with the first whole month, " +
                      IsoDate(Date{next / day{1}}));
    start = Date{next / day{1}};
  }
  f.start = start;
  long d = static_cast<long>((sys_days{start} - first).count());
  for (long step = 1;; ++step) {
    const Date last = StepDate(start, request.Tstep, step);
    const long lastIndex = static_cast<long>((sys_days{last} - first).count());
    if (lastIndex >= dayCount) {
      if (d < dayCount)
        f.notes.push_back("note: the days from " + IsoDate(f.days[d].date) + " on make no whole step and are left out");
      break;
    }
    ForcingStep s;
    s.first = f.days[d].date;
    s.last = last;
    for (; d <= lastIndex; ++d) {
      const ForcingDay& day = f.days[d];
      s.EpA += day.kcA.value_or(0) * day.et0;
      s.EpB += day.kcB.value_or(0) * day.et0;
      s.EpU += day.kcU.value_or(0) * day.et0;
      s.Pp += day.rain;
    }
    // mm to m per step.
    s.EpA /= 1000;
    s.EpB /= 1000;
    s.EpU /= 1000;
    s.Pp /= 1000;
    f.steps.push_back(s);
  }
  if (f.steps.empty()) f.error = "the weather holds no whole time step of a " + request.Tstep;
  return f;
}

}  // namespace korvelin::weather
