#pragma once
// The one channel on which a run reports to whatever front drives it: the
// messages of its steps (input errors, runtime warnings, notes), how far it
// has come, and the front's request to stop. The core only reports; each
// front decides how to show a message, and the fronts that keep list files
// format them with the list writer (checks/ListFiles.h).
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin {

enum class MessageKind {
  kError,    // the input is refused: no step is computed from it
  kWarning,  // a runtime warning of a computed step; the run goes on
  kNote,     // for the user's information only
};

// One message of a run. A warning the model raises in several lines (the
// surface drainage reduced on more than one land type, the drainage re-use
// reduced) is one message whose lines are separated by '\n'.
struct RunMessage {
  int step = 0;  // the time step it belongs to (1..Ntst); 0 = before any step
  MessageKind kind = MessageKind::kError;
  std::string text;

  bool operator==(const RunMessage&) const = default;
};

using RunMessages = std::vector<RunMessage>;

// The lines of a message's text, in order.
inline std::vector<std::string_view> MessageLines(const RunMessage& message) {
  std::vector<std::string_view> lines;
  std::string_view rest(message.text);
  for (;;) {
    const auto end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

// What a front gives a run or a sweep to hear from it. Every call comes on
// the thread that runs the series (of a sweep: the thread that called it);
// only Cancel and Cancelled may be called from another thread (a Ctrl+C
// handler, a window's stop button, a sweep's workers).
class Feedback {
 public:
  virtual ~Feedback() = default;
  // A message of a step, as soon as it is known.
  virtual void Report(const RunMessage&) {}
  // `done` of `total` time steps computed (of a sweep: rows written of the
  // rows of its share).
  virtual void Progress(int /*done*/, int /*total*/) {}
  // A stop asked for: the run ends before its next step.
  virtual bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
};

// Feedback that hears nothing and stops when an outside flag is set (a
// sweep's workers share one flag).
class CancelFlagFeedback : public Feedback {
 public:
  explicit CancelFlagFeedback(const std::atomic<bool>& flag) : flag_(flag) {}
  bool Cancelled() const override { return flag_.load(std::memory_order_relaxed) || Feedback::Cancelled(); }

 private:
  const std::atomic<bool>& flag_;
};

// Feedback that hears nothing and stops when `front` asks: a worker's run
// for a front that hears only how the work as a whole goes (a calibration's
// model runs).
class StopOfFeedback : public Feedback {
 public:
  explicit StopOfFeedback(const Feedback& front) : front_(front) {}
  bool Cancelled() const override { return front_.Cancelled() || Feedback::Cancelled(); }

 private:
  const Feedback& front_;
};

}  // namespace korvelin
