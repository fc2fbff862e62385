// A sweep over the drain spacing: each scenario is the run of the data set
// with that spacing's drain factors written in, step for step, and the
// table keeps the spacing beside the factors.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "../reliability/ScratchFolder.h"
#include "../support/Process.h"
#include "app/batch/ExitCodes.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "drainage/Hooghoudt.h"
#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "run/Run.h"

namespace exit_code = korvelin::batch::exit_code;

namespace korvelin {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

testing::Result Batch(const ScratchFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), KORVELIN_BATCH);
  return testing::Run(args, folder.path(), fs::temp_directory_path().string());
}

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

TDataMod Defaults() {
  TDataMod d;
  SetInputDefaults(d);
  d.Title1 = "Drain spacing";
  return d;
}

void Write(const TDataMod& d, const std::string& path) {
  std::vector<std::string> messages;
  ASSERT_TRUE(d.WriteInputFile(path, messages));
}

const drainage::DrainLayout kLayout{0.6, 1.4, 3.5, 0.08};
const std::string kLayoutText = "k-above=0.6,k-below=1.4,impermeable-depth=3.5,radius=0.08";

TEST(DrainSpacingSweep, EachScenarioIsTheRunOfItsFactorsWrittenIn) {
  ScratchFolder f;
  Write(Defaults(), f.file("base.inp"));
  const auto sweep = Batch(f, {"sweep", "base.inp", "--set", "spacing=12,35,80,200", "--set", "Dd=1.0,2.0",
                               "--drain-layout", kLayoutText, "--keep", "kept", "-o", "t.csv", "-j2"});
  ASSERT_EQ(sweep.code, exit_code::kDone) << sweep.err;
  const std::string table = testing::ReadAll(f.file("t.csv"));
  EXPECT_EQ(table.substr(0, table.find("\r\n")).find("scenario,scenarios,sweep,spacing,Dd,QH1,QH2,status,"), 0u)
      << table.substr(0, 200);
  const auto rows = Rows(table);
  ASSERT_EQ(rows.size(), 8u);
  for (const auto& row : rows) {
    const std::string n = row.at("scenario");
    SCOPED_TRACE("scenario " + n);
    const double spacing = *ParseNumber(row.at("spacing"), '.');
    const drainage::DrainFactors factors = drainage::Factors(spacing, kLayout);
    // The factors as computed, read back to the same doubles.
    EXPECT_EQ(row.at("QH1"), ShortestNumber(factors.QH1));
    EXPECT_EQ(row.at("QH2"), ShortestNumber(factors.QH2));
    EXPECT_EQ(row.at("status"), "ok");
    // Dd's whole numbers with a point: the column is one of reals.
    EXPECT_TRUE(row.at("Dd") == "1.0" || row.at("Dd") == "2.0") << row.at("Dd");

    // The data set with those factors (and Dd) written in, run on its own.
    TDataMod own = Defaults();
    own.QH1 = factors.QH1;
    own.QH2 = factors.QH2;
    own.Dd = *ParseNumber(row.at("Dd"), '.');
    const std::string name = "own" + n;
    Write(own, f.file(name + ".inp"));
    // The file holds the factors in full.
    TDataMod read;
    SetStartUpState(read);
    read.FileName = f.file(name + ".inp");
    std::vector<std::string> messages;
    ASSERT_TRUE(read.ReadInputFile(messages));
    EXPECT_EQ(read.QH1, factors.QH1);
    EXPECT_EQ(read.QH2, factors.QH2);
    const auto run = Batch(f, {"run", "--quiet", name + ".inp"});
    ASSERT_EQ(run.code, exit_code::kDone) << run.err;
    char kept[32];
    std::snprintf(kept, sizeof kept, "kept/s%06d", std::stoi(n));
    // Step for step: the result files' blocks are the same.
    const std::string keptRes = testing::ReadAll(f.file(std::string(kept) + ".res"));
    const std::string ownRes = testing::ReadAll(f.file(name + ".res"));
    ASSERT_FALSE(ownRes.empty());
    // (the lines that name the files aside).
    const auto blocks = [](const std::string& res) {
      std::vector<std::string> lines;
      std::istringstream in(res);
      for (std::string line; std::getline(in, line);)
        if (line.find("Name of") == std::string::npos) lines.push_back(line);
      return lines;
    };
    const auto kl = blocks(keptRes), ol = blocks(ownRes);
    ASSERT_EQ(kl.size(), ol.size());
    ASSERT_GT(kl.size(), 100u);
    for (std::size_t i = 0; i < kl.size(); ++i) ASSERT_EQ(kl[i], ol[i]) << "line " << i;
  }
  // korvelin-batch symbols describes every column of the table.
  const auto symbols = Batch(f, {"symbols"});
  ASSERT_EQ(symbols.code, exit_code::kDone);
  std::set<std::string> described;
  for (const auto& row : Rows(symbols.out)) described.insert(row.at("symbol"));
  std::string error;
  const auto records = ParseCsv(table, error);
  ASSERT_TRUE(records) << error;
  for (const std::string& column : records->front().fields) EXPECT_TRUE(described.count(column)) << column;
  // Wider spacings drain less: the water table ends nearer the surface.
  EXPECT_GT(*ParseNumber(rows[0].at("Dw_end"), '.'), *ParseNumber(rows[6].at("Dw_end"), '.'));
}

TEST(DrainSpacingSweep, AnImpermeableLevelLiesNearerToDeeperDrains) {
  ScratchFolder f;
  Write(Defaults(), f.file("base.inp"));
  // The layer 4 m below the surface: 3 m below drains at 1 m, 2 m below
  // drains at 2 m, and above drains at 4.5 m (a rejected row).
  const auto sweep = Batch(f, {"sweep", "base.inp", "--set", "spacing=20,60", "--set", "Dd=1.0,2.0,4.5",
                               "--drain-layout", "k-above=0.6,k-below=1.4,impermeable-level=4,radius=0.08", "-o",
                               "t.csv", "-j2"});
  ASSERT_EQ(sweep.code, exit_code::kDone) << sweep.err;
  const auto rows = Rows(testing::ReadAll(f.file("t.csv")));
  ASSERT_EQ(rows.size(), 6u);
  for (const auto& row : rows) {
    const double L = *ParseNumber(row.at("spacing"), '.'), Dd = *ParseNumber(row.at("Dd"), '.');
    SCOPED_TRACE(row.at("spacing") + " " + row.at("Dd"));
    if (Dd > 4) {
      EXPECT_EQ(row.at("status"), "rejected");
      EXPECT_NE(row.at("message").find("lies above the drains"), std::string::npos) << row.at("message");
      EXPECT_EQ(row.at("QH1"), "");
      continue;
    }
    EXPECT_EQ(row.at("status"), "ok");
    EXPECT_EQ(row.at("QH1"), ShortestNumber(drainage::Factors(L, {0.6, 1.4, 4 - Dd, 0.08}).QH1));
  }
  // The same spacing carries less below deeper drains (a thinner layer).
  EXPECT_GT(*ParseNumber(rows[0].at("QH1"), '.'), *ParseNumber(rows[1].at("QH1"), '.'));
}

TEST(DrainSpacingSweep, RefusesASpacingWithoutItsLayoutAndTheRest) {
  ScratchFolder f;
  Write(Defaults(), f.file("base.inp"));
  TDataMod noDrains = Defaults();
  noDrains.Kd = 0;
  Write(noDrains, f.file("nodrains.inp"));
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"base.inp", "--set", "spacing=20,40"}, "spacing needs the drain layout"},
      {{"base.inp", "--set", "Gw=0.1", "--drain-layout", kLayoutText}, "needs a varied spacing"},
      {{"base.inp", "--set", "spacing=20", "--set", "QH1=0.01", "--drain-layout", kLayoutText},
       "QH1 is varied as well"},
      {{"base.inp", "--set", "spacing=0.1,20", "--drain-layout", kLayoutText}, "wider than pi times the radius"},
      {{"base.inp", "--set", "spacing=20", "--drain-layout", "k-above=0.6,k-below=1.4,radius=0.08"},
       "needs impermeable-depth="},
      {{"base.inp", "--set", "spacing=20", "--drain-layout", "k-above=0.6,k-below=-1,impermeable-depth=2,radius=0.1"},
       "k-below -1"},
      {{"nodrains.inp", "--set", "spacing=20", "--drain-layout", kLayoutText}, "has none (Kd = 0)"},
      {{"base.inp", "--set", "spacing=20", "--drain-layout",
        "k-above=0.6,k-below=1.4,impermeable-depth=2,impermeable-level=4,radius=0.08"},
       "not both"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sweep"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Batch(f, args);
    EXPECT_EQ(r.code, exit_code::kUsageOrFile) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.says;
  }
}

}  // namespace
}  // namespace korvelin
