#pragma once
// The main window's run state: the flags, counters and folders that the run
// control, the Output page and the Graphics page hand to one another. A plain
// struct so that the run control can be driven without a window; the main
// window owns the one instance and passes it by reference.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/InputData.h"
#include "platform/StepDates.h"

namespace korvelin {

struct StepSeries;
class StepSink;

// The seven file dialogs of the main window; SetDialogFolders sets the
// initial folder of all of them at once.
enum class FileDialogId : std::size_t {
  InputOpen,
  InputSave,
  OutputOpen,
  GraphOpen,
  GraphSave,
  GroupOpen,
  GroupSave,
  Count
};

struct TRunState {
  // --- set by the file choosers of the run control ---
  bool SaveCancelled = false;     // the last save dialog was cancelled

  // The current file, which the file actions act on (Print prints it): the
  // input file opened or chosen for Save / run, the run's frequency file
  // after a step, the file the Output page shows (the run's result file, a
  // text file or a group file opened). The data set's FileName stays its
  // input file.
  std::string CurrentFile;

  // Where the run from the data set stands: the step computed next, the
  // input file of its first step, whether the last run ended. The time-step
  // dialogue, the Input page and the step series read the step from here.
  RunCounters Counters;

  // --- run and page flags ---
  bool OutputAvailable = false;   // a run ended or was stopped: the Output page offers its groups
  bool InputLoaded = false;       // an input file has been opened since start-up
  bool InputErrors = false;       // the last full check found errors
  // The error and warning lists of the last check and step, as the Output
  // page shows them.
  std::vector<std::string> ErrorLines;
  std::vector<std::string> WarningLines;
  int ErrorLineCount = 0;         // lines of ErrorLines loaded
  bool RuntimeWarnings = false;   // the last time step gave runtime warnings
  int WarningLineCount = 0;       // lines of WarningLines loaded
  bool ResultsPending = false;    // a check has run since the Output page was last shown
  bool GraphRequested = false;    // the Graphics page draws the current group when shown
  bool NoGraph = false;           // the last drawing found nothing to draw
  bool NewFilePending = true;     // the next Save / run starts a new run from the input's initial values

  // --- folders ---
  // The working folder at start-up. The program never changes its working
  // folder; folders chosen in dialogs are kept here instead.
  std::string StartDir;
  // Folder (with its trailing '/') of the input file chosen at the last Save / run.
  std::string LastDir;
  // LastDir as it was at the first step of the current run; the Output page
  // reads the result file from there.
  std::string RunDir;
  // The list folder: the start-up folder, or the program's private folder
  // when the start-up folder cannot be written ("" = the working folder).
  // The program keeps its lists in memory; a Warning.lst found here when
  // the input is refused is an old one and is removed.
  std::string ListFolder;
  // Initial folder of every file dialog, indexed by FileDialogId.
  std::array<std::string, static_cast<std::size_t>(FileDialogId::Count)> DialogFolders;

  // --- what a run in progress was started with ---
  // The drainage key and time-step unit of the steps written so far. Neither
  // may change between the steps of one run: the result file holds one unit
  // and the engine's carried drainage state belongs to one key.
  int RunKd = 0;
  std::string RunTstep;

  // --- runs without questions ---
  // The step series attached to the input file (null: none) and the file
  // it was read from or saved to ("" when only in the window).
  std::shared_ptr<const StepSeries> Series;
  std::string SeriesFile;
  // "Run all steps without questions".
  bool RunWithoutQuestions = false;
  // "Closed water and salt balances": the steps computed from now on keep
  // closed books instead of the specified arithmetic. Off at every start.
  bool ClosedBalances = false;
  // The Step series window's start date: a run started from now on dates
  // its steps from it (none: the steps have numbers only).
  std::optional<Date> StartDate;
  // The steps of the run without questions in progress: the attached
  // series' last step when it goes beyond Ntst and the user agreed to run
  // it whole (0: Ntst steps).
  int RunSteps = 0;

  // The decimal separator in force at start-up; Save / run returns to it.
  char StartDecimalSeparator = '.';

  // Receives every step record the run control computes, besides the
  // result files (the main window's budgets); none: the files only.
  StepSink* StepObserver = nullptr;

  // Makes `folder` the initial folder of all seven file dialogs.
  void SetDialogFolders(const std::string& folder) { DialogFolders.fill(folder); }
  const std::string& DialogFolder(FileDialogId id) const {
    return DialogFolders[static_cast<std::size_t>(id)];
  }
  void SetDialogFolder(FileDialogId id, const std::string& folder) {
    DialogFolders[static_cast<std::size_t>(id)] = folder;
  }
};

}  // namespace korvelin
