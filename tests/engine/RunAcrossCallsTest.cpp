// The run frame together with the block writer: what a run leaves in its
// result file and carries from call to call.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/ResultFormat.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace korvelin {
namespace {

namespace rf = result_format;

using test::EngineRun;

// Lines of block n (0 = the initial state) of a result file: 13 header
// lines, then 22 lines per block.
std::vector<std::string> Block(const std::vector<std::string>& file, int n) {
  const size_t first = rf::kHeaderLines + rf::kBlockLines * static_cast<size_t>(n);
  if (file.size() < first + 22) return {};
  return {file.begin() + first, file.begin() + first + 22};
}

std::vector<std::string> ResultLines(const EngineRun& r) {
  return ReadTextLines(ChangeFileExt(r.e.RunBaseName, ".res"));
}

// A data set in which no water moves, so the water table stays at Dw0.
void Still(TDataMod& dm) {
  dm.Kd = 0;
  dm.Pp[1] = dm.IaA[1] = dm.IaB[1] = 0;
  dm.EpA[1] = dm.EpB[1] = dm.EpU[1] = 0;
  dm.Lc[1] = dm.Go[1] = dm.Gw[1] = dm.Gi[1] = 0;
}

TEST(RunAcrossCalls, LaterRunStartsItsInitialBlockWithoutTheLastStepsResults) {
  EngineRun fresh;
  fresh.StartRun();
  fresh.Step();
  const auto expected = Block(ResultLines(fresh), 0);

  EngineRun r;
  r.StartRun();
  for (int i = 0; i < 3; ++i) r.Step();
  // The run control ends the run; a new one starts from a saved input file.
  r.e.StepsDone = 0;
  r.e.StepsDoneSaved = 0;
  r.StartRun();
  r.Step();
  const auto block = Block(ResultLines(r), 0);
  ASSERT_EQ(block.size(), 22u);
  ASSERT_EQ(expected.size(), 22u);
  // Water amounts, efficiencies and drainage (lines 4 to 9), and the
  // drainage and well water salinities of line 14 (after Ci).
  for (int line = 3; line <= 8; ++line) EXPECT_EQ(block[line], expected[line]) << line;
  EXPECT_EQ(block[13].substr(18), expected[13].substr(18));
}

TEST(RunAcrossCalls, WaterTableCloseToTheSurfaceIsKeptAtOneMillimetre) {
  struct Case {
    double Dw0, Dw;
  } cases[] = {{0.0004, 0.001}, {-0.0004, -0.001}, {0, 0}, {0.002, 0.002}};
  for (const Case& c : cases) {
    EngineRun r;
    Still(r.dm);
    r.dm.Dw0 = c.Dw0;
    r.StartRun();
    r.Step();
    EXPECT_EQ(r.e.Dw, c.Dw) << c.Dw0;
    EXPECT_EQ(r.e.CarryOver.Dw, c.Dw) << c.Dw0;
  }
}

TEST(RunAcrossCalls, WithoutDrainsTheDrainDepthBecomesTheRootZoneDepth) {
  EngineRun r;
  r.dm.Kd = 0;
  r.StartRun();
  r.Step();
  EXPECT_EQ(r.dm.Dd, r.dm.Dr);
  EXPECT_EQ(r.e.Cxa, r.e.Cxf);
  EXPECT_EQ(r.e.Cxb, r.e.Cxf);
}

TEST(RunAcrossCalls, DailyRunOf365StepsHasUnbrokenBlocks) {
  EngineRun r;
  r.dm.Tstep = "Day";
  r.dm.Ntst = 365;
  for (auto* x : {&r.dm.IaA, &r.dm.IaB, &r.dm.Pp, &r.dm.EpA, &r.dm.EpB, &r.dm.EpU, &r.dm.Go,
                  &r.dm.Gw, &r.dm.Lc})
    (*x)[1] = (*x)[1] / 30;
  r.StartRun();
  for (int step = 1; step <= 365; ++step) r.Step();
  const auto file = ResultLines(r);
  ASSERT_EQ(file.size(), rf::kHeaderLines + rf::kBlockLines * 366u);
  for (int n = 0; n <= 365; ++n) {
    const auto block = Block(file, n);
    ASSERT_EQ(block[1].substr(0, 12), "   DAY: " + FormatInt(n, 4)) << n;
  }
}

}  // namespace
}  // namespace korvelin
