// A calibration's answers do not hang on the seed, and a noise-free
// monthly decade is found again: the studies of the calibration that run
// in a moment (the heavy ones are tests/verification, label `large`).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "Study.h"

namespace korvelin::calibrate {
namespace {

using namespace study;

TEST(CalibrationStudy, FiveSeedsGiveObjectivesWithinAPercentAndOverlappingIntervals) {
  const sweep::BaseData data = Example();
  CalibrationSettings settings;
  settings.fit = testing::Fit(kFit);
  settings.threads = 2;
  // The given errors: the objective does not move with the estimates.
  for (std::size_t q = 0; q < kQuantities.size(); ++q) settings.sigmas[kQuantities[q]] = kNoise[q];
  const Observations obs = Weekly(data, settings.fit, kTruth, kQuantities, kNoise, 7, 7);
  AnalysisFeedback none;
  std::vector<CalibrationResult> runs;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    settings.seed = seed;
    runs.push_back(Calibrate(data, obs, settings, none));
  }
  for (const CalibrationResult& r : runs) {
    std::printf("objective %.10g\n", r.objective);
    EXPECT_NEAR(r.objective, runs[0].objective, 0.01 * runs[0].objective);
    for (std::size_t j = 0; j < kTruth.size(); ++j)
      for (const CalibrationResult& other : runs)
        EXPECT_TRUE(r.parameters[j].lower <= other.parameters[j].upper && other.parameters[j].lower <= r.parameters[j].upper)
            << r.parameters[j].symbol;
  }
}

TEST(CalibrationStudy, ANoiseFreeMonthlyDecadeComesBackToItsTruth) {
  auto data = testing::MakeBase(false, true);
  data.model.balances = Balances::kClosed;
  data.base.Ntst = 120;
  CalibrationSettings settings;
  settings.fit = testing::Fit({"Flr=0.4:1.0", "Flx=0.5:1.0", "QH1=0.001:0.004", "Go=0.0:0.2"});
  settings.threads = 2;
  const std::vector<double> truth = {0.66, 0.77, 0.0025, 0.07};
  const Observations obs = Weekly(data, settings.fit, truth, {"Dw", "CrA", "Cqf", "Gd"}, {0, 0, 0, 0}, 1, 0);
  AnalysisFeedback none;
  const CalibrationResult r = Calibrate(data, obs, settings, none);
  for (std::size_t j = 0; j < truth.size(); ++j) {
    const Parameter& p = settings.fit[j];
    std::printf("%s %.10g (truth %.10g, %.4f %% of the range off)\n", p.input->symbol.data(), r.parameters[j].best,
                truth[j], 100 * std::abs(r.parameters[j].best - truth[j]) / (p.high - p.low));
    EXPECT_NEAR(r.parameters[j].best, truth[j], 0.005 * (p.high - p.low)) << p.input->symbol;
  }
}

}  // namespace
}  // namespace korvelin::calibrate
