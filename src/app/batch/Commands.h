#pragma once
// The commands of korvelin-batch. Each takes the arguments after its name
// and returns the process exit code.
#include <optional>
#include <string>
#include <vector>

#include "platform/StepDates.h"

namespace korvelin::batch {

using Args = std::vector<std::string>;

int CmdDefaults(const Args& args);  // defaults OUT.inp [--title1 TEXT] [--title2 TEXT]
int CmdRun(const Args& args);       // run FILE.inp [--quiet] [--steps N] [--series ...] [--budget OUT.csv]
int CmdGroup(const Args& args);     // group KEY FILE.res [-o OUT.prn]
int CmdGraph(const Args& args);     // graph KEY FILE.res OUT.{bmp,png,svg} [--scale F]
int CmdExport(const Args& args);    // export FILE.res [-o OUT.csv]
int CmdSymbols(const Args& args);   // symbols
int CmdSweep(const Args& args);     // sweep BASE.inp [--set SYM=LIST]... [options]
int CmdMerge(const Args& args);     // merge OUT.csv PART.csv...

// The value of --steps: a run of any length, 1 to 1000000 time steps. On a
// bad value prints why and returns false.
bool ParseRunSteps(const std::string& text, int& steps);
// The value of --start: the day a dated run's first step begins.
bool ParseStartDate(const std::string& text, std::optional<Date>& start);

}  // namespace korvelin::batch
