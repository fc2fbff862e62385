#include "run/DatedSeries.h"

#include <string>
#include <vector>

#include "run/SeriesValues.h"

namespace korvelin {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool SeriesKeyedByDate(std::string_view text) {
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t end = body.find('\n', at);
    const std::string_view line = body.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!Trimmed(line).empty()) {
      const char sep =
          line.find(';') != std::string_view::npos && line.find(',') == std::string_view::npos ? ';' : ',';
      return Trimmed(line.substr(0, line.find(sep))) == "date";
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return false;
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
  SeriesRead refused;
  if (!start && !dates.empty()) {
    if (const auto first = ParseIsoDate(dates.front())) start = StartOfFirstStep(Tstep, *first);
  }
  std::vector<long long> steps;
  for (std::size_t r = 0; r < dates.size(); ++r) {
    // Without a start date only an empty series gets here; the first row
    // is then no date.
    const SeriesDateStep s = start ? StepOfSeriesDate(dates[r], *start, Tstep)
                                   : SeriesDateStep{0, "'" + dates[r] + "' is not a date (YYYY-MM-DD)"};
    if (!s.refusal.empty()) refused.problems.push_back({name, static_cast<int>(r) + 2, 1, s.refusal});
    steps.push_back(s.step);
    if (!start) break;
  }
  if (!refused.problems.empty()) return refused;
  return SeriesFromValues(symbols, steps, values, name);
}

SeriesRead ParseDatedOrSteppedSeries(std::string_view text, const std::string& fileName, int runSteps,
                                     const std::optional<Date>& start, std::string_view Tstep,
                                     std::string_view startOption) {
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  // The lines, to find the header and the keys of the rows.
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at <= body.size();) {
    const std::size_t end = body.find('\n', at);
    lines.push_back(body.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  std::size_t header = 0;
  while (header < lines.size() && Trimmed(lines[header]).empty()) ++header;
  if (header == lines.size()) return ParseStepSeries(text, fileName, runSteps);
  const std::string_view head = lines[header];
  const char sep = head.find(';') != std::string_view::npos && head.find(',') == std::string_view::npos ? ';' : ',';
  if (Trimmed(head.substr(0, head.find(sep))) != "date") return ParseStepSeries(text, fileName, runSteps);

  SeriesRead refused;
  auto problem = [&](std::size_t line, int column, std::string message) {
    refused.problems.push_back({fileName, static_cast<int>(line) + 1, column, std::move(message)});
  };
  if (!start) {
    problem(header, 1,
            "the series is keyed by date: the run needs the day its first step begins (" + std::string(startOption) + ")");
    return refused;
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
  if (!refused.problems.empty()) return refused;
  return ParseStepSeries(out, fileName, runSteps);
}

}  // namespace korvelin
