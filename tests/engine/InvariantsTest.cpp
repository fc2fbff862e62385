// Properties every step must have, over many generated valid data sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "EngineTestSupport.h"
#include "engine/ResultFormat.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace korvelin {
namespace {

namespace rf = result_format;

// Uniform numbers from the raw generator output, so that the data sets are
// the same with every standard library.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : gen_(seed) {}
  double In(double lo, double hi) { return lo + (hi - lo) * (gen_() / 4294967296.0); }
  bool Chance(double p) { return In(0, 1) < p; }
  double ZeroOr(double lo, double hi, double pZero) { return Chance(pZero) ? 0 : In(lo, hi); }

 private:
  std::mt19937 gen_;
};

void Generate(TDataMod& dm, Draw& d) {
  const int s = 1;
  const char* steps[] = {"Month", "Week", "Day"};
  dm.Tstep = steps[static_cast<int>(d.In(0, 3))];
  dm.Area = d.In(1, 5000);
  dm.Kd = d.Chance(0.5) ? 1 : 0;
  dm.A[s] = d.Chance(0.1) ? 0 : d.In(0, 0.8);
  dm.B[s] = d.Chance(0.1) ? 0 : d.In(0, 1 - dm.A[s]);
  if (d.Chance(0.05)) dm.A[s] = 1, dm.B[s] = 0;
  dm.IaA[s] = d.In(0, 1.5);
  dm.IaB[s] = d.In(0, 1.5);
  dm.Pp[s] = d.ZeroOr(0, 1, 0.2);
  dm.EpA[s] = d.In(0, 1.5);
  dm.EpB[s] = d.In(0, 1.5);
  dm.EpU[s] = d.In(0, 1.5);
  dm.FsA[s] = d.In(0.05, 1);
  dm.FsB[s] = d.In(0.05, 1);
  dm.FsU[s] = d.In(0.05, 1);
  dm.Gi[s] = d.ZeroOr(0, 0.3, 0.4);
  dm.Go[s] = d.ZeroOr(0, 0.3, 0.3);
  dm.SoA[s] = d.ZeroOr(0, 0.6, 0.6);
  dm.SoB[s] = d.ZeroOr(0, 0.6, 0.6);
  dm.SiU[s] = d.ZeroOr(0, 0.5, 0.6);
  dm.SoU[s] = d.ZeroOr(0, 0.6, 0.6);
  dm.Gw[s] = d.ZeroOr(0, 0.3, 0.3);
  dm.Fw[s] = d.In(0, 1);
  dm.Lc[s] = d.ZeroOr(0, 0.3, 0.3);
  dm.Frd[s] = d.ZeroOr(0, 1, 0.5);
  dm.Gu[s] = d.ZeroOr(0, 0.1, 0.5);
  dm.Dr = d.In(0.1, 1.5);
  dm.Dx = d.In(0.1, 5);
  dm.Dq = d.In(1, 20);
  dm.Ptr = d.In(0.2, 0.6);
  dm.Ptx = d.In(0.2, 0.6);
  dm.Ptq = d.In(0.2, 0.6);
  dm.Per = d.In(0.01, dm.Ptr);
  dm.Pex = d.In(0.01, dm.Ptx);
  dm.Peq = d.In(0.01, dm.Ptq);
  dm.CA0 = d.ZeroOr(0, 20, 0.05);
  dm.CB0 = d.ZeroOr(0, 20, 0.05);
  dm.CU0 = d.ZeroOr(0, 20, 0.05);
  dm.Cx0 = d.In(0, 20);
  dm.Cxa0 = d.In(0, 20);
  dm.Cxb0 = d.In(0, 20);
  dm.Cq0 = d.ZeroOr(0, 20, 0.05);
  dm.Cic = d.In(0, 5);
  dm.Ch = d.In(0, 10);
  dm.Cp = d.ZeroOr(0, 0.5, 0.7);
  dm.Flr = d.In(0.1, 1);
  dm.Flx = d.In(0.1, 1);
  dm.Flq = d.In(0.1, 1);
  dm.Dw0 = d.Chance(0.15) ? d.In(-0.3, 0) : d.In(0, dm.Dr + dm.Dx + dm.Dq);
  dm.Dc = d.In(dm.Dr + 0.01, dm.Dr + 3);
  dm.Dd = d.In(dm.Dr + 0.01, dm.Dr + dm.Dx - 0.01);
  dm.QH1 = d.In(0, 0.01);
  dm.QH2 = d.In(0, 0.01);

  // The input editor's -1 for inputs that do not apply.
  const double na = -1;
  if (dm.A[s] <= 0 || dm.B[s] >= 1) dm.IaA[s] = dm.EpA[s] = dm.FsA[s] = dm.SoA[s] = dm.CA0 = na;
  if (dm.B[s] <= 0 || dm.A[s] >= 1) dm.IaB[s] = dm.EpB[s] = dm.FsB[s] = dm.SoB[s] = dm.CB0 = na;
  if (dm.A[s] + dm.B[s] >= 1) dm.EpU[s] = dm.FsU[s] = dm.SiU[s] = dm.SoU[s] = dm.CU0 = na;
  if (dm.Gw[s] <= 0) dm.Fw[s] = na;
  if (dm.Gi[s] == 0) dm.Ch = na;
  if (dm.Kd == 1) dm.Cx0 = na;
  if (dm.Kd == 0) dm.Cxa0 = dm.Cxb0 = dm.Dd = dm.QH1 = dm.QH2 = dm.Frd[s] = dm.Gu[s] = na;
}

double PoreSpace(double Dw, const TDataMod& dm) {
  if (Dw <= 0) return 1;
  if (Dw <= dm.Dr) return dm.Per;
  if (Dw <= dm.Dr + dm.Dx) return dm.Pex;
  return dm.Peq;
}

TEST(EngineInvariants, GeneratedDataSets) {
  Draw d(20261222);
  for (int set = 0; set < 300; ++set) {
    test::EngineRun r;
    Generate(r.dm, d);
    r.StartRun();
    for (int step = 1; step <= 5; ++step) {
      const std::string where = "data set " + std::to_string(set) + " step " + std::to_string(step);
      r.Step();
      const TEngine& e = r.e;
      ASSERT_EQ(e.StepsDone, step + 1) << where;

      // The water stored or released by the move of the water table is the
      // drainable pore space passed through, 1 mm at a time ...
      const long moves = e.WaterTablePasses - 1;
      double depth = e.DwStart, stored = 0;
      const double step1mm = (e.DwStart > e.Dw) ? -0.001 : 0.001;
      for (long k = 0; k < moves; ++k) {
        depth = depth + step1mm;
        stored = stored - (step1mm / 0.001) * 0.001 * PoreSpace(depth, r.dm);
      }
      EXPECT_NEAR(stored, e.S, 1e-9) << where;
      if (std::fabs(e.Dw) > 0.001) {
        EXPECT_NEAR(depth, e.Dw, 1e-9) << where;
      }
      // ... and it equals the net recharge within one pass: the last move
      // stored at most 1 mm of water, and R moved by its own change over 1 mm.
      if (!(std::fabs(e.R - e.S) < 0.001)) {
        EXPECT_LE(std::fabs(e.R - e.S), 0.001 + std::fabs(e.R - e.RBefore) + 1e-12) << where;
      }

      const double values[] = {e.Dw,  e.CrA, e.CrB, e.CrU, e.Cxf, e.Cxa, e.Cxb, e.Cqf, e.Zs,
                               e.Csw, e.Ci,  e.Cd,  e.Cw,  e.It,  e.Is,  e.LrA, e.LrB, e.LrU,
                               e.LrT, e.RrA, e.RrB, e.RrU, e.RrT, e.EaA, e.EaB, e.EaU, e.Gd,
                               e.Ga,  e.Gb,  e.FfA, e.FfB, e.Fft, e.JsA, e.JsB, e.IaA, e.IaB};
      for (double v : values) ASSERT_TRUE(std::isfinite(v)) << where;
      const std::pair<const char*, double> salinities[] = {
          {"CrA", e.CrA}, {"CrB", e.CrB}, {"CrU", e.CrU}, {"Cxf", e.Cxf}, {"Cxa", e.Cxa}, {"Cxb", e.Cxb},
          {"Cqf", e.Cqf}, {"Zs", e.Zs},   {"Csw", e.Csw}, {"Cd", e.Cd},   {"Cw", e.Cw}};
      for (const auto& [name, c] : salinities)
        EXPECT_GE(c, 0) << where << " " << name;
      // Percolation and capillary rise of a land type are netted.
      for (auto [Lr, Rr] : {std::pair{e.LrA, e.RrA}, {e.LrB, e.RrB}, {e.LrU, e.RrU}}) {
        EXPECT_GE(Lr, 0) << where;
        EXPECT_GE(Rr, 0) << where;
        EXPECT_TRUE(Lr == 0 || Rr == 0) << where;
      }
      // The result file holds the header and one block of 22 lines for the
      // initial state and for every step, numbered without a gap.
      const auto file = ReadTextLines(ChangeFileExt(r.e.RunBaseName, ".res"));
      ASSERT_EQ(file.size(), rf::kHeaderLines + rf::kBlockLines * static_cast<size_t>(step + 1)) << where;
      const size_t prefix = (r.dm.Tstep == "Day") ? 8 : 9;  // "   DAY: ", "  MONTH: "
      ASSERT_EQ(file[rf::kHeaderLines + rf::kBlockLines * step + 1].substr(prefix, 4), FormatInt(step, 4)) << where;
      for (const std::string& line : r.warnings) {
        EXPECT_EQ(line.find("did not converge"), std::string::npos) << where;
        EXPECT_EQ(line.find("no pore space"), std::string::npos) << where;
      }
    }
  }
}

}  // namespace
}  // namespace korvelin
