#pragma once
// Data sets drawn from the whole domain the input checks accept, edges
// included: area fractions of 0, 0.001 and 1, fractions that do not apply
// (-1), thin and thick layers, small and large pore spaces, standing water
// at the start, salinities from 0 to 100 dS/m, areas on both sides of the
// frequency classes. Uniform numbers come from the raw generator output, so
// the data sets are the same with every standard library.
#include <cmath>
#include <cstdint>
#include <random>

#include "data/DataMod.h"

namespace korvelin::testing {

class Draw {
 public:
  explicit Draw(std::uint32_t seed) : gen_(seed) {}
  double In(double lo, double hi) { return lo + (hi - lo) * (gen_() / 4294967296.0); }
  double LogIn(double lo, double hi) { return lo * std::exp(In(0, std::log(hi / lo))); }
  bool Chance(double p) { return In(0, 1) < p; }
  int Pick(int n) { return static_cast<int>(gen_() % static_cast<std::uint32_t>(n)); }
  // A value of [lo, hi], now and then exactly one of its ends.
  double Edgy(double lo, double hi) {
    const double r = In(0, 1);
    return r < 0.08 ? lo : r < 0.16 ? hi : In(lo, hi);
  }

 private:
  std::mt19937 gen_;
};

// A fraction of land: often a plain value, sometimes one of the edges that
// decide whether the land counts (0, 0.0005, 0.001, 0.0015, all of it).
inline double Fraction(Draw& d, double room) {
  const double edges[] = {0, 0.0005, 0.001, 0.0015, room};
  if (d.Chance(0.3)) {
    const double f = edges[d.Pick(5)];
    return f <= room ? f : room;
  }
  return d.In(0, room);
}

inline void GenerateDataSet(TDataMod& dm, Draw& d) {
  const int s = 1;
  const char* units[] = {"Month", "Week", "Day"};
  dm.NS = 1;
  dm.Kr = 0;
  dm.Kf = 0;
  dm.Tstep = units[d.Pick(3)];
  dm.Ntst = dm.Tstep == "Month" ? 1 + d.Pick(24) : dm.Tstep == "Week" ? 1 + d.Pick(30) : 1 + d.Pick(60);
  // Now and then a run past step 100, whose row labels are one wider.
  if (dm.Tstep == "Day" && d.Chance(0.25)) dm.Ntst = 100 + d.Pick(30);
  const double areas[] = {100, 100.5, 1000, 1000.5};
  dm.Area = d.Chance(0.2) ? areas[d.Pick(4)] : d.LogIn(0.5, 1e5);
  dm.Kd = d.Pick(2);
  dm.Title1 = "Generated";
  dm.Title2 = "data set";

  dm.A[s] = Fraction(d, 1);
  dm.B[s] = Fraction(d, 1 - dm.A[s]);
  dm.RcA[s] = d.Pick(2);
  dm.RcB[s] = d.Pick(2);
  // Water amounts per time step: a month takes more than a day.
  const double scale = dm.Tstep == "Month" ? 1 : dm.Tstep == "Week" ? 0.3 : 0.05;
  dm.Lc[s] = d.Chance(0.4) ? 0 : d.In(0, 0.5) * scale;
  dm.Io[s] = d.Chance(0.6) ? 0 : d.In(0, 0.3) * scale;
  dm.IaA[s] = d.Edgy(0, 2.5) * scale;
  dm.IaB[s] = d.Edgy(0, 2.5) * scale;
  dm.EpA[s] = d.Edgy(0, 2) * scale;
  dm.EpB[s] = d.Edgy(0, 2) * scale;
  dm.EpU[s] = d.Edgy(0, 2) * scale;
  dm.Pp[s] = d.Edgy(0, 2) * scale;
  dm.FsA[s] = d.Edgy(0.01, 1);
  dm.FsB[s] = d.Edgy(0.01, 1);
  dm.FsU[s] = d.Edgy(0.01, 1);
  dm.Gi[s] = d.Chance(0.4) ? 0 : d.In(0, 0.8) * scale;
  dm.Go[s] = d.Chance(0.3) ? 0 : d.In(0, 0.8) * scale;
  dm.SiU[s] = d.Chance(0.6) ? 0 : d.In(0, 1) * scale;
  dm.SoU[s] = d.Chance(0.6) ? 0 : d.In(0, 1) * scale;
  dm.SoA[s] = d.Chance(0.6) ? 0 : d.In(0, 0.8) * scale;
  dm.SoB[s] = d.Chance(0.6) ? 0 : d.In(0, 0.8) * scale;
  dm.Gw[s] = d.Chance(0.4) ? 0 : d.In(0, 0.8) * scale;
  dm.Fw[s] = d.Edgy(0, 1);

  dm.Dr = d.Edgy(0.1, 3);
  dm.Dx = d.Edgy(0.1, 10);
  dm.Dq = d.Chance(0.2) ? d.In(0.1, 1) : d.LogIn(1, 100);
  if (dm.Dq < 1) dm.Gi[s] = std::min(dm.Gi[s], 0.01), dm.Go[s] = std::min(dm.Go[s], 0.01);
  dm.Ptr = d.Edgy(0.05, 1);
  dm.Ptx = d.Edgy(0.05, 1);
  dm.Ptq = d.Edgy(0.05, 1);
  dm.Per = d.Edgy(0.001, dm.Ptr);
  dm.Pex = d.Edgy(0.001, dm.Ptx);
  dm.Peq = d.Edgy(0.001, dm.Ptq);
  dm.Flr = d.Edgy(0.01, 1);
  dm.Flx = d.Edgy(0.01, 1);
  dm.Flq = d.Edgy(0.01, 1);
  dm.Cx0 = d.Edgy(0, 100);
  dm.Cq0 = d.Edgy(0, 100);
  dm.Cic = d.Edgy(0, 20);
  dm.Ch = d.Edgy(0, 100);
  dm.Cp = d.Chance(0.6) ? 0 : d.In(0, 5);
  dm.CA0 = d.Edgy(0, 100);
  dm.CB0 = d.Edgy(0, 100);
  dm.CU0 = d.Edgy(0, 100);
  const double bottom = dm.Dr + dm.Dx + dm.Dq;
  dm.Dw0 = d.Chance(0.15) ? d.In(-0.5, 0) : d.Chance(0.05) ? bottom : d.In(0, bottom);
  dm.Dc = dm.Dr + d.In(0.001, 5);
  dm.Dd = d.In(dm.Dr + 0.001 * dm.Dx, dm.Dr + 0.999 * dm.Dx);
  dm.QH1 = d.Edgy(0, 0.05);
  dm.QH2 = d.Edgy(0, 0.05);
  dm.Cxa0 = d.Edgy(0, 100);
  dm.Cxb0 = d.Edgy(0, 100);
  dm.Frd[s] = d.Edgy(0, 1);
  dm.Gu[s] = d.Chance(0.5) ? 0 : d.In(0, 0.3) * scale;

  // What the input editor marks as not applicable.
  const double na = -1;
  if (d.Chance(0.1) && dm.A[s] == 0) dm.A[s] = na;
  if (d.Chance(0.1) && dm.B[s] == 0) dm.B[s] = na;
  const double a = std::max(dm.A[s], 0.0), b = std::max(dm.B[s], 0.0);
  if (a <= 0) dm.IaA[s] = dm.EpA[s] = dm.FsA[s] = dm.SoA[s] = dm.CA0 = na;
  if (b <= 0) dm.IaB[s] = dm.EpB[s] = dm.FsB[s] = dm.SoB[s] = dm.CB0 = na;
  if (a + b >= 1) dm.EpU[s] = dm.FsU[s] = dm.SiU[s] = dm.SoU[s] = dm.CU0 = na;
  if (dm.Gw[s] <= 0) dm.Fw[s] = na;
  if (dm.Kd == 1) dm.Cx0 = na;
  if (dm.Kd == 0) dm.Cxa0 = dm.Cxb0 = dm.Dd = dm.QH1 = dm.QH2 = dm.Frd[s] = dm.Gu[s] = na;
}

}  // namespace korvelin::testing
