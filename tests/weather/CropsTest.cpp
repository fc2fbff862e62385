// The shipped crop table against its publications: FAO-29 rev. 1 (1985)
// Table 4 prints the ECe at which each crop yields 100, 90, 75 and 50 %;
// the table's threshold and slope must give those columns to the printed
// digits by the Maas-Hoffman rule. And the FAO-56 crop coefficient curve
// at its stage boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "weather/Crops.h"

namespace korvelin::weather {
namespace {

TEST(CropTable, EveryShippedRowHasASourceAndEveryValue) {
  const CropTableRead read = ParseCropTable(ShippedCropsCsv(), "crops.csv");
  ASSERT_TRUE(read.problems.empty()) << read.problems.front().Text();
  ASSERT_GE(read.table.crops.size(), 25u);
  for (const Crop& c : read.table.crops) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(c.source.find("FAO-56 (1998) Table 12"), std::string::npos) << c.source;
    EXPECT_TRUE(c.source.find("FAO-29 rev. 1 (1985) Table 4") != std::string::npos ||
                c.source.find("FAO-61 (2002) Annex 1") != std::string::npos)
        << c.source;
    EXPECT_TRUE(c.HasCoefficients());
    EXPECT_TRUE(c.height.has_value());
    for (char ch : c.name) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(ch)));
  }
  for (const char* name : {"maize", "wheat", "cotton", "rice", "Sweet-Potato", "broad_bean"})
    EXPECT_NE(read.table.Find(name), nullptr) << name;
  // Written back, the table reads back the same.
  const CropTableRead again = ParseCropTable(CropTableCsv(read.table), "again.csv");
  ASSERT_TRUE(again.problems.empty());
  EXPECT_EQ(CropTableCsv(again.table), CropTableCsv(read.table));
}

TEST(CropTable, ThresholdAndSlopeGiveTheYieldColumnsOfFao29Table4) {
  // Crop, then the ECe (dS/m) printed for 100, 90, 75 and 50 % yield.
  struct Row {
    const char* crop;
    double at[4];
  };
  const Row table4[] = {
      {"barley", {8.0, 10, 13, 18}},      {"bean", {1.0, 1.5, 2.3, 3.6}},       {"broad bean", {1.6, 2.6, 4.2, 6.8}},
      {"maize", {1.7, 2.5, 3.8, 5.9}},     {"cotton", {7.7, 9.6, 13, 17}},       {"cowpea", {4.9, 5.7, 7.0, 9.1}},
      {"flax", {1.7, 2.5, 3.8, 5.9}},      {"groundnut", {3.2, 3.5, 4.1, 4.9}},  {"rice", {3.0, 3.8, 5.1, 7.2}},
      {"sorghum", {6.8, 7.4, 8.4, 9.9}},   {"soybean", {5.0, 5.5, 6.3, 7.5}},    {"sugarbeet", {7.0, 8.7, 11, 15}},
      {"sugarcane", {1.7, 3.4, 5.9, 10}},  {"wheat", {6.0, 7.4, 9.5, 13}},       {"beet", {4.0, 5.1, 6.8, 9.6}},
      {"broccoli", {2.8, 3.9, 5.5, 8.2}},  {"cabbage", {1.8, 2.8, 4.4, 7.0}},    {"carrot", {1.0, 1.7, 2.8, 4.6}},
      {"celery", {1.8, 3.4, 5.8, 9.9}},    {"cucumber", {2.5, 3.3, 4.4, 6.3}},   {"lettuce", {1.3, 2.1, 3.2, 5.1}},
      {"onion", {1.2, 1.8, 2.8, 4.3}},     {"pepper", {1.5, 2.2, 3.3, 5.1}},     {"potato", {1.7, 2.5, 3.8, 5.9}},
      {"radish", {1.2, 2.0, 3.1, 5.0}},    {"spinach", {2.0, 3.3, 5.3, 8.6}},    {"squash", {4.7, 5.8, 7.4, 10}},
      {"sweet potato", {1.5, 2.4, 3.8, 6.0}}, {"tomato", {2.5, 3.5, 5.0, 7.6}}, {"turnip", {0.9, 2.0, 3.7, 6.5}},
  };
  const double percent[4] = {100, 90, 75, 50};
  for (const Row& row : table4) {
    const Crop* crop = ShippedCrops().Find(row.crop);
    ASSERT_NE(crop, nullptr) << row.crop;
    for (int k = 0; k < 4; ++k) {
      const double ECe = SalinityAtYield(*crop->threshold, *crop->slope, percent[k]);
      // The table prints one decimal below 10 dS/m and whole numbers above.
      const double half = row.at[k] < 10 ? 0.05 : 0.5;
      EXPECT_LE(std::abs(ECe - row.at[k]), half + 1e-9) << row.crop << " at " << percent[k] << " %: " << ECe;
      EXPECT_NEAR(RelativeYield(*crop->threshold, *crop->slope, ECe), percent[k], 1e-9) << row.crop;
    }
  }
}

TEST(CropYield, MaasHoffmanIsBoundedAndTheLeachingRequirementFollowsFao29) {
  EXPECT_EQ(RelativeYield(1.7, 12, 0.5), 100.0);
  EXPECT_EQ(RelativeYield(1.7, 12, 1.7), 100.0);
  EXPECT_NEAR(RelativeYield(1.7, 12, 3.7), 76.0, 1e-12);
  EXPECT_EQ(RelativeYield(1.7, 12, 50), 0.0);
  // LR = ECw / (5 ECe - ECw): water of 1.2 dS/m for maize (1.7).
  EXPECT_NEAR(LeachingRequirement(1.2, 1.7), 1.2 / (8.5 - 1.2), 1e-12);
  EXPECT_EQ(LeachingRequirement(0, 1.7), 0.0);
  EXPECT_EQ(LeachingRequirement(9, 1.7), 1.0);
}

TEST(CropCoefficients, TheCurveAtItsStageBoundaries) {
  const Crop& maize = *ShippedCrops().Find("maize");  // 30/40/50/30 days, 0.3/1.2/0.6
  ASSERT_EQ(maize.SeasonLength(), 150);
  auto kc = [&](int day) { return CropCoefficient(0.3, 1.2, 0.6, maize, day); };
  EXPECT_FALSE(kc(-1));
  EXPECT_EQ(*kc(0), 0.3);
  EXPECT_EQ(*kc(29), 0.3);                          // last day of the initial stage
  EXPECT_NEAR(*kc(30), 0.3 + 0.9 / 40, 1e-12);      // first day of development
  EXPECT_NEAR(*kc(49), 0.3 + 20 * 0.9 / 40, 1e-12);  // halfway
  EXPECT_NEAR(*kc(69), 1.2, 1e-12);                 // development reaches Kc mid
  EXPECT_EQ(*kc(70), 1.2);
  EXPECT_EQ(*kc(119), 1.2);
  EXPECT_NEAR(*kc(120), 1.2 - 0.6 / 30, 1e-12);
  EXPECT_NEAR(*kc(149), 0.6, 1e-12);  // harvest: Kc end
  EXPECT_FALSE(kc(150));
  // Eq. 62: no change in the reference climate (u2 2 m/s, RHmin 45 %);
  // up with wind and dry air, by (h/3)^0.3 of the term; the inputs kept
  // within the paper's ranges.
  EXPECT_NEAR(ClimateAdjustedKc(1.2, 2, 45, 2), 1.2, 1e-12);
  EXPECT_NEAR(ClimateAdjustedKc(1.2, 4, 30, 3), 1.2 + 0.08 + 0.06, 1e-12);
  EXPECT_NEAR(ClimateAdjustedKc(1.2, 9, 5, 3), ClimateAdjustedKc(1.2, 6, 20, 3), 1e-12);
}

TEST(CropTable, AUsersTableIsCheckedRowByRow) {
  const CropTableRead good = ParseCropTable("crop,threshold,slope\nDate palm,4.0,3.6\n", "mine.csv");
  ASSERT_TRUE(good.problems.empty());
  EXPECT_FALSE(good.table.crops[0].HasCoefficients());
  EXPECT_NE(good.table.Find("date palm"), nullptr);
  struct Case {
    const char* csv;
    const char* expected;
  };
  for (const Case& c : {Case{"crop,slope\nx,3\n", "mine.csv, line 1: no column threshold"},
                        Case{"crop,threshold,slope,colour\n", "line 1, column 4: unknown column 'colour'"},
                        Case{"crop,threshold,slope\nx,abc,3\n", "line 2, column 2: threshold 'abc' is not a number"},
                        Case{"crop,threshold,slope,l_ini\nx,1,3,2.5\n", "l_ini '2.5' is not a number of days"},
                        Case{"crop,threshold,slope\nx,1,3\nX,2,3\n", "line 3: the crop 'X' stands twice"},
                        Case{"crop,threshold,slope\nx,,3\n", "line 2: the crop 'x' needs a threshold and a slope"}}) {
    const CropTableRead read = ParseCropTable(c.csv, "mine.csv");
    ASSERT_FALSE(read.problems.empty()) << c.csv;
    EXPECT_NE(read.problems[0].Text().find(c.expected), std::string::npos) << read.problems[0].Text();
  }
}

}  // namespace
}  // namespace korvelin::weather
