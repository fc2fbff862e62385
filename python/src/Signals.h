#pragma once
// Ctrl+C in the session: the calling thread of a run, a sweep or an
// analysis looks at the interpreter's signals whenever the core tells its
// progress, from the main thread (the only one Python hands signals to),
// and a Ctrl+C stops the work.
#include <pybind11/pybind11.h>

#include <Python.h>

#include "platform/Feedback.h"

namespace korvelin::python {

class SignalFeedback : public Feedback {
 public:
  // The signals are looked at on every `every`th progress: a run's steps
  // are many and quick (16), an analysis tells its progress about every
  // tenth of a second (1).
  explicit SignalFeedback(int every = 16)
      : every_(every),
        mainThread_(PyThread_get_thread_ident() == pybind11::module_::import("threading")
                                                        .attr("main_thread")()
                                                        .attr("ident")
                                                        .cast<unsigned long>()) {}
  void Progress(int done, int) override {
    if (done % every_ == 0) LookAtSignals();
  }
  // A Ctrl+C since the last look stops the work.
  void LookAtSignals() {
    if (!mainThread_) return;
    pybind11::gil_scoped_acquire acquire;
    if (PyErr_CheckSignals() != 0) {
      PyErr_Clear();
      interrupted = true;
      Cancel();
    }
  }
  // After the work, with the GIL held: a Ctrl+C is KeyboardInterrupt.
  void RaiseIfInterrupted() const {
    if (!interrupted) return;
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw pybind11::error_already_set();
  }
  bool interrupted = false;

 private:
  int every_;
  bool mainThread_;
};

}  // namespace korvelin::python
