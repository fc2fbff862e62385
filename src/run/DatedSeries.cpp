#include "run/DatedSeries.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "run/SeriesValues.h"

namespace korvelin {

namespace {

std::string_view TrimCell(std::string_view s) { return Trim(s, " \t"); }

// The header of a series' text as the step-series reader finds it: the
// first record that holds more than blanks. False when there is none, or
// when the text is no CSV before it (the step-series reader says why).
bool ReadHeader(CsvReader& reader, CsvRecord& header) {
  std::string error;
  while (reader.Next(header, error))
    if (header.fields.size() > 1 || !TrimCell(header.fields[0]).empty()) return true;
  return false;
}

// The problems of the dates, as many as the reader lists and then a count
// of the others, so that they stay few whatever the file holds.
class DateProblems {
 public:
  explicit DateProblems(std::string file) : file_(std::move(file)) {}
  void Add(int line, int column, std::string message) {
    if (read_.problems.size() < kMaxSeriesProblems)
      read_.problems.push_back({file_, line, column, std::move(message)});
    else
      ++unlisted_;
  }
  bool empty() const { return read_.problems.empty(); }
  SeriesRead Refused() {
    if (unlisted_ > 0)
      read_.problems.push_back({file_, kSummaryLine, 0, "... and " + GroupedCount(unlisted_) + " more problems"});
    return std::move(read_);
  }

 private:
  std::string file_;
  SeriesRead read_;
  long long unlisted_ = 0;
};

// A step-keyed series whose last column gives each step's date: read by
// its steps, each date checked against its step when the start is known.
SeriesRead ParseStepsWithDates(std::string_view text, const std::string& fileName, int runSteps,
                               const std::optional<Date>& start, std::string_view Tstep) {
  CsvReader reader(text);
  CsvRecord record;
  ReadHeader(reader, record);
  const std::size_t columns = record.fields.size();
  DateProblems refused(fileName);
  std::string error;
  while (start && reader.Next(record, error)) {
    const std::vector<std::string>& fields = record.fields;
    if (fields.size() != columns) continue;
    const std::string_view date = TrimCell(fields.back());
    if (date.empty()) continue;
    const auto step = ParseInteger(TrimCell(fields.front()));
    if (!step) continue;  // the reader says what the step is not
    const SeriesDateStep s = StepOfSeriesDate(date, *start, Tstep);
    std::string why = s.refusal;
    if (why.empty() && s.step != *step)
      why = std::string(date) + " is not the date of step " + std::to_string(*step) + ": that is " +
            IsoDate(StepDate(*start, Tstep, *step));
    if (!why.empty()) refused.Add(static_cast<int>(record.line), static_cast<int>(columns), why);
  }
  if (!refused.empty()) return refused.Refused();
  // A row of the header's width without its last field: the date column
  // is no input. A row of another width is read as it stands.
  return ParseStepSeries(text, fileName, runSteps, [columns](CsvRecord& r, bool) {
    if (r.fields.size() == columns) r.fields.pop_back();
  });
}

}  // namespace

SeriesDates HowSeriesIsDated(std::string_view text) {
  CsvReader reader(text);
  CsvRecord header;
  if (!ReadHeader(reader, header)) return SeriesDates::kNone;
  const std::vector<std::string>& names = header.fields;
  if (TrimCell(names.front()) == "date") return SeriesDates::kKeyedByDate;
  if (names.size() > 1 && TrimCell(names.back()) == "date") return SeriesDates::kStepsWithDates;
  return SeriesDates::kNone;
}

std::string DatedStepSeriesCsv(const StepSeries& series, const std::optional<Date>& start, std::string_view Tstep) {
  if (!start) return StepSeriesCsv(series);
  // A step beyond the calendar's last day, 9999-12-31 (a row far beyond
  // any run), has no date to give: its cell stays empty.
  const Date lastDay{std::chrono::year(9999), std::chrono::December, std::chrono::day(31)};
  long long lastDated = StepOfDate(*start, Tstep, lastDay).step;
  if (std::chrono::sys_days(StepDate(*start, Tstep, lastDated)) > std::chrono::sys_days(lastDay)) --lastDated;
  return StepSeriesCsv(series, "date", [&](int step) {
    return step <= lastDated ? IsoDate(StepDate(*start, Tstep, step)) : std::string();
  });
}

SeriesDateStep StepOfSeriesDate(std::string_view key, const Date& start, std::string_view Tstep) {
  const auto date = ParseIsoDate(key);
  if (!date) return {0, "'" + std::string(key) + "' is not a date (YYYY-MM-DD)"};
  const DateStep s = StepOfDate(start, Tstep, *date);
  if (!s.exact || s.step < 1) {
    const long long nearest = s.step < 1 ? 1 : s.step;
    return {0, std::string(key) + " is not the date of a time step: the nearest is step " + std::to_string(nearest) +
                   ", " + IsoDate(StepDate(start, Tstep, nearest))};
  }
  return {s.step, ""};
}

SeriesRead SeriesFromDatedValues(const std::vector<std::string>& symbols, const std::vector<std::string>& dates,
                                 const std::vector<std::vector<double>>& values, const std::string& name,
                                 std::optional<Date>& start, std::string_view Tstep) {
  DateProblems refused(name);
  if (!start && !dates.empty()) {
    if (const auto first = ParseIsoDate(dates.front())) start = StartOfFirstStep(Tstep, *first);
  }
  std::vector<long long> steps;
  for (std::size_t r = 0; r < dates.size(); ++r) {
    // Without a start date only an empty series gets here; the first row
    // is then no date.
    const SeriesDateStep s = start ? StepOfSeriesDate(dates[r], *start, Tstep)
                                   : SeriesDateStep{0, "'" + dates[r] + "' is not a date (YYYY-MM-DD)"};
    if (!s.refusal.empty()) refused.Add(static_cast<int>(r) + 2, 1, s.refusal);
    steps.push_back(s.step);
    if (!start) break;
  }
  if (!refused.empty()) return refused.Refused();
  return SeriesFromValues(symbols, steps, values, name);
}

SeriesRead ParseDatedOrSteppedSeries(std::string_view text, const std::string& fileName, int runSteps,
                                     const std::optional<Date>& start, std::string_view Tstep,
                                     std::string_view startOption) {
  switch (HowSeriesIsDated(text)) {
    case SeriesDates::kNone:
      return ParseStepSeries(text, fileName, runSteps);
    case SeriesDates::kStepsWithDates:
      return ParseStepsWithDates(text, fileName, runSteps, start, Tstep);
    case SeriesDates::kKeyedByDate:
      break;
  }
  CsvReader reader(text);
  CsvRecord record;
  ReadHeader(reader, record);
  DateProblems refused(fileName);
  if (!start) {
    refused.Add(static_cast<int>(record.line), 1,
                "the series is keyed by date: the run needs the day its first step begins (" +
                    std::string(startOption) + ")");
    return refused.Refused();
  }
  std::string error;
  while (reader.Next(record, error)) {
    const std::string_view key = TrimCell(record.fields.front());
    if (key.empty()) continue;  // the reader says the step is missing
    const SeriesDateStep s = StepOfSeriesDate(key, *start, Tstep);
    if (!s.refusal.empty()) refused.Add(static_cast<int>(record.line), 1, s.refusal);
  }
  if (!refused.empty()) return refused.Refused();
  // Every date is a step's: the series is read with each date as its step,
  // so that the problems name the file's lines and columns.
  return ParseStepSeries(text, fileName, runSteps, [&](CsvRecord& r, bool header) {
    std::string& key = r.fields.front();
    if (header) {
      key = "step";
    } else if (!TrimCell(key).empty()) {
      key = std::to_string(StepOfSeriesDate(TrimCell(key), *start, Tstep).step);
    }
  });
}

}  // namespace korvelin
