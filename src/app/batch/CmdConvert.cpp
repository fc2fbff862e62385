// korvelin-batch convert IN.inp --tstep UNIT -o OUT.inp: the input file with
// its water amounts per time step converted to another time step.
#include <iostream>
#include <string>

#include "app/batch/Commands.h"
#include "data/DataMod.h"
#include "data/TimeStepConversion.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace korvelin::batch {

int CmdConvert(const Invocation& args) {
  const std::string& in = args.Argument(0);
  const std::string unit = args.Value("--tstep"), out = args.Value("-o");
  if (!args.Has("--tstep")) args.Refuse("convert needs --tstep Month, Week or Day");
  if (!IsTimeStepUnit(unit)) args.Refuse("--tstep " + unit + ": give Month, Week or Day");
  if (out.empty()) args.Refuse("convert needs -o OUT.inp, the input file to write");
  const std::string from = args.Value("--from");
  if (args.Has("--from") && !IsTimeStepUnit(from)) args.Refuse("--from " + from + ": give Month, Week or Day");
  if (!FileExists(in)) {
    std::cerr << "korvelin-batch: " << in << ": no such input file\n";
    return exit_code::kUsageOrFile;
  }
  ConsoleDialogs dialogs;
  TDataMod dm;
  dm.FileName = in;
  std::vector<std::string> messages;
  try {
    const bool read = dm.ReadInputFile(messages);
    ShowMessages(dialogs, messages);
    if (!read) return exit_code::kUsageOrFile;
  } catch (const FileError& e) {
    std::cerr << "korvelin-batch: " << e.what() << '\n';
    return exit_code::kUsageOrFile;
  }
  for (const std::string& note : ConvertTimeStep(dm, unit, from)) std::cerr << note << '\n';
  return WriteInputFileFor(dm, out);
}

}  // namespace korvelin::batch
