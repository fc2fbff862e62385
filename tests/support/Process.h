#pragma once
// Starting korvelin-batch (or any program) from a test with an argument
// list, never through a shell: in a given working folder, its standard
// output and error into files, with extra environment variables.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvelin::testing {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


// Starts `argv` in `folder`; stdout and stderr go to the files named.
inline pid_t Start(const std::vector<std::string>& argv, const std::string& folder,
                   const std::string& outFile, const std::string& errFile,
                   const std::vector<std::string>& env = {}) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// The exit code (128 + the signal for a killed process).
inline int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs `argv` in `folder` to its end; `scratch` is a folder for the captures.
inline Result Run(const std::vector<std::string>& argv, const std::string& folder,
                  const std::string& scratch, const std::vector<std::string>& env = {}) {
  const std::string out = scratch + "/stdout." + std::to_string(getpid());
  const std::string err = scratch + "/stderr." + std::to_string(getpid());
  Result r;
  r.code = Wait(Start(argv, folder, out, err, env));
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

}  // namespace korvelin::testing
