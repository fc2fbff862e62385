#pragma once
// The observed values a calibration fits: a CSV file with a `step` column
// (or `date`, YYYY-MM-DD, when the run has a start date) and one column per
// output quantity, named as the result-file export names them (`Dw`,
// `CrA`, `Cqf`, ...). An empty cell is a value not observed; any number of
// rows, steps strictly increasing. A column `sigma_Dw` gives the standard
// deviation of the measurement error of each Dw value of its row (`sigma`
// alone in a file of one quantity); an empty cell leaves that value to the
// quantity's.
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StepDates.h"
#include "run/StepSeries.h"

namespace korvelin::calibrate {

struct Observation {
  int step = 0;        // the block's step (0: the initial state)
  int quantity = 0;    // index into Observations::quantities
  double value = 0;
  int line = 0;        // the row's line in its file (0 when built in memory)
  double sigma = std::numeric_limits<double>::quiet_NaN();  // its own error's standard deviation; NaN: none given
};

struct Observations {
  std::vector<std::string> quantities;  // in the file's column order
  std::vector<Observation> points;      // by row, then column
  int lastStep() const;
  // The points of one quantity, in step order.
  std::vector<const Observation*> Of(int quantity) const;
};

struct ObservationsRead {
  Observations observations;
  std::vector<SeriesProblem> problems;  // empty: the file is good
};

// Whether `symbol` names a quantity of the result blocks that can be
// observed.
bool IsObservable(std::string_view symbol);

// The calendar of a dated run, for observations by date.
struct RunCalendar {
  Date start;
  std::string Tstep;  // "Month", "Week" or "Day"
};

// Reads the text of an observation file; `fileName` names it in problems.
// Checked whole: every bad header, cell and row is a problem with its
// line and column, and a file with no observed value at all is one too.
// With `calendar`, a `date` column gives each row's step (any day of its
// month for monthly runs, a step's own date otherwise); without it, a
// `date` column is refused naming `startOption`, how the front is given
// the start.
ObservationsRead ParseObservations(std::string_view text, const std::string& fileName,
                                   const RunCalendar* calendar = nullptr,
                                   std::string_view startOption = "--start YYYY-MM-DD");
// The same for a run whose start date the observations may give (Python's
// observations keyed by date, without start=): when `start` is unset and
// the observations are keyed by date, their first row's date is the date
// of step 1 (a monthly run: any day of its month) and `start` is set to
// the day that step begins, as a date-keyed step series dates its run.
ObservationsRead ParseObservationsDatingRun(std::string_view text, const std::string& fileName,
                                            const std::string& Tstep, std::optional<Date>& start);
// Reads an observation file; a file that cannot be read is a problem too.
ObservationsRead ReadObservationsFile(const std::string& path, const RunCalendar* calendar = nullptr);

// The observations against the run they are to be compared with: a step
// beyond its last step is a problem.
std::vector<SeriesProblem> CheckObservations(const Observations& observations, int steps,
                                             const std::string& fileName);

}  // namespace korvelin::calibrate
