#pragma once
// One run of the model, for every front: the desktop program's run control,
// korvelin-batch, the step series, the sweeps and Python. A run starts a
// series from the data set's initial values, then step by step checks the
// input, computes the step into a sink, reports its warnings and the
// aquifer-bottom stop, and decides whether another step follows. The run
// shows nothing and writes no file of its own: the sink and the front
// decide where records, errors and warnings go.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/DataMod.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "platform/Feedback.h"

namespace korvelin {

// The state of the programs after start-up: one season, step by step, no
// rotation and no farmers' responses, no run prepared.
void SetStartUpState(TDataMod& dm);

// A new series from the data set's initial values, its result files named
// after `inputName` (the input file of its first step).
void StartSeries(TDataMod& dm, TEngine& e, const std::string& inputName);

// The end of a series (its last step done, or discontinued): the next
// Save / run starts a new one.
void EndSeries(TDataMod& dm, TEngine& e);

enum class StepStatus {
  kComputed,       // the step was computed and handed to the sink
  kRejected,       // the full check found errors; nothing was computed
  kAquiferBottom,  // computed, and the water table went below the aquifer
};

struct StepOutcome {
  StepStatus status = StepStatus::kComputed;
  int step = 0;          // the data set's StepCounter of the step
  RunMessages errors;    // rejected: the full check's errors, one per violated rule
  RunMessages warnings;  // computed: the engine call's runtime warnings
};

// The number of time steps of a run: `runSteps` for a run of any length
// (korvelin-batch --steps, Python's steps=), otherwise the data set's Ntst.
inline int RunLength(const TDataMod& dm, int runSteps) { return runSteps > 0 ? runSteps : dm.Ntst; }

// Why `steps` cannot be the length of a run of any length ("" when it can).
std::string RunStepsRefusal(long long steps);

// The full check of the data set against the run's state, then, when it
// passes, one engine call into `sink`. `runSteps` as for FullCheckErrors;
// `model` says how the balances keep their books.
StepOutcome RunStep(TDataMod& dm, TEngine& e, StepSink& sink, int runSteps = 0,
                    const ModelOptions& model = {});

// After a computed step, goes on to the next: true when another step
// follows, false when the series is at its end (and then ended). The series
// has RunLength(dm, runSteps) steps.
bool AdvanceStep(TDataMod& dm, TEngine& e, int runSteps = 0);

// --- a whole series without questions ---

enum class RunStatus { kOk, kRejected, kAquiferBottom, kCancelled };

// Input changes before a step: called with the step number (1..the run's length)
// before its check; returns true when it changed the data set, which is
// then checked as Save / run checks typed changes. A change that cannot be
// applied is reported by returning messages in `refused`.
using BeforeStep = std::function<bool(int step, TDataMod& dm, std::vector<std::string>& refused)>;

struct RunOptions {
  BeforeStep beforeStep;                               // none: the input file's values throughout
  std::function<void(const StepOutcome&)> afterStep;   // every computed step
  // Hears every message and the progress of the series, and stops it
  // before its next step when cancelled; none: the outcome alone tells.
  Feedback* feedback = nullptr;
  // A run of any length: this many steps in place of the data set's Ntst,
  // the same engine loop carried on (0: Ntst steps).
  int steps = 0;
  // A dated run: the day its first step begins (RunSeries gives it to the
  // engine, which dates every record by it).
  std::optional<Date> start;
  ModelOptions model;  // how the balances keep their books
};

struct RunOutcome {
  RunStatus status = RunStatus::kOk;
  int computed = 0;                   // steps computed
  int failedStep = 0;                 // rejected: the step refused (1 = before anything)
  // rejected: the save-time check's messages (saveCheckFailed) or the
  // full check's errors
  RunMessages errors;
  bool saveCheckFailed = false;       // the errors are the save-time check's
};

// A whole series of the data set as " Save / run " makes it when every
// step is answered "continue" (with the given input changes before
// steps): the save-time check, a new series named after `inputName`, and
// every step until the last, a rejection or the aquifer bottom. The steps
// computed before a rejection stay in the sink.
RunOutcome RunSeries(TDataMod& dm, TEngine& e, StepSink& sink, const std::string& inputName,
                     const RunOptions& options = {});

// The rest of a series already started, from the data set's StepCounter on
// (the desktop program's run without questions after steps taken one by
// one): the same steps as RunSeries from there.
RunOutcome ContinueSeries(TDataMod& dm, TEngine& e, StepSink& sink, const RunOptions& options = {});

}  // namespace korvelin
