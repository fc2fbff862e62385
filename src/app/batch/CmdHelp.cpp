// korvelin-batch help [COMMAND]: the help of the program or of a command;
// with --format, the manual page and the README's and the manual's texts
// on the commands, all from the command description.
#include <iostream>

#include "app/batch/Commands.h"

namespace korvelin::batch {

int CmdHelp(const Invocation& args) {
  const std::string format = args.Has("--format") ? args.Value("--format") : "text";
  const CommandSpec* command = nullptr;
  if (!args.Arguments().empty()) {
    command = FindCommand(args.Argument(0));
    if (!command) {
      std::vector<std::string> names;
      for (const auto& c : Commands()) names.push_back(c.name);
      const std::string near = NearestName(args.Argument(0), names);
      args.Refuse("unknown command '" + args.Argument(0) + "'" +
                  (near.empty() ? "" : "; did you mean '" + near + "'?"));
    }
  }
  if (format == "text") {
    std::cout << (command ? CommandHelp(*command) : ProgramHelp());
  } else if (command) {
    args.Refuse("--format " + format + " is for the whole program, without a COMMAND");
  } else if (format == "man") {
    std::cout << ManPage();
  } else if (format == "readme") {
    std::cout << ReadmeCommandList();
  } else if (format == "manual") {
    std::cout << ManualCommandChapter();
  } else {
    args.Refuse("--format " + format + ": expected text, man, readme or manual");
  }
  std::cout.flush();
  return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace korvelin::batch

