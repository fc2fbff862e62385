// The weather file reader: what it takes, and the messages for what it
// refuses (line, column, why), capped as the step-series reader caps.
#include <gtest/gtest.h>

#include <string>

#include "weather/Weather.h"

namespace korvelin::weather {
namespace {

std::string FirstProblem(const std::string& csv, std::string_view Tstep = "Day") {
  const WeatherRead read = ParseWeather(csv, "w.csv", Tstep);
  return read.problems.empty() ? "" : read.problems.front().Text();
}

TEST(WeatherFile, ReadsAnySubsetOfColumnsInAnyOrderWithEmptyCellsMissing) {
  const WeatherRead read = ParseWeather(
      "\xEF\xBB\xBFtmin,date,tmax,rain,rh_mean\r\n12.3,2027-07-06,21.5,,70\r\n\r\n10,2027-07-07,20,3.5,\r\n", "w.csv",
      "Day");
  ASSERT_TRUE(read.problems.empty()) << read.problems.front().Text();
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(*read.records[0].tmax, 21.5);
  EXPECT_EQ(*read.records[0].tmin, 12.3);
  EXPECT_FALSE(read.records[0].rain);
  EXPECT_EQ(*read.records[0].rhMean, 70.0);
  EXPECT_EQ(*read.records[1].rain, 3.5);
  EXPECT_FALSE(read.records[1].rhMean);
  EXPECT_EQ(read.records[1].line, 4);
  // A spreadsheet's ';' with the decimal comma.
  const WeatherRead semi = ParseWeather("date;tmax;tmin\n2027-07-06;21,5;12,3\n", "w.csv", "Day");
  ASSERT_TRUE(semi.problems.empty());
  EXPECT_EQ(*semi.records[0].tmax, 21.5);
}

TEST(WeatherFile, RefusesBadFilesNamingLineColumnAndCause) {
  struct Case {
    std::string csv, Tstep, expected;
  };
  const Case cases[] = {
      {"", "Day", "w.csv: the file is empty"},
      {"date,tmax\n2027-01-01,3\n", "Day", "w.csv, line 1: no column tmin"},
      {"date,tmax,tmin,temp\n", "Day", "w.csv, line 1, column 4: unknown column 'temp': the weather columns are date,"},
      {",date,tmax,tmin\n", "Day", "column 1: a column without a name (pandas' index?)"},
      {"date,tmax,tmin,tmax\n", "Day", "column 4: the column tmax stands twice"},
      {"date,tmax,tmin\n2027-02-30,3,1\n", "Day", "w.csv, line 2, column 1: date '2027-02-30' is not a date"},
      {"date,tmax,tmin\n2027-01-01,x,1\n", "Day", "line 2, column 2: tmax 'x' is not a number"},
      {"date,tmax,tmin,rh_min\n2027-01-01,3,1,-999\n", "Day", "column 4: rh_min -999 % is outside 0 to 100"},
      {"date,tmax,tmin\n2027-01-01,1,3\n", "Day", "line 2: tmax 1 is below tmin 3: are the columns swapped?"},
      {"date,tmax,tmin\n2027-01-01,,3\n", "Day", "line 2: tmax and tmin are needed on every record"},
      {"date,tmax,tmin\n2027-01-01,3,1,4\n", "Day", "line 2: 4 fields where the header has 3"},
      {"date,tmax,tmin\n2027-01-02,3,1\n2027-01-02,3,1\n", "Day",
       "line 3: 2027-01-02 does not come after 2027-01-02 (line 2): the days must increase"},
      {"date,tmax,tmin\n2027-01-02,3,1\n2027-01-20,3,1\n", "Month",
       "line 3: 2027-01-20 does not come after 2027-01-02 (line 2): monthly records need one month each"},
      {"date,tmax,tmin\n", "Day", "w.csv: the file holds no records"},
      {"date,tmax,tmin\n\"2027-01-01,3,1\n", "Day", "line 2"},
      {std::string("date,tmax,tmin\n2027-01-01,3\0,1\n", 31), "Day", "not a text file"},
  };
  for (const Case& c : cases) {
    const std::string got = FirstProblem(c.csv, c.Tstep);
    EXPECT_NE(got.find(c.expected), std::string::npos) << "got: " << got << "\nexpected: " << c.expected;
  }
}

TEST(WeatherFile, ListsTwentyProblemsAndCountsTheRest) {
  std::string csv = "date,tmax,tmin\n";
  for (int d = 1; d <= 28; ++d) csv += "2027-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + ",x,1\n";
  const WeatherRead read = ParseWeather(csv, "w.csv", "Day");
  ASSERT_EQ(read.problems.size(), kMaxWeatherProblems + 1);
  EXPECT_EQ(read.problems.back().Text(), "w.csv: ... and 8 more problems");
  EXPECT_TRUE(read.records.empty());
}

TEST(WeatherFile, Et0FileHasDateEt0AndMethod) {
  const WeatherRead read = ParseWeather("date,tmax,tmin\n2027-07-06,21.5,12.3\n", "w.csv", "Day");
  const Et0Series s = ComputeEt0(read.records, Site{50.8, 100, 2}, "Day", Et0Method::kPenmanMonteith);
  const std::string csv = Et0Csv(s);
  EXPECT_EQ(csv.substr(0, 19), "date,et0,method\r\n20");
  EXPECT_NE(csv.find(",hargreaves\r\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace korvelin::weather
