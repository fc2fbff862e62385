// Cases found by an independent cross-check of the input reader and the
// input checks against hand-worked expectations.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checks/ExtraUtils.h"
#include "data/InputDefaults.h"
#include "TempFolder.h"

namespace korvelin {
namespace {

// The default data set written to a file whose line 4 (area, steps, drainage
// key, unit) is replaced by `line4`, then read back into a fresh data module.
struct ReadBack {
  ScriptedDialogs dialogs;
  TDataMod data{dialogs};
  bool read = false;
  ReadBack(const testing::TempFolder& folder, const std::string& line4) {
    ScriptedDialogs writerDialogs;
    TDataMod writer{writerDialogs};
    SetInputDefaults(writer);
    const std::string name = folder.file("case.inp");
    EXPECT_TRUE(writer.WriteInputFile(name));
    std::string text;
    {
      std::ifstream in(name, std::ios::binary);
      std::stringstream all;
      all << in.rdbuf();
      text = all.str();
    }
    // Line 4 follows the third CR LF.
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) start = text.find("\r\n", start) + 2;
    const std::size_t end = text.find("\r\n", start);
    text.replace(start, end - start, line4);
    {
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out << text;
    }
    data.NS = 1;
    data.FileName = name;
    read = data.ReadInputFile();
  }
  std::vector<std::string> Errors() const {
    const auto lines = FullCheckLines(data, TransitionSalinities{});
    return {lines.begin() + 2, lines.end()};
  }
};

TEST(AuditRegression, OnlyBlanksAreRemovedFromTheTimeStepUnit) {
  // 125 steps are too many months but accepted weeks and days, so
  // the one error line tells which unit the reader settled on.
  const std::string months = " Number of months must be > 1 and < 120.";
  const std::string days = " Number of days must be > 1 and < 365.";
  struct Case {
    std::string unit;
    std::string tstep;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"Week", "Week", {}},
      {"  We ek  ", "Week", {}},      // blanks anywhere are dropped
      {"Week\t", "Month", {months}},  // a tab is no blank: unknown unit
      {"\tWeek", "Month", {months}},
      {"D ay\t", "Month", {months}},
      {"Day", "Day", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    testing::TempFolder folder;
    ReadBack r(folder, "       100.0    125       1       " + c.unit);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.data.Ntst, 125);
    EXPECT_EQ(r.data.Tstep, c.tstep);
    EXPECT_EQ(r.Errors(), c.errors);
    EXPECT_TRUE(r.dialogs.Messages().empty());  // the unit is there: no older-file notice
  }
  // With 366 steps a day file is refused too, by its own line.
  testing::TempFolder folder;
  ReadBack r(folder, "       100.0    366       1       Day");
  ASSERT_TRUE(r.read);
  EXPECT_EQ(r.Errors(), std::vector<std::string>{days});
}

}  // namespace
}  // namespace korvelin
