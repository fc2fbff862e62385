// THE description of korvelin-batch's commands. The parser, every --help
// text, the manual page, the README's command list and the manual's chapter
// on the commands are made from it (tests/batch/CommandLineTest.cpp checks
// the README and the manual against it).
//
// To add an option: add one OptionSpec line to its command below (name,
// value placeholder or "" for a switch, meaning, default or "", repeats,
// the option it needs or ""), then read it in the command with
// args.Has("--name") / args.Value("--name") / args.Values("--name"), and
// run tools/command-docs to write the README's list and the manual's
// sections anew. The parser refuses what the description does not name.
// To add a command: add a CommandSpec here with its function (declared in
// Commands.h, in a CmdName.cpp file of its own), then tools/command-docs.
// Exit codes: only those of ExitCodes.h, listed in ExitCodeTable() below.
#include "app/batch/Commands.h"
#include "results/OutputGroup.h"

// The entries leave out the fields they do not need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace korvelin::batch {

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      {"defaults",
       "write the Input page's default data set as an input file",
       "",
       {{"OUT.inp", "the input file to write"}},
       {
           {"--title1", "TEXT", "the first title line of the file", "empty"},
           {"--title2", "TEXT", "the second title line of the file", "empty"},
       },
       CmdDefaults},
      {"run",
       "check the input and run every time step, writing FILE.res and FILE.frq",
       "The result and frequency files are written beside the input file and replace those of an "
       "earlier run, as the desktop program does. A summary line goes to standard output, the "
       "warnings of each step and every error to standard error. A refused input writes Error.lst "
       "in the working folder.",
       {{"FILE.inp", "the input file"}},
       {
           {"--quiet", "", "no summary line on standard output"},
           {"--steps", "N", "run N time steps (1 to 1000000) in place of the input file's Ntst",
            "the input file's Ntst"},
           {"--start", "YYYY-MM-DD",
            "date the run: its first time step begins on this day, and a step's date is the last "
            "day of its month, week or day; the result file's header, export and --budget then "
            "carry the dates",
            "no dates"},
           {"--series", "STEPS.csv",
            "before each step, apply that step's row of the step series (header step,Pp,EpA,...; a "
            "value holds until a later row changes it) and check the changed input as Save / run "
            "does",
            "no step series"},
           {"--save-inputs", "DIR",
            "write DIR/FILE_step007.inp for every step a row changed; the input file's fixed "
            "decimals round some values, so these files document the run rather than repeat it "
            "exactly",
            "", false, "--series"},
           {"--budget", "OUT.csv", "write the water and salt budget of every computed step", "no budget"},
       },
       CmdRun},
      {"group",
       "write the group file of an output group of a result file",
       "",
       {{"KEY", "the output group's key (see the keys below the command list of korvelin-batch --help)"},
        {"FILE.res", "the result file"}},
       {
           {"-o", "OUT.prn", "the group file to write", "standard output"},
       },
       CmdGroup},
      {"graph",
       "draw the graph of an output group of a result file as a bitmap, PNG or SVG file",
       "",
       {{"KEY", "the output group's key (see the keys below the command list of korvelin-batch --help)"},
        {"FILE.res", "the result file"},
        {"OUT.{bmp,png,svg}", "the graph file; its extension chooses the format"}},
       {
           {"--scale", "F",
            "draw F times the 742 x 447 size with the same layout (bitmap and PNG), F from 0.1 to 40",
            "1"},
       },
       CmdGraph},
      {"export",
       "write every block of a result file as a CSV row (standard output without -o)",
       "One row per block, step 0 to n: step, every symbol of the block's value lines in block order "
       "(It ... Cw), then the frequency values CrA_20 ... CrU_80. A damaged result file gives the "
       "Output page's message and exit code 2; a last block cut by a stopped run ends the table, "
       "with the message.",
       {{"FILE.res", "the result file"}},
       {
           {"-o", "OUT.csv", "the CSV file to write", "standard output"},
       },
       CmdExport},
      {"symbols",
       "list every column of the CSV files as CSV: symbol, description, unit",
       "Every column of the export, sweep and budget tables, with its unit (water amounts per time "
       "step).",
       {},
       {},
       CmdSymbols},
      {"sweep",
       "run the base data set once per scenario, one CSV row per scenario",
       "The scenarios are the product of the --set lists, or the rows of a scenario table.",
       {{"BASE.inp", "the base data set"}},
       {
           {"--set", "SYM=LIST", "vary the input SYM over LIST: v1,v2,... or from:to:step", "", true},
           {"--scenarios", "TABLE.csv", "take the scenarios from the rows of TABLE.csv instead of --set"},
           {"--series", "STEPS.csv", "apply the step series in every scenario, as run --series does",
            "no step series"},
           {"--steps", "N", "every scenario runs N time steps in place of its Ntst", "each scenario's Ntst"},
           {"-j", "N", "run N scenarios at a time", "the number of processors"},
           {"-o", "OUT.csv", "the table to write", "standard output"},
           {"--keep", "DIR", "keep every scenario's input, result and frequency file in DIR",
            "nothing kept"},
           {"--shard", "K/N|slurm",
            "run only the K-th of N shares of the scenarios (slurm: the share of this Slurm array task)",
            "all scenarios"},
           {"--quiet", "", "no progress on standard error"},
       },
       CmdSweep},
      {"merge",
       "join the tables of the shards of one sweep into the table of the whole sweep",
       "",
       {{"OUT.csv", "the table of the whole sweep to write"}, {"PART.csv", "the shards' tables", true}},
       {},
       CmdMerge},
      {"help",
       "show the help of korvelin-batch or of one command",
       "",
       {{"COMMAND", "the command whose help to show", false, true}},
       {
           {"--format", "FORMAT",
            "text; or man, readme or manual for the manual page, the README's command list or the "
            "manual's chapter on the commands",
            "text"},
       },
       CmdHelp},
  };
  return commands;
}

const std::vector<ExitCodeSpec>& ExitCodeTable() {
  static const std::vector<ExitCodeSpec> table = {
      {std::to_string(exit_code::kDone), "done"},
      {std::to_string(exit_code::kRefused), "refused by the input checks; nothing (more) computed"},
      {std::to_string(exit_code::kUsageOrFile), "usage error, or a file that cannot be read or written"},
      {std::to_string(exit_code::kStoppedEarly),
       "stopped early by the model (the water table reached the bottom of the aquifer); the results "
       "computed are kept"},
      {std::to_string(exit_code::kInterrupted) + "/" + std::to_string(exit_code::kTerminated),
       "interrupted by Ctrl+C (SIGINT) or SIGTERM"},
  };
  return table;
}

std::string ProgramNotes() { return "Output group keys: " + GroupKeyList(); }

}  // namespace korvelin::batch
