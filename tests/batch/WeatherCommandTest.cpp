// korvelin-batch et0 as a script drives it: the FAO-56 examples through the
// command line, the notes of the missing-data estimates, and the refusal of
// a bad weather file or a bad option.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvelin
