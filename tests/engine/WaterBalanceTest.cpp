#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "platform/Files.h"

namespace korvelin {
namespace {

using test::EngineRun;

// A step in which no water moves: every flow 0, so the net recharge is 0
// and the water table stays where it starts. Cases add the flows they need.
void Quiet(EngineRun& r, double Dw) {
  TEngine& e = r.e;
  TDataMod& dm = r.dm;
  dm.Kd = 0;
  dm.EpA[1] = dm.EpB[1] = dm.EpU[1] = 0;
  r.run.StepCounter = 1;
  e.A = 0.5;
  e.B = 0.3;
  e.U = 0.2;
  e.Pp = e.IaA = e.IaB = e.SiU = 0;
  e.SoA = e.SoB = e.SoU = 0;
  e.Lc = e.Gi = e.Go = e.Gw = e.Fw = e.Gu = e.Frd = 0;
  e.FsA = 0.7;
  e.FsB = 0.8;
  e.FsU = 0.9;
  e.Dc = 1.5;
  e.Dw = Dw;
}

// Runs the water balance alone, with Warning.lst open; returns its lines.
std::vector<std::string> Balance(EngineRun& r) {
  StartEngineCall(r.e, r.dm, r.run);
  WaterBalance(r.e, r.dm);
  test::WriteWarningList(r.e, r.dir);
  return ReadTextLines(test::WarningListPath(r.dir));
}

const std::string kHeader = " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:";

TEST(WaterBalance, ExcessiveSurfaceDrainageIsReduced) {
  struct Case {
    double Dw, Pp, IaA, SoA, SoAe;
    bool warned;
  } cases[] = {
      {0.8, 0.1, 0.2, 0.3, 0.225, true},     // 0.75 x (Pp + IaA)
      {0.8, 0.1, 0.2, 0.2, 0.2, false},      // within what rain and irrigation supply
      {-0.05, 0.0, 0.0, 1.0, 0.045, true},   // 0.9 x the 5 cm standing water
  };
  for (const Case& c : cases) {
    EngineRun r;
    Quiet(r, c.Dw);
    r.e.Pp = c.Pp;
    r.e.IaA = c.IaA;
    r.e.SoA = c.SoA;
    const auto lines = Balance(r);
    EXPECT_NEAR(r.e.SoAe, c.SoAe, 1e-12) << c.SoA;
    if (c.warned) {
      EXPECT_EQ(lines, (std::vector<std::string>{
                           kHeader,
                           " The excessive surface drainage SDA in year :  1, season : 1 is reduced.",
                           ""}));
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{kHeader});
    }
    if (c.Dw < 0) {
      // The standing water loses A x 0.045 before the iteration starts.
      EXPECT_NEAR(r.e.DwStart, -0.05 + 0.5 * 0.045, 1e-12);
    }
  }
}

// The net recharge 0.0025 stays the same at every depth; with Per = 0.05
// each 1-mm rise stores 0.00005, and after 31 rises R - S = 0.00095 < 0.001.
TEST(WaterBalance, ConstantRechargeRaisesTheWaterTable31mm) {
  EngineRun r;
  Quiet(r, 0.3);
  r.e.Gi = 0.0025;
  Balance(r);
  EXPECT_NEAR(r.e.Dw, 0.269, 1e-9);
  EXPECT_NEAR(r.e.S, 0.00155, 1e-12);
  EXPECT_EQ(r.e.WaterTablePasses, 32);  // 31 moves and the pass that stops
}

TEST(WaterBalance, RechargeWithinAMillimetreOfBalanceLeavesTheWaterTable) {
  for (double Gi : {0.0, 0.0009}) {
    EngineRun r;
    Quiet(r, 0.3);
    r.e.Gi = Gi;
    Balance(r);
    EXPECT_EQ(r.e.Dw, 0.3);
    EXPECT_EQ(r.e.WaterTablePasses, 1);
  }
}

TEST(WaterBalance, CapillaryRiseFactorFollowsTheDepth) {
  struct Case {
    double Dc, Dw, Fcr;
  } cases[] = {
      {1.5, 0.2, 1}, {1.5, 0.3, 1}, {1.5, 0.9, 0.5}, {1.5, 1.5, 0}, {1.5, 2.0, 0},
      {0.3, 2.0, 1},  // Dc <= Dr / 2: full rise at every depth
  };
  for (const Case& c : cases) {
    EngineRun r;
    Quiet(r, c.Dw);
    r.e.Dc = c.Dc;
    Balance(r);
    EXPECT_EQ(r.e.Dw, c.Dw);
    EXPECT_NEAR(r.e.Fcr, c.Fcr, 1e-12) << c.Dc << " " << c.Dw;
  }
}

TEST(WaterBalance, SubsurfaceDrainage) {
  struct Case {
    int Kd;
    const char* Tstep;
    double Dw, Frd, Ga, Gb;
  } cases[] = {
      {1, "Month", -0.1, 0, 0.001 * 1.1 * 1.1 * 30 * 2, 0.002 * 1.1 * 30},  // doubled
      {1, "Month", -0.099, 0, 0.001 * 1.099 * 1.099 * 30, 0.002 * 1.099 * 30},
      {1, "Month", 1.0, 0, 0, 0},  // water table at drain level
      {1, "Month", 0.6, 0, 0.0048, 0.024},
      {1, "Week", 0.6, 0, 0.0048 * 7 / 30, 0.024 * 7 / 30},
      {1, "Day", 0.6, 0, 0.0048 / 30, 0.024 / 30},
      {1, "Month", 0.6, 0.5, 0.0024, 0.012},
      {0, "Month", 0.6, 0, 0, 0},  // no drains
  };
  for (const Case& c : cases) {
    EngineRun r;
    Quiet(r, c.Dw);
    r.dm.Kd = c.Kd;
    r.dm.Tstep = c.Tstep;
    r.e.Frd = c.Frd;
    // Incoming ground water equal to the drainage keeps the water table.
    r.e.Gi = c.Ga + c.Gb;
    Balance(r);
    EXPECT_EQ(r.e.Dw, c.Dw);
    EXPECT_NEAR(r.e.Ga, c.Ga, 1e-12) << c.Tstep << " " << c.Dw;
    EXPECT_NEAR(r.e.Gb, c.Gb, 1e-12) << c.Tstep << " " << c.Dw;
    EXPECT_EQ(r.e.Gd, r.e.Ga + r.e.Gb);
  }
}

TEST(WaterBalance, ReuseAboveTheDrainageIsLoweredAndWarnedOnce) {
  EngineRun r;
  Quiet(r, 0.5);
  r.dm.Kd = 1;
  r.dm.Dd = 1.0;
  r.dm.QH2 = 0;
  r.dm.QH1 = 0.02 / 15;  // Gd = 0.02 at Hd = 0.5
  r.e.Gu = 0.05;
  // The drainage alone lowers the water table, pass after pass, and the
  // drainage with it.
  const auto lines = Balance(r);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                kHeader,
                " The total drainage in year :  1, season : 1 is less than the amount of drainage.",
                " The drainage re-use (DRR) is reduced to equal the drainage.", ""}));
  EXPECT_GT(r.e.WaterTablePasses, 100);
  EXPECT_LT(r.e.Gd, 0.02);
  EXPECT_EQ(r.e.Gu, r.e.Gd);
  // Is of the last pass used the re-use as lowered by the pass before.
  EXPECT_NEAR(r.e.Is, r.e.It - r.e.Gd, 1e-4);
  EXPECT_GT(r.e.Is, r.e.It - 0.05 + 0.02);
}

TEST(WaterBalance, LandCoveringTheWholeAreaLeavesTheOthersWithoutWater) {
  EngineRun r;
  Quiet(r, 0.8);
  r.e.A = 1;
  r.e.B = 0;
  r.e.U = 0;
  r.e.Pp = 0.6;
  r.e.IaA = 0.8;
  r.dm.EpA[1] = 1.2;
  r.dm.EpU[1] = 0.9;
  r.e.SiU = 0.3;
  Balance(r);
  EXPECT_GT(r.e.LrA, 0);
  EXPECT_EQ(r.e.LrB, 0);
  EXPECT_EQ(r.e.LrU, 0);
  EXPECT_EQ(r.e.EaU, 0);
  EXPECT_EQ(r.e.RrU, 0);
  EXPECT_EQ(r.e.LrT, r.e.LrA);
}

TEST(WaterBalance, EvaporationAndRise) {
  struct Case {
    double Ep, Fs, I, So, Pp, Fcr, Dw, Ea, Rr;
  } cases[] = {
      {0.6, 0.7, 0.5, 0.0, 0.5, 0.5, 0.8, 0.6, 0},     // Ep / Fs within the water supplied
      {1.2, 0.7, 0.2, 0.0, 0.6, 0.5, 0.8, 0.88, 0.08},  // 0.56 + 0.64 x 0.5, less W = 0.8
      {1.2, 0.7, 0.2, 0.0, 0.6, 0.0, 0.8, 0.56, 0},    // no rise: Fs x W
      {1.2, 0.7, 0.2, 0.1, 0.6, 1.0, 0.8, 1.2, 0.5},   // full rise, W = 0.7
      {1.2, 0.7, 0.2, 0.0, 0.6, 0.5, -0.1, 1.2, 0},    // water on the surface
      {1.2, 0.0, 0.2, 0.0, 0.6, 0.5, 0.8, 7, 9},       // Fs <= 0: left as they were
  };
  for (const Case& c : cases) {
    TEngine e;
    e.Pp = c.Pp;
    e.Fcr = c.Fcr;
    e.Dw = c.Dw;
    double Ea = 7, Rr = 9;
    EvaporationAndRise(e, c.Ep, c.Fs, c.I, c.So, Ea, Rr);
    EXPECT_NEAR(Ea, c.Ea, 1e-12) << c.Ep << " " << c.Fcr << " " << c.Dw;
    EXPECT_NEAR(Rr, c.Rr, 1e-12) << c.Ep << " " << c.Fcr << " " << c.Dw;
  }
}

TEST(WaterBalance, IrrigationEfficiencyAndSufficiency) {
  test::EngineRun r;
  TEngine& e = r.e;
  r.dm.EpA[1] = 1.2;
  r.dm.EpB[1] = 0.0005;
  e.A = 0.5;
  e.B = 0.3;
  e.Pp = 0.2;
  e.IaA = 0.8;
  e.IaB = 0.0005;  // too little to rate
  e.EaA = 1.1;
  e.RrA = 0.1;
  e.EaB = 0.9;
  e.RrB = 0.2;
  e.It = 0.7;
  IrrigationEfficiency(e, r.dm);
  EXPECT_NEAR(e.FfA, 1.0 / 1.0, 1e-12);
  EXPECT_EQ(e.FfB, 0);
  EXPECT_NEAR(e.Fft, (1.0 * 0.5 + 0.7 * 0.3) / 0.9, 1e-12);
  EXPECT_NEAR(e.JsA, 1.1 / 1.2, 1e-12);
  EXPECT_EQ(e.JsB, 0);  // EpB too small
  e.EaA = 2.1;          // more than irrigation and rain: capped at 1
  IrrigationEfficiency(e, r.dm);
  EXPECT_EQ(e.FfA, 1);
  e.EaA = 0.05;
  e.RrA = 0.5;  // no lower bound
  IrrigationEfficiency(e, r.dm);
  EXPECT_NEAR(e.FfA, -0.45, 1e-12);
}

}  // namespace
}  // namespace korvelin
