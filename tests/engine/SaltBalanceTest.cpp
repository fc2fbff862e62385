#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "platform/Files.h"

namespace korvelin {
namespace {

using test::EngineRun;

// The root zone of A land alone: inflow iA of salinity Ci, percolation LrA,
// nothing else; Ptr x Dr = 0.3.
struct RootZoneCase {
  double P, iA, Ci, LrA, N, m;
};

TEST(SaltBalance, RootZoneMeanSalinityIteration) {
  const double Nloss = 4 - 0.8 * 0.1 * 3.52 / 0.3;  // 13th pass: c = 0.88 P
  const RootZoneCase cases[] = {
      // No salt at the start: one explicit balance, mean 0.
      {0, 1.0, 2, 0.1, 2.0 / 0.3, 0},
      // Gains salt: one pass, arithmetic mean.
      {4, 0.8, 2, 0.1, 4 + (1.6 - 0.32) / 0.3, (4 + 4 + (1.6 - 0.32) / 0.3) / 2},
      // Loses salt: c falls by 0.04 per pass until it is no longer above
      // the geometric mean (after 13 passes).
      {4, 0, 2, 0.1, Nloss, std::sqrt(4 * Nloss)},
      // The explicit balance would turn negative: a tenth of the start.
      {4, 0, 2, 100, 0.4, std::sqrt(4 * 0.4)},
  };
  for (const RootZoneCase& c : cases) {
    EngineRun r;
    TEngine& e = r.e;
    r.dm.Ptr = 0.5;
    r.dm.Dr = 0.6;
    r.dm.Flr = 0.8;
    r.dm.Flx = 0.9;
    e.A = 1;
    e.B = e.U = 0;
    e.Dw = 0.8;
    e.CrAPrev = c.P;
    e.iA = c.iA;
    e.Ci = c.Ci;
    e.LrA = c.LrA;
    RootZoneSalt(e, r.dm);
    EXPECT_NEAR(e.CrA, c.N, 1e-12) << c.P << " " << c.LrA;
    EXPECT_NEAR(e.CrAm, c.m, 1e-12) << c.P << " " << c.LrA;
  }
}

// Over standing water B and U land leach with the downward flow Qnd, A land
// with its percolation.
TEST(SaltBalance, StandingWaterLeachesBAndUWithTheDownwardFlow) {
  EngineRun r;
  TEngine& e = r.e;
  r.dm.Ptr = 0.5;
  r.dm.Dr = 0.6;
  r.dm.Flr = 0.8;
  e.Dw = -0.05;
  e.CrAPrev = e.CrBPrev = e.CrUPrev = 4;
  e.iA = e.iB = e.iU = 0.3;
  e.Ci = 5;
  e.Qnd = 0.3;
  e.LrA = e.LrB = e.LrU = 0;
  RootZoneSalt(e, r.dm);
  EXPECT_NEAR(e.CrA, 4 + 1.5 / 0.3, 1e-12);              // no leaching
  EXPECT_NEAR(e.CrB, 4 + (1.5 - 4 * 0.8 * 0.3) / 0.3, 1e-12);  // gains: one pass with c = P
  EXPECT_EQ(e.CrU, e.CrB);
}

// With Dd = 1.0, Dr = 0.6, Dx = 3 the part above the drains is 0.4 m thick,
// the part below 2.6 m: a gain of 0.4 x Ptx resp. 2.6 x Ptx raises each by 1.
TEST(SaltBalance, TransitionZoneSplitAtDrainLevel) {
  EngineRun r;
  TEngine& e = r.e;
  // The drainage the balances compute with is the engine's (the run's).
  e.Kd = 1;
  e.Dd = 1.0;
  r.dm.Dr = 0.6;
  r.dm.Dx = 3;
  r.dm.Ptx = 0.45;
  e.Dw = 0.8;
  e.Cxa = 6;
  e.Cxb = 8;
  e.SLr = 0.4 * 0.45;
  e.lc = 2.6 * 0.45 / 2;
  e.Ci = 2;
  TransitionSaltSplit(e, r.dm);
  EXPECT_NEAR(e.Cxa, 7, 1e-12);
  EXPECT_NEAR(e.Cxam, 6.5, 1e-12);
  EXPECT_NEAR(e.Cxb, 9, 1e-12);
  EXPECT_NEAR(e.Cxbm, 8.5, 1e-12);
}

TEST(SaltBalance, StandingWaterSalinity) {
  struct Case {
    double Dw, DwPrev, CswPrev, SoUe, Csw;
  } cases[] = {
      // Dry start, 10 cm standing: S1 = (0.5 x 2 + 0.1 x 6) x 0.1 / 0.5 = 0.32,
      // V = 0.5 + 0.1 - 0.1 + 0.1 = 0.6, Csw = (0.1 x 2 + 0.32) / 0.6 + 2.
      {-0.1, 0.5, 2, 0, (0.1 * 2 + 0.32) / 0.6 + 2},
      // Saltier than the cap.
      {-0.1, 0.5, 99, 0, 100},
      // Runoff at the root-zone salinity 6 takes out more salt than the water
      // holds: S1 = 1 - 0.9 x 6 - 0.1 x 2 = -4.6, V = 0.5, (2 - 4.6) / 0.5 + 2 < 0.
      {-1, -1, 2, 1, 0},
  };
  for (const Case& c : cases) {
    EngineRun r;
    TEngine& e = r.e;
    r.dm.Kd = 0;
    e.A = 0.5;
    e.B = 0.3;
    e.U = 0.2;
    e.CrA = 4;
    e.CrB = 5;
    e.CrU = 6;
    e.CrAPrev = 4;
    e.CrBPrev = 5;
    e.CrUPrev = 6;
    e.Cxf = 7;
    e.Cqf = 9;
    e.It = 0.5;
    e.Cic = 2;
    e.Go = 0.1;  // Qnd = 0.1, Qnu = 0
    e.Dw = c.Dw;
    e.DwPrev = c.DwPrev;
    e.CswPrev = c.CswPrev;
    e.SoUe = c.SoUe;
    SaltBalance(e, r.dm);
    EXPECT_NEAR(e.Csw, c.Csw, 1e-12);
    EXPECT_EQ(e.CswPrev, e.Csw);
    EXPECT_NEAR(e.Zs, -c.Dw * e.Csw, 1e-12);
    EXPECT_EQ(e.Ci, 2);  // the canal water's salinity is what the step reports
  }
}

TEST(SaltBalance, TooLittleStandingWaterVolume) {
  EngineRun r;
  TEngine& e = r.e;
  r.dm.Kd = 0;
  e.A = e.B = 0;
  e.U = 1;
  e.Dw = -0.0005;
  e.DwPrev = -0.0005;
  e.CswPrev = 3;
  SaltBalance(e, r.dm);
  EXPECT_EQ(e.Csw, 0.001);
  EXPECT_EQ(e.Zs, 0.0005 * 0.001);
}

// The first step with a dry surface again brings the last standing water's
// salinity into the root zones.
TEST(SaltBalance, SurfaceDryAgain) {
  EngineRun r;
  TEngine& e = r.e;
  r.dm.Kd = 0;
  r.dm.Ptr = 0.5;
  r.dm.Dr = 0.6;
  e.A = 1;
  e.B = e.U = 0;
  e.CrA = e.CrAPrev = 4;
  e.Dw = 0.5;
  e.DwPrev = -0.1;
  e.Csw = 3;
  e.CswPrev = 3;
  e.IaA = 0.5;
  e.It = 0.5;
  e.Cic = 2;
  SaltBalance(e, r.dm);
  EXPECT_NEAR(e.CrA, 4 + 0.5 * 3 / 0.3, 1e-12);
  EXPECT_EQ(e.Csw, 0);
  EXPECT_EQ(e.CswPrev, 0);
  EXPECT_EQ(e.Ci, 2);
  EXPECT_EQ(e.Zs, 0);
}

TEST(SaltBalance, IrrigationDrainageAndWellWater) {
  EngineRun r;
  TEngine& e = r.e;
  TDataMod& dm = r.dm;
  dm.Kd = 1;
  dm.Flx = 0.9;
  dm.Flq = 1.0;
  e.A = 0.5;
  e.B = 0.3;
  e.U = 0.2;
  e.CrA = e.CrAPrev = 4;
  e.CrB = e.CrBPrev = 5;
  e.CrU = e.CrUPrev = 6;
  e.Cxa = 6;
  e.Cxb = 8;
  e.Cqf = 9;
  e.Dw = 0.8;
  e.DwPrev = 0.8;
  e.Cic = 2;
  e.It = 0.7;
  e.Gu = 0.01;
  e.Gw = 0.1;
  e.Fw = 0.5;
  e.Ga = 0.01;
  e.Gb = 0.03;
  e.Gd = 0.04;
  SaltBalance(e, dm);
  EXPECT_NEAR(e.RsA, 0.14, 1e-15);
  EXPECT_NEAR(e.RsU, 0.16, 1e-15);
  EXPECT_NEAR(e.Cw, 9, 1e-12);
  // Wcan = 0.7 - 0.01 - 0.05, Wmix = 0.05 + 0.7 + 0.01; the drainage water
  // at the start: 0.9 x (0.01 x 6 + 0.03 x 8) / 0.04 = 6.75.
  EXPECT_NEAR(e.Wmix, 0.76, 1e-15);
  EXPECT_EQ(e.Ci, 2);
  // Cd at the end uses the means over the step.
  EXPECT_NEAR(e.Cd, 0.9 * (0.01 * e.Cxam + 0.03 * e.Cxbm) / 0.04, 1e-12);

  dm.Kd = 0;
  e.Gw = 0.0009;
  SaltBalance(e, dm);
  EXPECT_EQ(e.Cd, 0);
  EXPECT_EQ(e.Cw, 0);
}

// The single transition zone (Ptx x Dx = 1.35): canal percolation, or, with
// the water table at or below its bottom, percolation and rise only.
TEST(SaltBalance, TransitionZoneAsOneLayer) {
  struct Case {
    double DwAboveBottom;  // Dw = Dr + Dx - this
    double N, m;
  } cases[] = {
      {0.001, 7 + 0.2 / 1.35, (7 + 7 + 0.2 / 1.35) / 2},
      {0, 7 + (0.5 - 0.09 * 7) / 1.35, std::sqrt(7 * (7 + (0.5 - 0.09 * 7) / 1.35))},
  };
  for (const Case& c : cases) {
    EngineRun r;
    TEngine& e = r.e;
    r.dm.Kd = 0;
    r.dm.Dr = 0.6;
    r.dm.Dx = 3;
    r.dm.Ptx = 0.45;
    r.dm.Flx = 0.9;
    r.dm.Flq = 1;
    e.Dw = r.dm.Dr + r.dm.Dx - c.DwAboveBottom;
    e.Cxf = 7;
    e.Cqf = 9;
    e.lc = 0.1;
    e.Ci = 2;
    e.SLr = 0.5;
    e.LrT = 0.1;
    if (c.DwAboveBottom > 0) e.SLr = 0, e.LrT = 0;
    TransitionSaltSingle(e, r.dm);
    EXPECT_NEAR(e.Cxf, c.N, 1e-12) << c.DwAboveBottom;
    EXPECT_NEAR(e.Cxfm, c.m, 1e-12) << c.DwAboveBottom;
  }
}

// The aquifer (Ptq x Dq = 5.5) takes percolation and canal water only when
// the water table lies in it, below Dr + Dx.
TEST(SaltBalance, Aquifer) {
  struct Case {
    double DwBelowTop, Go, N;
  } cases[] = {
      {0, 0, 9 + 0.3 / 5.5},                          // Gi x Ch only
      {0.001, 0, 9 + (0.2 * 0.9 * 5 + 0.3 + 0.1 * 2) / 5.5},
      // Outflow: the fifth pass, with c = 0.96 P, is the first whose c is
      // below the geometric mean.
      {0, 0.5, 9 + (0.3 - 0.5 * 8.64) / 5.5},
  };
  for (const Case& c : cases) {
    EngineRun r;
    TEngine& e = r.e;
    r.dm.Kd = 0;
    r.dm.Dr = 0.6;
    r.dm.Dx = 3;
    r.dm.Dq = 10;
    r.dm.Ptq = 0.55;
    r.dm.Flx = 0.9;
    r.dm.Flq = 1;
    e.Dw = r.dm.Dr + r.dm.Dx + c.DwBelowTop;
    e.Cqf = 9;
    e.Gi = 0.1;
    e.Ch = 3;
    e.Go = c.Go;
    e.Cxfm = 5;
    e.LrT = 0.2;
    e.lc = 0.1;
    e.Ci = 2;
    AquiferSalt(e, r.dm);
    EXPECT_NEAR(e.Cqf, c.N, 1e-12) << c.DwBelowTop << " " << c.Go;
  }
}

// A negative inflow salinity into an aquifer without salt: the balance
// stays at 0 instead of lowering an outflow salinity that is already 0.
TEST(SaltBalance, AquiferWithoutSaltLosingSaltEnds) {
  EngineRun r;
  TEngine& e = r.e;
  r.dm.Ptq = 0.55;
  r.dm.Dq = 10;
  r.dm.Dr = 0.6;
  r.dm.Dx = 3;
  r.dm.Kd = 0;
  e.Dw = 0.8;
  e.Cqf = 0;
  e.Gi = 0.1;
  e.Ch = -1;
  AquiferSalt(e, r.dm);
  EXPECT_EQ(e.Cqf, 0);
}

// The smallest positive salinity cannot be lowered by 1 % of itself: the
// iteration would never end. It stops at its pass limit with a warning.
TEST(SaltBalance, IterationThatCannotProgressStopsWithAWarning) {
  struct Case {
    void (*layer)(TEngine&, const InputData&, const ModelOptions&);
    const double TEngine::*salinity;
    const char* line;
  } cases[] = {
      {RootZoneSalt, &TEngine::CrA,
       " The salt balance of the rootzone of A land in year :  3, season : 1 did not "
       "converge; its salinity is not reliable."},
      {AquiferSalt, &TEngine::Cqf,
       " The salt balance of the aquifer in year :  3, season : 1 did not "
       "converge; its salinity is not reliable."},
  };
  for (const Case& c : cases) {
    EngineRun r;
    TEngine& e = r.e;
    r.dm.Ptr = 0.5;
    r.dm.Dr = 0.6;
    r.dm.Flr = 0.8;
    r.dm.Ptq = 0.55;
    r.dm.Dq = 10;
    r.dm.Dx = 3;
    r.dm.Flq = 1;
    r.run.StepCounter = 3;
    e.A = 1;
    e.Dw = 0.8;
    e.CrAPrev = e.Cqf = std::numeric_limits<double>::denorm_min();
    e.LrA = 1;
    e.Go = 1;
    StartEngineCall(e, r.dm, r.run);
    c.layer(e, r.dm, {});
    test::WriteWarningList(e, r.dir);
    EXPECT_TRUE(std::isfinite(e.*c.salinity));
    EXPECT_GE(e.*c.salinity, 0);
    const auto lines = ReadTextLines(test::WarningListPath(r.dir));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.line);
  }
}

}  // namespace
}  // namespace korvelin
