// korvelin-batch: the headless runner that scripts and tests use.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/batch/Commands.h"
#include "platform/Errors.h"

namespace {

using namespace korvelin::batch;

int UsageProblem(const std::string& where, const std::string& problem, const std::string& usage,
                 const std::string& helpCall) {
  std::cerr << "korvelin-batch" << where << ": " << problem << '\n'
            << "Usage: korvelin-batch " << usage << '\n'
            << "Run '" << helpCall << "' for more.\n";
  return exit_code::kUsageOrFile;
}


// A diagnostic for the tests, not a feature: with KORVELIN_MAPS_AT_EXIT=FILE
// the process's memory map, as it stands when the command is done, is
// copied to FILE, so a test can see which libraries a command loaded
// without trusting ldd's view of the program.
int WithMapsAtExit(int code) {
  if (const char* file = std::getenv("KORVELIN_MAPS_AT_EXIT"); file && *file) {
    std::ifstream maps("/proc/self/maps", std::ios::binary);
    std::ofstream(file, std::ios::binary) << maps.rdbuf();
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    std::cerr << ProgramHelp();
    return exit_code::kUsageOrFile;
  }
  const std::string& name = words[0];
  if (name == "--help" || name == "-h") {
    std::cout << ProgramHelp();
    return exit_code::kDone;
  }
  if (name == "--version") {
    std::cout << VersionText();
    return WithMapsAtExit(exit_code::kDone);
  }
  const CommandSpec* command = FindCommand(name);
  if (!command) {
    std::vector<std::string> names;
    for (const auto& c : Commands()) names.push_back(c.name);
    const bool option = name.size() > 1 && name[0] == '-';
    const std::string near = NearestName(name, option ? std::vector<std::string>{"--help", "--version"} : names);
    const std::string problem = (option ? "unknown option " + name : "unknown command '" + name + "'") +
                                (near.empty() ? "" : option ? "; did you mean " + near + "?" : "; did you mean '" + near + "'?");
    return UsageProblem("", problem, "COMMAND [ARGUMENTS] [OPTIONS]", "korvelin-batch --help");
  }
  try {
    const Invocation args = Parse(*command, std::vector<std::string>(words.begin() + 1, words.end()));
    if (args.helpAsked) {
      std::cout << CommandHelp(*command);
      std::cout.flush();
      return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
    }
    return WithMapsAtExit(command->run(args));
  } catch (const UsageError& e) {
    return UsageProblem(" " + command->name, e.what(), Synopsis(*command),
                        "korvelin-batch " + command->name + " --help");
  } catch (const korvelin::FileError& e) {
    std::cerr << "korvelin-batch: " << e.what() << '\n';
    return exit_code::kUsageOrFile;
  } catch (const std::bad_alloc&) {
    std::cerr << "korvelin-batch: " << command->name
              << ": out of memory (a limit on memory, or more than the machine holds; give fewer threads with -j, "
                 "fewer steps or a smaller sample)\n";
    return exit_code::kUsageOrFile;
  } catch (const std::exception& e) {
    std::cerr << "korvelin-batch: " << e.what() << '\n';
    return exit_code::kUsageOrFile;
  }
}
