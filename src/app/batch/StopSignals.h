#pragma once
// The long commands (sweep, calibrate, sensitivity) stop cleanly on Ctrl+C
// and SIGTERM: while a StopSignals lives, either signal only sets the stop
// flag, which the command's workers read between their runs, and the
// command then exits with the code of the signal received.
#include <atomic>
#include <csignal>
#include <optional>
#include <string>

namespace korvelin::batch {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction oldInt_ {}, oldTerm_ {};
};

// Set by SIGINT or SIGTERM while a StopSignals lives.
std::atomic<bool>& StopRequested();
// The exit code of the stop: 143 after SIGTERM, 130 after SIGINT.
int StopExitCode();

// A whole file's bytes; nothing for a folder or a file that cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace korvelin::batch
