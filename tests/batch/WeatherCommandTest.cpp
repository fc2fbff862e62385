// korvelin-batch et0 as a script drives it: the FAO-56 examples through the
// command line, the notes of the missing-data estimates, and the refusal of
// a bad weather file or a bad option.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/Process.h"
#include "app/batch/ExitCodes.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
  fs::path path = fs::temp_directory_path() / ("korvelin-weather-" + std::to_string(::getpid()));
};

testing::Result Batch(const Folder& f, std::vector<std::string> args) {
  args.insert(args.begin(), KORVELIN_BATCH);
  return testing::Run(args, f.path.string(), fs::temp_directory_path().string());
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Et0Command, Example18DailyAndExample17Monthly) {
  Folder f;
  f.write("brussels.csv", "date,tmax,tmin,rh_max,rh_min,wind,sunshine\n2027-07-06,21.5,12.3,84,63,2.7778,9.25\n");
  testing::Result r = Batch(f, {"et0", "brussels.csv", "--latitude", "50.8", "--elevation", "100",
                                "--wind-height", "10"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.out.substr(0, 28), "date,et0,method\r\n2027-07-06,");
  EXPECT_NEAR(std::stod(r.out.substr(28)), 3.88, 0.005) << r.out;
  EXPECT_NE(r.out.find(",penman-monteith\r\n"), std::string::npos);

  f.write("bangkok.csv", "date,tmax,tmin,ea,wind,sunshine\n2027-03-31,33.4,25.0,2.85,2,8.5\n2027-04-30,34.8,25.6,2.85,2,8.5\n");
  r = Batch(f, {"et0", "bangkok.csv", "--latitude", "13.7333", "--elevation", "2", "--tstep", "Month", "-o",
                "et0.csv"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  const std::string csv = Bytes(f.file("et0.csv"));
  const std::size_t april = csv.find("2027-04-30,");
  ASSERT_NE(april, std::string::npos) << csv;
  EXPECT_NEAR(std::stod(csv.substr(april + 11)), 5.72, 0.005) << csv;
  // The file is there: refused without --force, replaced with it.
  r = Batch(f, {"et0", "bangkok.csv", "--latitude", "13.7333", "--elevation", "2", "--tstep", "Month", "-o",
                "et0.csv"});
  EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile);
  r = Batch(f, {"et0", "bangkok.csv", "--latitude", "13.7333", "--elevation", "2", "--tstep", "Month", "-o",
                "et0.csv", "--force"});
  EXPECT_EQ(r.code, batch::exit_code::kDone) << r.err;
}

TEST(Et0Command, CountsTheEstimatesAndRefusesBadInput) {
  Folder f;
  f.write("t.csv", "date,tmax,tmin,wind\n2027-07-01,30,18,\n2027-07-02,31,17,3\n2027-07-03,29,16,\n");
  testing::Result r = Batch(f, {"et0", "t.csv", "--latitude", "40", "--elevation", "300"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  EXPECT_NE(r.err.find("note: 2 of 3 records: temperatures only, ET0 by Hargreaves' method (FAO-56 Eq. 52)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("note: 1 of 3 records: no humidity, ea from the dew point taken as Tmin"), std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("2027-07-02,"), std::string::npos);

  f.write("bad.csv", "date,tmax,tmin\n2027-07-01,30,18\n2027-07-02,-999,17\n");
  r = Batch(f, {"et0", "bad.csv", "--latitude", "40", "--elevation", "300"});
  EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("bad.csv, line 3, column 2: tmax -999 degC is outside -90 to 60"), std::string::npos) << r.err;

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"et0", "t.csv", "--elevation", "3"},
        {"et0", "t.csv", "--latitude", "95", "--elevation", "3"},
        {"et0", "t.csv", "--latitude", "40", "--elevation", "3", "--tstep", "Week"},
        {"et0", "t.csv", "--latitude", "40", "--elevation", "3", "--method", "thornthwaite"},
        {"et0", "missing.csv", "--latitude", "40", "--elevation", "3"}}) {
    r = Batch(f, args);
    EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile) << args.back();
    EXPECT_FALSE(r.err.empty());
  }
}

// A year of daily weather at 30 deg N, rain every ninth day.
std::string WeatherYear() {
  std::string csv = "date,tmax,tmin,rh_max,rh_min,wind,sunshine,rain\n";
  for (int j = 1; j <= 365; ++j) {
    const double s = std::cos(2 * 3.14159265358979 * (j - 200) / 365.0);
    const std::chrono::year_month_day d{std::chrono::sys_days{std::chrono::year{2027} / 1 / 1} + std::chrono::days{j - 1}};
    char line[200];
    std::snprintf(line, sizeof line, "%04d-%02u-%02u,%.1f,%.1f,%.0f,%.0f,%.2f,%.1f,%s\n", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()), 30 + 8 * s, 16 + 7 * s, 85 - 5 * s,
                  40 - 15 * s, 2.2 - 0.4 * s, 9 + 3 * s, j % 9 == 0 ? "12" : "0");
    csv += line;
  }
  return csv;
}

TEST(ForcingCommand, MakesAStepSeriesThatRuns) {
  Folder f;
  f.write("w.csv", WeatherYear());
  testing::Result r = Batch(f, {"forcing", "w.csv", "--latitude", "30", "--elevation", "50", "--crop-a",
                                "maize:04-15", "--crop-b", "cotton:2027-04-01", "--kc-u", "0.3", "--tstep", "Month",
                                "-o", "steps.csv"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  EXPECT_NE(r.err.find("12 time steps of a Month from 2027-01-01 (run them with --start 2027-01-01"),
            std::string::npos)
      << r.err;
  const std::string steps = Bytes(f.file("steps.csv"));
  EXPECT_EQ(steps.substr(0, 28), "step,Pp,EpA,EpB,EpU,date\r\n1,") << steps;
  EXPECT_NE(steps.find(",2027-12-31\r\n"), std::string::npos) << steps;
  ASSERT_EQ(Batch(f, {"defaults", "case.inp"}).code, batch::exit_code::kDone);
  r = Batch(f, {"run", "case.inp", "--series", "steps.csv", "--start", "2027-01-01", "--quiet"});
  EXPECT_EQ(r.code, batch::exit_code::kDone) << r.err;
  r = Batch(f, {"export", "case.res"});
  ASSERT_EQ(r.code, batch::exit_code::kDone);
  EXPECT_NE(r.out.find("\r\n12,2027-12-31,"), std::string::npos);

  // Weekly steps of the same weather; a crop the table lacks; no -o.
  r = Batch(f, {"forcing", "w.csv", "--latitude", "30", "--elevation", "50", "--kc-u", "0.3", "--tstep", "Week",
                "-o", "weeks.csv"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  EXPECT_NE(r.err.find("the days from 2027-12-31 on make no whole step"), std::string::npos) << r.err;
  r = Batch(f, {"forcing", "w.csv", "--latitude", "30", "--elevation", "50", "--crop-a", "mango:04-15", "--tstep",
                "Month", "-o", "x.csv"});
  EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile);
  EXPECT_NE(r.err.find("no crop 'mango' in the crop table"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(f.file("x.csv")));
}

TEST(CropsCommand, WritesTheTableAndTakesAUsersOwn) {
  Folder f;
  testing::Result r = Batch(f, {"crops"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
            "crop,kc_ini,kc_mid,kc_end,l_ini,l_dev,l_mid,l_late,height,threshold,slope,source");
  EXPECT_NE(r.out.find("\r\nmaize,0.3,1.2,0.6,30,40,50,30,2,1.7,12,"), std::string::npos) << r.out;
  f.write("mine.csv", "crop,threshold,slope,source\ndate palm,4,3.6,FAO-61 (2002) Annex 1\n");
  r = Batch(f, {"crops", "--crops", "mine.csv"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  EXPECT_NE(r.out.find("\r\ndate palm,,,,,,,,,4,3.6,FAO-61 (2002) Annex 1\r\n"), std::string::npos) << r.out;
  f.write("bad.csv", "crop,slope\nx,3\n");
  r = Batch(f, {"crops", "--crops", "bad.csv"});
  EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile);
  EXPECT_NE(r.err.find("bad.csv, line 1: no column threshold"), std::string::npos) << r.err;
}

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = line.find(',', at);
    cells.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return cells;
    at = comma + 1;
  }
}
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}
double Maas(double a, double b, double ECe) { return ECe <= a ? 100 : std::max(0.0, 100 - b * (ECe - a)); }

TEST(YieldColumns, ExportGivesEachStepsYieldsAndTheSweepTheirMeans) {
  Folder f;
  ASSERT_EQ(Batch(f, {"defaults", "case.inp"}).code, batch::exit_code::kDone);
  ASSERT_EQ(Batch(f, {"run", "case.inp", "--quiet"}).code, batch::exit_code::kDone);
  // Maize (1.7 dS/m, 12 %) on A land, cotton (7.7, 5.2) on B land.
  testing::Result r = Batch(f, {"export", "case.res", "--crop-a", "maize", "--crop-b", "cotton"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  const std::vector<std::string> header = SplitCsv(lines[0]);
  auto column = [&](const std::string& name) {
    const auto it = std::find(header.begin(), header.end(), name);
    EXPECT_NE(it, header.end()) << name;
    return static_cast<std::size_t>(it - header.begin());
  };
  const std::vector<std::string> added(header.end() - 12, header.end());
  EXPECT_EQ(added, (std::vector<std::string>{"YrA", "YrA_20", "YrA_40", "YrA_60", "YrA_80", "LReqA", "YrB", "YrB_20",
                                             "YrB_40", "YrB_60", "YrB_80", "LReqB"}));
  double sumA = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> row = SplitCsv(lines[i]);
    ASSERT_EQ(row.size(), header.size());
    const double crA = std::stod(row[column("CrA")]), crB = std::stod(row[column("CrB")]);
    EXPECT_DOUBLE_EQ(std::stod(row[column("YrA")]), Maas(1.7, 12, crA)) << lines[i];
    EXPECT_DOUBLE_EQ(std::stod(row[column("YrB")]), Maas(7.7, 5.2, crB));
    EXPECT_DOUBLE_EQ(std::stod(row[column("YrA_60")]), Maas(1.7, 12, std::stod(row[column("CrA_60")])));
    // More land reaches a lower yield.
    EXPECT_GE(std::stod(row[column("YrA_20")]), std::stod(row[column("YrA_80")]));
    const double ci = std::stod(row[column("Ci")]);
    EXPECT_DOUBLE_EQ(std::stod(row[column("LReqA")]), ci / (5 * 1.7 - ci));
    if (i > 1) sumA += Maas(1.7, 12, crA);
  }
  // run --export: the same columns, of the values at full precision.
  r = Batch(f, {"run", "case.inp", "--quiet", "--export", "full.csv", "--crop-a", "maize", "--force"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  const std::vector<std::string> full = Lines(Bytes(f.file("full.csv")));
  const std::vector<std::string> fullHeader = SplitCsv(full[0]);
  ASSERT_EQ(fullHeader.back(), "LReqA");
  const std::size_t crA = std::find(fullHeader.begin(), fullHeader.end(), "CrA") - fullHeader.begin();
  const std::size_t yrA = std::find(fullHeader.begin(), fullHeader.end(), "YrA") - fullHeader.begin();
  double fullSum = 0;
  for (std::size_t i = 2; i < full.size(); ++i) {
    const std::vector<std::string> row = SplitCsv(full[i]);
    EXPECT_EQ(std::stod(row[yrA]), Maas(1.7, 12, std::stod(row[crA])));
    fullSum += std::stod(row[yrA]);
  }
  r = Batch(f, {"run", "case.inp", "--quiet", "--crop-a", "maize"});
  EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile);
  EXPECT_NE(r.err.find("--export"), std::string::npos) << r.err;
  r = Batch(f, {"export", "case.res", "--crop-a", "mango"});
  EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile);
  EXPECT_NE(r.err.find("--crop-a mango: no such crop in the crop table"), std::string::npos) << r.err;

  // The sweep of the same data set: the season's mean of the yields.
  r = Batch(f, {"sweep", "case.inp", "--set", "Cic=2", "--crop-a", "maize", "--quiet", "-o", "sweep.csv"});
  ASSERT_EQ(r.code, batch::exit_code::kDone) << r.err;
  const std::vector<std::string> sweep = Lines(Bytes(f.file("sweep.csv")));
  const std::vector<std::string> names = SplitCsv(sweep[0]), cells = SplitCsv(sweep[1]);
  const auto at = std::find(names.begin(), names.end(), "YrA_mean");
  ASSERT_NE(at, names.end()) << sweep[0];
  // The sweep takes the salinities in full precision, the export those the
  // result file holds (three digits: at most 0.005 dS/m off, 0.06 % of
  // maize's yield).
  EXPECT_NEAR(std::stod(cells[at - names.begin()]), sumA / (lines.size() - 2), 0.06);
  // and run --export's full precision gives the sweep's mean.
  EXPECT_NEAR(std::stod(cells[at - names.begin()]), fullSum / (full.size() - 2), 1e-9);
  EXPECT_EQ(std::find(names.begin(), names.end(), "YrB_mean"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "LReqA_mean"), names.end());
}

}  // namespace
}  // namespace korvelin
