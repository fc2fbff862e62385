#pragma once
// What a calibration or a sensitivity analysis tells the front that drives
// it, on the channel its runs report on: the front's stop (looked at by the
// worker threads before each model run and between its steps) and, on the
// calling thread, now and then how far it has come.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/Feedback.h"

namespace korvelin::calibrate {

// Where a calibration stands.
struct CalibrationProgress {
  std::int64_t evaluations = 0;  // model runs done
  std::int64_t budget = 0;       // the most the search will make
  double best = 0;               // the best objective so far
  const char* stage = "";        // "global", "local", "jacobian"
};

class AnalysisFeedback : public Feedback {
 public:
  // A calibration's state.
  virtual void Searching(const CalibrationProgress&) {}
  // A sensitivity analysis': `done` of its `total` model runs.
  virtual void Running(std::int64_t /*done*/, std::int64_t /*total*/) {}
};

// The feedback of a front that hears runs (Feedback) as that of an analysis:
// its stop stops the analysis, and the model runs done (of the most the
// analysis makes) are its Progress, so that a front that looks for a stop
// whenever it hears of progress (Ctrl+C in Python) looks there too.
class AnalysisFeedbackOf : public AnalysisFeedback {
 public:
  explicit AnalysisFeedbackOf(Feedback& front) : front_(front) {}
  bool Cancelled() const override { return front_.Cancelled() || AnalysisFeedback::Cancelled(); }
  void Report(const RunMessage& message) override { front_.Report(message); }
  void Progress(int done, int total) override { front_.Progress(done, total); }
  void Searching(const CalibrationProgress& p) override { front_.Progress(Count(p.evaluations), Count(p.budget)); }
  void Running(std::int64_t done, std::int64_t total) override { front_.Progress(Count(done), Count(total)); }

 private:
  static int Count(std::int64_t n) { return static_cast<int>(std::clamp<std::int64_t>(n, 0, INT_MAX)); }
  Feedback& front_;
};

}  // namespace korvelin::calibrate
