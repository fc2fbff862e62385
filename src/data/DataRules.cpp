#include "data/DataRules.h"

namespace korvelin {

void SetNotApplicable(TDataMod& dm) {
  const int s = 1;
  const double A = dm.A[s];
  const double B = dm.B[s];
  // Irrigation: only irrigated land that exists takes it, and land that
  // covers the whole area leaves none for the other type.
  if (!(A > 0)) dm.IaA[s] = -1;
  if (!(B > 0)) dm.IaB[s] = -1;
  if (A >= 1) dm.IaB[s] = -1;
  if (B >= 1) dm.IaA[s] = -1;
  // Evaporation and surface drainage: B's own value stands wherever B
  // exists, also beside an A of 1 (the save-time check refuses that sum);
  // A's goes where B covers everything.
  if (!(A > 0)) dm.EpA[s] = -1;
  if (!(B > 0)) dm.EpB[s] = -1;
  if (B >= 1) dm.EpA[s] = -1;
  if (!(A + B < 1)) dm.EpU[s] = -1;
  if (!(A > 0)) dm.FsA[s] = -1;
  if (!(B > 0)) dm.FsB[s] = -1;
  if (!(A + B < 1)) dm.FsU[s] = -1;
  if (!(A > 0)) dm.SoA[s] = -1;
  if (!(B > 0)) dm.SoB[s] = -1;
  if (B >= 1) dm.SoA[s] = -1;
  if (!(A + B < 1)) {
    dm.SiU[s] = -1;
    dm.SoU[s] = -1;
  }
  if (!(dm.Gw[s] > 0)) dm.Fw[s] = -1;
  if (dm.Kd == 0) {
    dm.Dd = -1;
    dm.QH1 = -1;
    dm.QH2 = -1;
    dm.Frd[s] = -1;
    dm.Gu[s] = -1;
  }
}

}  // namespace korvelin
