#pragma once
// A step series from values that are numbers already (a table a script
// holds), and the check a run makes of any series before its first step.
// The values never pass through text, so no cell can carry a second value
// or another row.
#include <string>
#include <string_view>
#include <vector>

#include "data/DataMod.h"
#include "run/StepSeries.h"

namespace korvelin {

// The series of the table `values` (one row per entry of `steps`, one value
// per symbol; NaN keeps the value in force). `name` names the table in
// problems, its header being line 1 and row i line i + 2, as a file of the
// same rows would be. Refused as the file's reader refuses: a column no
// series may hold, a repeated column, steps below 1 or not increasing, an
// infinite value.
SeriesRead SeriesFromValues(const std::vector<std::string>& symbols, const std::vector<long long>& steps,
                            const std::vector<std::vector<double>>& values, const std::string& name);

// A series read (from a file or from values) checked against the data set
// it is to change, as a run checks it before anything is run: the reader's
// problems and the check's (CheckStepSeries), all at once, in the order of
// the file. The series is good when no problem is left.
// `fileName` names the series in the check's problems; `runSteps` and
// `stepsOption` as for CheckStepSeries.
SeriesRead CheckedSeries(SeriesRead read, const InputData& dm, const std::string& fileName, int runSteps,
                         std::string_view stepsOption);

}  // namespace korvelin
