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
  double N;      // new salinity
  double m;      // mean over the step
  double c;      // outflow salinity of the pass that gave N
  double floor;  // salt the floor added: pore volume x (N - the balance's N)
};

void WarnLayer(TEngine& e, const char* layer, const char* what) {
  WriteWarningLine(e, std::string(" The salt balance of the ") + layer + YearSeasonText(e) + what);
  EndWarning(e);
}

template <class Gain>
LayerResult LayerIteration(TEngine& e, const char* layer, double P,
                           double poreVolume, Repeat repeat, Gain gain) {
  if (!(poreVolume > 0)) {
    // A layer of no thickness stores no salt: its salinity stays.
    WarnLayer(e, layer, " has no pore space; its salinity is kept.");
    return {P, P, P, 0};
  }
  double c = P;
  double N = P;
  double m = 0;
  double used = c;
  double balanced = P;  // the new salinity the balance of the last pass gave
  for (long pass = 1;; ++pass) {
    used = c;
    const double d = gain(c);
    N = P + d / poreVolume;
    balanced = N;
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
      WarnLayer(e, layer, " did not converge; its salinity is not reliable.");
      break;
    }
  }
  return {N, m, used, N != balanced ? (N - balanced) * poreVolume : 0.0};
}

void Layer(TEngine& e, const char* layer, double P, double poreVolume,
           Repeat repeat, double& newSalinity, double& mean, double& outflow, double& floor,
           auto gain) {
  const LayerResult r = LayerIteration(e, layer, P, poreVolume, repeat, gain);
  newSalinity = r.N;
  mean = r.m;
  outflow = r.c;
  floor = r.floor;
}

}  // namespace

void RootZoneSalt(TEngine& e, const InputData& inputs, const ModelOptions&) {
  const double vol = inputs.Ptr * inputs.Dr;
  const double Flr = inputs.Flr;
  // Over standing water the leaching of B and U land is the downward flow.
  const bool standing = e.Dw < 0;

  Layer(e, "rootzone of A land", e.CrAPrev, vol, Repeat::WhileAbove, e.CrA, e.CrAm, e.CrAc,
        e.SaltFloorA, [&](double c) {
          const double in = e.iA * e.Ci + e.p * e.Cp + e.RrA * inputs.Flx * e.CxTop;
          const double out = e.oA * e.RsA * c + c * Flr * e.LrA;
          return in - out;
        });
  Layer(e, "rootzone of B land", e.CrBPrev, vol, Repeat::WhileAbove, e.CrB, e.CrBm, e.CrBc,
        e.SaltFloorB, [&](double c) {
          const double in = e.iB * e.Ci + e.p * e.Cp + e.RrB * inputs.Flx * e.CxTop;
          const double leach = standing ? e.Qnd : e.LrB;
          const double out = e.oB * e.RsB * c + c * Flr * leach;
          return in - out;
        });
  Layer(e, "rootzone of U land", e.CrUPrev, vol, Repeat::WhileAbove, e.CrU, e.CrUm, e.CrUc,
        e.SaltFloorU, [&](double c) {
          const double in = e.iU * e.Ci + e.p * e.Cp + e.RrU * inputs.Flx * e.CxTop;
          const double leach = standing ? e.Qnd : e.LrU;
          const double out = e.oU * e.RsU * c + c * Flr * leach;
          return in - out;
        });
}

void TransitionSaltSingle(TEngine& e, const InputData& inputs, const ModelOptions&) {
  const bool belowZone = e.Dw >= inputs.Dr + inputs.Dx;
  const double Cq = e.Cqf;  // aquifer salinity at the start of the step
  Layer(e, "transition zone", e.Cxf, inputs.Ptx * inputs.Dx, Repeat::WhileAtOrAbove, e.Cxf, e.Cxfm,
        e.Cxfc, e.SaltFloorXf, [&](double c) {
          if (belowZone)
            return e.SLr - e.LrT * inputs.Flx * c - e.RrT * (inputs.Flx * c - inputs.Flq * Cq);
          return e.lc * e.Ci + e.SLr + e.Qup * inputs.Flq * Cq - (e.RrT + e.Qdn) * inputs.Flx * c;
        });
}

void TransitionSaltSplit(TEngine& e, const InputData& inputs, const ModelOptions&) {
  double Qb = e.Qup - e.Gb;  // upward flow passing the drain level
  if (Qb < 0) Qb = 0;
  double La = e.LrT - e.Ga;  // percolation passing the drain level
  if (La < 0) La = 0;
  const bool belowZone = e.Dw >= inputs.Dr + inputs.Dx;
  e.Qb = Qb;
  e.La = La;
  const double OutA = e.RrT + La + e.Ga;
  const double OutB = Qb + e.Qdn + e.Gb;
  const double CxbStart = e.Cxb;
  const double Cq = e.Cqf;

  Layer(e, "transition zone above the drains", e.Cxa, (e.Dd - inputs.Dr) * inputs.Ptx,
        Repeat::WhileAtOrAbove, e.Cxa, e.Cxam, e.Cxac, e.SaltFloorXa, [&](double c) {
          return Qb * inputs.Flx * CxbStart + e.SLr - OutA * inputs.Flx * c;
        });

  // The canal percolation enters the part below the drains only.
  Layer(e, "transition zone below the drains", e.Cxb, inputs.Ptx * (inputs.Dr + inputs.Dx - e.Dd),
        Repeat::WhileAtOrAbove, e.Cxb, e.Cxbm, e.Cxbc, e.SaltFloorXb, [&](double c) {
          if (belowZone)
            return e.LrT * inputs.Flx * (e.Cxam - c) + (inputs.Flq * Cq - inputs.Flx * c) * e.RrT;
          return La * inputs.Flx * e.Cxam + e.lc * e.Ci + e.Qup * inputs.Flq * Cq - OutB * inputs.Flx * c;
        });
}

void AquiferSalt(TEngine& e, const InputData& inputs, const ModelOptions&) {
  const double P = e.Cqf;
  const double vol = inputs.Ptq * inputs.Dq;
  const double CxIn = (e.Kd == 1) ? e.Cxbm : e.Cxfm;
  const bool inAquifer = e.Dw > inputs.Dr + inputs.Dx;
  e.Cqfc = P;
  e.SaltFloorQ = 0;
  if (!(vol > 0)) {
    WarnLayer(e, "aquifer", " has no pore space; its salinity is kept.");
    return;
  }
  double c = P;
  double N = P;
  double balanced = P;
  for (long pass = 1;; ++pass) {
    e.Cqfc = c;
    const double t = e.Gi * e.Ch - (e.Gw * inputs.Flq + e.Go) * c;
    double d;
    if (inAquifer)
      d = e.LrT * inputs.Flx * CxIn + t + e.lc * e.Ci - e.RrT * inputs.Flq * c;
    else
      d = e.Qdn * inputs.Flx * CxIn + t - e.Qup * inputs.Flq * c;
    N = P + d / vol;
    balanced = N;
    if (d >= 0) break;
    if (N < 0) N = 0.1 * P;
    // Without salt at the start the outflow salinity cannot be lowered:
    // the balance of this pass stands.
    if (P == 0) break;
    const double m = std::sqrt(P * N);
    c = c - 0.01 * P;
    if (!(c >= m)) break;
    if (pass >= e.SaltPassLimit) {
      WarnLayer(e, "aquifer", " did not converge; its salinity is not reliable.");
      break;
    }
  }
  if (N != balanced) e.SaltFloorQ = (N - balanced) * vol;
  e.Cqf = N;
}

void SaltBalance(TEngine& e, const InputData& inputs, const ModelOptions& model) {
  const int kd = e.Kd;
  // Closed balances: every layer well mixed over the step, solved
  // together (ClosedSalt.cpp).
  if (model.balances == Balances::kClosed) {
    SaltBalanceClosed(e, inputs);
    return;
  }

  // The salinity of drainage and well water at the start of the step.
  e.Cd = 0;
  if (kd == 1 && e.Gd > 0.001) e.Cd = inputs.Flx * (e.Ga * e.Cxa + e.Gb * e.Cxb) / e.Gd;
  e.CdStart = e.Cd;
  e.Cw = inputs.Flq * e.Cqf;
  if (e.Gw < 0.001) e.Cw = 0;

  // The water applied in the fields: canal, well and re-used drain water.
  e.Ci = e.Cic;
  const double savedCi = e.Ci;
  e.Wcan = e.It - e.Gu - e.Fw * e.Gw;
  e.Wwell = e.Fw * e.Gw;
  e.Wmix = e.Fw * e.Gw + e.It + e.Gu;
  if (e.Wmix > 0.001) e.Ci = (e.Wcan * e.Cic + e.Wwell * e.Cw + e.Gu * e.Cd) / e.Wmix;

  // How salty the surface drainage water leaves against the root-zone
  // salinity at the start.
  e.RsA = (10 + e.CrA) / 100;
  e.RsB = (10 + e.CrB) / 100;
  e.RsU = (10 + e.CrU) / 100;

  // The root zones' water in and out: the applied irrigation (the surface
  // inflow for U land), the surface drainage, canal percolation and rain.
  e.iA = e.IaA;
  e.iB = e.IaB;
  e.iU = e.SiU;
  e.oA = e.SoAe;
  e.oB = e.SoBe;
  e.oU = e.SoUe;
  e.lc = e.Lc;
  e.p = e.Pp;

  // The net downward and upward flow through standing water.
  e.Qnd = e.Go + e.Gw + e.Gd - e.Gi;
  e.Qnu = -(e.Go + e.Gw + e.Gd - e.Gi);
  if (e.Qnd < 0) e.Qnd = 0;
  if (e.Qnu < 0) e.Qnu = 0;

  // Under standing water every root zone takes in the downward flow; with
  // the water table within the root zone half the canal percolation
  // counts.
  if (e.Dw < 0) {
    e.iA = e.Qnd;
    e.iB = e.Qnd;
    e.iU = e.Qnd;
  }
  if (e.Dw < inputs.Dr) e.lc = 0.5 * e.Lc;
  // The standing water's salt at the start.
  e.SwStart = e.DwPrev < 0 ? -e.DwPrev * e.CswPrev : 0;
  e.SwIrrigation = e.SwSurfaceInflow = e.SwFromRoot = e.SwToRoot = 0;
  e.SwDried = 0;
  e.Zs = 0;

  // Water standing above the surface: its salinity as a mixture.
  if (e.Dw < 0) {
    const double Cav = e.A * e.CrA + e.B * e.CrB + e.U * e.CrU;
    double S1 = e.Wmix * e.Ci + (e.iU - e.oU) * e.CrU + e.Qnu * inputs.Flr * Cav - e.Qnd * e.CswPrev;
    if (e.DwPrev > 0) S1 = (e.Wmix * e.Ci + (e.iU - e.oU) * e.CrU) * (-e.Dw) / e.DwPrev;
    const double V = e.Wmix + e.iU - e.oU + e.Qnu - e.Qnd - e.Dw;
    if (e.DwPrev > 0) {
      const double scale = (-e.Dw) / e.DwPrev;
      e.SwIrrigation = e.Wmix * e.Ci * scale;
      e.SwSurfaceInflow = (e.iU - e.oU) * e.CrU * scale;
    } else {
      e.SwIrrigation = e.Wmix * e.Ci;
      e.SwSurfaceInflow = (e.iU - e.oU) * e.CrU;
      e.SwFromRoot = e.Qnu * inputs.Flr * Cav;
      e.SwToRoot = e.Qnd * e.CswPrev;
    }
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

  // The surface has run dry: its last standing water goes into the soil.
  if (e.Dw > 0 && e.DwPrev < 0) {
    e.Ci = e.Csw;
    e.Csw = 0;
    e.CswPrev = 0;
  }

  // The top of the transition zone, as capillary rise sees it.
  e.CxTop = (kd == 1) ? e.Cxa : e.Cxf;

  // The root zones, and the salt their percolation carries into the
  // transition zone.
  e.CiRoot = e.Ci;
  RootZoneSalt(e, inputs);
  e.SLr = inputs.Flr * (e.LrA * e.CrAm * e.A + e.LrB * e.CrBm * e.B + e.LrU * e.CrUm * e.U);

  // The flows between aquifer and transition zone.
  const double q = e.Gi - e.Go - e.Gw;
  if (q >= 0) {
    e.Qup = q;
    e.Qdn = 0;
  } else {
    e.Qup = 0;
    e.Qdn = -q;
  }

  // The transition zone (split at drain level with drains), the drainage
  // water's salinity from it, then the aquifer.
  if (kd == 1)
    TransitionSaltSplit(e, inputs);
  else
    TransitionSaltSingle(e, inputs);
  e.Cd = 0;
  if (kd == 1 && e.Gd > 0.001) e.Cd = inputs.Flx * (e.Ga * e.Cxam + e.Gb * e.Cxbm) / e.Gd;
  AquiferSalt(e, inputs);

  // No salt on a dry surface; the step reports the canal water's salinity
  // as the salinity of the irrigation.
  if (e.Dw >= 0) e.Zs = 0;
  e.Ci = savedCi;
}

}  // namespace korvelin
