#pragma once
// TDataMod: the one object through which all subsystems share data. It holds
// the input data set, the fixed run keys, and the working state that the
// run control, the engine and the output side pass to each other.
#include <array>
#include <string>
#include <vector>

namespace korvelin {

using DataSetR = std::vector<double>;            // one series
using DataSetVar = std::array<DataSetR, 8>;      // series 1..7 (index 0 unused)
using LineSet = std::vector<std::string>;        // the lines of a text file
using SeasonReal = std::array<double, 3>;        // per-season input, seasons 1..2 (index 0 unused)
using SeasonInt = std::array<int, 3>;

class TDataMod {
 public:
  TDataMod() { DataModuleCreate(); }

  // Creation handler: empties FileName; nothing else is initialised (every
  // field starts zero or empty).
  void DataModuleCreate() { FileName.clear(); }

  // The input file (see InputFile.cpp). WriteInputFile creates or
  // overwrites `name`; ReadInputFile reads the file named by FileName.
  // Both add the message for a file that cannot be opened to `messages`
  // and return false; a malformed or short file throws FileError.
  // ReadInputFile also adds the note on an older file without a time unit,
  // before anything it throws: the front shows `messages` first.
  bool WriteInputFile(const std::string& name, std::vector<std::string>& messages);
  bool ReadInputFile(std::vector<std::string>& messages);

  // --- fields, in their declared order ---
  std::string FileName;
  std::string RunInputName;
  std::string Title1;
  std::string Title2;
  std::string GroupHeading1;
  std::string GroupHeading2;
  std::string GroupHeading3;
  std::string DataFromLine;
  std::string Tstep;                 // "Month", "Week" or "Day"
  DataSetVar Series;
  int SeriesLength = 0;
  LineSet Lines;
  LineSet ErrorLines;
  LineSet WarningLines;
  int LineCount = 0;
  int StepCounter = 0;
  bool GroupNotGraphable = false;
  bool RunEnded = false;
  double Area = 0;
  int NewRun = 0;
  int Kd = 0;
  int Kf = 0;
  int Kr = 0;
  int NS = 0;
  int Ntst = 0;
  int StepMode = 0;

  // per-season reals
  SeasonReal A{}, B{}, Lc{}, Io{}, IaA{}, EpA{}, IaB{}, EpB{}, Pp{}, EpU{}, FsA{}, FsB{}, FsU{},
      Gi{}, Go{}, SiU{}, SoU{}, SoA{}, SoB{}, Gw{}, Fw{}, Gu{}, Frd{};
  // per-season integers
  SeasonInt RcA{}, RcB{};
  // scalar reals
  double Dr = 0, Ptr = 0, Dx = 0, Ptx = 0, Dq = 0, Ptq = 0, Per = 0, Flr = 0, Pex = 0, Flx = 0,
         Peq = 0, Flq = 0, Cx0 = 0, Cq0 = 0, Cic = 0, Ch = 0, Cp = 0, CA0 = 0, CB0 = 0, CU0 = 0,
         Dw0 = 0, Dc = 0, Dd = 0, QH1 = 0, QH2 = 0, Cxa0 = 0, Cxb0 = 0;

  std::array<std::string, 8> ValueSlots;             // 1..7, at most 12 characters each
  std::array<std::vector<std::string>, 8> SeriesTexts;  // 1..7, one text per table row
  int SeriesCount = 0;
  std::string GroupKey;                                // at most 7 characters
};

}  // namespace korvelin
