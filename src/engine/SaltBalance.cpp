// The salt balance of one time step: salinities of the irrigation, drainage
// and well water, of the standing water, and the new salinities of the root
// zones, the transition zone and the aquifer.
#include <cmath>

#include "engine/Engine.h"

namespace korvelin {

namespace {

// How a layer's iteration decides to take another pass.
enum class Repeat { WhileAbove, WhileAtOrAbove };

// One layer's salt balance over the step. P is the salinity at the start; c,
// the salinity charged to the water that leaves the layer, starts at P and
// is lowered by 1 % of P per pass while the layer loses salt, so that the
// outflow stands for the mean salinity over the step rather than its start.
// gain(c) is the layer's net salt gain with outflow salinity c.
struct LayerResult {
  double N;  // new salinity
  double m;  // mean over the step
  double c;  // outflow salinity of the pass that gave N
};

void WarnLayer(TEngine& e, const TDataMod& dm, const char* layer, const char* what) {
  WriteWarningLine(e, std::string(" The salt balance of the ") + layer + YearSeasonText(e, dm) + what);
  EndWarning(e);
}

template <class Gain>
LayerResult LayerIteration(TEngine& e, const TDataMod& dm, const char* layer, double P,
                           double poreVolume, Repeat repeat, Gain gain) {
  if (!(poreVolume > 0)) {
    // A layer of no thickness stores no salt: its salinity stays.
    WarnLayer(e, dm, layer, " has no pore space; its salinity is kept.");
    return {P, P, P};
  }
  double c = P;
  double N = P;
  double m = 0;
  double used = c;
  for (long pass = 1;; ++pass) {
    used = c;
    const double d = gain(c);
    N = P + d / poreVolume;
    if (N == 0 || P == 0) {
      m = 0;
      break;
    }
    if (d >= 0) {
      m = (P + N) / 2;
      break;
    }
    if (N <= 0) N = 0.1 * P;
    m = std::sqrt(P * N);
    c = c - 0.01 * P;
    const bool again = (repeat == Repeat::WhileAbove) ? (c > m) : (c >= m);
    if (!again) break;
    if (pass >= e.SaltPassLimit) {
      WarnLayer(e, dm, layer, " did not converge; its salinity is not reliable.");
      break;
    }
  }
  return {N, m, used};
}

void Layer(TEngine& e, const TDataMod& dm, const char* layer, double P, double poreVolume,
           Repeat repeat, double& newSalinity, double& mean, double& outflow, auto gain) {
  const LayerResult r = LayerIteration(e, dm, layer, P, poreVolume, repeat, gain);
  newSalinity = r.N;
  mean = r.m;
  outflow = r.c;
}

}  // namespace

void RootZoneSalt(TEngine& e, TDataMod& dm) {
  const double vol = dm.Ptr * dm.Dr;
  const double Flr = dm.Flr;
  // Over standing water the leaching of B and U land is the downward flow.
  const bool standing = e.Dw < 0;

  Layer(e, dm, "rootzone of A land", e.CrAPrev, vol, Repeat::WhileAbove, e.CrA, e.CrAm, e.CrAc,
        [&](double c) {
          const double in = e.iA * e.Ci + e.p * e.Cp + e.RrA * dm.Flx * e.CxTop;
          const double out = e.oA * e.RsA * c + c * Flr * e.LrA;
          return in - out;
        });
  Layer(e, dm, "rootzone of B land", e.CrBPrev, vol, Repeat::WhileAbove, e.CrB, e.CrBm, e.CrBc,
        [&](double c) {
          const double in = e.iB * e.Ci + e.p * e.Cp + e.RrB * dm.Flx * e.CxTop;
          const double leach = standing ? e.Qnd : e.LrB;
          const double out = e.oB * e.RsB * c + c * Flr * leach;
          return in - out;
        });
  Layer(e, dm, "rootzone of U land", e.CrUPrev, vol, Repeat::WhileAbove, e.CrU, e.CrUm, e.CrUc,
        [&](double c) {
          const double in = e.iU * e.Ci + e.p * e.Cp + e.RrU * dm.Flx * e.CxTop;
          const double leach = standing ? e.Qnd : e.LrU;
          const double out = e.oU * e.RsU * c + c * Flr * leach;
          return in - out;
        });
}

void TransitionSaltSingle(TEngine& e, TDataMod& dm) {
  const bool belowZone = e.Dw >= dm.Dr + dm.Dx;
  const double Cq = e.Cqf;  // aquifer salinity at the start of the step
  Layer(e, dm, "transition zone", e.Cxf, dm.Ptx * dm.Dx, Repeat::WhileAtOrAbove, e.Cxf, e.Cxfm, e.Cxfc,
        [&](double c) {
          if (belowZone)
            return e.SLr - e.LrT * dm.Flx * c - e.RrT * (dm.Flx * c - dm.Flq * Cq);
          return e.lc * e.Ci + e.SLr + e.Qup * dm.Flq * Cq - (e.RrT + e.Qdn) * dm.Flx * c;
        });
}

void TransitionSaltSplit(TEngine& e, TDataMod& dm) {
  double Qb = e.Qup - e.Gb;  // upward flow passing the drain level
  if (Qb < 0) Qb = 0;
  double La = e.LrT - e.Ga;  // percolation passing the drain level
  if (La < 0) La = 0;
  e.Qb = Qb;
  e.La = La;
  const double OutA = e.RrT + La + e.Ga;
  const double OutB = Qb + e.Qdn + e.Gb;
  const double CxbStart = e.Cxb;
  const double Cq = e.Cqf;

  Layer(e, dm, "transition zone above the drains", e.Cxa, (dm.Dd - dm.Dr) * dm.Ptx,
        Repeat::WhileAtOrAbove, e.Cxa, e.Cxam, e.Cxac, [&](double c) {
          return Qb * dm.Flx * CxbStart + e.SLr - OutA * dm.Flx * c;
        });

  // The canal percolation enters the part below the drains only.
  const bool belowZone = e.Dw >= dm.Dr + dm.Dx;
  Layer(e, dm, "transition zone below the drains", e.Cxb, dm.Ptx * (dm.Dr + dm.Dx - dm.Dd),
        Repeat::WhileAtOrAbove, e.Cxb, e.Cxbm, e.Cxbc, [&](double c) {
          if (belowZone)
            return e.LrT * dm.Flx * (e.Cxam - c) + (dm.Flq * Cq - dm.Flx * c) * e.RrT;
          return La * dm.Flx * e.Cxam + e.lc * e.Ci + e.Qup * dm.Flq * Cq - OutB * dm.Flx * c;
        });
}

void AquiferSalt(TEngine& e, TDataMod& dm) {
  const double P = e.Cqf;
  const double vol = dm.Ptq * dm.Dq;
  const double CxIn = (dm.Kd == 1) ? e.Cxbm : e.Cxfm;
  const bool inAquifer = e.Dw > dm.Dr + dm.Dx;
  e.Cqfc = P;
  if (!(vol > 0)) {
    WarnLayer(e, dm, "aquifer", " has no pore space; its salinity is kept.");
    return;
  }
  double c = P;
  double N = P;
  for (long pass = 1;; ++pass) {
    e.Cqfc = c;
    const double t = e.Gi * e.Ch - (e.Gw * dm.Flq + e.Go) * c;
    double d;
    if (inAquifer)
      d = e.LrT * dm.Flx * CxIn + t + e.lc * e.Ci - e.RrT * dm.Flq * c;
    else
      d = e.Qdn * dm.Flx * CxIn + t - e.Qup * dm.Flq * c;
    N = P + d / vol;
    if (d >= 0) break;
    if (N < 0) N = 0.1 * P;
    // Without salt at the start the outflow salinity cannot be lowered:
    // the balance of this pass stands.
    if (P == 0) break;
    const double m = std::sqrt(P * N);
    c = c - 0.01 * P;
    if (!(c >= m)) break;
    if (pass >= e.SaltPassLimit) {
      WarnLayer(e, dm, "aquifer", " did not converge; its salinity is not reliable.");
      break;
    }
  }
  e.Cqf = N;
}

void SaltBalance(TEngine& e, TDataMod& dm) {
  const int kd = dm.Kd;

  // 1. drainage and well water at the start of the step
  e.Cd = 0;
  if (kd == 1 && e.Gd > 0.001) e.Cd = dm.Flx * (e.Ga * e.Cxa + e.Gb * e.Cxb) / e.Gd;
  e.CdStart = e.Cd;
  e.Cw = dm.Flq * e.Cqf;
  if (e.Gw < 0.001) e.Cw = 0;

  // 2. the water applied in the fields: canal, well and re-used drain water
  e.Ci = e.Cic;
  const double savedCi = e.Ci;
  e.Wcan = e.It - e.Gu - e.Fw * e.Gw;
  e.Wwell = e.Fw * e.Gw;
  e.Wmix = e.Fw * e.Gw + e.It + e.Gu;
  if (e.Wmix > 0.001) e.Ci = (e.Wcan * e.Cic + e.Wwell * e.Cw + e.Gu * e.Cd) / e.Wmix;

  // 3. surface drainage water against root-zone salinity at the start
  e.RsA = (10 + e.CrA) / 100;
  e.RsB = (10 + e.CrB) / 100;
  e.RsU = (10 + e.CrU) / 100;

  // 4.
  e.iA = e.IaA;
  e.iB = e.IaB;
  e.iU = e.SiU;
  e.oA = e.SoAe;
  e.oB = e.SoBe;
  e.oU = e.SoUe;
  e.lc = e.Lc;
  e.p = e.Pp;

  // 5. flows for standing water
  e.Qnd = e.Go + e.Gw + e.Gd - e.Gi;
  e.Qnu = -(e.Go + e.Gw + e.Gd - e.Gi);
  if (e.Qnd < 0) e.Qnd = 0;
  if (e.Qnu < 0) e.Qnu = 0;

  // 6.-8.
  if (e.Dw < 0) {
    e.iA = e.Qnd;
    e.iB = e.Qnd;
    e.iU = e.Qnd;
  }
  if (e.Dw < dm.Dr) e.lc = 0.5 * e.Lc;
  e.Zs = 0;

  // 9. water standing above the surface
  if (e.Dw < 0) {
    const double Cav = e.A * e.CrA + e.B * e.CrB + e.U * e.CrU;
    double S1 = e.Wmix * e.Ci + (e.iU - e.oU) * e.CrU + e.Qnu * dm.Flr * Cav - e.Qnd * e.CswPrev;
    if (e.DwPrev > 0) S1 = (e.Wmix * e.Ci + (e.iU - e.oU) * e.CrU) * (-e.Dw) / e.DwPrev;
    const double V = e.Wmix + e.iU - e.oU + e.Qnu - e.Qnd - e.Dw;
    if (V > 0.001)
      e.Csw = (-e.Dw * e.CswPrev + S1) / V + e.CswPrev;
    else
      e.Csw = 0.001;
    if (e.Csw > 100) e.Csw = 100;
    // Surface runoff charged with the root-zone salinity can take out more
    // salt than the standing water holds; a salinity stays at least 0.
    if (e.Csw < 0) e.Csw = 0;
    if (e.Csw > e.Ci) e.Ci = e.Csw;
    e.CswPrev = e.Csw;
    e.Zs = -e.Dw * e.Csw;
  }

  // 10. the surface has run dry: its last standing water goes into the soil
  if (e.Dw > 0 && e.DwPrev < 0) {
    e.Ci = e.Csw;
    e.Csw = 0;
    e.CswPrev = 0;
  }

  // 11. the top of the transition zone, as capillary rise sees it
  e.CxTop = (kd == 1) ? e.Cxa : e.Cxf;

  // 12.-13.
  e.CiRoot = e.Ci;
  RootZoneSalt(e, dm);
  e.SLr = dm.Flr * (e.LrA * e.CrAm * e.A + e.LrB * e.CrBm * e.B + e.LrU * e.CrUm * e.U);

  // 14. flows between aquifer and transition zone
  const double q = e.Gi - e.Go - e.Gw;
  if (q >= 0) {
    e.Qup = q;
    e.Qdn = 0;
  } else {
    e.Qup = 0;
    e.Qdn = -q;
  }

  // 15.-17.
  if (kd == 1)
    TransitionSaltSplit(e, dm);
  else
    TransitionSaltSingle(e, dm);
  e.Cd = 0;
  if (kd == 1 && e.Gd > 0.001) e.Cd = dm.Flx * (e.Ga * e.Cxam + e.Gb * e.Cxbm) / e.Gd;
  AquiferSalt(e, dm);

  // 18.-19.
  if (e.Dw >= 0) e.Zs = 0;
  e.Ci = savedCi;
}

}  // namespace korvelin
