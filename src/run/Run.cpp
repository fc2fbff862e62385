#include "run/Run.h"

#include "checks/InputChecks.h"
#include "platform/Files.h"

namespace korvelin {

void SetStartUpState(TDataMod& dm) {
  dm.NS = 1;
  dm.Kr = 0;
  dm.Kf = 0;
  dm.StepMode = 1;
  dm.StepCounter = 0;
}

std::string RunStepsRefusal(long long steps) {
  if (steps >= 1 && steps <= kMaxRunSteps) return "";
  return "the number of time steps must be a whole number from 1 to 1000000, not " +
         std::to_string(steps);
}

namespace {

void KeepCallEnd(TDataMod& dm, const EngineCallEnd& end) {
  dm.NewRun = end.NewRun;
  dm.StepMode = end.StepMode;
  dm.Kd = end.Kd;
  dm.Dd = end.Dd;
}

}  // namespace

void ComputeStep(TEngine& e, TDataMod& dm, StepSink& sink, const ModelOptions& model) {
  EngineCallEnd end;
  try {
    end = ComputeTimeStep(e, dm, dm, sink, model);
  } catch (...) {
    KeepCallEnd(dm, CallEnd(e));
    throw;
  }
  KeepCallEnd(dm, end);
}

void Series::Start(const std::string& inputName, bool fresh) {
  dm_.RunInputName = inputName;
  dm_.FileName = inputName;
  dm_.RunEnded = false;
  if (fresh) dm_.NewRun = 1;
  dm_.StepCounter = 1;
  e_.StepsDone = 0;
  e_.StepsDoneSaved = 0;
  e_.RunBaseName = inputName;
}

void Series::End() {
  e_.StepsDone = 0;
  e_.StepsDoneSaved = 0;
  dm_.StepCounter = 1;
  dm_.RunEnded = true;
}

StepOutcome Series::Step(StepSink& sink) {
  StepOutcome outcome;
  outcome.step = dm_.StepCounter;
  const TransitionSalinities reached{e_.Cxf, e_.Cxa, e_.Cxb};
  if (!FullCheckPasses(dm_, reached, runSteps_)) {
    outcome.status = StepStatus::kRejected;
    outcome.errors = FullCheckErrors(dm_, reached, runSteps_, dm_.StepCounter);
    RemoveStaleFiles();
    return outcome;
  }
  e_.AquiferBottomReached = false;
  ComputeStep(e_, dm_, sink, model_);
  outcome.warnings = e_.Warnings;
  if (e_.AquiferBottomReached) outcome.status = StepStatus::kAquiferBottom;
  return outcome;
}

bool Series::Advance() {
  dm_.StepCounter += 1;
  if (dm_.StepCounter <= RunLength(dm_, runSteps_)) return true;
  End();
  return false;
}

void Series::RemoveStaleFiles() const {
  // Once steps are written they are the run's results, and the run goes
  // on after the input is mended.
  if (!files_ || e_.StepsDone != 0) return;
  DeleteFileIfExists(ChangeFileExt(dm_.RunInputName, ".res"));
  DeleteFileIfExists(ChangeFileExt(dm_.RunInputName, ".frq"));
}

RunOutcome RunSeries(TDataMod& dm, TEngine& e, StepSink& sink, const std::string& inputName,
                     const RunOptions& options) {
  Series(dm, e).Start(inputName);
  e.StartDate = options.start;
  return ContinueSeries(dm, e, sink, options);
}

RunOutcome ContinueSeries(TDataMod& dm, TEngine& e, StepSink& sink, const RunOptions& options) {
  RunOutcome out;
  Series series(dm, e);
  series.WithResultFiles(options.resultFiles).WithSteps(options.steps).WithModel(options.model);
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
      series.End();
      return out;
    }
    // Input changes are checked as Save / run checks what the user typed;
    // the save-time check stands before the first step in any case.
    bool changed = false;
    if (options.beforeStep) {
      std::vector<std::string> refused;
      changed = options.beforeStep(dm.StepCounter, dm, refused);
      if (!refused.empty()) {
        series.RemoveStaleFiles();
        return refuse(errorsOf(std::move(refused)), true);
      }
    }
    if (changed || dm.StepCounter == 1) {
      auto messages = QuickCheckMessages(dm);
      if (!messages.empty()) {
        series.RemoveStaleFiles();
        return refuse(errorsOf(std::move(messages)), true);
      }
    }

    StepOutcome step = series.Step(sink);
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
    if (!series.Advance()) return out;
  }
}

}  // namespace korvelin
