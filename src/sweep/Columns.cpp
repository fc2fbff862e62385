#include "sweep/Columns.h"

#include <array>
#include <optional>
#include <limits>
#include <string_view>

#include "budget/Budget.h"
#include "engine/ResultFormat.h"
#include "platform/Csv.h"

namespace korvelin::sweep {

namespace rf = result_format;

namespace {

constexpr std::array<std::string_view, 8> kEndSymbols = {"Dw",  "CrA", "CrB", "CrU",
                                                         "Cxf", "Cxa", "Cxb", "Cqf"};
constexpr std::array<std::string_view, 4> kRangeSymbols = {"Dw", "CrA", "CrB", "CrU"};

constexpr std::array<int, 8> EndIndices() {
  std::array<int, 8> out{};
  for (std::size_t i = 0; i < kEndSymbols.size(); ++i) out[i] = rf::BlockFieldIndex(kEndSymbols[i]);
  return out;
}
constexpr std::array<int, 4> RangeIndices() {
  std::array<int, 4> out{};
  for (std::size_t i = 0; i < kRangeSymbols.size(); ++i)
    out[i] = rf::BlockFieldIndex(kRangeSymbols[i]);
  return out;
}
constexpr std::array<int, 8> kEnd = EndIndices();
constexpr std::array<int, 4> kRange = RangeIndices();

struct Range {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  double sum = 0;
  long count = 0;
};

class StateCollector : public ColumnCollector {
 public:
  void Reset() override {
    blocks_ = 0;
    last_ = {};
    ranges_ = {};
  }
  void Put(const StepRecord& record) override {
    ++blocks_;
    for (std::size_t i = 0; i < kEnd.size(); ++i)
      last_[i] = record.Fields[static_cast<std::size_t>(kEnd[i])];
    if (record.Step == 0) return;
    for (std::size_t i = 0; i < kRange.size(); ++i) {
      const BlockField& f = record.Fields[static_cast<std::size_t>(kRange[i])];
      if (!f.applies) continue;
      Range& r = ranges_[i];
      if (f.value < r.min) r.min = f.value;
      if (f.value > r.max) r.max = f.value;
      r.sum += f.value;
      ++r.count;
    }
  }
  void AppendCells(std::vector<std::string>& cells) const override {
    for (const BlockField& f : last_)
      cells.push_back(blocks_ > 0 && f.applies ? ShortestNumber(f.value) : std::string());
    for (const Range& r : ranges_)
      for (double v : {r.min, r.sum / static_cast<double>(r.count), r.max})
        cells.push_back(r.count > 0 ? ShortestNumber(v) : std::string());
  }

 private:
  long blocks_ = 0;
  std::array<BlockField, 8> last_{};
  std::array<Range, 4> ranges_{};
};

class BudgetCollector : public ColumnCollector {
 public:
  void Reset() override { water_.reset(), salt_.reset(); }
  void Put(const StepRecord& record) override {
    if (record.Step == 0) return;  // the initial state has no budget
    const StepBudget budget = ComputeStepBudget(record);
    Raise(water_, MaxWaterDiscrepancyPct(budget));
    Raise(salt_, MaxSaltDiscrepancyPct(budget));
  }
  void AppendCells(std::vector<std::string>& cells) const override {
    for (const auto& v : {water_, salt_}) cells.push_back(v ? ShortestNumber(*v) : std::string());
  }

 private:
  static void Raise(std::optional<double>& most, std::optional<double> v) {
    if (v && (!most || *v > *most)) most = v;
  }
  std::optional<double> water_, salt_;
};

}  // namespace

void BudgetColumnGroup::AppendHeader(std::vector<std::string>& names) const {
  names.push_back("water_discrepancy_max_pct");
  names.push_back("salt_discrepancy_max_pct");
}

std::unique_ptr<ColumnCollector> BudgetColumnGroup::NewCollector() const {
  return std::make_unique<BudgetCollector>();
}

void StateColumns::AppendHeader(std::vector<std::string>& names) const {
  for (std::string_view s : kEndSymbols) names.push_back(std::string(s) + "_end");
  for (std::string_view s : kRangeSymbols)
    for (const char* suffix : {"_min", "_mean", "_max"}) names.push_back(std::string(s) + suffix);
}

std::unique_ptr<ColumnCollector> StateColumns::NewCollector() const {
  return std::make_unique<StateCollector>();
}

std::vector<std::unique_ptr<ColumnGroup>> StandardColumns() {
  std::vector<std::unique_ptr<ColumnGroup>> groups;
  groups.push_back(std::make_unique<StateColumns>());
  groups.push_back(std::make_unique<BudgetColumnGroup>());
  return groups;
}

}  // namespace korvelin::sweep
