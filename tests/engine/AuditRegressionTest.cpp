// Cases found by cross-checking whole runs against a second, independent
// calculation of the model: points where one ordering detail moves a
// written value.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/ResultFormat.h"
#include "checks/ListFiles.h"
#include "platform/Files.h"

namespace korvelin {
namespace {

namespace rf = result_format;

using test::EngineRun;

// The block of the initial state stores a fraction below 0.001 as 0 before
// the first step spreads the well water, so the tiny fraction takes no share
// of the divisor: 0.5 x 0.1 of well water over 0.3 of land, not over 0.3005.
TEST(AuditRegression, TinyFractionZeroedBeforeWellWaterIsSpread) {
  struct Case {
    double A, B;
    const char* symbol;  // the irrigated land that is present
    double expected;     // its applied irrigation, worked out by hand
    const char* field;   // 3 significant digits; over 0.3005 it would be 8.66 / 9.66
  } cases[] = {
      {0.0005, 0.3, "IaB", 0.7 + 0.05 / 0.3, " 8.67E-001"},
      {0.3, 0.0009, "IaA", 0.8 + 0.05 / 0.3, " 9.67E-001"},
  };
  for (const Case& c : cases) {
    EngineRun r;
    r.dm.A[1] = c.A;
    r.dm.B[1] = c.B;
    r.dm.Fw[1] = 0.5;
    r.dm.Gw[1] = 0.1;
    r.StartRun();
    r.Step();
    const bool onB = std::string(c.symbol) == "IaB";
    EXPECT_DOUBLE_EQ(onB ? r.e.IaB : r.e.IaA, c.expected) << c.symbol;

    const std::vector<std::string> lines = ReadTextLines(ChangeFileExt(r.e.RunBaseName, ".res"));
    // 13 header lines, the 22 lines of block 0, then block 1 whose fourth
    // line holds It, Is, IaA, IaB.
    ASSERT_GE(lines.size(), rf::kHeaderLines + rf::kBlockLines + 4u);
    const std::string& line = lines[rf::kHeaderLines + rf::kBlockLines + 3];
    ASSERT_EQ(line.size(), 78u) << line;
    const std::string pairA = line.substr(38, 20);
    const std::string pairB = line.substr(58, 20);
    if (onB) {
      EXPECT_EQ(pairA, "    IaA =      -    ");
      EXPECT_EQ(pairB, std::string("    IaB = ") + c.field);
    } else {
      EXPECT_EQ(pairA, std::string("    IaA = ") + c.field);
      EXPECT_EQ(pairB, "    IaB =      -    ");
    }
  }
}

// A step whose only warning is one value that cannot be written must still
// count as a step with warnings: the list loader takes a list of two lines
// (the header and one line) as empty, so the value line ends with its empty
// line like every other warning: header, line, empty line = 3 lines.
TEST(AuditRegression, LoneNonFiniteValueWarningIsLoaded) {
  EngineRun r;
  r.StartRun();
  r.Step();
  ASSERT_EQ(r.warnings.size(), 1u);  // the default step itself warns of nothing
  r.run.StepCounter = 2;
  r.e.Cqf = std::numeric_limits<double>::infinity();
  StartEngineCall(r.e, r.dm, r.run);
  r.WriteBlock();
  test::WriteWarningList(r.e, r.dir);
  int count = 0;
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadWarningList(lines, r.dir.string(), count));
  EXPECT_EQ(count, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            " The value of Cqf in year :  2, season : 1 is not a finite number and is written as -.");
  EXPECT_EQ(lines[2], "");
}

}  // namespace
}  // namespace korvelin
