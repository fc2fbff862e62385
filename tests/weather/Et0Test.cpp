// Reference evapotranspiration against the worked examples of FAO
// Irrigation and Drainage Paper 56 (1998): Example 17 (monthly, Bangkok)
// and Example 18 (daily, Brussels) with their printed intermediate values,
// and the small examples of chapter 3 that pin single terms. Each value is
// checked to the digits the paper prints (half a unit of its last digit).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "weather/Et0.h"
#include "weather/Weather.h"

namespace korvelin::weather {
namespace {

// The paper's value to its printed digits: |x - printed| within half a
// unit of the last printed decimal.
void ExpectPrinted(double x, double printed, int decimals, const char* what) {
  EXPECT_LE(std::abs(x - printed), 0.5 * std::pow(10.0, -decimals) + 1e-9) << what << " = " << x;
}

TEST(Et0Examples, Example18DailyBrussels) {
  // 6 July, 50 deg 48' N, 100 m; wind 10 km/h measured at 10 m; n 9.25 h.
  const std::string csv =
      "date,tmax,tmin,rh_max,rh_min,wind,sunshine\n"
      "2027-07-06,21.5,12.3,84,63," + std::to_string(10.0 / 3.6) + ",9.25\n";
  WeatherRead read = ParseWeather(csv, "brussels.csv", "Day");
  ASSERT_TRUE(read.problems.empty());
  Site site{50.0 + 48.0 / 60.0, 100, 10};
  const Et0Series s = ComputeEt0(read.records, site, "Day", Et0Method::kPenmanMonteith);
  ASSERT_EQ(s.rows.size(), 1u);
  const Et0Terms& t = s.rows[0];
  EXPECT_EQ(DayOfYear(t.date), 187);
  ExpectPrinted(t.P, 100.1, 1, "P");
  ExpectPrinted(t.gamma, 0.0666, 4, "gamma");
  ExpectPrinted(t.T, 16.9, 1, "Tmean");
  ExpectPrinted(t.Delta, 0.122, 3, "Delta");
  ExpectPrinted(SaturationVapourPressure(21.5), 2.564, 3, "e0(Tmax)");
  ExpectPrinted(SaturationVapourPressure(12.3), 1.431, 3, "e0(Tmin)");
  ExpectPrinted(t.es, 1.997, 3, "es");
  ExpectPrinted(t.ea, 1.409, 3, "ea");
  ExpectPrinted(t.es - t.ea, 0.589, 3, "es - ea");
  ExpectPrinted(t.u2, 2.078, 3, "u2");
  ExpectPrinted(t.Ra, 41.09, 2, "Ra");
  ExpectPrinted(t.N, 16.1, 1, "N");
  ExpectPrinted(t.Rs, 22.07, 2, "Rs");
  ExpectPrinted(t.Rso, 30.90, 2, "Rso");
  ExpectPrinted(t.Rns, 17.00, 2, "Rns");
  ExpectPrinted(t.Rnl, 3.71, 2, "Rnl");
  ExpectPrinted(t.Rn, 13.28, 2, "Rn");
  EXPECT_EQ(t.G, 0.0);
  ExpectPrinted(t.et0, 3.88, 2, "ET0 before rounding");
  ExpectPrinted(t.et0, 3.9, 1, "ET0");
  EXPECT_FALSE(t.hargreaves);
  EXPECT_TRUE(s.notes.empty()) << s.notes.front();
}

TEST(Et0Examples, Example17MonthlyBangkok) {
  // April at 13 deg 44' N, 2 m: Tmax 34.8, Tmin 25.6, ea 2.85 kPa, u2 2 m/s,
  // n 8.5 h; March's mean temperature 29.2 (its extremes only set that mean)
  // and no May, so that G comes from March and April (Eq. 44).
  const std::string csv =
      "date,tmax,tmin,ea,wind,sunshine\n"
      "2027-03-01,33.4,25.0,2.85,2,8.5\n"
      "2027-04-01,34.8,25.6,2.85,2,8.5\n";
  WeatherRead read = ParseWeather(csv, "bangkok.csv", "Month");
  ASSERT_TRUE(read.problems.empty());
  Site site{13.0 + 44.0 / 60.0, 2, 2};
  const Et0Series s = ComputeEt0(read.records, site, "Month", Et0Method::kPenmanMonteith);
  ASSERT_EQ(s.rows.size(), 2u);
  const Et0Terms& t = s.rows[1];
  ExpectPrinted(t.T, 30.2, 1, "Tmean");
  ExpectPrinted(t.Delta, 0.246, 3, "Delta");
  ExpectPrinted(t.P, 101.3, 1, "P");
  // The paper takes gamma from the pressure it prints (101.3 kPa).
  ExpectPrinted(PsychrometricConstant(101.3), 0.0674, 4, "gamma");
  ExpectPrinted(SaturationVapourPressure(34.8), 5.56, 2, "e0(Tmax)");
  ExpectPrinted(SaturationVapourPressure(25.6), 3.28, 2, "e0(Tmin)");
  ExpectPrinted(t.es, 4.42, 2, "es");
  ExpectPrinted(t.es - t.ea, 1.57, 2, "es - ea");
  ExpectPrinted(t.Ra, 38.06, 2, "Ra");
  ExpectPrinted(t.N, 12.31, 2, "N");
  ExpectPrinted(t.Rs, 22.65, 2, "Rs");
  ExpectPrinted(t.Rso, 28.54, 2, "Rso");
  ExpectPrinted(t.Rns, 17.44, 2, "Rns");
  ExpectPrinted(t.Rnl, 3.11, 2, "Rnl");
  ExpectPrinted(t.Rn, 14.33, 2, "Rn");
  ExpectPrinted(t.G, 0.14, 2, "G");
  ExpectPrinted(t.et0, 5.72, 2, "ET0");
  // March is the first month: its G from April, read forwards, and said.
  ExpectPrinted(s.rows[0].G, 0.14, 2, "G of March");
  ASSERT_EQ(s.notes.size(), 1u);
  EXPECT_NE(s.notes[0].find("soil heat flux from the month after"), std::string::npos) << s.notes[0];
}

TEST(Et0Examples, ChapterThreeTerms) {
  // Example 2: 1,800 m.
  ExpectPrinted(AtmosphericPressure(1800), 81.8, 1, "P(1800 m)");
  ExpectPrinted(PsychrometricConstant(AtmosphericPressure(1800)), 0.054, 3, "gamma(1800 m)");
  // Example 3: Tmax 24.5, Tmin 15.
  ExpectPrinted(SaturationVapourPressure(24.5), 3.075, 3, "e0(24.5)");
  ExpectPrinted(SaturationVapourPressure(15.0), 1.705, 3, "e0(15)");
  ExpectPrinted(MeanSaturationVapourPressure(24.5, 15.0), 2.39, 2, "es");
  // Example 5: Tmin 18, Tmax 25, RHmax 82 %, RHmin 54 % (RHmean 68 %).
  ExpectPrinted(VapourPressureFromRhMaxMin(25, 18, 82, 54), 1.70, 2, "ea (Eq. 17)");
  ExpectPrinted(VapourPressureFromRhMax(18, 82), 1.69, 2, "ea (Eq. 18)");
  ExpectPrinted(VapourPressureFromRhMean(25, 18, 68), 1.78, 2, "ea (Eq. 19)");
  // Examples 8 and 9: 20 deg S on 3 September (J 246).
  ExpectPrinted(ExtraterrestrialRadiation(-20, 246), 32.2, 1, "Ra");
  ExpectPrinted(DaylightHours(-20, 246), 11.7, 1, "N");
  // Example 10: Rio de Janeiro, 22 deg 54' S, May (J 135), 220 hours of
  // sunshine in the month.
  const double lat = -(22.0 + 54.0 / 60.0);
  const double Ra = ExtraterrestrialRadiation(lat, 135), N = DaylightHours(lat, 135);
  ExpectPrinted(Ra, 25.1, 1, "Ra (Rio, May)");
  ExpectPrinted(N, 10.9, 1, "N (Rio, May)");
  ExpectPrinted(SolarRadiationFromSunshine(220.0 / 31.0, N, Ra), 14.5, 1, "Rs (Rio, May)");
  // Example 11: the net radiation of that month.
  const double Rso = ClearSkyRadiation(Ra, 0);
  ExpectPrinted(Rso, 18.8, 1, "Rso");
  ExpectPrinted(NetLongwaveRadiation(25.1, 19.1, 2.1, 14.5, Rso), 3.5, 1, "Rnl");
  // Example 13: monthly soil heat flux, March 14.1, April 16.1, May 18.8.
  ExpectPrinted(MonthlySoilHeatFlux(14.1, 18.8), 0.33, 2, "G (Eq. 43)");
  ExpectPrinted(MonthlySoilHeatFluxFromPrevious(14.1, 16.1), 0.28, 2, "G (Eq. 44)");
  // Example 14: 3.2 m/s at 10 m.
  ExpectPrinted(WindAt2m(3.2, 10), 2.4, 1, "u2");
  // Example 15: Lyon, 45 deg 43' N, July (J 196), Tmax 26.6, Tmin 14.8,
  // interior location.
  const double RaLyon = ExtraterrestrialRadiation(45.0 + 43.0 / 60.0, 196);
  ExpectPrinted(RaLyon, 40.6, 1, "Ra (Lyon, July)");
  ExpectPrinted(SolarRadiationFromTemperature(26.6, 14.8, RaLyon, 0.16), 22.3, 1, "Rs (Eq. 50)");
}

TEST(Et0MissingData, EachEstimateIsUsedAndCounted) {
  // One record a procedure: humidity missing (Tdew = Tmin), radiation
  // missing (Eq. 50), wind missing (2 m/s), and temperatures only
  // (Hargreaves).
  const std::string csv =
      "date,tmax,tmin,rh_mean,wind,rs\n"
      "2027-07-10,26.6,14.8,,2,22.3\n"
      "2027-07-11,26.6,14.8,60,2,\n"
      "2027-07-12,26.6,14.8,60,,22.3\n"
      "2027-07-13,26.6,14.8,,,\n";
  const WeatherRead read = ParseWeather(csv, "lyon.csv", "Day");
  ASSERT_TRUE(read.problems.empty());
  const Site site{45.0 + 43.0 / 60.0, 200, 2, 0.16};
  const Et0Series s = ComputeEt0(read.records, site, "Day", Et0Method::kPenmanMonteith);
  ASSERT_EQ(s.rows.size(), 4u);
  EXPECT_TRUE(s.rows[0].eaFromTmin);
  ExpectPrinted(s.rows[0].ea, SaturationVapourPressure(14.8), 12, "ea = e0(Tmin)");
  EXPECT_TRUE(s.rows[1].rsFromTemperature);
  EXPECT_NEAR(s.rows[1].Rs, SolarRadiationFromTemperature(26.6, 14.8, s.rows[1].Ra, 0.16), 1e-12);
  EXPECT_TRUE(s.rows[2].windDefault);
  EXPECT_EQ(s.rows[2].u2, 2.0);
  EXPECT_TRUE(s.rows[3].hargreaves);
  EXPECT_FALSE(s.rows[0].hargreaves || s.rows[1].hargreaves || s.rows[2].hargreaves);
  // Hargreaves' Eq. 52 with the day's Ra.
  const double Ra = ExtraterrestrialRadiation(site.latitude, 194);
  EXPECT_NEAR(s.rows[3].et0, 0.0023 * (20.7 + 17.8) * std::sqrt(11.8) * 0.408 * Ra, 1e-12);
  ASSERT_EQ(s.notes.size(), 4u);
  for (const std::string& n : s.notes) EXPECT_NE(n.find("1 of 4 records"), std::string::npos) << n;
  // Forced Hargreaves: every record, and no note of a fallback.
  const Et0Series h = ComputeEt0(read.records, site, "Day", Et0Method::kHargreaves);
  for (const Et0Terms& t : h.rows) EXPECT_TRUE(t.hargreaves);
  EXPECT_TRUE(h.notes.empty());
  // Dew point first, then measured ea wins over everything.
  WeatherRecord r = read.records[0];
  r.tdew = 10.0;
  r.rhMean = 90.0;
  EXPECT_NEAR(Et0Of(r, site, 191, 0, Et0Method::kPenmanMonteith).ea, SaturationVapourPressure(10.0), 1e-12);
  r.ea = 1.0;
  EXPECT_EQ(Et0Of(r, site, 191, 0, Et0Method::kPenmanMonteith).ea, 1.0);
}

TEST(Et0Monthly, ADailyYearSummedToMonthsMatchesTheMonthlyMethod) {
  // A smooth year at 40 deg N, 300 m: the daily method summed to months
  // against the monthly method on the months' means, within a few per
  // cent (the methods differ only by the nonlinearity of their terms and
  // by the monthly soil heat flux, which sums to about zero over a year).
  const double pi = 3.14159265358979323846;
  std::string daily = "date,tmax,tmin,rh_max,rh_min,wind,sunshine\n";
  std::string monthly = daily;
  double sum[12][6] = {};
  int length[12] = {};
  using namespace std::chrono;
  for (sys_days d = sys_days{2027y / January / 1}; d <= sys_days{2027y / December / 31}; d += std::chrono::days{1}) {
    const year_month_day ymd{d};
    const int doy = DayOfYear(ymd);
    const double season = std::cos(2 * pi * (doy - 200) / 365.0);
    const double v[6] = {18 + 12 * season, 6 + 9 * season, 90 - 5 * season, 55 - 20 * season, 2.2 - 0.5 * season,
                         8 + 3 * season};
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    for (int k = 0; k < 6; ++k) sum[m][k] += v[k];
    ++length[m];
    daily += IsoDate(ymd);
    for (double x : v) daily += "," + std::to_string(x);
    daily += "\n";
  }
  for (int m = 0; m < 12; ++m) {
    monthly += IsoDate(year_month_day{2027y, month{static_cast<unsigned>(m + 1)}, day{1}});
    for (int k = 0; k < 6; ++k) monthly += "," + std::to_string(sum[m][k] / length[m]);
    monthly += "\n";
  }
  const Site site{40, 300, 2};
  const WeatherRead dr = ParseWeather(daily, "daily.csv", "Day"), mr = ParseWeather(monthly, "monthly.csv", "Month");
  ASSERT_TRUE(dr.problems.empty() && mr.problems.empty());
  const Et0Series ds = ComputeEt0(dr.records, site, "Day", Et0Method::kPenmanMonteith);
  const Et0Series ms = ComputeEt0(mr.records, site, "Month", Et0Method::kPenmanMonteith);
  double byDay[12] = {};
  for (const Et0Terms& t : ds.rows) {
    byDay[static_cast<unsigned>(t.date.month()) - 1] += t.et0;
  }
  double yearDaily = 0, yearMonthly = 0;
  for (int m = 0; m < 12; ++m) {
    const Et0Terms& t = ms.rows[m];
    const double byMonth = t.et0 * length[m];
    yearDaily += byDay[m];
    yearMonthly += byMonth;
    // Within 3 % of the daily sum, but for the share of the monthly soil
    // heat flux (the daily method takes G as 0): its evaporation
    // equivalent over the month, weighted as Eq. 6 weighs Rn - G.
    const double heat = 0.408 * t.Delta * std::abs(t.G) / (t.Delta + t.gamma * (1 + 0.34 * t.u2)) * length[m];
    EXPECT_LE(std::abs(byMonth - byDay[m]), 0.03 * byDay[m] + heat + 0.5) << "month " << m + 1;
  }
  EXPECT_NEAR(yearMonthly / yearDaily, 1.0, 0.02);
}

}  // namespace
}  // namespace korvelin::weather
