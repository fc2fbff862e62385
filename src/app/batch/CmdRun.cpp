// korvelin-batch run FILE.inp [--quiet]: the run of a whole time series as
// the desktop program makes it when the user saves the input, agrees to the
// calculations and, after every step, goes on without input changes.
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/batch/Commands.h"
#include "checks/ExtraUtils.h"
#include "checks/ListFiles.h"
#include "engine/Engine.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace korvelin::batch {

namespace {

constexpr const char* kUsage = "usage: korvelin-batch run FILE.inp [--quiet]";

// The Output page's notice when the engine stopped the run.
constexpr const char* kAquiferBottom =
    "The watertable reached the bottom of the aquifer. The output can be partially seen, but "
    "the calculations cannot be continued. Please adjust the input and start the procedure "
    "again.";

// The lists live in the working folder, as in the desktop program.
const std::string kListFolder;

void PrintListLines(const LineSet& lines, const std::string& prefix) {
  // Line 1 is the list's header; empty lines only separate the entries.
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) std::cerr << prefix << lines[i] << '\n';
}

}  // namespace

int CmdRun(const Args& args) {
  std::string inputName;
  bool quiet = false;
  for (const auto& a : args) {
    if (a == "--quiet") {
      quiet = true;
    } else if (inputName.empty() && !a.empty() && a[0] != '-') {
      inputName = a;
    } else {
      std::cerr << kUsage << '\n';
      return 2;
    }
  }
  if (inputName.empty()) {
    std::cerr << kUsage << '\n';
    return 2;
  }

  ConsoleDialogs dialogs;
  auto data = std::make_unique<TDataMod>(dialogs);
  auto engine = std::make_unique<TEngine>();
  TDataMod& dm = *data;
  TEngine& e = *engine;

  // The state of the desktop program after start-up: one season, step by
  // step, no rotation and no farmers' responses, no run prepared.
  dm.NS = 1;
  dm.StepMode = 1;
  dm.Kr = 0;
  dm.Kf = 0;
  dm.StepCounter = 0;
  e.ListFolder = kListFolder;

  // Opening the input file.
  if (!FileExists(inputName)) {
    std::cerr << "korvelin-batch: " << inputName << ": no such input file\n";
    return 2;
  }
  // The run rewrites its result and frequency files and both lists: an
  // input file that is one of them would be lost before it is used.
  for (const std::string& written :
       {ChangeFileExt(inputName, ".res"), ChangeFileExt(inputName, ".frq"),
        ListFilePath(kListFolder, kErrorListName), ListFilePath(kListFolder, kWarningListName)}) {
    std::error_code ec;
    if (written == inputName || std::filesystem::equivalent(written, inputName, ec)) {
      std::cerr << "korvelin-batch: " << inputName
                << ": the run would overwrite its own input file; use a name ending in .inp\n";
      return 2;
    }
  }
  dm.FileName = inputName;
  try {
    if (!dm.ReadInputFile()) {
      std::cerr << "korvelin-batch: " << inputName << ": the input file could not be read\n";
      return 2;
    }
  } catch (const FileError& err) {
    // The reader's text names the file already when it names a line.
    const std::string what = err.what();
    std::cerr << "korvelin-batch: "
              << (what.find(inputName) == std::string::npos ? inputName + ": " : "") << what
              << '\n';
    return 2;
  }
  // The Input page can only hand over "yes" or "no" for the drains; any
  // other key is a damaged file, not an input the checks know.
  if (dm.Kd != 0 && dm.Kd != 1) {
    std::cerr << "korvelin-batch: " << inputName << ": the drainage key Kd is " << dm.Kd
              << ", it must be 0 or 1\n";
    return 2;
  }

  // Save / run: the save-time check shows its own messages.
  if (!QuickCheck(dm)) return 1;

  // A new series from the input's initial values. The files are named after
  // the input file exactly as given, so a relative name stays relative in
  // the result file.
  dm.RunInputName = inputName;
  dm.FileName = inputName;
  dm.RunEnded = false;
  dm.NewRun = 1;
  dm.StepCounter = 1;
  e.StepsDone = 0;
  e.StepsDoneSaved = 0;
  e.RunBaseName = inputName;
  const std::string resultName = ChangeFileExt(e.RunBaseName, ".res");
  const std::string frequencyName = ChangeFileExt(e.RunBaseName, ".frq");
  const std::string errorList = ListFilePath(kListFolder, kErrorListName);
  const std::string warningList = ListFilePath(kListFolder, kWarningListName);

  int computed = 0;
  for (;;) {
    // The full check before every step.
    FullCheck(dm, e, kListFolder);
    int errorLineCount = 0;
    if (LoadErrorList(dm, kListFolder, errorLineCount)) {
      PrintListLines(dm.ErrorLines, "");
      std::cerr << "One or more errors in the input were detected. The list is in "
                << errorList << ".\n";
      // Steps already written are the user's results and stay; only a run
      // that wrote nothing yet loses its (then stale) files.
      if (e.StepsDone == 0) {
        DeleteFileIfExists(resultName);
        DeleteFileIfExists(frequencyName);
      } else {
        std::cerr << "The results of time steps 1 to " << computed << " are kept in "
                  << resultName << ".\n";
      }
      DeleteFileIfExists(warningList);
      return 1;
    }
    DeleteFileIfExists(errorList);

    // One time step.
    const int step = dm.StepCounter;
    e.AquiferBottomReached = false;
    ComputeTimeStep(e, dm);
    ++computed;
    int warningLineCount = 0;
    if (LoadWarningList(dm, kListFolder, warningLineCount))
      PrintListLines(dm.WarningLines, "step " + std::to_string(step) + ":");
    DeleteFileIfExists(warningList);

    if (e.AquiferBottomReached) {
      std::cerr << kAquiferBottom << '\n';
      std::cerr << "Time steps computed: " << computed << "; results in " << resultName
                << " and " << frequencyName << ".\n";
      return 3;
    }

    // The time-step dialogue, answered "continue" and "no input changes".
    dm.StepCounter += 1;
    if (dm.StepCounter > dm.Ntst) {
      e.StepsDone = 0;
      e.StepsDoneSaved = 0;
      dm.StepCounter = 1;
      dm.RunEnded = true;
      break;
    }
  }

  if (!quiet)
    std::cout << computed << " time steps computed; results in " << resultName << " and "
              << frequencyName << '\n';
  return 0;
}

}  // namespace korvelin::batch
