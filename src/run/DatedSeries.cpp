#include "run/DatedSeries.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "run/SeriesValues.h"

namespace korvelin {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A series file's text as lines, its header's line (lines.size(): none) and
// its separator.
struct SeriesLines {
  std::vector<std::string_view> lines;
  std::size_t header = 0;
  char sep = ',';
};

SeriesLines SplitSeries(std::string_view text) {
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  SeriesLines l;
  for (std::size_t at = 0; at <= body.size();) {
    const std::size_t end = body.find('\n', at);
    l.lines.push_back(body.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  while (l.header < l.lines.size() && Trimmed(l.lines[l.header]).empty()) ++l.header;
  if (l.header < l.lines.size()) {
    const std::string_view head = l.lines[l.header];
    l.sep = head.find(';') != std::string_view::npos && head.find(',') == std::string_view::npos ? ';' : ',';
  }
  return l;
}

std::vector<std::string_view> Fields(std::string_view line, char sep) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t cut = line.find(sep, at);
    fields.push_back(Trimmed(line.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at)));
    if (cut == std::string_view::npos) break;
    at = cut + 1;
  }
  return fields;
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
SeriesRead ParseStepsWithDates(const SeriesLines& l, const std::string& fileName, int runSteps,
                               const std::optional<Date>& start, std::string_view Tstep) {
  DateProblems refused(fileName);
  const std::size_t columns = Fields(l.lines[l.header], l.sep).size();
  std::string out;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const std::string_view line = l.lines[i];
    const std::vector<std::string_view> fields = Fields(line, l.sep);
    if (i < l.header || fields.size() != columns) {
      out += std::string(line) + "\n";
      continue;
    }
    // The line without its last field: the date column is no input.
    out += std::string(line.substr(0, line.rfind(l.sep))) + "\n";
    if (i == l.header || !start || fields.back().empty()) continue;
    const auto step = ParseInteger(fields.front());
    if (!step) continue;  // the reader says what the step is not
    const SeriesDateStep s = StepOfSeriesDate(fields.back(), *start, Tstep);
    std::string why = s.refusal;
    if (why.empty() && s.step != *step)
      why = std::string(fields.back()) + " is not the date of step " + std::to_string(*step) + ": that is " +
            IsoDate(StepDate(*start, Tstep, *step));
    if (!why.empty()) refused.Add(static_cast<int>(i) + 1, static_cast<int>(columns), why);
  }
  if (!refused.empty()) return refused.Refused();
  return ParseStepSeries(out, fileName, runSteps);
}

}  // namespace

SeriesDates HowSeriesIsDated(std::string_view text) {
  const SeriesLines l = SplitSeries(text);
  if (l.header == l.lines.size()) return SeriesDates::kNone;
  const std::vector<std::string_view> names = Fields(l.lines[l.header], l.sep);
  if (names.front() == "date") return SeriesDates::kKeyedByDate;
  if (names.size() > 1 && names.back() == "date") return SeriesDates::kStepsWithDates;
  return SeriesDates::kNone;
}

std::string DatedStepSeriesCsv(const StepSeries& series, const std::optional<Date>& start, std::string_view Tstep) {
  const std::string text = StepSeriesCsv(series);
  if (!start) return text;
  // A step beyond the calendar's last day, 9999-12-31 (a row far beyond
  // any run), has no date to give: its cell stays empty.
  const Date lastDay{std::chrono::year(9999), std::chrono::December, std::chrono::day(31)};
  long long lastDated = StepOfDate(*start, Tstep, lastDay).step;
  if (std::chrono::sys_days(StepDate(*start, Tstep, lastDated)) > std::chrono::sys_days(lastDay)) --lastDated;
  // The file's lines, the header's and then one a row, each with the date
  // added at its end.
  std::string out;
  std::size_t at = 0;
  for (std::size_t r = 0; at < text.size() && r <= series.rows.size(); ++r) {
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    out += text.substr(at, end - at);
    if (r == 0) {
      out += ",date";
    } else {
      out += ',';
      if (series.rows[r - 1].step <= lastDated) out += IsoDate(StepDate(*start, Tstep, series.rows[r - 1].step));
    }
    out += "\r\n";
    at = end + 2;
  }
  return out;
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
  const SeriesLines l = SplitSeries(text);
  const std::vector<std::string_view>& lines = l.lines;
  const std::size_t header = l.header;
  const char sep = l.sep;
  switch (HowSeriesIsDated(text)) {
    case SeriesDates::kNone:
      return ParseStepSeries(text, fileName, runSteps);
    case SeriesDates::kStepsWithDates:
      return ParseStepsWithDates(l, fileName, runSteps, start, Tstep);
    case SeriesDates::kKeyedByDate:
      break;
  }
  const std::string_view head = lines[header];

  DateProblems refused(fileName);
  auto problem = [&](std::size_t line, int column, std::string message) {
    refused.Add(static_cast<int>(line) + 1, column, std::move(message));
  };
  if (!start) {
    problem(header, 1,
            "the series is keyed by date: the run needs the day its first step begins (" + std::string(startOption) + ")");
    return refused.Refused();
  }
  // The same text with each date replaced by its step: the problems then
  // name the same lines and columns.
  std::string stepped = "step" + std::string(head.substr(head.find(sep) == std::string_view::npos ? head.size() : head.find(sep)));
  std::string out;
  for (std::size_t i = 0; i < header; ++i) out += std::string(lines[i]) + "\n";
  out += stepped + "\n";
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t cut = line.find(sep);
    const std::string_view key = Trimmed(line.substr(0, cut));
    std::string rest(cut == std::string_view::npos ? std::string_view() : line.substr(cut));
    if (key.empty()) {
      out += std::string(line) + "\n";
      continue;
    }
    const SeriesDateStep s = StepOfSeriesDate(key, *start, Tstep);
    if (!s.refusal.empty()) {
      problem(i, 1, s.refusal);
      continue;
    }
    out += std::to_string(s.step) + rest + "\n";
  }
  if (!refused.empty()) return refused.Refused();
  return ParseStepSeries(out, fileName, runSteps);
}

}  // namespace korvelin
