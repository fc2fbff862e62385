// --outputs takes the drainage columns and any quantity of the blocks
// with _end, _min, _mean or _max, computed as the sweep computes its own.
#include <gtest/gtest.h>

#include <cmath>

#include "../reliability/ScratchFolder.h"
#include "../support/Process.h"
#include "app/batch/ExitCodes.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;
namespace exit_code = batch::exit_code;

TEST(SensitivityOutputs, TakeTheDrainageColumnsAndAnyQuantityOfTheBlocks) {
  testing::ScratchFolder dir;
  TDataMod d;
  SetInputDefaults(d);
  std::vector<std::string> messages;
  ASSERT_TRUE(d.WriteInputFile(dir.file("base.inp"), messages));
  const auto r = testing::Run({KORVELIN_BATCH, "sensitivity", "base.inp", "--vary", "QH1=0.005:0.05", "--method",
                               "morris", "-n", "4", "--outputs", "Gd_mean,salt_removed_t_ha,Zs_max,LrT_end", "-j",
                               "2", "-o", "s.csv"},
                              dir.path(), fs::temp_directory_path().string());
  ASSERT_EQ(r.code, exit_code::kDone) << r.err;
  const std::string csv = testing::ReadAll(dir.file("s.csv"));
  // The drain factor moves the drainage and the salt it removes.
  for (const char* out : {"Gd_mean", "salt_removed_t_ha"}) {
    const std::size_t at = csv.find(std::string("\r\n") + out + ",QH1,");
    ASSERT_NE(at, std::string::npos) << csv;
    const double muStar = std::stod(csv.substr(csv.find(',', csv.find(',', at + 2) + 1) + 1));
    EXPECT_GT(muStar, 0) << out;
  }
  for (const char* out : {"Zs_max", "LrT_end"}) EXPECT_NE(csv.find(std::string("\r\n") + out + ",QH1,"), std::string::npos);
  const auto bad = testing::Run({KORVELIN_BATCH, "sensitivity", "base.inp", "--vary", "QH1=0.005:0.05", "--method",
                                 "morris", "--outputs", "Xy_mean", "-o", "t.csv"},
                                dir.path(), fs::temp_directory_path().string());
  EXPECT_EQ(bad.code, exit_code::kUsageOrFile);
  EXPECT_NE(bad.err.find("\"Xy_mean\" is no result column"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace korvelin
