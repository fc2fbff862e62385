#pragma once
// What the subsurface drains did in each computed step: their discharge
// (Gd and its parts Ga, Gb), the drainage water's salinity Cd, and the
// salt they removed in the step and since the run began, in dS/m·m (the
// salt balance's unit) and in tonnes per hectare.
//
// The salt removed is the salt the budget books for the drainage
// (column_salt_drainage: Gd at the salinities the salt balance charged it).
// Tonnes per hectare at 640 mg/l per dS/m (FAO Irrigation and Drainage
// Paper 29, the usual factor for drainage and irrigation water): 1 dS/m·m
// over a hectare is 10 000 m³ at 0.64 kg/m³, 6.4 t.
#include <optional>
#include <string>
#include <vector>

#include "engine/StepRecord.h"

namespace korvelin {

inline constexpr double kTonnesPerHectarePerDsmMetre = 6.4;

// The salt the drains removed in a computed step, dS/m·m (0 without drains).
double SaltRemoved(const StepRecord& record);

// The columns of the drainage table: step, then Gd, Ga, Gb, Cd,
// salt_removed_dSm_m, salt_removed_t_ha, salt_removed_cum_dSm_m,
// salt_removed_cum_t_ha; in a dated run a date column after step.
std::vector<std::string> DrainageColumns(bool dated);

// Keeps a row of the drainage table for every computed step it receives;
// the block of the initial state begins a new run.
class DrainageSink : public StepSink {
 public:
  struct Row {
    int step = 0;
    std::optional<Date> date;      // the step's date, in a dated run
    std::vector<double> values;    // Gd ... salt_removed_cum_t_ha; NaN where Cd does not apply
  };
  void Put(const StepRecord& record) override;
  std::vector<Row> rows;

 private:
  double total_ = 0;
};

// The CSV of the table: ',' and '.', numbers that read back to the same
// double, an empty cell for a value that does not apply, CR LF.
std::string DrainageCsv(const std::vector<DrainageSink::Row>& rows);

}  // namespace korvelin
