#pragma once
// The result columns of the sweep table: groups of columns, each computed
// from the step records of a scenario's run. The sweep asks every group
// for its header and, in every worker thread, for a collector of its own
// that receives the records of each run; further groups (the water and
// salt budgets) are added to the list without touching the sweep.
#include <memory>
#include <string>
#include <vector>

#include "engine/StepRecord.h"

namespace korvelin::sweep {

// Receives the records of one scenario's run at a time.
class ColumnCollector : public StepSink {
 public:
  // A new scenario: forget the last one.
  virtual void Reset() = 0;
  // Appends the scenario's cells, one text each, as the row's fields (an
  // empty cell where a value is not applicable or there is no block).
  virtual void AppendCells(std::vector<std::string>& cells) const = 0;
};

class ColumnGroup {
 public:
  virtual ~ColumnGroup() = default;
  virtual void AppendHeader(std::vector<std::string>& names) const = 0;
  virtual std::unique_ptr<ColumnCollector> NewCollector() const = 0;
};

// The state at the end of the run: `<S>_end` for S in Dw CrA CrB CrU Cxf
// Cxa Cxb Cqf, the value the last block holds. Then `<S>_min`, `<S>_mean`,
// `<S>_max` for S in Dw CrA CrB CrU over the blocks of the computed steps
// (1..n, not the initial state), as the blocks hold them: the record's
// values after the step's end adjustments, in full precision, over the
// blocks where the value applies (empty when it applies in none). Written
// as the result file writes it, `_end`, `_min` and `_max` give the fields
// of the result file's blocks.
class StateColumns : public ColumnGroup {
 public:
  void AppendHeader(std::vector<std::string>& names) const override;
  std::unique_ptr<ColumnCollector> NewCollector() const override;
};

// How well the books of the run balance: `water_discrepancy_max_pct` and
// `salt_discrepancy_max_pct`, the largest absolute discrepancy percentage
// of any zone or of the whole column over the computed steps (empty when
// no step had an inflow).
class BudgetColumnGroup : public ColumnGroup {
 public:
  void AppendHeader(std::vector<std::string>& names) const override;
  std::unique_ptr<ColumnCollector> NewCollector() const override;
};

// The result columns of every sweep, in order.
std::vector<std::unique_ptr<ColumnGroup>> StandardColumns();

}  // namespace korvelin::sweep
