// The forcing of a run from weather records: each step's EpA is the sum of
// Kc x ET0 over the step's days (Kc from the FAO-56 curve of the crop sown
// on A land), EpU the coefficient's, Pp the rain, all in m per step.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "weather/Forcing.h"

namespace korvelin::weather {
namespace {

using namespace std::chrono;

// A year of daily weather in the reference climate of the crop table
// (RHmin 45 %, u2 2 m/s), so that Kc mid and Kc end keep their tabulated
// values; rain every fifth day.
std::vector<WeatherRecord> Year(int y) {
  std::vector<WeatherRecord> records;
  for (sys_days d = sys_days{year{y} / January / 1}; d <= sys_days{year{y} / December / 31}; d += days{1}) {
    const double s = std::cos(2 * 3.14159265358979 * (DayOfYear(year_month_day{d}) - 200) / 365.0);
    WeatherRecord r;
    r.date = year_month_day{d};
    r.tmax = 28 + 8 * s;
    r.tmin = 14 + 7 * s;
    r.rhMax = 80;
    r.rhMin = 45;
    r.wind = 2;
    r.sunshine = 9 + 2 * s;
    r.rain = DayOfYear(r.date) % 5 == 0 ? 6.0 : 0.0;
    records.push_back(r);
  }
  return records;
}

TEST(Forcing, EachStepSumsKcTimesEt0OverItsDays) {
  const std::vector<WeatherRecord> records = Year(2027);
  const Site site{35, 100, 2};
  std::string error;
  ForcingRequest request;
  request.cropsA = ParsePlantings("maize:2027-04-15", ShippedCrops(), 2027, 2027, error);
  ASSERT_EQ(error, "");
  request.kcU = 0.25;
  request.recordsTstep = "Day";
  const Et0Series et0 = ComputeEt0(records, site, "Day", Et0Method::kPenmanMonteith);
  const Crop& maize = *ShippedCrops().Find("maize");
  const sys_days sown = sys_days{2027y / April / 15};
  for (const char* Tstep : {"Month", "Week", "Day"}) {
    SCOPED_TRACE(Tstep);
    request.Tstep = Tstep;
    const Forcing f = MakeForcing(records, site, Et0Method::kPenmanMonteith, request);
    ASSERT_EQ(f.error, "");
    EXPECT_TRUE(f.hasA && f.hasU && f.hasRain && !f.hasB);
    EXPECT_EQ(f.steps.size(), std::string(Tstep) == "Month" ? 12u : std::string(Tstep) == "Week" ? 52u : 365u);
    double total = 0;
    for (const ForcingStep& s : f.steps) {
      double epA = 0, epU = 0, pp = 0;
      for (sys_days d = sys_days{s.first}; d <= sys_days{s.last}; d += days{1}) {
        const std::size_t i = static_cast<std::size_t>((d - sys_days{2027y / January / 1}).count());
        const auto kc = CropCoefficient(*maize.kcIni, *maize.kcMid, *maize.kcEnd, maize,
                                        static_cast<int>((d - sown).count()));
        epA += kc.value_or(0.25) * et0.rows[i].et0;
        epU += 0.25 * et0.rows[i].et0;
        pp += *records[i].rain;
      }
      EXPECT_NEAR(s.EpA, epA / 1000, 1e-12) << IsoDate(s.first);
      EXPECT_NEAR(s.EpU, epU / 1000, 1e-12);
      EXPECT_NEAR(s.Pp, pp / 1000, 1e-12);
      total += s.EpA;
    }
    if (std::string(Tstep) == "Day") {
      EXPECT_EQ(f.steps[0].first, f.steps[0].last);
    }
    EXPECT_GT(total, 0.3);
  }
  // The season's peak: July, all in the mid-season stage (Kc mid 1.2).
  request.Tstep = "Month";
  const Forcing monthly = MakeForcing(records, site, Et0Method::kPenmanMonteith, request);
  double july = 0;
  for (std::size_t i = 181; i < 212; ++i) july += et0.rows[i].et0;
  EXPECT_NEAR(monthly.steps[6].EpA, 1.2 * july / 1000, 1e-12);
}

TEST(Forcing, TheClimateAdjustsKcMidAndKcEnd) {
  // Windy, dry weather: Kc mid of maize above its tabulated 1.2 by Eq. 62.
  std::vector<WeatherRecord> records = Year(2027);
  for (WeatherRecord& r : records) {
    r.wind = 4;
    r.rhMin = 25;
  }
  std::string error;
  ForcingRequest request;
  request.cropsA = ParsePlantings("maize:04-15", ShippedCrops(), 2027, 2027, error);
  request.kcU = 0.25;
  request.recordsTstep = "Day";
  request.Tstep = "Day";
  const Forcing f = MakeForcing(records, Site{35, 100, 2}, Et0Method::kPenmanMonteith, request);
  ASSERT_EQ(f.error, "");
  const std::size_t midDay = 104 + 30 + 40 + 10;  // 15 April is day 105, index 104
  EXPECT_NEAR(*f.days[midDay].kcA, ClimateAdjustedKc(1.2, 4, 25, 2), 1e-12);
  EXPECT_GT(*f.days[midDay].kcA, 1.3);
  EXPECT_NEAR(*f.days[104 + 149].kcA, ClimateAdjustedKc(0.6, 4, 25, 2), 1e-12);
}

TEST(Forcing, RefusesWhatCannotBeMade) {
  std::string error;
  ParsePlantings("maize:2027-04-15,wheat:2027-06-01", ShippedCrops(), 2027, 2027, error);
  EXPECT_NE(error.find("wheat sown on 2027-06-01 while maize sown on 2027-04-15 still grows (until 2027-09-11)"),
            std::string::npos)
      << error;
  ParsePlantings("mango:2027-04-15", ShippedCrops(), 2027, 2027, error);
  EXPECT_NE(error.find("no crop 'mango' in the crop table (barley, bean,"), std::string::npos) << error;
  ParsePlantings("maize", ShippedCrops(), 2027, 2027, error);
  EXPECT_NE(error.find("give NAME:YYYY-MM-DD"), std::string::npos) << error;
  EXPECT_EQ(ParsePlantings("maize:04-15", ShippedCrops(), 2025, 2027, error).size(), 3u);

  std::vector<WeatherRecord> records = Year(2027);
  ForcingRequest request;
  request.cropsA = ParsePlantings("maize:2027-04-15", ShippedCrops(), 2027, 2027, error);
  request.recordsTstep = "Day";
  request.Tstep = "Month";
  // A land without a crop outside the season, and no coefficient for it.
  EXPECT_NE(MakeForcing(records, Site{35, 100, 2}, Et0Method::kPenmanMonteith, request).error.find("2027-01-01: no crop grows on A land; give --kc-u K"),
            std::string::npos);
  request.kcU = 0.3;
  records.erase(records.begin() + 40);
  EXPECT_NE(MakeForcing(records, Site{35, 100, 2}, Et0Method::kPenmanMonteith, request).error.find("no weather record for 2027-02-10"),
            std::string::npos);
  request.recordsTstep = "Month";
  request.Tstep = "Week";
  EXPECT_NE(MakeForcing(records, Site{35, 100, 2}, Et0Method::kPenmanMonteith, request).error.find("monthly weather records make monthly steps only"),
            std::string::npos);
}

}  // namespace
}  // namespace korvelin::weather
