#pragma once
// The calibration studies' cases: the manual's daily year on the closed
// balances, observed every few steps with noise of known size.
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Support.h"
#include "calibrate/Calibrate.h"

namespace korvelin::calibrate::study {

inline sweep::BaseData Example() {
  const std::string path = std::string(KORVELIN_SOURCE_DIR) + "/examples/calibration/daily.inp";
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  sweep::BaseData data = sweep::ReadBaseData(text, path);
  data.model.balances = Balances::kClosed;
  return data;
}

// The quantities at every `every`-th step of the run with `truth`, plus
// normal noise of the standard deviations `sd` (absolute).
inline Observations Weekly(const sweep::BaseData& data, const std::vector<Parameter>& fit, const std::vector<double>& truth,
                    const std::vector<std::string>& quantities, const std::vector<double>& sd, int every,
                    std::uint64_t seed) {
  Observations probe;
  probe.quantities = quantities;
  probe.points.push_back({0, 0, 0, 0});
  ObservedModel model(data, fit, probe, 1);
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal;
  Observations out;
  out.quantities = quantities;
  std::vector<std::vector<double>> lines;
  for (const std::string& q : quantities) lines.push_back(model.Line(truth, q));
  for (std::size_t t = every; t <= lines[0].size(); t += static_cast<std::size_t>(every))
    for (std::size_t q = 0; q < quantities.size(); ++q)
      out.points.push_back({static_cast<int>(t), static_cast<int>(q), lines[q][t - 1] + sd[q] * normal(random), 0});
  return out;
}

inline const std::vector<std::string> kQuantities = {"Dw", "CrA", "Cqf", "Gd"};
inline const std::vector<double> kNoise = {0.005, 0.1, 0.05, 0.00005};
inline const std::vector<std::string> kFit = {"Flr=0.4:1.0", "Flx=0.5:1.0", "QH1=0.001:0.004", "Go=0.0:0.01"};
// Other truths than the example's observations were made with.
inline const std::vector<double> kTruth = {0.70, 0.82, 0.0024, 0.0036};

}  // namespace korvelin::calibrate::study
