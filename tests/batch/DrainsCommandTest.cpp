// korvelin-batch drains: the table the command writes is the drainage
// module's factors, read back to the same doubles, and the design question
// gives the spacing that carries its discharge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../support/Process.h"
#include "app/batch/ExitCodes.h"
#include "drainage/Hooghoudt.h"
#include "platform/Csv.h"
#include "platform/Numbers.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

testing::Result Drains(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {KORVELIN_BATCH, "drains"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing::Run(argv, "", fs::temp_directory_path().string());
}

std::vector<std::vector<double>> Rows(const std::string& csv) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<double> row;
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, ',');) row.push_back(*ParseNumber(f, '.'));
    rows.push_back(row);
  }
  return rows;
}

const std::vector<std::string> kLayout = {"--k-above", "0.5", "--k-below", "1.2", "--impermeable-depth", "4",
                                          "--radius", "0.1"};

TEST(DrainsCommand, WritesTheFactorsOfEverySpacingInFull) {
  std::vector<std::string> args = {"--spacing", "20:80:20"};
  args.insert(args.end(), kLayout.begin(), kLayout.end());
  const auto r = Drains(args);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "spacing,equivalent_depth,QH1,QH2\r\n");
  const auto rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 4u);
  const drainage::DrainLayout layout{0.5, 1.2, 4, 0.1};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto f = drainage::Factors(20.0 * (i + 1), layout);
    EXPECT_EQ(rows[i], (std::vector<double>{f.spacing, f.equivalentDepth, f.QH1, f.QH2}));
  }
  // 4 Ka / 80^2 = 0.0003125 has more decimals than the input file's field.
  EXPECT_NE(r.out.find(",0.0003125\r\n"), std::string::npos) << r.out;
  // Every value is a real column for pandas: "20.0", not "20".
  EXPECT_NE(r.out.find("\r\n20.0,"), std::string::npos) << r.out;
}

TEST(DrainsCommand, AnImpermeableLevelIsItsDepthBelowTheDrains) {
  const auto byLevel = Drains({"--spacing", "30,90", "--k-above", "0.5", "--k-below", "1.2", "--impermeable-level",
                               "5.5", "--drain-depth", "1.5", "--radius", "0.1"});
  std::vector<std::string> args = {"--spacing", "30,90"};
  args.insert(args.end(), kLayout.begin(), kLayout.end());
  const auto byDepth = Drains(args);
  ASSERT_EQ(byLevel.code, 0) << byLevel.err;
  EXPECT_EQ(byLevel.out, byDepth.out);
  const auto without = Drains({"--spacing", "30", "--k-above", "0.5", "--k-below", "1.2", "--impermeable-level", "5",
                               "--radius", "0.1"});
  EXPECT_EQ(without.code, batch::exit_code::kUsageOrFile);
  EXPECT_NE(without.err.find("needs --drain-depth"), std::string::npos) << without.err;
}

TEST(DrainsCommand, AnswersTheDesignQuestion) {
  std::vector<std::string> args = {"--discharge", "0.004", "--head", "0.7", "--drain-depth", "1.8"};
  args.insert(args.end(), kLayout.begin(), kLayout.end());
  const auto r = Drains(args);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 1u);
  const double q = rows[0][2] * 0.7 + rows[0][3] * 0.49;
  EXPECT_NEAR(q, 0.004, 1e-6 * 0.004);
  EXPECT_GT(rows[0][0], 10.0);
}

TEST(DrainsCommand, RefusesWhatItCannotAnswer) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--spacing", "0.2"}, "wider than pi times the radius"},
      {{"--spacing", "20", "--discharge", "0.01", "--head", "0.5"}, "either --spacing or"},
      {{"--discharge", "0.01"}, "both --discharge and --head"},
      {{"--discharge", "0.01", "--head", "2", "--drain-depth", "1.5"}, "above the soil surface"},
      {{"--discharge", "500", "--head", "0.5"}, "no spacing carries"},
      {{"--spacing", "20,x"}, "\"x\" is not a number"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), kLayout.begin(), kLayout.end());
    const auto r = Drains(args);
    EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const auto r = Drains({"--spacing", "20", "--k-above", "0.5", "--k-below", "-1", "--impermeable-depth", "4",
                         "--radius", "0.1"});
  EXPECT_EQ(r.code, batch::exit_code::kUsageOrFile);
  EXPECT_NE(r.err.find("k-below -1:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvelin

namespace korvelin {
namespace {

// run --drainage: a row per computed step whose salt removed is the
// budget's own drainage term, summed into the cumulative columns, and whose
// tonnes are 6.4 per dS/m.m.
TEST(RunDrainageTable, IsTheBudgetsDrainageStepByStep) {
  const fs::path dir = fs::temp_directory_path() / ("korvelin_drainage_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(std::string(KORVELIN_SOURCE_DIR) + "/examples/default.inp", dir / "case.inp");
  const auto r = testing::Run({KORVELIN_BATCH, "run", "--quiet", "case.inp", "--steps", "18", "--budget", "b.csv",
                               "--drainage", "d.csv"},
                              dir.string(), fs::temp_directory_path().string());
  ASSERT_EQ(r.code, 0) << r.err;
  std::string error;
  const auto d = ParseCsv(testing::ReadAll((dir / "d.csv").string()), error);
  const auto b = ParseCsv(testing::ReadAll((dir / "b.csv").string()), error);
  ASSERT_TRUE(d && b) << error;
  EXPECT_EQ(d->front().fields,
            (std::vector<std::string>{"step", "Gd", "Ga", "Gb", "Cd", "salt_removed_dSm_m", "salt_removed_t_ha",
                                      "salt_removed_cum_dSm_m", "salt_removed_cum_t_ha"}));
  ASSERT_EQ(d->size(), 19u);
  ASSERT_EQ(b->size(), 19u);
  std::size_t saltColumn = 0;
  while (b->front().fields[saltColumn] != "column_salt_drainage") ++saltColumn;
  double total = 0;
  for (std::size_t i = 1; i < d->size(); ++i) {
    const auto& row = (*d)[i].fields;
    EXPECT_EQ(row[0], (*b)[i].fields[0]);
    const double salt = *ParseNumber(row[5], '.');
    EXPECT_EQ(salt, *ParseNumber((*b)[i].fields[saltColumn], '.')) << i;
    EXPECT_EQ(*ParseNumber(row[6], '.'), salt * 6.4);
    total += salt;
    EXPECT_EQ(*ParseNumber(row[7], '.'), total);
    EXPECT_NEAR(*ParseNumber(row[1], '.'), *ParseNumber(row[2], '.') + *ParseNumber(row[3], '.'), 1e-12);
  }
  EXPECT_GT(total, 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace korvelin
