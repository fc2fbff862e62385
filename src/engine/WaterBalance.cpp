// The water balance of one time step: surface drainage, evapotranspiration,
// capillary rise, percolation, subsurface drainage and the water-table depth
// found in moves of 1 mm; then the irrigation efficiencies.
#include <algorithm>
#include <cmath>

#include "data/DataRules.h"
#include "data/TimeStepConversion.h"
#include "engine/Engine.h"
#include "platform/Numbers.h"

namespace korvelin {

namespace {

// A land type takes no part in a formula below this fraction, and covers
// the whole area above the complement.
bool Absent(double fraction) { return AbsentFromBalances(fraction); }
bool Whole(double fraction) { return CoversWholeArea(fraction); }

// Surface drainage is limited to what rain, inflow and (when water stands
// on the surface) the standing water can supply.
void ReduceSurfaceDrainage(double Dw, double Pp, double I, double So, double& Soe) {
  if (Dw < 0 && So > 0) {
    if (0.9 * (Pp + I - Dw) < So) Soe = 0.9 * (Pp + I - Dw);
    if (Soe < 0) Soe = -0.9 * Dw;
  } else if (Dw >= 0 && So > 0) {
    if (0.75 * (Pp + I) < Soe) Soe = 0.75 * (Pp + I);
    if (Soe < 0) Soe = 0;
  }
}

// The passes of the water-table iteration that the column allows, 1 mm a
// pass: from one column depth above the surface down to the aquifer
// bottom, and below that as far as a column of water takes at the smallest
// pore space. Where the step starts does not widen it: a water table
// already far outside its column (standing water of thousands of metres
// drained at once) has nowhere to go. A valid step moves the water table
// far less; its result is not changed by the bound.
long WaterTablePassBound(const InputData& in, long outerLimit) {
  const double bottom = in.Dr + in.Dx + in.Dq;
  const double column = std::max(bottom, 1.0);
  double pore = 1;
  for (double p : {in.Per, in.Pex, in.Peq})
    if (p > 0 && p < pore) pore = p;
  const double passes = (column + std::max(bottom, 0.0) + column / pore) / 0.001 + 2;
  if (!(passes < static_cast<double>(outerLimit))) return outerLimit;
  return static_cast<long>(std::ceil(passes));
}

// The days of a step as the data set's conversions count them too.
double DaysPerStepOf(const std::string& Tstep) { return DaysPerStep(Tstep); }

// Drainable pore space at the depth Dw: standing water fills the full
// height, below the surface the layer's drainable porosity.
double PoreSpaceAt(double Dw, const InputData& in) {
  if (Dw <= 0) return 1;
  if (Dw <= in.Dr) return in.Per;
  if (Dw <= in.Dr + in.Dx) return in.Pex;
  return in.Peq;
}

void WriteSurfaceWarning(TEngine& e) {
  const bool a = e.SoAe != e.SoA;
  const bool b = e.SoBe != e.SoB;
  const bool u = e.SoUe != e.SoU;
  if (e.SurfaceWarned || !(a || b || u)) return;
  const std::string when = YearSeasonText(e);
  if (a) WriteWarningLine(e, " The excessive surface drainage SDA" + when + " is reduced.");
  if (b) WriteWarningLine(e, " The excessive surface drainage SDB" + when + " is reduced.");
  if (u) WriteWarningLine(e, " The excessive surface runoff SRO" + when + " is reduced.");
  EndWarning(e);
  e.SurfaceWarned = true;
}

void WriteReuseWarning(TEngine& e) {
  WriteWarningLine(e, " The total drainage" + YearSeasonText(e) +
                          " is less than the amount of drainage.");
  WriteWarningLine(e, " The drainage re-use (DRR) is reduced to equal the drainage.");
  EndWarning(e);
  e.ReuseWarned = true;
}

// Percolation from the root zones with the evapotranspiration of this pass;
// a land type that covers everything leaves the others without percolation.
void RootZonePercolation(TEngine& e) {
  e.LrA = e.Pp + e.IaA - e.EaA - e.SoAe;
  if (Absent(e.A)) e.LrA = 0;
  if (Whole(e.A)) {
    e.LrB = 0;
    e.LrU = 0;
    return;
  }
  e.LrB = e.Pp + e.IaB - e.EaB - e.SoBe;
  if (Absent(e.B)) e.LrB = 0;
  if (Whole(e.B)) {
    e.LrA = 0;
    e.LrU = 0;
    return;
  }
  e.LrU = e.Pp - e.EaU + e.SiU - e.SoUe;
  if (Absent(e.U)) e.LrU = 0;
  if (Whole(e.U)) {
    e.LrA = 0;
    e.LrB = 0;
  }
}

void SubsurfaceDrainage(TEngine& e, const InputData& in) {
  e.Hd = e.Dd - e.Dw;
  if (e.Hd <= 0 || e.Kd == 0) {
    e.Ga = 0;
    e.Gb = 0;
    e.Gd = 0;
    return;
  }
  e.Ga = (1 - e.Frd) * in.QH2 * (e.Hd * e.Hd) * e.DaysPerStep;
  e.Gb = (1 - e.Frd) * in.QH1 * e.Hd * e.DaysPerStep;
  // Water at least 10 cm above the surface also reaches the drains from above.
  if (e.Dw <= -0.1) e.Ga = 2 * e.Ga;
  e.Gd = e.Ga + e.Gb;
}

void NetPercolationAndRise(double& Lr, double& Rr) {
  if (Lr > Rr) {
    Lr = Lr - Rr;
    Rr = 0;
  }
}

void NetRiseAndPercolation(double& Lr, double& Rr) {
  if (Rr > Lr) {
    Rr = Rr - Lr;
    Lr = 0;
  }
}

void ClampBelowZero(double& x) {
  if (x < 0) x = 0;
}

}  // namespace

void EvaporationAndRise(const TEngine& e, double Ep, double Fs, double I, double So, double& Ea,
                        double& Rr) {
  const double W = e.Pp + I - So;
  if (Fs <= 0) return;
  if (Ep / Fs <= W || e.Dw < 0) {
    Ea = Ep;
    Rr = 0;
    return;
  }
  Ea = Fs * W + (Ep - Fs * W) * e.Fcr;
  Rr = Ea - W;
  if (Rr < 0) Rr = 0;
}

void LandEvaporation(TEngine& e, const InputData& in) {
  const int s = 1;
  if (Absent(e.U)) {
    e.EaU = 0;
    e.LrU = 0;
    e.RrU = 0;
    e.SoUe = 0;
  } else {
    EvaporationAndRise(e, in.EpU[s], e.FsU, e.SiU, e.SoUe, e.EaU, e.RrU);
  }
  if (Absent(e.A)) {
    e.EaA = 0;
    e.LrA = 0;
    e.RrA = 0;
    e.SoAe = 0;
  } else {
    EvaporationAndRise(e, in.EpA[s], e.FsA, e.IaA, e.SoAe, e.EaA, e.RrA);
  }
  if (Absent(e.B)) {
    e.EaB = 0;
    e.LrB = 0;
    e.RrB = 0;
    e.SoBe = 0;
  } else {
    EvaporationAndRise(e, in.EpB[s], e.FsB, e.IaB, e.SoBe, e.EaB, e.RrB);
  }
}

void WaterBalance(TEngine& e, const InputData& in, const ModelOptions& model) {
  const bool closed = model.balances == Balances::kClosed;
  e.DaysPerStep = DaysPerStepOf(in.Tstep);
  e.Soil = {in.Dr, in.Dx, in.Dq, e.Dd, in.Ptr, in.Ptx, in.Ptq, in.Per, in.Pex, in.Peq,
            in.Flr, in.Flx, in.Flq, e.Kd};

  // Surface drainage as given, canal percolation in full, nothing stored
  // yet.
  e.SoAe = e.SoA;
  e.SoBe = e.SoB;
  e.SoUe = e.SoU;
  e.Lce = e.Lc;
  e.S = 0;
  bool up = false;
  bool down = false;

  // Surface drainage beyond what rain and irrigation supply is reduced,
  // with the water table at the start.
  ReduceSurfaceDrainage(e.Dw, e.Pp, e.IaA, e.SoA, e.SoAe);
  ReduceSurfaceDrainage(e.Dw, e.Pp, e.IaB, e.SoB, e.SoBe);
  ReduceSurfaceDrainage(e.Dw, e.Pp, e.SiU, e.SoU, e.SoUe);

  // Standing water drained over the surface.
  // Closed: the surface drainage is already taken from the percolation of
  // every pass (Lr = Pp + I - Ea - So), so lowering the standing water by it
  // here as well drains it twice. Of the two places the iteration's is kept:
  // it moves the water table through the pore space it actually crosses
  // (the full height above the surface, the drainable pore space below),
  // where this lowering counts a drainage larger than the standing water as
  // if the surface still stood under water, and the depth-dependent terms
  // (capillary rise, canal percolation, the drains) follow the water table
  // as it falls.
  if (e.Dw < 0 && !closed) e.Dw = e.Dw + e.A * e.SoAe + e.B * e.SoBe + (1 - e.A - e.B) * e.SoUe;

  // The warning on reduced surface drainage, then where the water table
  // iteration begins.
  WriteSurfaceWarning(e);
  e.DwStart = e.Dw;

  // The water table moves 1 mm per pass until the water stored or
  // released, S, has caught up with the net recharge R.
  const double d = e.Dc - 0.5 * in.Dr;
  const long passLimit = WaterTablePassBound(in, e.WaterTablePassLimit);
  // Closed: the water table is solved for the depth where the water stored
  // equals the net recharge, to 1e-12 m, at any step length.
  if (closed) SolveWaterTableClosed(e, in, static_cast<double>(passLimit) / 1000);
  else for (e.WaterTablePasses = 1;; ++e.WaterTablePasses) {
    if (d <= 0) {
      e.Fcr = 1;
    } else {
      e.Fcr = (e.Dc - e.Dw) / d;
      if (e.Fcr < 0) e.Fcr = 0;
      if (e.Fcr > 1) e.Fcr = 1;
    }
    if (e.Dw < in.Dr) {
      e.Lce = 0.5 * e.Lc;
      if (e.Dw < -0.2) e.Lce = 0;
    }
    LandEvaporation(e, in);
    RootZonePercolation(e);
    e.It = e.IaA * e.A + e.Lc + e.IaB * e.B;
    e.Is = e.It - e.Gu - e.Fw * e.Gw;
    SubsurfaceDrainage(e, in);
    if (e.Gd < e.Gu) {
      if (!e.ReuseWarned) WriteReuseWarning(e);
      e.Gu = e.Gd;
    }
    e.RrT = e.RrA * e.A + e.RrB * e.B + e.RrU * e.U;
    e.LrT = e.LrA * e.A + e.LrB * e.B + e.LrU * e.U;
    double R = e.Lce + e.LrT + e.Gi - e.Go - e.Gw - e.RrT - e.Gd;
    // Closed: where the capillary rise supplies the evapotranspiration, the
    // percolation of that land is negative by the same amount and LrT has
    // taken it from the ground water already; taking RrT off again would
    // draw the rise from the water table twice.
    if (closed) R = e.Lce + e.LrT + e.Gi - e.Go - e.Gw - e.Gd;
    e.RBefore = (e.WaterTablePasses == 1) ? R : e.R;
    e.R = R;

    // A recharge that is not a number can never be balanced.
    if (!std::isfinite(R)) {
      WriteWarningLine(e, " The iteration of the watertable depth" + YearSeasonText(e) +
                              " did not converge; the watertable depth is not reliable.");
      EndWarning(e);
      break;
    }
    // Nor can a recharge that would take the water table out of its column.
    if (e.WaterTablePasses > passLimit)
      throw StepFailure(e.CallStep,
                        "the water table cannot be balanced: the net recharge of " +
                            GeneralText(R, '.') + " m would move it more than " +
                            GeneralText(static_cast<double>(passLimit) / 1000, '.') +
                            " m, further than its column allows");

    double dir;
    if (R > e.S) {
      up = true;
      dir = +1;
    } else {
      down = true;
      dir = -1;
    }
    if ((up && down) || std::fabs(R - e.S) < 0.001) break;
    e.Dw = e.Dw - dir * 0.001;
    const double Pe = PoreSpaceAt(e.Dw, in);
    e.S = e.S + dir * 0.001 * Pe;
  }

  // After the iteration only the positive one of percolation and rise
  // remains for each land type.
  e.LrTPass = e.LrT;
  ClampBelowZero(e.LrA);
  ClampBelowZero(e.LrB);
  ClampBelowZero(e.LrU);
  ClampBelowZero(e.LrT);
  ClampBelowZero(e.RrA);
  ClampBelowZero(e.RrB);
  ClampBelowZero(e.RrU);
  ClampBelowZero(e.RrT);
  NetPercolationAndRise(e.LrA, e.RrA);
  NetPercolationAndRise(e.LrB, e.RrB);
  NetPercolationAndRise(e.LrU, e.RrU);
  NetRiseAndPercolation(e.LrA, e.RrA);
  NetRiseAndPercolation(e.LrB, e.RrB);
  NetRiseAndPercolation(e.LrU, e.RrU);
  if (Absent(e.A)) e.LrA = 0;
  if (Absent(e.B)) e.LrB = 0;
  if (Absent(e.U)) e.LrU = 0;
  if (Absent(e.A)) e.RrA = 0;
  if (Absent(e.B)) e.RrB = 0;
  if (Absent(e.U)) e.RrU = 0;
  e.RrT = e.RrA * e.A + e.RrB * e.B + e.RrU * e.U;
  e.LrT = e.LrA * e.A + e.LrB * e.B + e.LrU * e.U;
}

void IrrigationEfficiency(TEngine& e, const InputData& in, const ModelOptions& model) {
  const int s = 1;
  if (model.balances == Balances::kClosed) {
    // Closed: any irrigation has an efficiency, not only one above 1 mm a
    // step, so that months, weeks and days of the same rates agree.
    e.FfA = 0;
    if (e.IaA > 0 && e.IaA + e.Pp > 0) e.FfA = std::min((e.EaA - e.RrA) / (e.IaA + e.Pp), 1.0);
    e.FfB = 0;
    if (e.IaB > 0 && e.IaB + e.Pp > 0) e.FfB = std::min((e.EaB - e.RrB) / (e.IaB + e.Pp), 1.0);
    e.Fft = 0;
    if (e.It > 0 && e.It + e.Pp > 0)
      e.Fft = std::min(((e.EaA - e.RrA) * e.A + (e.EaB - e.RrB) * e.B) / (e.It + e.Pp), 1.0);
    e.JsA = 0;
    if (e.EaA > 0 && in.EpA[s] > 0) e.JsA = e.EaA / in.EpA[s];
    e.JsB = 0;
    if (e.EaB > 0 && in.EpB[s] > 0) e.JsB = e.EaB / in.EpB[s];
    return;
  }
  e.FfA = 0;
  if (e.IaA > 0.001) e.FfA = (e.EaA - e.RrA) / (e.IaA + e.Pp);
  if (e.FfA > 1) e.FfA = 1;
  e.FfB = 0;
  if (e.IaB > 0.001) e.FfB = (e.EaB - e.RrB) / (e.IaB + e.Pp);
  if (e.FfB > 1) e.FfB = 1;
  e.Fft = 0;
  if (e.It > 0.001) e.Fft = ((e.EaA - e.RrA) * e.A + (e.EaB - e.RrB) * e.B) / (e.It + e.Pp);
  if (e.Fft > 1) e.Fft = 1;
  e.JsA = 0;
  if (e.EaA > 0.001 && in.EpA[s] > 0.001) e.JsA = e.EaA / in.EpA[s];
  e.JsB = 0;
  if (e.EaB > 0.001 && in.EpB[s] > 0.001) e.JsB = e.EaB / in.EpB[s];
}

}  // namespace korvelin
