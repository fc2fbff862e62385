// korvelin-batch defaults: writes the Input page's default data set as an
// input file, for scripts and as the starting point of a hand-edited file.
#include <iostream>
#include <string>

#include "app/batch/Commands.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "data/TimeStepConversion.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace korvelin::batch {
namespace {

// A title is one line of the file: a line break in it would shift every
// line after it.
bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

int CmdDefaults(const Invocation& args) {
  const std::string& out = args.Argument(0);
  const std::string title1 = args.Value("--title1"), title2 = args.Value("--title2");
  if (HasLineBreak(title1) || HasLineBreak(title2)) args.Refuse("a title cannot contain a line break");

  TDataMod data;
  SetInputDefaults(data);
  data.Title1 = title1;
  data.Title2 = title2;
  if (args.Has("--tstep")) {
    const std::string unit = args.Value("--tstep");
    if (!IsTimeStepUnit(unit)) args.Refuse("--tstep " + unit + ": give Month, Week or Day");
    for (const std::string& note : ConvertTimeStep(data, unit)) std::cerr << note << '\n';
  }
  return WriteInputFileFor(data, out);
}

int WriteInputFileFor(TDataMod& data, const std::string& out) {
  ConsoleDialogs dialogs;
  try {
    // A file that cannot be created has already been reported on stderr.
    std::vector<std::string> messages;
    const bool written = data.WriteInputFile(out, messages);
    ShowMessages(dialogs, messages);
    if (!written) return exit_code::kUsageOrFile;
  } catch (const FileError& e) {
    std::cerr << "korvelin-batch: " << e.what() << '\n';
    return exit_code::kUsageOrFile;
  }
  return exit_code::kDone;
}

}  // namespace korvelin::batch
