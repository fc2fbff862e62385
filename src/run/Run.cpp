#include "run/Run.h"

#include "checks/InputChecks.h"

namespace korvelin {

void SetStartUpState(TDataMod& dm) {
  dm.NS = 1;
  dm.Kr = 0;
  dm.Kf = 0;
  dm.StepMode = 1;
  dm.StepCounter = 0;
}

void StartSeries(TDataMod& dm, TEngine& e, const std::string& inputName) {
  dm.RunInputName = inputName;
  dm.FileName = inputName;
  dm.RunEnded = false;
  dm.NewRun = 1;
  dm.StepCounter = 1;
  e.StepsDone = 0;
  e.StepsDoneSaved = 0;
  e.RunBaseName = inputName;
}

void EndSeries(TDataMod& dm, TEngine& e) {
  e.StepsDone = 0;
  e.StepsDoneSaved = 0;
  dm.StepCounter = 1;
  dm.RunEnded = true;
}

std::string RunStepsRefusal(long long steps) {
  if (steps >= 1 && steps <= kMaxRunSteps) return "";
  return "the number of time steps must be a whole number from 1 to 1000000, not " +
         std::to_string(steps);
}

StepOutcome RunStep(TDataMod& dm, TEngine& e, StepSink& sink, int runSteps,
                    const ModelOptions& model) {
  StepOutcome outcome;
  outcome.step = dm.StepCounter;
  const TransitionSalinities reached{e.Cxf, e.Cxa, e.Cxb};
  if (!FullCheckPasses(dm, reached, runSteps)) {
    outcome.status = StepStatus::kRejected;
    outcome.errors = FullCheckErrors(dm, reached, runSteps);
    return outcome;
  }
  e.AquiferBottomReached = false;
  ComputeTimeStep(e, dm, sink, model);
  outcome.warnings = e.Warnings;
  if (e.AquiferBottomReached) outcome.status = StepStatus::kAquiferBottom;
  return outcome;
}

bool AdvanceStep(TDataMod& dm, TEngine& e, int runSteps) {
  dm.StepCounter += 1;
  if (dm.StepCounter <= RunLength(dm, runSteps)) return true;
  EndSeries(dm, e);
  return false;
}

RunOutcome RunSeries(TDataMod& dm, TEngine& e, StepSink& sink, const std::string& inputName,
                     const RunOptions& options) {
  StartSeries(dm, e, inputName);
  e.StartDate = options.start;
  return ContinueSeries(dm, e, sink, options);
}

RunOutcome ContinueSeries(TDataMod& dm, TEngine& e, StepSink& sink, const RunOptions& options) {
  RunOutcome out;
  Feedback* const feedback = options.feedback;
  const auto refuse = [&](RunMessages errors, bool saveCheck) {
    out.status = RunStatus::kRejected;
    out.failedStep = dm.StepCounter;
    out.errors = std::move(errors);
    out.saveCheckFailed = saveCheck;
    if (feedback)
      for (const auto& m : out.errors) feedback->Report(m);
    return out;
  };
  const auto errorsOf = [&dm](std::vector<std::string> texts) {
    RunMessages errors;
    for (auto& text : texts) errors.push_back({dm.StepCounter, MessageKind::kError, std::move(text)});
    return errors;
  };

  for (;;) {
    if (feedback && feedback->Cancelled()) {
      out.status = RunStatus::kCancelled;
      EndSeries(dm, e);
      return out;
    }
    // Input changes are checked as Save / run checks what the user typed;
    // the save-time check stands before the first step in any case.
    bool changed = false;
    if (options.beforeStep) {
      std::vector<std::string> refused;
      changed = options.beforeStep(dm.StepCounter, dm, refused);
      if (!refused.empty()) return refuse(errorsOf(std::move(refused)), true);
    }
    if (changed || dm.StepCounter == 1) {
      auto messages = QuickCheckMessages(dm);
      if (!messages.empty()) return refuse(errorsOf(std::move(messages)), true);
    }

    StepOutcome step = RunStep(dm, e, sink, options.steps, options.model);
    if (step.status == StepStatus::kRejected) return refuse(std::move(step.errors), false);
    ++out.computed;
    if (feedback) {
      for (const auto& m : step.warnings) feedback->Report(m);
      feedback->Progress(step.step, RunLength(dm, options.steps));
    }
    if (options.afterStep) options.afterStep(step);
    if (step.status == StepStatus::kAquiferBottom) {
      out.status = RunStatus::kAquiferBottom;
      return out;
    }
    if (!AdvanceStep(dm, e, options.steps)) return out;
  }
}

}  // namespace korvelin
