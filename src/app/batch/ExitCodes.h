#pragma once
// The exit codes of korvelin-batch, one meaning each. Scripts and the tests
// read these numbers; the help and the manual list them from ExitCodeTable().
#include <csignal>

namespace korvelin::batch::exit_code {

constexpr int kDone = 0;
// The input checks refused the data set: nothing (more) was computed.
constexpr int kRefused = 1;
// A command line to correct, or a file that cannot be read or written.
constexpr int kUsageOrFile = 2;
// The model stopped the run early (the water table reached the aquifer's
// bottom, or a step it cannot balance); the steps computed are kept.
constexpr int kStoppedEarly = 3;
// Stopped by Ctrl+C or SIGTERM: 128 + the signal, as a shell reports it.
constexpr int kInterrupted = 128 + SIGINT;
constexpr int kTerminated = 128 + SIGTERM;

}  // namespace korvelin::batch::exit_code
