#pragma once
// A region run: a sweep whose scenarios are the features of a layer. A
// feature's attributes named like input symbols (as `symbols` writes them)
// set those inputs over the base data set; its other attributes are only
// carried to the output. A feature whose values cannot be a scenario (no
// value, a text that is no number, a fraction for a whole-number input) is
// a rejected feature with its reason, as is one the input checks refuse,
// and the others run.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gis/Features.h"
#include "run/StepSeries.h"
#include "sweep/Scenarios.h"
#include "sweep/Sweep.h"

namespace korvelin::gis {

struct RegionScenarios {
  std::vector<std::string> symbols;  // the attributes that set inputs, in the layer's order
  sweep::ScenarioPlan plan;          // one scenario per feature that can be one
  // Per feature: its scenario's number (from 1), or 0 for a feature that
  // is rejected before any run, with its reason.
  std::vector<std::int64_t> scenarioOf;
  std::vector<std::string> rejection;
  std::int64_t Rejected() const;
};

// The scenarios of the features of `layer`; nothing, with `error`, when
// the layer has no features. `rejectedBefore` (one reason a feature, empty
// for none) rejects features for reasons found elsewhere (their series).
std::optional<RegionScenarios> PlanRegion(const FeatureLayer& layer, std::string& error,
                                          const std::vector<std::string>& rejectedBefore = {});

// --series-by ATTRIBUTE=DIR: each feature's step series is the file
// DIR/VALUE.csv, VALUE the feature's ATTRIBUTE as it stands (a number
// written as an input is typed: 12, 0.5).
struct SeriesBy {
  std::string attribute;
  std::string folder;
};
// The file of each feature's series, or empty with the reason in `why`
// (one per feature).
std::vector<std::string> SeriesFilesBy(const FeatureLayer& layer, const SeriesBy& by,
                                       std::vector<std::string>& why, std::string& error);
// Gives scenario n the series `series[n - 1]` (read from `names[n - 1]`),
// checked before its first step as AttachSeries checks the one series of a
// sweep; the files' names and texts (`texts`, by name) become part of the
// sweep's identity.
void AttachSeriesByScenario(sweep::SweepSetup& setup, std::vector<std::shared_ptr<const StepSeries>> series,
                            std::vector<std::string> names, const std::map<std::string, std::string>& texts);

// The sweep's columns that the output layer gains (the scenario's number
// and the echo of the inputs left out: the feature and its attributes are
// both), with their kinds: the texts sweep, balances, status and message,
// the whole number steps, and every result column a real.
std::vector<NewColumn> RegionColumns(const std::vector<std::string>& sweepHeader,
                                     const std::vector<std::string>& symbols);

// An attribute of the layer whose name a result column takes (GIS files
// compare names without regard to case), or empty.
std::string ClashingAttribute(const FeatureLayer& layer, const std::vector<NewColumn>& columns);

// Every feature's cells of `columns`: a feature that ran gets its sweep
// row (`sweepTable`, the header and one row per scenario in scenario
// order), a rejected one the sweep's id, status "rejected", 0 steps and its
// reason, and no results. False with `error` when the table is not the
// sweep's. A shard's table (`shard`) holds the scenarios of that shard:
// the fields it ran, and the rejected fields whose place in the layer
// (from 1) the shard takes as it takes scenario numbers, are marked in
// `inShard`; each field is in one shard.
bool JoinRegionResults(const RegionScenarios& scenarios, const std::vector<NewColumn>& columns,
                       const std::string& sweepTable, const std::string& sweepId, bool closed,
                       std::vector<std::vector<Cell>>& values, std::string& error, const sweep::Shard& shard = {},
                       std::vector<bool>* inShard = nullptr);

}  // namespace korvelin::gis
