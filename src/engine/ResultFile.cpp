// TEMPORARY STUB, to be replaced by the result-file writer: only enough for
// the engine to link and for Warning.lst to receive its lines.
#include "engine/Engine.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace korvelin {

void OpenStepFiles(TEngine& e, TDataMod&) {  // TEMPORARY STUB
  e.WarningOut.open(WarningListPath(e), std::ios::binary | std::ios::trunc);
  if (!e.WarningOut) throw FileError("Cannot create Warning.lst");
  e.WarningOut << " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:" << kCrLf;
}

void WriteStepBlock(TEngine& e, TDataMod& dm, double&, double&, double&, double&, double&,
                    double&, double&, double&) {  // TEMPORARY STUB
  ++e.StepsDone;
  SaveCarryOver(e, dm);
}

void WriteWarningLine(TEngine& e, const std::string& line) {  // TEMPORARY STUB
  e.WarningOut << line << kCrLf;
}

void CloseStepFiles(TEngine& e) {  // TEMPORARY STUB
  if (e.ResultOut.is_open()) e.ResultOut.close();
  if (e.FrequencyOut.is_open()) e.FrequencyOut.close();
  if (e.WarningOut.is_open()) e.WarningOut.close();
}

}  // namespace korvelin
