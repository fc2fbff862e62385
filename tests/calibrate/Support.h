#pragma once
// Data sets and observations made by the program itself, for the
// calibration and sensitivity tests.
#include <random>
#include <string>
#include <vector>

#include "calibrate/Model.h"
#include "calibrate/Observations.h"
#include "calibrate/Parameters.h"
#include "data/DataMod.h"
#include "data/DataRules.h"
#include "data/InputDefaults.h"
#include "data/InputFileText.h"
#include "sweep/RunPool.h"

namespace korvelin::calibrate::testing {

// The Input page's defaults (monthly, with drains), or a daily year of them,
// with or without drains, as the program reads them from their input file.
inline sweep::BaseData MakeBase(bool daily, bool drains) {
  TDataMod d;
  SetInputDefaults(d);
  d.NS = 1;
  if (daily) {
    d.Tstep = "Day";
    d.Ntst = 365;
    for (auto* x : {&d.IaA, &d.IaB, &d.Pp, &d.EpA, &d.EpB, &d.EpU, &d.Go, &d.Gw, &d.Lc})
      (*x)[1] = (*x)[1] / 30;
  }
  d.Kd = drains ? 1 : 0;
  SetNotApplicable(d);
  return sweep::ReadBaseData(InputFileText(d), daily ? "daily.inp" : "monthly.inp");
}

inline std::vector<Parameter> Fit(const std::vector<std::string>& specs) {
  std::string error;
  auto p = ParseParameters(specs, "--fit", false, error);
  if (!p) throw std::runtime_error(error);
  return *p;
}

// The quantities at every computed step of the run with `values`, in full
// precision, plus normal noise of `noise` standard deviations of each
// quantity's own spread.
inline Observations Observe(const sweep::BaseData& data, const std::vector<Parameter>& fit,
                            const std::vector<double>& values, const std::vector<std::string>& quantities,
                            double noise = 0, std::uint64_t seed = 0) {
  Observations obs;
  obs.quantities = quantities;
  obs.points.push_back({0, 0, 0, 0});  // a placeholder so that the model runs every step
  ObservedModel model(data, fit, obs, 1);
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal;
  Observations out;
  out.quantities = quantities;
  for (std::size_t q = 0; q < quantities.size(); ++q) {
    const std::vector<double> line = model.Line(values, quantities[q]);
    double mean = 0, ss = 0;
    for (double v : line) mean += v;
    mean /= static_cast<double>(line.size());
    for (double v : line) ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / static_cast<double>(line.size() - 1));
    for (std::size_t i = 0; i < line.size(); ++i)
      out.points.push_back({static_cast<int>(i) + 1, static_cast<int>(q), line[i] + noise * sd * normal(random), 0});
  }
  return out;
}

}  // namespace korvelin::calibrate::testing
