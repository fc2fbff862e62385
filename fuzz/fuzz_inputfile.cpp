// The input-file reader on arbitrary bytes: it must end with the data set
// read, a message, or a FileError, never a crash or a hang. A data set it
// accepts must survive the writer: the file written from it reads back
// with the same titles, keys, counts and time unit, and every real finite.
#include <cmath>
#include <cstdint>
#include <string>

#include "data/DataMod.h"
#include "FuzzSupport.h"
#include "platform/Errors.h"

namespace {

bool AllFinite(const korvelin::TDataMod& d) {
  const int s = 1;
  for (double v : {d.Area, d.A[s], d.B[s], d.Lc[s], d.Io[s], d.IaA[s], d.EpA[s], d.IaB[s], d.EpB[s],
                   d.Pp[s], d.EpU[s], d.FsA[s], d.FsB[s], d.FsU[s], d.Gi[s], d.Go[s], d.SiU[s],
                   d.SoU[s], d.SoA[s], d.SoB[s], d.Gw[s], d.Fw[s], d.Gu[s], d.Frd[s], d.Dr, d.Ptr,
                   d.Dx, d.Ptx, d.Dq, d.Ptq, d.Per, d.Flr, d.Pex, d.Flx, d.Peq, d.Flq, d.Cx0, d.Cq0,
                   d.Cic, d.Ch, d.Cp, d.CA0, d.CB0, d.CU0, d.Dw0, d.Dc, d.Dd, d.QH1, d.QH2, d.Cxa0,
                   d.Cxb0})
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvelin;
  const std::string path = fuzz::WriteScratchFile("in.inp", data, size);
  std::vector<std::string> messages;
  TDataMod dm;
  dm.FileName = path;
  try {
    KORVELIN_FUZZ_CHECK(dm.ReadInputFile(messages));
  } catch (const FileError&) {
    return 0;
  }
  KORVELIN_FUZZ_CHECK(dm.Tstep == "Month" || dm.Tstep == "Week" || dm.Tstep == "Day");
  KORVELIN_FUZZ_CHECK(AllFinite(dm));

  const std::string again = (fuzz::ScratchFolder() / "again.inp").string();
  KORVELIN_FUZZ_CHECK(dm.WriteInputFile(again, messages));
  std::vector<std::string> messages2;
  TDataMod back;
  back.FileName = again;
  try {
    KORVELIN_FUZZ_CHECK(back.ReadInputFile(messages2));
  } catch (const FileError& e) {
    std::fprintf(stderr, "written file does not read back: %s\n", e.what());
    std::abort();
  }
  KORVELIN_FUZZ_CHECK(messages2.empty());  // the unit column is written: no older-file message
  KORVELIN_FUZZ_CHECK(back.Title1 == dm.Title1 && back.Title2 == dm.Title2);
  KORVELIN_FUZZ_CHECK(back.Ntst == dm.Ntst && back.Kd == dm.Kd && back.Tstep == dm.Tstep);
  KORVELIN_FUZZ_CHECK(back.RcA[1] == dm.RcA[1] && back.RcB[1] == dm.RcB[1]);
  KORVELIN_FUZZ_CHECK(AllFinite(back));
  return 0;
}
