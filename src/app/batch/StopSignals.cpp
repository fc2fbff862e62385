/*
 * Turns SIGINT and SIGTERM into a flag that running work can poll, and remembers which one came
 * for the exit code. The constructor installs the handler and the destructor puts the former ones
 * back; flag and signal number are shared by the whole process.
 */
#include "app/batch/StopSignals.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/batch/ExitCodes.h"

namespace korvelin::batch {

namespace {

std::atomic<bool> gStop{false};
volatile sig_atomic_t gSignal = 0;

extern "C" void OnStopSignal(int signal) {
  // Stored before the flag, so whoever sees the flag set also finds the number.
  gSignal = signal;
  gStop.store(true);
}

}  // namespace

StopSignals::StopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

std::atomic<bool>& StopRequested() { return gStop; }

int StopExitCode() { return gSignal == SIGTERM ? exit_code::kTerminated : exit_code::kInterrupted; }

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  // On Linux a folder can be opened as a stream and would then read as an empty file.
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace korvelin::batch
