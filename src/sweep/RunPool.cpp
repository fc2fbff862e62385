#include "sweep/RunPool.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <sstream>

#include "data/InputFileText.h"
#include "platform/Errors.h"

namespace korvelin::sweep {

BaseData ReadBaseData(const std::string& text, const std::string& name, Feedback* notes) {
  BaseData data;
  data.name = name;
  SetStartUpState(data.startUp);
  data.base = data.startUp;
  std::istringstream in(text);
  std::vector<std::string> messages;
  const auto tell = [&] {
    if (notes)
      for (std::string& m : messages) notes->Report({0, MessageKind::kNote, std::move(m)});
  };
  try {
    ReadInputText(data.base, in, name, messages);
  } catch (const FileError& e) {
    tell();
    const std::string what = e.what();
    if (what.find(name) == std::string::npos) throw FileError(name + ": " + what);
    throw;
  }
  tell();
  return data;
}

MemoryRunner::MemoryRunner() : engine_(std::make_unique<TEngine>()) {}

RunOutcome MemoryRunner::Run(const BaseData& data, const std::function<void(TDataMod&)>& change,
                             StepSink& sink, const Feedback* stop) {
  dm_ = data.base;
  if (change) change(dm_);
  // A fresh engine state, as a new process has; the warning list keeps its room.
  auto warnings = std::move(engine_->Warnings);
  *engine_ = TEngine{};
  warnings.clear();
  engine_->Warnings = std::move(warnings);

  const Feedback never;
  StopOfFeedback feedback(stop ? *stop : never);
  RunOptions options;
  options.feedback = &feedback;
  options.steps = data.steps;
  options.model = data.model;
  options.start = data.start;
  if (data.series) {
    options.beforeStep = [series = data.series, name = data.seriesName, steps = data.steps,
                          apply = SeriesBeforeStep(data.series)](int step, TDataMod& dm,
                                                                 std::vector<std::string>& refused) {
      if (step == 1) {
        for (const SeriesProblem& p : CheckStepSeries(*series, dm, name, steps)) refused.push_back(p.Text());
        if (!refused.empty()) return false;
      }
      return apply(step, dm, refused);
    };
  }
  run_ = {};
  SetStartUpState(run_);
  return RunSeries(dm_, run_, *engine_, sink, data.name, options);
}

RunPool::RunPool(int threads) {
  threads = std::max(1, threads);
  workers_.reserve(static_cast<std::size_t>(threads));
  // A system that gives fewer threads than asked for (an address-space or
  // process limit, as batch schedulers set) runs with those it gave: the
  // results never depend on their number.
  for (int t = 0; t < threads; ++t) {
    try {
      workers_.emplace_back([this, t] { Work(t); });
    } catch (const std::system_error& e) {
      if (workers_.empty()) throw WorkerThreadsError(e.code().value());
      break;
    }
  }
}

int UsableThreads(int asked) {
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return asked <= 0 ? processors : std::min(asked, 4 * processors);
}

WorkerThreadsError::WorkerThreadsError(int code)
    : FileError(std::string("no worker thread can be started: ") + std::strerror(code) +
                " (a limit on memory or processes; give fewer threads with -j, or raise the limit)") {}

RunPool::~RunPool() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  start_.notify_all();
  for (auto& w : workers_) w.join();
}

void RunPool::Work(int worker) {
  std::uint64_t seen = 0;
  for (;;) {
    const std::function<void(std::int64_t, int)>* task = nullptr;
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
      task = task_;
    }
    for (;;) {
      if (stop_ && stop_->Cancelled()) break;
      const std::int64_t i = next_.fetch_add(1);
      if (i >= count_) break;
      try {
        (*task)(i, worker);
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        next_.store(count_);
        break;
      }
    }
    {
      std::lock_guard lock(mutex_);
      --busy_;
    }
    done_.notify_all();
  }
}

void RunPool::ForEach(std::int64_t count, const std::function<void(std::int64_t, int)>& task,
                      const Feedback* stop, const std::function<void()>& tick) {
  if (count <= 0) return;
  std::unique_lock lock(mutex_);
  task_ = &task;
  stop_ = stop;
  count_ = count;
  next_.store(0);
  failure_ = nullptr;
  busy_ = threads();
  ++generation_;
  start_.notify_all();
  while (busy_ > 0) {
    done_.wait_for(lock, std::chrono::milliseconds(100));
    if (tick && busy_ > 0) {
      lock.unlock();
      tick();
      lock.lock();
    }
  }
  task_ = nullptr;
  if (failure_) {
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

}  // namespace korvelin::sweep
