#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "EngineTestSupport.h"

namespace korvelin {
namespace {

using test::EngineRun;

TEST(ComputeTimeStep, FirstCallWritesTwoBlocksLaterCallsOne) {
  EngineRun r;
  r.StartRun();
  r.Step();
  EXPECT_EQ(r.e.StepsDone, 2);
  EXPECT_EQ(r.e.StepsDoneSaved, 2);
  EXPECT_EQ(r.run.NewRun, 0);
  r.Step();
  EXPECT_EQ(r.e.StepsDone, 3);
  EXPECT_EQ(r.warnings, std::vector<std::string>{" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:"});
}

TEST(ComputeTimeStep, WellAndDrainWaterSpreadOverTheIrrigatedLand) {
  struct Case {
    double A, B, Fw, Gw, Gu;
    int Kd;
    double added, U;
  } cases[] = {
      {0.5, 0.3, 0.5, 0.1, 0, 1, 0.05 / 0.8, 0.2},
      {0.5, 0.3, 0.5, 0.1, 0.02, 1, 0.07 / 0.8, 0.2},
      {0.5, 0.3, 0.5, 0.1, 0.02, 0, 0.05 / 0.8, 0.2},  // no drains: no re-use
      {-1, 0.4, 0.5, 0.1, 0, 1, 0.05 / 0.4, 0.6},      // A not applicable
      {0, 0, 0.5, 0.1, 0.02, 1, 0, 1},                  // no irrigated land: input kept
  };
  for (const Case& c : cases) {
    EngineRun r;
    r.dm.A[1] = c.A;
    r.dm.B[1] = c.B;
    r.dm.Fw[1] = c.Fw;
    r.dm.Gw[1] = c.Gw;
    r.dm.Gu[1] = c.Gu;
    r.dm.Kd = c.Kd;
    r.StartRun();
    r.Step();
    EXPECT_NEAR(r.e.IaA, 0.8 + c.added, 1e-15) << c.A << " " << c.B << " " << c.Kd;
    EXPECT_NEAR(r.e.IaB, 0.7 + c.added, 1e-15) << c.A << " " << c.B << " " << c.Kd;
    EXPECT_NEAR(r.e.U, c.U, 1e-15);
  }
}

// The state a step hands on, for comparing two runs.
std::vector<double> Carried(const TEngine& e) {
  return {e.Dw, e.CrA, e.CrB, e.CrU, e.Cxa, e.Cxb, e.Cxf, e.Cqf, e.Zs, e.LrT, e.RrT, e.Gd};
}

TEST(ComputeTimeStep, EditsBetweenStepsOfInitialValuesAndDrainsHaveNoEffect) {
  EngineRun plain;
  plain.StartRun();
  plain.Step();
  plain.Step();

  struct Edit {
    const char* what;
    void (*apply)(TDataMod&);
  } edits[] = {
      {"Dw0", [](TDataMod& dm) { dm.Dw0 = 2.5; }},
      {"CA0", [](TDataMod& dm) { dm.CA0 = 12; }},
      {"Cq0", [](TDataMod& dm) { dm.Cq0 = 1; }},
      {"Kd and Dd", [](TDataMod& dm) {
         dm.Kd = 0;
         dm.Dd = 1.5;
       }},
  };
  for (const Edit& edit : edits) {
    EngineRun r;
    r.StartRun();
    r.Step();
    edit.apply(r.dm);
    r.Step();
    EXPECT_EQ(Carried(r.e), Carried(plain.e)) << edit.what;
    // The data set takes the carried drainage key and drain depth back.
    EXPECT_EQ(r.dm.Kd, 1) << edit.what;
    EXPECT_EQ(r.dm.Dd, 1.0) << edit.what;
  }
}

TEST(ComputeTimeStep, EditsBetweenStepsOfRainAndIrrigationAct) {
  EngineRun plain;
  plain.StartRun();
  plain.Step();
  plain.Step();
  for (int which = 0; which < 2; ++which) {
    EngineRun r;
    r.StartRun();
    r.Step();
    if (which == 0)
      r.dm.Pp[1] = 0.1;
    else
      r.dm.IaA[1] = 0.2;
    r.Step();
    EXPECT_NE(r.e.Dw, plain.e.Dw) << which;
    EXPECT_NE(r.e.CrA, plain.e.CrA) << which;
  }
}

// A data set in which no water moves, so the water table stays at Dw0.
void Still(TDataMod& dm) {
  dm.Kd = 0;
  dm.Pp[1] = dm.IaA[1] = dm.IaB[1] = 0;
  dm.EpA[1] = dm.EpB[1] = dm.EpU[1] = 0;
  dm.Lc[1] = dm.Go[1] = dm.Gw[1] = dm.Gi[1] = 0;
}

TEST(ComputeTimeStep, AquiferBottomReachedOnlyBelowTheBottom) {
  {
    EngineRun r;
    Still(r.dm);
    r.dm.Dw0 = r.dm.Dr + r.dm.Dx + r.dm.Dq;  // exactly at the bottom
    r.StartRun();
    r.Step();
    EXPECT_EQ(r.e.Dw, r.dm.Dw0);
    EXPECT_FALSE(r.e.AquiferBottomReached);
  }
  {
    EngineRun r;
    Still(r.dm);
    r.dm.Dw0 = 13.5;
    r.dm.Gw[1] = 0.5;  // pumping sinks it far below 13.6 m
    r.StartRun();
    r.Step();
    EXPECT_GT(r.e.Dw, 13.6);
    EXPECT_TRUE(r.e.AquiferBottomReached);
    EXPECT_EQ(r.e.StepsDone, 2);  // the step is still written
  }
}

TEST(ComputeTimeStep, SurfaceDrainageWarningOfStep7) {
  struct Case {
    double SoA, SoB, SoU;
    std::vector<std::string> lines;
  } cases[] = {
      {0.3, 0, 0,
       {" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:",
        " The excessive surface drainage SDA in year :  7, season : 1 is reduced.", ""}},
      {0.3, 0.3, 0.3,
       {" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:",
        " The excessive surface drainage SDA in year :  7, season : 1 is reduced.",
        " The excessive surface drainage SDB in year :  7, season : 1 is reduced.",
        " The excessive surface runoff SRO in year :  7, season : 1 is reduced.", ""}},
  };
  for (const Case& c : cases) {
    EngineRun r;
    r.dm.Pp[1] = 0.1;
    r.dm.IaA[1] = 0.2;
    r.dm.IaB[1] = 0.2;
    r.dm.SoA[1] = c.SoA;
    r.dm.SoB[1] = c.SoB;
    r.dm.SoU[1] = c.SoU;
    r.StartRun();
    r.run.StepCounter = 7;
    r.Step();
    EXPECT_EQ(r.warnings, c.lines);
    EXPECT_NEAR(r.e.SoAe, 0.225, 1e-12);
  }
}

// Drains at the bottom of the transition zone leave no pore space below
// them; that layer keeps its salinity and the step says so.
TEST(ComputeTimeStep, LayerWithoutPoreSpaceKeepsItsSalinity) {
  EngineRun r;
  r.dm.Dd = r.dm.Dr + r.dm.Dx;
  r.StartRun();
  r.Step();
  EXPECT_EQ(r.e.Cxb, 8);
  EXPECT_EQ(r.e.Cxbm, 8);
  for (double x : {r.e.Cxa, r.e.Cxf, r.e.Cqf, r.e.CrA, r.e.Cd}) EXPECT_TRUE(std::isfinite(x));
  ASSERT_GE(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[1],
            " The salt balance of the transition zone below the drains in year :  1, season : 1 "
            "has no pore space; its salinity is kept.");
}

// Inputs that are not numbers, or overflow, must not make a step loop.
TEST(ComputeTimeStep, NonFiniteInputsEndTheStepWithAWarning) {
  struct Case {
    const char* what;
    void (*apply)(TDataMod&);
  } cases[] = {
      {"Gi NaN", [](TDataMod& dm) { dm.Gi[1] = std::numeric_limits<double>::quiet_NaN(); }},
      {"Pp 1e308 x 2", [](TDataMod& dm) {
         dm.Pp[1] = 1e308;
         dm.IaA[1] = 1e308;
       }},
      {"Go infinite", [](TDataMod& dm) { dm.Go[1] = std::numeric_limits<double>::infinity(); }},
  };
  for (const Case& c : cases) {
    EngineRun r;
    c.apply(r.dm);
    r.StartRun();
    const auto start = std::chrono::steady_clock::now();
    r.Step();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    EXPECT_EQ(r.e.StepsDone, 2) << c.what;
    ASSERT_GE(r.warnings.size(), 2u) << c.what;
    EXPECT_EQ(r.warnings[1],
              " The iteration of the watertable depth in year :  1, season : 1 did not "
              "converge; the watertable depth is not reliable.")
        << c.what;
  }
}

// A finite but absurd recharge would move the water table 1 mm at a time for
// ever; the step fails once the water table would leave its column, with
// the step's number, instead of running for hours. The bound is that of
// the column: a column depth above the surface, the column, and below the
// bottom what a column of water takes at the smallest pore space.
TEST(ComputeTimeStep, RunawayWaterTableFailsTheStepAtTheColumnBound) {
  struct Case {
    const char* what;
    double Gi, Gw;
  } cases[] = {{"rise", 1e300, 0}, {"fall", 0, 1e12}};
  for (const Case& c : cases) {
    EngineRun r;
    r.dm.Gi[1] = c.Gi;
    r.dm.Gw[1] = c.Gw;
    r.StartRun();
    const auto start = std::chrono::steady_clock::now();
    try {
      r.Step();
      ADD_FAILURE() << c.what << ": the step did not fail";
    } catch (const StepFailure& failure) {
      EXPECT_EQ(failure.step(), 1) << c.what;
      EXPECT_EQ(std::string(failure.what()).rfind("time step 1: the water table cannot be balanced", 0), 0u)
          << failure.what();
    }
    // The run keeps what the failed call left: its first block was
    // written, so the run no longer starts from the inputs.
    EXPECT_EQ(r.run.NewRun, 0) << c.what;
    const double bottom = r.dm.Dr + r.dm.Dx + r.dm.Dq;
    const double column = std::max(bottom, 1.0);
    const double pore = std::min({1.0, r.dm.Per, r.dm.Pex, r.dm.Peq});
    const double span = column + bottom + column / pore;
    EXPECT_NEAR(static_cast<double>(r.e.WaterTablePasses), span / 0.001 + 3, 2) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
  }
}

}  // namespace
}  // namespace korvelin
