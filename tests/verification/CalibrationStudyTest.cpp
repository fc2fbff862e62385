// How far a calibration's answers can be trusted, measured on the program's
// own runs: the 95 % intervals over noisy replicates of a daily year, and
// the time of a six-input calibration of three daily years. Heavy: these
// tests carry the ctest label `large` (ctest --preset large runs them).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "../calibrate/Study.h"

namespace korvelin::calibrate {
namespace {

using namespace study;

TEST(CalibrationStudy, NinetyFivePercentIntervalsHoldTheTruthOverNoisyReplicatesOfADailyYear) {
  const sweep::BaseData data = Example();
  CalibrationSettings settings;
  settings.fit = testing::Fit(kFit);
  settings.threads = 2;
  constexpr int kReplicates = 40;
  std::vector<int> held(kTruth.size(), 0);
  AnalysisFeedback none;
  for (int rep = 0; rep < kReplicates; ++rep) {
    const Observations obs = Weekly(data, settings.fit, kTruth, kQuantities, kNoise, 7, 100 + rep);
    const CalibrationResult r = Calibrate(data, obs, settings, none);
    for (std::size_t j = 0; j < kTruth.size(); ++j)
      held[j] += r.parameters[j].lower <= kTruth[j] && kTruth[j] <= r.parameters[j].upper;
  }
  for (std::size_t j = 0; j < kTruth.size(); ++j) {
    const double share = static_cast<double>(held[j]) / kReplicates;
    std::printf("%s: the 95 %% interval held the truth in %d of %d replicates (%.1f %%)\n",
                settings.fit[j].input->symbol.data(), held[j], kReplicates, 100 * share);
    RecordProperty(std::string(settings.fit[j].input->symbol), std::to_string(share));
    EXPECT_GE(share, 0.85) << settings.fit[j].input->symbol;
  }
}

TEST(CalibrationStudy, SixInputsOfThreeDailyYearsWithinFiveSecondsOnTwoThreads) {
  sweep::BaseData data = Example();
  data.steps = 3 * 365;
  CalibrationSettings settings;
  settings.fit = testing::Fit({"Flr=0.4:1.0", "Flx=0.5:1.0", "Flq=0.5:1.0", "QH1=0.001:0.004", "Go=0.0:0.01",
                               "Dw0=0.5:1.5"});
  settings.threads = 2;
  const std::vector<double> truth = {0.70, 0.82, 0.9, 0.0024, 0.0036, 0.9};
  const Observations obs = Weekly(data, settings.fit, truth, kQuantities, kNoise, 7, 3);
  AnalysisFeedback none;
  const auto started = std::chrono::steady_clock::now();
  const CalibrationResult r = Calibrate(data, obs, settings, none);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%zu evaluations in %.2f s\n", r.evaluations.size(), seconds);
  EXPECT_LT(seconds, 5.0);
  EXPECT_FALSE(r.cancelled);
}

}  // namespace
}  // namespace korvelin::calibrate
