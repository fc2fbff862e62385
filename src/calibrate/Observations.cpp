#include "calibrate/Observations.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/ResultFormat.h"
#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "run/DatedSeries.h"

namespace korvelin::calibrate {

namespace {

// Cells are trimmed of spaces and tabs, as the step series' cells are.
std::string_view Trimmed(std::string_view s) { return Trim(s, " \t"); }

}  // namespace

int Observations::lastStep() const {
  int last = 0;
  for (const Observation& p : points) last = std::max(last, p.step);
  return last;
}

std::vector<const Observation*> Observations::Of(int quantity) const {
  std::vector<const Observation*> out;
  for (const Observation& p : points)
    if (p.quantity == quantity) out.push_back(&p);
  return out;
}

bool IsObservable(std::string_view symbol) {
  // The fourth land type is always written as not applicable.
  return symbol != "Cr4" && result_format::BlockFieldIndex(symbol) >= 0;
}

namespace {

ObservationsRead ParseListed(std::string_view text, const std::string& fileName, const RunCalendar* calendar,
                             std::string_view startOption, long long& unlisted) {
  ObservationsRead read;
  // A hostile or damaged file can hold millions of faults: the first ones
  // are listed, the rest counted in one closing line, as the step series
  // reader does.
  auto problem = [&](int line, int column, std::string message) {
    if (read.problems.size() < kMaxSeriesProblems)
      read.problems.push_back({fileName, line, column, std::move(message)});
    else
      ++unlisted;
  };
  // A table separated by ';' takes the decimal comma, as a spreadsheet
  // saves it and as the step series reader reads it.
  const char decimal = CsvReader(text).decimal();
  std::string error;
  const auto records = ParseCsv(text, error);
  if (!records) {
    problem(0, 0, error);
    return read;
  }
  if (records->empty()) {
    problem(0, 0, "the file is empty; it needs a header `step,<quantity>,...` and rows of observed values");
    return read;
  }
  const CsvRecord& header = records->front();
  const int headerLine = static_cast<int>(header.line);
  const std::string first = header.fields.empty() ? "" : std::string(Trimmed(header.fields[0]));
  const bool byDate = first == "date";
  if (byDate && !calendar) {
    problem(headerLine, 1,
            "the run has no dates: give its start date (" + std::string(startOption) + ") or the observations by `step`");
    return read;
  }
  if (first != "step" && !byDate) {
    problem(headerLine, 1, "the first column must be `step` (or `date`), not \"" + first + "\"");
    return read;
  }
  Observations& obs = read.observations;
  // The columns of the values (their quantity) and of their errors'
  // standard deviations (the quantity they belong to).
  std::vector<int> quantityOf(header.fields.size(), -1), sigmaOf(header.fields.size(), -1);
  std::vector<std::pair<std::size_t, std::string>> sigmaColumns;
  for (std::size_t c = 1; c < header.fields.size(); ++c) {
    const std::string name(Trimmed(header.fields[c]));
    const int column = static_cast<int>(c) + 1;
    if (name == "sigma" || name.rfind("sigma_", 0) == 0) {
      sigmaColumns.emplace_back(c, name);
      continue;
    }
    quantityOf[c] = static_cast<int>(obs.quantities.size());
    if (name.empty()) {
      problem(headerLine, column, "the column has no name");
    } else if (!IsObservable(name)) {
      problem(headerLine, column,
              "\"" + name + "\" is no output quantity of the result blocks (names as `export` writes them: Dw, CrA, Cqf, ...)");
    } else if (std::find(obs.quantities.begin(), obs.quantities.end(), name) != obs.quantities.end()) {
      problem(headerLine, column, "the quantity " + name + " has a column already");
    }
    obs.quantities.push_back(name);
  }
  for (const auto& [c, name] : sigmaColumns) {
    const int column = static_cast<int>(c) + 1;
    const std::string of = name == "sigma" ? (obs.quantities.size() == 1 ? obs.quantities[0] : "") : name.substr(6);
    const auto q = std::find(obs.quantities.begin(), obs.quantities.end(), of);
    if (name == "sigma" && obs.quantities.size() != 1)
      problem(headerLine, column, "a `sigma` column belongs to a file of one quantity; name it after its quantity (sigma_Dw, ...)");
    else if (q == obs.quantities.end())
      problem(headerLine, column, "\"" + name + "\" names no observed quantity of the file");
    else if (std::find(sigmaOf.begin(), sigmaOf.end(), static_cast<int>(q - obs.quantities.begin())) != sigmaOf.end())
      problem(headerLine, column, "the quantity " + of + " has a sigma column already");
    else
      sigmaOf[c] = static_cast<int>(q - obs.quantities.begin());
  }
  if (obs.quantities.empty()) problem(headerLine, 0, "the header names no observed quantity");
  if (!read.problems.empty()) return read;

  // First each row's step (or why it has none), then the order of the
  // steps as a whole: the rows out of order are the fewest that leave the
  // others increasing, so that one row in the wrong place is one problem,
  // not one for every row after it.
  struct Row {
    const CsvRecord* record;
    std::optional<int> step;
    SeriesProblem refused;  // no step: why
  };
  std::vector<Row> rows;
  for (std::size_t r = 1; r < records->size(); ++r) {
    const CsvRecord& row = (*records)[r];
    const int line = static_cast<int>(row.line);
    Row parsed{&row, std::nullopt, {}};
    if (row.fields.size() != header.fields.size()) {
      parsed.refused = {fileName, line, 0,
                        "the row has " + std::to_string(row.fields.size()) + " cells, the header " +
                            std::to_string(header.fields.size())};
      rows.push_back(std::move(parsed));
      continue;
    }
    std::optional<int> step;
    if (byDate) {
      const std::string text(Trimmed(row.fields[0]));
      // The date of the initial state observes step 0, as its step does;
      // any other date is a step's as a date-keyed step series names it.
      if (const auto date = ParseIsoDate(text)) {
        const DateStep at = StepOfDate(calendar->start, calendar->Tstep, *date);
        if (at.exact && at.step == 0) step = 0;
      }
      if (!step) {
        const SeriesDateStep at = StepOfSeriesDate(text, calendar->start, calendar->Tstep);
        if (!at.refusal.empty()) {
          parsed.refused = {fileName, line, 1, at.refusal};
          rows.push_back(std::move(parsed));
          continue;
        }
        step = static_cast<int>(at.step);  // years 1 to 9999 of days fit
      }
    } else {
      step = ParseInteger(Trimmed(row.fields[0]));
    }
    if (!step || *step < 0) {
      parsed.refused = {fileName, line, 1,
                        "the step \"" + std::string(Trimmed(row.fields[0])) + "\" is not a whole number from 0 on"};
    } else {
      parsed.step = step;
    }
    rows.push_back(std::move(parsed));
  }
  // The longest strictly increasing run of steps, the earlier of two equal
  // steps kept (patience sorting with predecessors).
  std::vector<std::size_t> tails, before(rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].step) continue;
    const int step = *rows[i].step;
    const auto at = std::lower_bound(tails.begin(), tails.end(), step,
                                     [&](std::size_t t, int s) { return *rows[t].step < s; });
    const std::size_t p = static_cast<std::size_t>(at - tails.begin());
    if (p < tails.size() && *rows[tails[p]].step == step) continue;
    if (p > 0) before[i] = tails[p - 1];
    if (p == tails.size()) tails.push_back(i);
    else tails[p] = i;
  }
  std::vector<bool> inOrder(rows.size(), false);
  for (std::size_t i = tails.empty() ? rows.size() : tails.back(); i < rows.size(); i = before[i]) inOrder[i] = true;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CsvRecord& row = *rows[i].record;
    const int line = static_cast<int>(row.line);
    if (!rows[i].step) {
      const SeriesProblem& refused = rows[i].refused;
      problem(refused.line, refused.column, refused.message);
      continue;
    }
    const int step = *rows[i].step;
    if (!inOrder[i]) {
      // Named by its neighbours in the file: after a step it does not
      // follow, or before one smaller than itself.
      std::optional<int> previous;
      for (std::size_t k = i; k-- > 0;)
        if (rows[k].step) {
          previous = rows[k].step;
          break;
        }
      if (previous && step <= *previous) {
        problem(line, 1, "step " + std::to_string(step) + " does not follow step " + std::to_string(*previous) +
                             "; the steps must increase");
      } else {
        std::size_t next = i + 1;
        while (next < rows.size() && (!rows[next].step || *rows[next].step > step)) ++next;
        const std::string after = next < rows.size() ? "step " + std::to_string(*rows[next].step) + " (line " +
                                                           std::to_string(rows[next].record->line) + ")"
                                                     : "a smaller step";
        problem(line, 1, "step " + std::to_string(step) + " stands before " + after +
                             ": the row is out of order; the steps must increase");
      }
      continue;
    }
    std::vector<double> sigmas(obs.quantities.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t c = 1; c < row.fields.size(); ++c) {
      const std::string_view cell = Trimmed(row.fields[c]);
      if (sigmaOf[c] < 0 || cell.empty()) continue;
      const auto value = ParseNumber(cell, decimal);
      if (!value || !(*value > 0) || !std::isfinite(*value)) {
        problem(line, static_cast<int>(c) + 1, "\"" + std::string(cell) + "\" is no standard deviation (a number above 0)");
        continue;
      }
      sigmas[static_cast<std::size_t>(sigmaOf[c])] = *value;
    }
    for (std::size_t c = 1; c < row.fields.size(); ++c) {
      const std::string_view cell = Trimmed(row.fields[c]);
      if (quantityOf[c] < 0 || cell.empty()) continue;
      const auto value = ParseNumber(cell, decimal);
      if (!value || !std::isfinite(*value)) {
        problem(line, static_cast<int>(c) + 1,
                "\"" + std::string(cell) + "\" is not a number" +
                    (decimal == ',' ? " (this file separates with ; and takes the decimal comma)" : ""));
        continue;
      }
      const auto q = static_cast<std::size_t>(quantityOf[c]);
      obs.points.push_back({step, quantityOf[c], *value, line, sigmas[q]});
    }
  }
  if (read.problems.empty() && obs.points.empty())
    problem(0, 0, "the file holds no observed value");
  return read;
}

}  // namespace

ObservationsRead ParseObservations(std::string_view text, const std::string& fileName,
                                   const RunCalendar* calendar, std::string_view startOption) {
  long long unlisted = 0;
  ObservationsRead read = ParseListed(text, fileName, calendar, startOption, unlisted);
  if (unlisted > 0)
    read.problems.push_back({fileName, kSummaryLine, 0, "... and " + GroupedCount(unlisted) + " more problems"});
  return read;
}

ObservationsRead ParseObservationsDatingRun(std::string_view text, const std::string& fileName,
                                            const std::string& Tstep, std::optional<Date>& start) {
  if (!start) {
    std::string error;
    const auto records = ParseCsv(text, error);
    if (records && records->size() > 1 && !records->front().fields.empty() &&
        Trimmed(records->front().fields[0]) == "date" && !(*records)[1].fields.empty()) {
      const CsvRecord& first = (*records)[1];
      const std::string key(Trimmed(first.fields[0]));
      if (const auto date = ParseIsoDate(key)) {
        start = StartOfFirstStep(Tstep, *date);
      } else {
        // A first row that is no date dates nothing, whatever the start.
        ObservationsRead read;
        const Date anyStart{std::chrono::year(2000), std::chrono::January, std::chrono::day(1)};
        read.problems.push_back(
            {fileName, static_cast<int>(first.line), 1, StepOfSeriesDate(key, anyStart, Tstep).refusal});
        return read;
      }
    }
  }
  if (!start) return ParseObservations(text, fileName);
  const RunCalendar calendar{*start, Tstep};
  return ParseObservations(text, fileName, &calendar);
}

ObservationsRead ReadObservationsFile(const std::string& path, const RunCalendar* calendar) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ObservationsRead read;
    read.problems.push_back({path, 0, 0, "no such observation file, or it cannot be read"});
    return read;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseObservations(text, path, calendar);
}

std::vector<SeriesProblem> CheckObservations(const Observations& observations, int steps,
                                             const std::string& fileName) {
  std::vector<SeriesProblem> problems;
  int reported = -1;
  long long unlisted = 0;
  for (const Observation& p : observations.points) {
    if (p.step <= steps || p.line == reported) continue;
    reported = p.line;
    if (problems.size() >= kMaxSeriesProblems) {
      ++unlisted;
      continue;
    }
    problems.push_back({fileName, p.line, 1,
                        "step " + std::to_string(p.step) + " is beyond the run, which has " +
                            std::to_string(steps) + " steps"});
  }
  if (unlisted > 0)
    problems.push_back({fileName, kSummaryLine, 0, "... and " + GroupedCount(unlisted) + " more problems"});
  return problems;
}

}  // namespace korvelin::calibrate
