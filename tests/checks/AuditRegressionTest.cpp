// Cases found by an independent cross-check of the input reader and the
// input checks against hand-worked expectations.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checks/InputChecks.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "platform/Errors.h"
#include "TempFolder.h"

namespace korvelin {
namespace {

// The default data set written to a file whose line number `lineNo` (from 1)
// is replaced by `line`, then read back into a fresh data module.
struct ReadBack {
  std::vector<std::string> messages;  // the reader's, for the front to show
  TDataMod data;
  bool read = false;
  ReadBack(const testing::TempFolder& folder, const std::string& line, int lineNo = 4) {
    TDataMod writer;
    std::vector<std::string> writerMessages;
    SetInputDefaults(writer);
    const std::string name = folder.file("case.inp");
    EXPECT_TRUE(writer.WriteInputFile(name, writerMessages));
    std::string text;
    {
      std::ifstream in(name, std::ios::binary);
      std::stringstream all;
      all << in.rdbuf();
      text = all.str();
    }
    std::size_t start = 0;
    for (int i = 1; i < lineNo; ++i) start = text.find("\r\n", start) + 2;
    const std::size_t end = text.find("\r\n", start);
    text.replace(start, end - start, line);
    {
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out << text;
    }
    data.NS = 1;
    data.FileName = name;
    read = data.ReadInputFile(messages);
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    for (const auto& error : FullCheckErrors(data, TransitionSalinities{})) texts.push_back(error.text);
    return texts;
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
    EXPECT_TRUE(r.messages.empty());  // the unit is there: no older-file notice
  }
  // With 366 steps a day file is refused too, by its own line.
  testing::TempFolder folder;
  ReadBack r(folder, "       100.0    366       1       Day");
  ASSERT_TRUE(r.read);
  EXPECT_EQ(r.Errors(), std::vector<std::string>{days});
}

TEST(AuditRegression, NumbersAreSeparatedByBlanksTabsAndLineEndsOnly) {
  // Line 6 holds A and B. A tab separates them like a blank does; a vertical
  // tab or a form feed does not, so "0.50\v0.30" is one malformed number.
  {
    testing::TempFolder folder;
    ReadBack r(folder, "    0.40\t0.30", 6);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.data.A[1], 0.4);
    EXPECT_EQ(r.data.B[1], 0.3);
  }
  for (const char* line : {"        0.50\v0.30", "        0.50\f0.30", "    \v   0.50    0.30"}) {
    SCOPED_TRACE(line);
    testing::TempFolder folder;
    try {
      ReadBack r(folder, line, 6);
      ADD_FAILURE() << "read as numbers";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("Invalid numeric input"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace korvelin
