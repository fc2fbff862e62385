#include "sweep/Setup.h"

#include "data/InputFileText.h"
#include "data/InputSymbols.h"
#include "platform/Csv.h"
#include "platform/Errors.h"
#include "run/DatedSeries.h"
#include "run/Run.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>
#include <utility>

namespace korvelin::sweep {

SetupRefusal CompleteSweepSetup(SweepSetup& setup, std::optional<SweepSeriesSource> series,
                                Feedback& feedback, bool check) {
  SetupRefusal refusal;
  if (series) {
    // The series is read whole before any run, as `run --series` reads it;
    // it is checked against each scenario's data set before its first step.
    if (!series->read.problems.empty()) {
      for (const SeriesProblem& p : series->read.problems) refusal.seriesProblems.push_back(p.Text());
      return refusal;
    }
    // Rows beyond the longest scenario's run are not used (each scenario
    // uses the rows of its own steps): told once, not refused.
    InputData longest;
    Feedback read;  // the base's notes of reading are the checks' to tell
    longest.Ntst = LongestRun(setup, read);
    if (longest.Ntst > 0)
      if (std::string note = SeriesBeyondNote(series->read.series, longest, series->name, setup.steps,
                                              series->stepsOption);
          !note.empty())
        feedback.Report({0, MessageKind::kNote, "note: " + note});
    AttachSeries(setup, std::make_shared<const StepSeries>(std::move(series->read.series)), series->text,
                 series->name);
  }
  // The root-zone salinities at the end of every whole year the longest
  // run has (of the base data set's time step; monthly when the scenarios
  // vary it, which gives the most years).
  std::string why;
  std::string tstep = DatedSeriesTstep(setup, why);
  if (tstep.empty()) tstep = "Month";
  Feedback quiet;  // the checks below report the reading
  if (const int years = LongestRun(setup, quiet) / StepsPerYear(tstep); years > 0)
    setup.columns.push_back(std::make_unique<YearEndColumns>(years));
  if (check) refusal.why = CheckSweep(setup, feedback);
  return refusal;
}

std::string DatedSeriesTstep(const SweepSetup& setup, std::string& why) {
  for (const VariedInput& v : setup.plan.inputs())
    if (v.input->symbol == std::string_view("Tstep")) {
      why = "the series is keyed by date and the scenarios vary Tstep, so a date stands for another step in "
            "each: key the series by step";
      return "";
    }
  TDataMod base;
  SetStartUpState(base);
  std::istringstream in(setup.baseText);
  // The notes of the reading are the run's to show.
  std::vector<std::string> messages;
  try {
    // A FileError is dropped, and whatever time step `base` holds by then is returned with `why`
    // empty.
    ReadInputText(base, in, setup.baseName, messages);
  } catch (const FileError&) {
    // The checks before any run say why the base cannot be read.
  }
  return base.Tstep;
}

SeriesRead ReadSweepSeries(const SweepSetup& setup, std::string_view text, const std::string& name,
                           std::string_view startOption, Feedback& feedback) {
  const int runSteps = LongestRun(setup, feedback);
  const SeriesDates dates = HowSeriesIsDated(text);
  // A series without dates, or one with both steps and dates when no start is set, is read by
  // step. Neither needs the base's time step, so a sweep that varies Tstep can still use it.
  if (dates == SeriesDates::kNone || (dates == SeriesDates::kStepsWithDates && !setup.start))
    return ParseDatedOrSteppedSeries(text, name, runSteps, std::nullopt, "", startOption);
  std::string why;
  const std::string Tstep = DatedSeriesTstep(setup, why);
  if (!why.empty()) {
    SeriesRead refused;
    // The refusal takes the form of a problem of the series, so CompleteSweepSetup reports it in
    // the same way as a fault in the text.
    refused.problems.push_back({name, 0, 0, why});
    return refused;
  }
  return ParseDatedOrSteppedSeries(text, name, runSteps, setup.start, Tstep, startOption);
}

double RoundedToField(const InputSymbol& input, double value) {
  if (input.kind != InputKind::kReal || !std::isfinite(value)) return value;
  // The decimal text of the field's decimals, read back: the double nearest to it.
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                               std::clamp(input.field.decimals, 0, 340));
  double held = value;
  if (r.ec == std::errc()) std::from_chars(buffer, r.ptr, held);
  return held == 0 ? 0.0 : held;
}

namespace {

void Round(const InputSymbol* input, InputValueText& value) {
  if (input && input->kind == InputKind::kReal && value.text.empty())
    value.number = RoundedToField(*input, value.number);
}

}  // namespace

void RoundToFields(std::vector<InputValueList>& lists) {
  for (InputValueList& list : lists) {
    const InputSymbol* input = FindInputSymbol(list.symbol);
    for (InputValueText& value : list.values) Round(input, value);
  }
}

void RoundToFields(const std::vector<std::string>& symbols, std::vector<std::vector<InputValueText>>& rows) {
  std::vector<const InputSymbol*> inputs;
  for (const std::string& s : symbols) inputs.push_back(FindInputSymbol(s));
  for (auto& row : rows)
    for (std::size_t c = 0; c < row.size() && c < inputs.size(); ++c) Round(inputs[c], row[c]);
}

}  // namespace korvelin::sweep
