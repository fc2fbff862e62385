#pragma once
// A sweep put together from what its front has read, the same way for
// every front (korvelin-batch sweep, Python): the base input file's text,
// the scenario plan, a step series read whole before any run, and the
// checks made before any run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/StepSeries.h"
#include "sweep/Scenarios.h"
#include "sweep/Sweep.h"

namespace korvelin::sweep {

// Why a sweep cannot start: the problems of its step series (one a line,
// as the series' reader words them), or the refusal of the checks before
// any run. Empty when the sweep may run.
struct SetupRefusal {
  std::vector<std::string> seriesProblems;
  std::string why;
  bool empty() const { return seriesProblems.empty() && why.empty(); }
};

// The series of a sweep as its front read it: the read (from a file or
// from values), the text that defines it for the sweep's identity, and its
// name in messages.
struct SweepSeriesSource {
  SeriesRead read;
  std::string text;
  std::string name;
  std::string stepsOption = "--steps ";  // how the front asks for a longer run, in the note of unused rows
};

// Puts the series (none: every scenario runs on its input file's values)
// into `setup`, whose base name and text, plan, share, threads and steps
// the front has set, then makes the checks before any run (CheckSweep)
// unless `check` is false (a share of a sweep whose checks were made where
// it was split); the checks' notes go to `feedback`.
SetupRefusal CompleteSweepSetup(SweepSetup& setup, std::optional<SweepSeriesSource> series,
                                Feedback& feedback, bool check = true);

// The time step the dates of a date-keyed series stand for in the sweep:
// the base data set's Tstep. Empty, with `why`, when the scenarios vary
// Tstep (a date would stand for another step in each).
std::string DatedSeriesTstep(const SweepSetup& setup, std::string& why);

// Reads the text of the sweep's step series, keyed by step or by date (the
// dates of runs that begin on setup.start), as `run --series` reads its
// file; `startOption` says how the front takes the start date. The notes
// of reading the base data set go to `feedback`.
SeriesRead ReadSweepSeries(const SweepSetup& setup, std::string_view text, const std::string& name,
                           std::string_view startOption, Feedback& feedback);

// A real input's value rounded to its field's decimals: what input files
// held before the writer kept every value as given (the file of a value
// with more decimals than its field now holds the digits it needs).
double RoundedToField(const InputSymbol& input, double value);
// Rounds every real value of the lists (or of the table's rows, a column
// per symbol) to its field's decimals, to repeat a sweep of such files.
void RoundToFields(std::vector<InputValueList>& lists);
void RoundToFields(const std::vector<std::string>& symbols, std::vector<std::vector<InputValueText>>& rows);

}  // namespace korvelin::sweep
