// korvelin-batch design: the grid of drain spacings and depths is the
// sweep of those layouts, the table says which meet the criterion and what
// they cost, and the layout marked is the cheapest one that meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "../reliability/ScratchFolder.h"
#include "../support/Process.h"
#include "app/batch/ExitCodes.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "drainage/Hooghoudt.h"
#include "platform/Csv.h"
#include "platform/Numbers.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;
namespace exit_code = batch::exit_code;

std::vector<std::map<std::string, std::string>> Rows(const std::string& text) {
  std::string error;
  const auto records = ParseCsv(text, error);
  EXPECT_TRUE(records) << error;
  std::vector<std::map<std::string, std::string>> rows;
  if (!records || records->empty()) return rows;
  for (std::size_t r = 1; r < records->size(); ++r) {
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < records->front().fields.size(); ++c)
      row[records->front().fields[c]] = (*records)[r].fields.at(c);
    rows.push_back(row);
  }
  return rows;
}

double N(const std::string& text) { return *ParseNumber(text, '.'); }

TEST(DesignCommand, MarksTheCheapestLayoutThatMeetsTheCriterion) {
  testing::ScratchFolder dir;
  TDataMod d;
  SetInputDefaults(d);
  std::vector<std::string> messages;
  ASSERT_TRUE(d.WriteInputFile(dir.file("base.inp"), messages));
  const auto r = testing::Run({KORVELIN_BATCH, "design", "base.inp", "--spacing", "15,40,100,200", "--drain-depth",
                               "1.0:1.8:0.4", "--drain-layout",
                               "k-above=0.6,k-below=1.4,impermeable-depth=3.5,radius=0.08", "--criterion", "Dw<0.9",
                               "--max-share", "0.5", "--cost-per-metre", "2.5", "--steps", "24", "-j", "2", "-o",
                               "study"},
                              dir.path(), fs::temp_directory_path().string());
  ASSERT_EQ(r.code, exit_code::kDone) << r.err;
  const auto rows = Rows(testing::ReadAll(dir.file("study/design.csv")));
  ASSERT_EQ(rows.size(), 12u);
  const drainage::DrainLayout layout{0.6, 1.4, 3.5, 0.08};
  const std::map<std::string, std::string>* cheapest = nullptr;
  int meeting = 0;
  for (const auto& row : rows) {
    const double L = N(row.at("spacing"));
    EXPECT_EQ(row.at("QH1"), ShortestNumber(drainage::Factors(L, layout).QH1));
    EXPECT_EQ(row.at("status"), "ok");
    const bool meets = N(row.at("share_Dw<0.9")) <= 0.5;
    EXPECT_EQ(row.at("meets_criterion"), meets ? "True" : "False");
    EXPECT_EQ(N(row.at("drain_m_per_ha")), 10000 / L);
    EXPECT_EQ(N(row.at("cost_per_ha")), 2.5 * (10000 / L));
    if (!meets) continue;
    ++meeting;
    if (!cheapest || N(row.at("cost_per_ha")) < N(cheapest->at("cost_per_ha")) ||
        (N(row.at("cost_per_ha")) == N(cheapest->at("cost_per_ha")) && N(row.at("Dd")) < N(cheapest->at("Dd"))))
      cheapest = &row;
  }
  // The grid holds layouts on both sides of the criterion.
  ASSERT_GT(meeting, 0);
  ASSERT_LT(meeting, 12);
  EXPECT_EQ(r.out, "design: the cheapest layout that meets Dw<0.9: spacing " +
                       ShortestInputNumber(N(cheapest->at("spacing"))) + " m, depth " +
                       ShortestInputNumber(N(cheapest->at("Dd"))) + " m, " + cheapest->at("cost_per_ha") +
                       " per ha\n");
#ifdef KORVELIN_HAVE_QTGUI
  for (const char* picture : {"criterion.png", "criterion.svg", "salinity.png", "salinity.svg"})
    EXPECT_GT(fs::file_size(dir.file(std::string("study/") + picture)), 1000u) << picture;
#endif
  // An existing study is kept without --force.
  const auto again = testing::Run({KORVELIN_BATCH, "design", "base.inp", "--spacing", "40", "--drain-depth", "1.0",
                                   "--drain-layout", "k-above=0.6,k-below=1.4,impermeable-depth=3.5,radius=0.08",
                                   "-o", "study"},
                                  dir.path(), fs::temp_directory_path().string());
  EXPECT_EQ(again.code, exit_code::kUsageOrFile);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace korvelin
