#include "data/InputDefaults.h"

namespace korvelin {

void SetInputDefaults(InputData& d) {
  d.Title1.clear();
  d.Title2.clear();
  d.NS = 1;
  d.Kd = 1;
  d.Kf = 0;
  d.Kr = 0;
  d.Tstep = "Month";
  d.Area = 100;
  d.Ntst = 12;

  // Season 1 only: the model has one season.
  d.A[1] = 0.5;
  d.B[1] = 0.3;
  d.IaA[1] = 0.8;
  d.IaB[1] = 0.7;
  d.RcA[1] = 0;
  d.RcB[1] = 0;
  d.Pp[1] = 0.6;
  d.EpA[1] = 1.2;
  d.EpB[1] = 1.1;
  d.EpU[1] = 0.9;
  d.FsA[1] = 0.7;
  d.FsB[1] = 0.8;
  d.FsU[1] = 0.9;
  d.Gi[1] = 0;
  d.Go[1] = 0.1;
  d.SoA[1] = 0;
  d.SoB[1] = 0;
  d.SiU[1] = 0;
  d.SoU[1] = 0;
  d.Gw[1] = 0.1;
  d.Fw[1] = 0;  // read from its field, since Gw > 0
  d.Lc[1] = 0.2;
  d.Io[1] = 0;
  d.Frd[1] = 0;
  d.Gu[1] = 0;

  d.Dr = 0.6;
  d.Dx = 3;
  d.Dq = 10;
  d.Ptr = 0.5;
  d.Ptx = 0.45;
  d.Ptq = 0.55;
  d.Per = 0.05;
  d.Pex = 0.05;
  d.Peq = 0.06;
  d.CA0 = 4;
  d.CB0 = 5;
  d.CU0 = 6;
  // Cx0 and Ch keep their field contents although a drainage system and
  // no ground-water inflow make them inapplicable: their fields are read
  // whatever their enabled state.
  d.Cx0 = 7;
  d.Cxa0 = 6;
  d.Cxb0 = 8;
  d.Cq0 = 9;
  d.Cic = 2;
  d.Ch = 0;
  d.Cp = 0;
  d.Flr = 0.8;
  d.Flx = 0.9;
  d.Flq = 1.0;
  d.Dw0 = 0.8;
  d.Dc = 1.5;
  d.Dd = 1.0;
  d.QH1 = 0.002;
  d.QH2 = 0.001;
}

}  // namespace korvelin
