/*
 * Runs the full check of the input on a default data set with chosen values broken, and compares
 * the resulting error lines word for word. Most cases stay in memory: a fixture holds the data and
 * the engine's salinities, a case changes them, and the list comes back without its heading. The
 * others go through Error.lst, which the check writes and the loader reads back, and compare its
 * bytes. The data set covers the input rules, while the salinities of the transition zone come
 * from the engine's state, so both have to be set before the check is called.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "data/DataMod.h"
#include "checks/InputChecks.h"
#include "checks/ListFiles.h"
#include "data/InputDefaults.h"
#include "engine/Engine.h"
#include "platform/Errors.h"
#include "TempFolder.h"

namespace korvelin {
namespace {

// This is the first line of every list, followed by an empty one, even when nothing is wrong. The
// leading blank belongs to the text.
const std::string kHeader = " THE FOLLOWING ERRORS WERE FOUND IN THE INPUT FILE:";

// Binary mode keeps the line ends as they are in the file, so the tests can require \r\n on any
// platform.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The defaults pass every rule, so whatever Errors returns comes from the values a test has
// changed since construction.
struct Fixture {
  TDataMod data;
  TransitionSalinities engine;  // the engine at program start: all 0
  Fixture() { SetInputDefaults(data); }
  std::vector<std::string> Errors() {
    auto lines = ErrorListLines(FullCheckErrors(data, engine));
    EXPECT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_EQ(lines[1], "");
    // Without the heading and the empty line, a data set that passes gives an empty vector, which
    // is what the cases below expect for an accepted value.
    return {lines.begin() + 2, lines.end()};
  }
};

TEST(FullCheck, CleanDataSetWritesExactlyTheHeaderAndAnEmptyLine) {
  testing::TempFolder folder;
  Fixture f;
  FullCheck(f.data, f.engine, folder.path());
  EXPECT_EQ(ReadBytes(folder.file("Error.lst")), kHeader + "\r\n\r\n");

  // The two odd values are there to be recognised afterwards. A list that holds only its heading
  // makes the loader return false and leave both arguments as they were.
  std::vector<std::string> lines{"kept"};
  int count = 7;
  EXPECT_FALSE(LoadErrorList(lines, folder.path(), count));
  EXPECT_EQ(count, 7);
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

TEST(FullCheck, ListsEveryViolatedRuleInRuleOrderAndOverwritesTheOldList) {
  testing::TempFolder folder;
  {
    // The stream is closed at the end of this block, before the check writes the same file. The
    // comparison of the whole file further down would show any old text left in front of or behind
    // the new list.
    std::ofstream old(folder.file("Error.lst"), std::ios::binary);
    old << "an old list\r\nwith\r\nmany\r\nmore\r\nlines\r\nthan\r\nthis\r\none\r\n";
  }
  Fixture f;
  // The values are broken from the last rule to the first, so the expected order can only come
  // from the check itself.
  f.data.Frd[1] = 2;       // rule 42
  f.data.QH2 = -0.5;       // rule 41
  f.data.Dr = 0.05;        // rule 25
  f.data.Go[1] = -1;       // rule 21
  // 1.5 is above the limit for a single fraction and by itself already takes the sum A + B above
  // 1, so one value gives two lines.
  f.data.A[1] = 1.5;       // rules 5 and 7
  f.data.Ntst = 0;         // rule 2
  EXPECT_EQ(FullCheckViolatedRules(f.data, f.engine), (std::vector<int>{2, 5, 7, 21, 25, 41, 42}));
  FullCheck(f.data, f.engine, folder.path());
  EXPECT_EQ(ReadBytes(folder.file("Error.lst")),
            kHeader + "\r\n\r\n"
                      " Number of months must be > 1 and < 120.\r\n"
                      " Irrigated area fraction A in season 1 must be between 0 and 1.\r\n"
                      " Sum of area fractions A+B in season 1 must not be greater than 1.\r\n"
                      " Incoming groundwater flow Gi in season 1 must be >= 0.\r\n"
                      " Rootzone thickness Dr must be greater than 0.1 m.\r\n"
                      " QH1 and/or QH2 values must be > 0\r\n"
                      " The drainage control factor Frd in season 1 must be between 0 and 1.\r\n");

  int count = 0;
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadErrorList(lines, folder.path(), count));
  // The count includes the heading and the empty line: 2 + 7 errors = 9. The last error therefore
  // stands at index 8.
  EXPECT_EQ(count, 9);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[8],
            " The drainage control factor Frd in season 1 must be between 0 and 1.");
}

// change receives both the data and the engine's salinities, because some rules look only at the
// latter. lines must name every error that the change causes, in rule order.
struct RuleCase {
  const char* name;
  std::function<void(TDataMod&, TransitionSalinities&)> change;
  std::vector<std::string> lines;  // the error lines expected, none for a pass
};

// The limits are fixed by the cases below, with both ends accepted: 1 and 120 months pass, 0 and
// 121 do not. Weeks end at 132 and days at 365. The texts are matched letter by letter.
const std::string kMonths = " Number of months must be > 1 and < 120.";
const std::string kWeeks = " Number of weeks must be > 1 and < 132.";
const std::string kDays = " Number of days must be > 1 and < 365.";
// The cases fix the two ends differently: Dd equal to Dr is refused, while Dd equal to Dr + Dx is
// accepted and only 0.01 more is refused.
const std::string kDrains = " Drains must be in the transition zone: Dr < Dd < Dr+Dx";

TEST(FullCheck, RuleBoundariesAndTexts) {
  // Many of the cases show when a rule applies at all. With NS = 0 no season is looked at, so A =
  // 5 adds no line. An A of -1 is left out of the sum. EpU matters only where there is U land, Fw
  // only with pumping from wells, and the drain values only with Kd set. Of the engine's
  // salinities, Cxf is tested without drains and Cxb with them.
  const RuleCase cases[] = {
      {"NS 0 is refused and no season is tested",
       [](TDataMod& d, auto&) { d.NS = 0; d.A[1] = 5; },
       {" Number of seasons NS must be 1, 2, 3 or 4."}},
      {"1 month accepted", [](TDataMod& d, auto&) { d.Ntst = 1; }, {}},
      {"120 months accepted", [](TDataMod& d, auto&) { d.Ntst = 120; }, {}},
      {"0 months refused", [](TDataMod& d, auto&) { d.Ntst = 0; }, {kMonths}},
      {"121 months refused", [](TDataMod& d, auto&) { d.Ntst = 121; }, {kMonths}},
      {"132 weeks accepted", [](TDataMod& d, auto&) { d.Tstep = "Week"; d.Ntst = 132; }, {}},
      {"133 weeks refused", [](TDataMod& d, auto&) { d.Tstep = "Week"; d.Ntst = 133; }, {kWeeks}},
      {"365 days accepted", [](TDataMod& d, auto&) { d.Tstep = "Day"; d.Ntst = 365; }, {}},
      {"366 days refused", [](TDataMod& d, auto&) { d.Tstep = "Day"; d.Ntst = 366; }, {kDays}},
      {"A -1 counts as absent in the sum",
       [](TDataMod& d, auto&) { d.A[1] = -1; d.B[1] = 0.5; }, {}},
      {"A 0.6 and B 0.5 exceed the sum", [](TDataMod& d, auto&) { d.A[1] = 0.6; d.B[1] = 0.5; },
       {" Sum of area fractions A+B in season 1 must not be greater than 1."}},
      {"rice index 2", [](TDataMod& d, auto&) { d.RcB[1] = 2; },
       {" The rice crop index RcB in season 1 must be 0 or 1."}},
      {"negative canal losses", [](TDataMod& d, auto&) { d.Lc[1] = -0.1; },
       {" Irrigation data Lc and Io in season 1 must be >= 0"}},
      {"EpU 0 with U land", [](TDataMod& d, auto&) { d.EpU[1] = 0; }, {}},
      {"EpU -1 without U land",
       [](TDataMod& d, auto&) { d.A[1] = 0.7; d.EpU[1] = -1; }, {}},
      {"EpU negative with U land", [](TDataMod& d, auto&) { d.EpU[1] = -0.1; },
       {" Potential evaporation EpU in season 1 must be >= 0."}},
      {"FsA 1 accepted", [](TDataMod& d, auto&) { d.FsA[1] = 1; }, {}},
      {"FsA 0 refused, the season field keeps its leading space",
       [](TDataMod& d, auto&) { d.FsA[1] = 0; },
       {" Storage efficiency FsA in season  1 must be > 0 and < 1."}},
      {"negative outflow names Gi", [](TDataMod& d, auto&) { d.Go[1] = -0.1; },
       {" Incoming groundwater flow Gi in season 1 must be >= 0."}},
      {"Fw above 1 with pumping", [](TDataMod& d, auto&) { d.Fw[1] = 1.5; },
       {" Fraction Fw for use of well water in season 1 must be >= 0 and =< 1."}},
      {"Fw above 1 without pumping", [](TDataMod& d, auto&) { d.Gw[1] = 0; d.Fw[1] = 1.5; }, {}},
      {"thin aquifer with ground-water flow",
       [](TDataMod& d, auto&) { d.Dq = 0.5; d.Gi[1] = 0.02; d.Go[1] = 0; },
       {" Aquifer thickness Dq and ground water flow Gi and/or Go in season 1 are not in "
        "proportion."}},
      {"Per equal to Ptr accepted", [](TDataMod& d, auto&) { d.Per = d.Ptr; }, {}},
      {"water table below the aquifer", [](TDataMod& d, auto&) { d.Dw0 = 13.7; },
       {" The watertable must be above bottom of aquifer."}},
      {"Dc equal to Dr", [](TDataMod& d, auto&) { d.Dc = d.Dr; },
       {" Critical depth Dc must be > rootzone depth Dr."}},
      {"drains at the bottom of the transition zone accepted",
       [](TDataMod& d, auto&) { d.Dd = d.Dr + d.Dx; }, {}},
      {"drains at the bottom of the root zone refused", [](TDataMod& d, auto&) { d.Dd = d.Dr; },
       {kDrains}},
      {"drains below the transition zone refused",
       [](TDataMod& d, auto&) { d.Dd = d.Dr + d.Dx + 0.01; }, {kDrains}},
      {"drains anywhere without a drainage system",
       [](TDataMod& d, auto&) { d.Kd = 0; d.Dd = 0; d.QH1 = -1; d.Frd[1] = -1; }, {}},
      {"QH1 0 accepted", [](TDataMod& d, auto&) { d.QH1 = 0; }, {}},
      {"QH1 negative refused", [](TDataMod& d, auto&) { d.QH1 = -0.001; },
       {" QH1 and/or QH2 values must be > 0"}},
      {"a negative Cx0 is not what rule 38 looks at",
       [](TDataMod& d, auto&) { d.Kd = 0; d.Cx0 = -5; }, {}},
      {"the engine's negative Cxf without drains",
       [](TDataMod& d, TransitionSalinities& e) { d.Kd = 0; e.Cxf = -0.1; },
       {" Salinity of the transition zone must be > 0"}},
      {"the engine's negative Cxf with drains is not tested",
       [](TDataMod&, TransitionSalinities& e) { e.Cxf = -0.1; }, {}},
      {"the engine's negative Cxb with drains",
       [](TDataMod&, TransitionSalinities& e) { e.Cxb = -0.1; },
       {" Salinities in the transition zone must be > 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh defaults, so no change can leak into the next one and the order
    // of the cases does not matter.
    Fixture f;
    c.change(f.data, f.engine);
    // The full list is compared, so a change that also breaks a second rule fails its case unless
    // that line is expected too.
    EXPECT_EQ(f.Errors(), c.lines);
  }
}

TEST(FullCheck, ReadsTheTransitionZoneSalinityOfTheEngineState) {
  testing::TempFolder folder;
  Fixture f;
  // The rule on Cxf applies only without drains; with them, the negative value set later would go
  // unreported.
  f.data.Kd = 0;
  // The negative initial salinity in the data must not lead to an error by itself, because the
  // check reads the engine's value, which is still 0 here.
  f.data.Cx0 = -5;
  TEngine engine{};  // as at program start: the first step sees Cxf = 0
  FullCheck(f.data, engine, folder.path());
  EXPECT_EQ(ReadBytes(folder.file("Error.lst")), kHeader + "\r\n\r\n");

  // The data set stays as it was, so the new line can only come from the engine's state. The
  // second call replaces the list of the first.
  engine.Cxf = -0.01;  // what a run reaches from a negative initial salinity
  FullCheck(f.data, engine, folder.path());
  EXPECT_EQ(ReadBytes(folder.file("Error.lst")),
            kHeader + "\r\n\r\n Salinity of the transition zone must be > 0\r\n");
}

TEST(FullCheck, UnwritableListIsAFileError) {
  testing::TempFolder folder;
  Fixture f;
  // The folder named here does not exist and the check does not create it, so the list cannot be
  // opened. The caller must get an exception, not an apparent success without a file.
  EXPECT_THROW(FullCheck(f.data, f.engine, folder.file("missing")), FileError);
}

}  // namespace
}  // namespace korvelin
