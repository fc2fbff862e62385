// korvelin-batch convert and defaults --tstep: the water amounts per step of
// an input file converted to another time step, and a converted daily data
// set that runs a year like the monthly one.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "../support/Process.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "data/InputFileText.h"
#include "data/TimeStepConversion.h"
#include "results/ResultTable.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  fs::path path = fs::temp_directory_path() / ("korvelin-convert-" + std::to_string(::getpid()));
};

testing::Result Batch(const Folder& f, std::vector<std::string> args) {
  args.insert(args.begin(), KORVELIN_BATCH);
  return testing::Run(args, f.path.string(), fs::temp_directory_path().string());
}

TEST(ConvertCommand, WritesTheConvertedFileAndDefaultsAlike) {
  Folder f;
  ASSERT_EQ(Batch(f, {"defaults", "m.inp"}).code, 0);
  const testing::Result r = Batch(f, {"convert", "m.inp", "--tstep", "Day", "-o", "d.inp"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Lc has three decimals in its field, but the daily amount is written
  // with the digits it needs: nothing is rounded, nothing to say.
  EXPECT_EQ(r.err, "");
  EXPECT_NE(testing::ReadAll(f.file("d.inp")).find(" 0.006666666666666667 "), std::string::npos);
  TDataMod expected;
  SetInputDefaults(expected);
  ConvertTimeStep(expected, "Day");
  EXPECT_EQ(testing::ReadAll(f.file("d.inp")), InputFileText(expected));
  ASSERT_EQ(Batch(f, {"defaults", "d2.inp", "--tstep", "Day"}).code, 0);
  EXPECT_EQ(testing::ReadAll(f.file("d2.inp")), testing::ReadAll(f.file("d.inp")));

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"convert", "m.inp", "--tstep", "Year", "-o", "x.inp"},
        std::vector<std::string>{"convert", "m.inp", "-o", "x.inp"},
        std::vector<std::string>{"convert", "m.inp", "--tstep", "Day"},
        std::vector<std::string>{"convert", "none.inp", "--tstep", "Day", "-o", "x.inp"}}) {
    EXPECT_EQ(Batch(f, bad).code, 2) << bad[2];
    EXPECT_FALSE(fs::exists(f.file("x.inp")));
  }
}

// The converted daily default data set runs a year with root-zone
// salinities in the range of the monthly run.
TEST(ConvertCommand, ConvertedDailyYearIsLikeTheMonthlyYear) {
  Folder f;
  ASSERT_EQ(Batch(f, {"defaults", "m.inp"}).code, 0);
  ASSERT_EQ(Batch(f, {"defaults", "d.inp", "--tstep", "Day"}).code, 0);
  ASSERT_EQ(Batch(f, {"run", "m.inp", "--quiet"}).code, 0);
  const testing::Result day = Batch(f, {"run", "d.inp", "--quiet", "--steps", "365"});
  ASSERT_EQ(day.code, 0) << day.err;
  std::vector<std::string> messages;
  const auto m = ReadResultTable(f.file("m.res"), messages);
  const auto d = ReadResultTable(f.file("d.res"), messages);
  ASSERT_TRUE(m && d);
  ASSERT_EQ(d->rows.size(), 366u);
  const auto column = [](const std::string& symbol) {
    const auto& cols = ResultTableColumns();
    return static_cast<std::size_t>(std::find(cols.begin(), cols.end(), symbol) - cols.begin());
  };
  for (const char* symbol : {"CrA", "CrB", "CrU"}) {
    const double monthly = *m->rows.back().values[column(symbol)];
    const double daily = *d->rows.back().values[column(symbol)];
    EXPECT_NEAR(daily, monthly, 0.15 * monthly) << symbol;
    EXPECT_LT(daily, 100) << symbol;
  }
}

// The unconverted daily default run: notes on standard error with the hint
// to convert; stdout and the files are those of the quiet run, which has no
// notes; the converted run has none.
TEST(ConvertCommand, NotesOnTheUnconvertedDailyRun) {
  Folder f;
  ASSERT_EQ(Batch(f, {"defaults", "case.inp", "--tstep", "Day"}).code, 0);
  TDataMod dm;
  SetInputDefaults(dm);
  dm.Tstep = "Day";
  dm.Ntst = 365;
  std::vector<std::string> messages;
  ASSERT_TRUE(dm.WriteInputFile(f.file("raw.inp"), messages));
  const testing::Result loud = Batch(f, {"run", "raw.inp"});
  ASSERT_EQ(loud.code, 0) << loud.err;
  EXPECT_EQ(loud.out, "365 time steps computed; results in raw.res and raw.frq\n");
  EXPECT_NE(loud.err.find("dS/m, above 100 dS/m: brine"), std::string::npos) << loud.err;
  EXPECT_NE(loud.err.find("note: step 1: Pp = 0.6 m in one day, more than the 0.5 m a day can hold. The "
                          "amounts look monthly; for a daily step convert them: korvelin-batch convert "
                          "raw.inp --from Month --tstep Day -o raw-day.inp.\n"),
            std::string::npos)
      << loud.err;
  const std::string res = testing::ReadAll(f.file("raw.res")), frq = testing::ReadAll(f.file("raw.frq"));
  const testing::Result quiet = Batch(f, {"run", "raw.inp", "--quiet"});
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.out + quiet.err, "");
  EXPECT_EQ(testing::ReadAll(f.file("raw.res")), res);
  EXPECT_EQ(testing::ReadAll(f.file("raw.frq")), frq);
  EXPECT_FALSE(fs::exists(f.file("Warning.lst")));
  const testing::Result converted = Batch(f, {"run", "case.inp", "--steps", "365"});
  EXPECT_EQ(converted.err, "");
  // The hint's command mends the raw file: its run has no notes.
  ASSERT_EQ(Batch(f, {"convert", "raw.inp", "--from", "Month", "--tstep", "Day", "-o", "raw-day.inp"}).code, 0);
  const testing::Result mended = Batch(f, {"run", "raw-day.inp", "--steps", "365"});
  EXPECT_EQ(mended.code, 0);
  EXPECT_EQ(mended.err, "");
}

}  // namespace
}  // namespace korvelin
