/*
 * Builds a step series from numbers held in memory and merges a run's own check into the result.
 * SeriesFromValues judges the header first and gives up there if a column is refused; after that
 * it goes through the rows and collects their problems. CheckedSeries takes such a result, or one
 * read from a file, adds what CheckStepSeries finds and puts the whole list in file order.
 */
#include "run/SeriesValues.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/InputSymbols.h"

namespace korvelin {

SeriesRead SeriesFromValues(const std::vector<std::string>& symbols, const std::vector<long long>& steps,
                            const std::vector<std::vector<double>>& values, const std::string& name) {
  SeriesRead read;
  auto problem = [&](int line, int column, std::string message) {
    read.problems.push_back({name, line, column, std::move(message)});
  };
  for (std::size_t c = 0; c < symbols.size(); ++c) {
    const std::string& symbol = symbols[c];
    // Column 1 is the step, so symbol 0 stands in column 2. The row lines below are shifted by 2
    // in the same way, for the header line and for counting from 1.
    const int column = static_cast<int>(c) + 2;
    const auto earlier = std::find(read.series.symbols.begin(), read.series.symbols.end(), symbol);
    if (earlier != read.series.symbols.end()) {
      problem(1, column,
              "the column " + symbol + " is repeated (first in column " +
                  std::to_string(earlier - read.series.symbols.begin() + 2) + ")");
    } else if (std::string why = SeriesColumnRefusal(symbol); !why.empty()) {
      problem(1, column, why);
    }
    read.series.symbols.push_back(symbol);
  }
  if (!read.problems.empty()) return read;

  long long previous = 0;
  for (std::size_t r = 0; r < steps.size(); ++r) {
    const int line = static_cast<int>(r) + 2;
    const long long step = steps[r];
    if (step < 1) {
      problem(line, 1, "step " + std::to_string(step) + " is out of range: steps count from 1");
      continue;
    }
    if (step <= previous) {
      problem(line, 1,
              "step " + std::to_string(step) + " does not follow step " + std::to_string(previous) +
                  ": the steps must be strictly increasing");
      continue;
    }
    if (step > 1'000'000'000) {
      problem(line, 1, "step " + std::to_string(step) + " is out of range");
      continue;
    }
    // A row refused for its step does not get here and so does not move the mark: with steps 5, 3,
    // 4 both 3 and 4 are reported against 5.
    previous = step;
    StepSeries::Row row;
    row.step = static_cast<int>(step);
    row.line = line;
    row.values.resize(symbols.size());
    const std::vector<double>& cells = r < values.size() ? values[r] : std::vector<double>{};
    if (cells.size() != symbols.size()) {
      problem(line, 0,
              "the row has " + std::to_string(cells.size()) + " values, the header " +
                  std::to_string(symbols.size()));
      continue;
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const double v = cells[c];
      if (std::isnan(v)) continue;
      if (!std::isfinite(v)) {
        problem(line, static_cast<int>(c) + 2, std::string(v > 0 ? "inf" : "-inf") + " is not a number");
        continue;
      }
      // Negative zero equals 0 and is stored as plain zero, so its sign does not reach the data
      // set.
      row.values[c] = v == 0 ? 0.0 : v;
    }
    read.series.rows.push_back(std::move(row));
  }
  return read;
}

SeriesRead CheckedSeries(SeriesRead read, const InputData& dm, const std::string& fileName, int runSteps,
                         std::string_view stepsOption) {
  for (auto& p : CheckStepSeries(read.series, dm, fileName, runSteps, stepsOption))
    read.problems.push_back(std::move(p));
  // Stable, so that at the same line and column the reader's problem stays ahead of the check's.
  std::stable_sort(read.problems.begin(), read.problems.end(), [](const auto& a, const auto& b) {
    return std::pair(a.line, a.column) < std::pair(b.line, b.column);
  });
  return read;
}

}  // namespace korvelin
