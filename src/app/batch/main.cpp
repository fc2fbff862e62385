// korvelin-batch: the headless runner that scripts and tests use.
#include <cstring>
#include <iostream>
#include <string>

#include "app/batch/Commands.h"
#include "platform/Errors.h"
#include "results/OutputGroup.h"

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
    {"run", "run FILE.inp [--quiet] [--steps N] [--start YYYY-MM-DD] [--series STEPS.csv [--save-inputs DIR]] [--budget OUT.csv]",
     "check the input and run every time step, writing FILE.res and FILE.frq\n"
     "      --steps N: run N time steps (1 to 1000000) in place of the input file's Ntst\n"
     "      --start YYYY-MM-DD: date the steps (a step's date is the last day of its month,\n"
     "        week or day); the result file's header, export and --budget then carry dates\n"
     "      --series STEPS.csv: before each step, apply that step's row of the step series\n"
     "        (header step,Pp,EpA,...; a value holds until a later row changes it) and check\n"
     "        the changed input as Save / run does\n"
     "      --save-inputs DIR: write DIR/FILE_step007.inp for every step a row changed; the\n"
     "        input file's fixed decimals round some values, so these files document the\n"
     "        run rather than repeat it exactly\n"
     "      --budget OUT.csv: write the water and salt budget of every computed step",
     korvelin::batch::CmdRun},
    {"group", "group KEY FILE.res [-o OUT.prn]",
     "write the group file of an output group of a result file", korvelin::batch::CmdGroup},
    {"graph", "graph KEY FILE.res OUT.{bmp,png,svg} [--scale F]",
     "draw the graph of an output group of a result file as a bitmap, PNG or SVG file", korvelin::batch::CmdGraph},
    {"export", "export FILE.res [-o OUT.csv]",
     "write every block of a result file as a CSV row (standard output without -o)",
     korvelin::batch::CmdExport},
    {"symbols", "symbols",
     "list every column of the CSV files as CSV: symbol, description, unit", korvelin::batch::CmdSymbols},
    {"sweep",
     "sweep BASE.inp [--set SYM=LIST]... [--scenarios TABLE.csv] [--series STEPS.csv] [--steps N]\n"
     "        [-j N] [-o OUT.csv] [--keep DIR] [--shard K/N|slurm] [--quiet]",
     "run the base data set once per scenario (the product of the --set lists, LIST being\n"
     "      v1,v2,... or from:to:step, or the rows of TABLE.csv), one CSV row per scenario\n"
     "      --steps N: every scenario runs N time steps in place of its Ntst",
     korvelin::batch::CmdSweep},
    {"merge", "merge OUT.csv PART.csv...",
     "join the tables of the shards of one sweep into the table of the whole sweep",
     korvelin::batch::CmdMerge},
};

void PrintHelp(std::ostream& out) {
  out << "Usage: korvelin-batch COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const auto& c : kCommands) out << "  " << c.usage << "\n      " << c.summary << "\n";
  out << "\nOutput group keys: " << korvelin::GroupKeyList() << "\n";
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
