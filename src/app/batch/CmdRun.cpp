// korvelin-batch run FILE.inp [--quiet] [--steps N] [--start YYYY-MM-DD]
// [--series STEPS.csv [--save-inputs DIR]] [--budget OUT.csv]:
// the run of a whole time series as the desktop program makes it when the
// user saves the input, agrees to the calculations and, after every step,
// goes on without input changes, or with the changes of a step series typed
// before the steps it names.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/batch/Commands.h"
#include "budget/Budget.h"
#include "checks/ListFiles.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "run/Run.h"
#include "run/StepSeries.h"

namespace korvelin::batch {

namespace {

constexpr const char* kUsage =
    "usage: korvelin-batch run FILE.inp [--quiet] [--steps N] [--start YYYY-MM-DD] "
    "[--series STEPS.csv [--save-inputs DIR]] [--budget OUT.csv]";

// The Output page's notice when the engine stopped the run.
constexpr const char* kAquiferBottom =
    "The watertable reached the bottom of the aquifer. The output can be partially seen, but "
    "the calculations cannot be continued. Please adjust the input and start the procedure "
    "again.";

// A rejected run leaves its list of errors in the working folder, as the
// desktop program does; every other list of a batch run stays in memory, so
// that any number of runs can share a folder.
const std::string kListFolder;

// Every line of every message, each after `prefix`.
void PrintMessages(const RunMessages& messages, const std::string& prefix) {
  for (const auto& m : messages)
    for (auto line : MessageLines(m)) std::cerr << prefix << line << '\n';
}

}  // namespace

bool ParseRunSteps(const std::string& text, int& steps) {
  const auto n = ParseInteger(text);
  const std::string why = n ? RunStepsRefusal(*n) : "'" + text + "' is not a whole number";
  if (!why.empty()) {
    std::cerr << "korvelin-batch: --steps " << text << ": " << why
              << " (the time steps of the run, in place of the input file's Ntst)\n";
    return false;
  }
  steps = *n;
  return true;
}

bool ParseStartDate(const std::string& text, std::optional<Date>& start) {
  start = ParseIsoDate(text);
  if (!start)
    std::cerr << "korvelin-batch: --start " << text
              << ": not a date; give the day the run's first time step begins as YYYY-MM-DD\n";
  return start.has_value();
}

int CmdRun(const Args& args) {
  std::string inputName;
  bool quiet = false;
  std::string seriesName, saveInputsDir, budgetName;
  int steps = 0;
  std::optional<Date> start;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--quiet") {
      quiet = true;
    } else if (a == "--steps" && i + 1 < args.size() && steps == 0) {
      if (!ParseRunSteps(args[++i], steps)) return 2;
    } else if (a == "--start" && i + 1 < args.size() && !start) {
      if (!ParseStartDate(args[++i], start)) return 2;
    } else if ((a == "--series" || a == "--save-inputs") && i + 1 < args.size()) {
      (a == "--series" ? seriesName : saveInputsDir) = args[++i];
    } else if (a == "--budget" && i + 1 < args.size() && budgetName.empty()) {
      budgetName = args[++i];
    } else if (inputName.empty() && !a.empty() && a[0] != '-') {
      inputName = a;
    } else {
      std::cerr << kUsage << '\n';
      return 2;
    }
  }
  if (inputName.empty() || (!saveInputsDir.empty() && seriesName.empty())) {
    std::cerr << kUsage << '\n';
    return 2;
  }

  ConsoleDialogs dialogs;
  auto data = std::make_unique<TDataMod>();
  auto engine = std::make_unique<TEngine>();
  TDataMod& dm = *data;
  TEngine& e = *engine;
  SetStartUpState(dm);

  // Opening the input file.
  if (!FileExists(inputName)) {
    std::cerr << "korvelin-batch: " << inputName << ": no such input file\n";
    return 2;
  }
  // The run rewrites its result and frequency files and, when rejected, the
  // error list: an input file that is one of them would be lost before it
  // is used. The desktop program's warning list is refused alike, so that
  // an input file the desktop program would lose is never taken here.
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
  std::vector<std::string> messages;
  try {
    const bool read = dm.ReadInputFile(messages);
    ShowMessages(dialogs, messages);
    if (!read) {
      std::cerr << "korvelin-batch: " << inputName << ": the input file could not be read\n";
      return 2;
    }
  } catch (const FileError& err) {
    ShowMessages(dialogs, messages);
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

  // The files are named after the input file exactly as given, so a
  // relative name stays relative in the result file.
  const std::string resultName = ChangeFileExt(inputName, ".res");
  const std::string frequencyName = ChangeFileExt(inputName, ".frq");
  const std::string errorList = ListFilePath(kListFolder, kErrorListName);

  // The step series is read and checked whole before anything is written.
  std::shared_ptr<StepSeries> series;
  if (!seriesName.empty()) {
    SeriesRead read = ReadStepSeriesFile(seriesName);
    for (auto& p : CheckStepSeries(read.series, dm, seriesName, steps)) read.problems.push_back(std::move(p));
    std::stable_sort(read.problems.begin(), read.problems.end(), [](const auto& a, const auto& b) {
      return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    if (!read.problems.empty()) {
      for (const auto& p : read.problems) std::cerr << "korvelin-batch: " << p.Text() << '\n';
      return 2;
    }
    series = std::make_shared<StepSeries>(std::move(read.series));
    if (!saveInputsDir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(saveInputsDir, ec);
      if (!std::filesystem::is_directory(saveInputsDir)) {
        std::cerr << "korvelin-batch: " << saveInputsDir << ": the folder cannot be created\n";
        return 2;
      }
    }
  }

  ResultFileSink files;
  BudgetSink budgets;
  TeeSink sink(files, budgetName.empty() ? nullptr : &budgets);
  RunOptions options;
  options.steps = steps;
  options.start = start;
  if (series) {
    const std::string stem = std::filesystem::path(inputName).stem().string();
    options.beforeStep = [series, stem, saveInputsDir, &dialogs](int step, TDataMod& d,
                                                                 std::vector<std::string>& refused) {
      const StepSeries::Row* row = series->RowOf(step);
      if (!row || !ApplySeriesRow(*series, *row, d)) return false;
      // One input file per change, as the desktop program keeps them.
      if (!saveInputsDir.empty()) {
        char number[16];
        std::snprintf(number, sizeof number, "_step%03d.inp", step);
        const std::string name = (std::filesystem::path(saveInputsDir) / (stem + number)).string();
        const std::string keep = d.FileName;
        std::vector<std::string> messages;
        const bool written = d.WriteInputFile(name, messages);
        ShowMessages(dialogs, messages);
        d.FileName = keep;
        if (!written) refused.push_back(name + ": the input file of time step " + std::to_string(step) + " could not be written");
      }
      return true;
    };
  }
  options.afterStep = [](const StepOutcome& step) {
    PrintMessages(step.warnings, "step " + std::to_string(step.step) + ":");
  };
  const RunOutcome outcome = RunSeries(dm, e, sink, inputName, options);
  files.Close();
  // The budgets of the steps computed, whatever ended the run.
  if (!budgetName.empty()) WriteFileReplacing(budgetName, BudgetCsv(budgets.budgets));

  switch (outcome.status) {
    case RunStatus::kRejected:
      if (series)
        std::cerr << "The input of time step " << outcome.failedStep << " was refused.\n";
      if (outcome.saveCheckFailed) {
        // Save / run: the save-time check shows its own messages.
        PrintMessages(outcome.errors, "");
        return 1;
      }
      PrintMessages(outcome.errors, "");
      WriteErrorList(errorList, outcome.errors);
      std::cerr << "One or more errors in the input were detected. The list is in "
                << errorList << ".\n";
      // Steps already written are the user's results and stay; only a run
      // that wrote nothing yet loses its (then stale) files.
      if (outcome.computed == 0) {
        DeleteFileIfExists(resultName);
        DeleteFileIfExists(frequencyName);
      } else {
        std::cerr << "The results of time steps 1 to " << outcome.computed << " are kept in "
                  << resultName << ".\n";
      }
      return 1;
    case RunStatus::kAquiferBottom:
      std::cerr << kAquiferBottom << '\n';
      std::cerr << "Time steps computed: " << outcome.computed << "; results in " << resultName
                << " and " << frequencyName << ".\n";
      return 3;
    case RunStatus::kOk:
    case RunStatus::kCancelled:
      break;
  }

  if (!quiet)
    std::cout << outcome.computed << " time steps computed; results in " << resultName << " and "
              << frequencyName << '\n';
  return 0;
}

}  // namespace korvelin::batch
