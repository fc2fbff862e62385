// korvelin-batch: the headless runner that scripts and tests use.
#include <cstring>
#include <iostream>
#include <string>

#include "app/batch/Commands.h"
#include "platform/Errors.h"

namespace {

struct Command {
  const char* name;
  const char* usage;
  const char* summary;
  int (*run)(const korvelin::batch::Args&);
};

const Command kCommands[] = {
    {"defaults", "defaults OUT.inp [--title1 TEXT] [--title2 TEXT]",
     "write the Input page's default data set as an input file", korvelin::batch::CmdDefaults},
    {"run", "run FILE.inp [--quiet] [--budget OUT.csv]",
     "check the input and run every time step, writing FILE.res and FILE.frq (and the water and "
     "salt budget of every step)",
     korvelin::batch::CmdRun},
    {"group", "group KEY FILE.res [-o OUT.prn]",
     "write the group file of an output group of a result file", korvelin::batch::CmdGroup},
    {"graph", "graph KEY FILE.res OUT.bmp",
     "draw the graph of an output group of a result file into a bitmap", korvelin::batch::CmdGraph},
};

void PrintHelp(std::ostream& out) {
  out << "Usage: korvelin-batch COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const auto& c : kCommands) out << "  " << c.usage << "\n      " << c.summary << "\n";
  out << "\nOutput group keys: CrA Cxf Zs Gd Dw LrA RrA It FfA EaU A\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
      !std::strcmp(argv[1], "help")) {
    PrintHelp(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  const std::string name = argv[1];
  korvelin::batch::Args args(argv + 2, argv + argc);
  for (const auto& c : kCommands) {
    if (name != c.name) continue;
    try {
      return c.run(args);
    } catch (const korvelin::FileError& e) {
      std::cerr << "korvelin-batch: " << e.what() << '\n';
      return 2;
    } catch (const std::exception& e) {
      std::cerr << "korvelin-batch: " << e.what() << '\n';
      return 2;
    }
  }
  std::cerr << "korvelin-batch: unknown command '" << name << "'\n\n";
  PrintHelp(std::cerr);
  return 2;
}
