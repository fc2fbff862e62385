// Calibration: the program's own runs from known inputs are recovered, the
// confidence bounds cover the truth as often as they say, the result does
// not depend on the number of threads, and a stop keeps the best so far.
#include <gtest/gtest.h>

#include <cmath>

#include "Support.h"
#include "calibrate/Calibrate.h"
#include "calibrate/Report.h"

namespace korvelin::calibrate {
namespace {

using testing::Fit;
using testing::MakeBase;
using testing::Observe;

struct RecoveryCase {
  const char* name;
  bool daily, drains;
  std::vector<std::string> fit;
  std::vector<double> truth;
  std::vector<std::string> observed;
  std::int64_t evaluations;
};

// The case by its name in test listings (not as the bytes of the struct).
void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }

class Recovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(Recovery, NoiseFreeObservationsGiveTheTrueInputsBack) {
  const RecoveryCase& c = GetParam();
  const auto data = MakeBase(c.daily, c.drains);
  CalibrationSettings settings;
  settings.fit = Fit(c.fit);
  settings.evaluations = c.evaluations;
  settings.threads = 2;
  const Observations obs = Observe(data, settings.fit, c.truth, c.observed);
  AnalysisFeedback none;
  const CalibrationResult r = Calibrate(data, obs, settings, none);
  ASSERT_EQ(r.parameters.size(), c.truth.size());
  for (std::size_t j = 0; j < c.truth.size(); ++j) {
    const Parameter& p = settings.fit[j];
    EXPECT_NEAR(r.parameters[j].best, c.truth[j], 0.01 * (p.high - p.low)) << r.parameters[j].symbol;
    EXPECT_NE(r.parameters[j].start, r.parameters[j].best);
  }
  // The floor: the residuals left are the water-table iteration's millimetre.
  EXPECT_LT(r.objective, 1e-3 * static_cast<double>(obs.points.size()));
  EXPECT_FALSE(r.cancelled);
  EXPECT_LE(static_cast<std::int64_t>(r.evaluations.size()), c.evaluations + 2 * static_cast<std::int64_t>(c.truth.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Recovery,
    ::testing::Values(
        RecoveryCase{"MonthlyDrains", false, true, {"Flr=0.4:1.0", "Flx=0.5:1.0", "QH1=0.001:0.004", "Go=0.0:0.2"},
                     {0.65, 0.72, 0.0027, 0.13}, {"Dw", "CrA", "Cqf", "Gd"}, 1500},
        RecoveryCase{"DailyDrainsFive", true, true, {"Flr=0.4:1.0", "Flx=0.5:1.0", "Flq=0.5:1.0", "QH1=0.001:0.004", "Go=0.0:0.01"},
                     {0.65, 0.72, 0.83, 0.0027, 0.004}, {"Dw", "CrA", "Cxa", "Cqf", "Gd"}, 3000},
        RecoveryCase{"DailyNoDrains", true, false, {"Flr=0.4:1.0", "Flx=0.5:1.0", "Go=0.0:0.01"},
                     {0.66, 0.74, 0.0045}, {"Dw", "CrA", "Cqf"}, 600},
        RecoveryCase{"MonthlyNoDrains", false, false, {"Flr=0.4:1.0", "Flx=0.5:1.0", "Go=0.0:0.2"},
                     {0.62, 0.71, 0.06}, {"Dw", "CrA", "Cqf"}, 800},
        RecoveryCase{"DailyDrains", true, true, {"Flr=0.4:1.0", "Flq=0.5:1.0", "QH1=0.001:0.004"},
                     {0.66, 0.83, 0.0031}, {"Dw", "CrA", "Cqf"}, 600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calibrate, NinetyFivePercentBoundsCoverTheTruthOverNoisyReplicates) {
  const auto data = MakeBase(false, true);
  CalibrationSettings settings;
  settings.fit = Fit({"Flr=0.4:1.0", "Flq=0.5:1.0", "Go=0.0:0.2"});
  settings.evaluations = 200;
  settings.method = Method::kLocal;
  settings.threads = 2;
  const std::vector<double> truth = {0.65, 0.83, 0.13};
  AnalysisFeedback none;
  int covered = 0, cases = 0;
  constexpr int kReplicates = 50;
  for (int rep = 0; rep < kReplicates; ++rep) {
    const Observations obs = Observe(data, settings.fit, truth, {"CrA", "Cqf", "Dw"}, 0.05, 1000 + rep);
    const CalibrationResult r = Calibrate(data, obs, settings, none);
    for (std::size_t j = 0; j < truth.size(); ++j) {
      ASSERT_TRUE(std::isfinite(r.parameters[j].lower)) << r.note;
      ++cases;
      covered += r.parameters[j].lower <= truth[j] && truth[j] <= r.parameters[j].upper;
    }
  }
  const double coverage = static_cast<double>(covered) / cases;
  RecordProperty("coverage", std::to_string(coverage));
  std::printf("coverage of the 95 %% bounds over %d replicates: %d of %d (%.1f %%)\n", kReplicates, covered, cases,
              100 * coverage);
  EXPECT_GE(coverage, 0.85);
  EXPECT_LE(coverage, 1.0);
}

TEST(Calibrate, TheSameSeedGivesTheSameReportForAnyNumberOfThreads) {
  const auto data = MakeBase(false, true);
  CalibrationSettings settings;
  settings.fit = Fit({"Flr=0.4:1.0", "Flx=0.5:1.0", "QH1=0.001:0.004"});
  settings.evaluations = 400;
  settings.seed = 7;
  const Observations obs = Observe(data, settings.fit, {0.6, 0.7, 0.003}, {"Dw", "CrA", "Cqf"}, 0.05, 3);
  AnalysisFeedback none;
  std::string first;
  for (int threads : {1, 2, 8}) {
    settings.threads = threads;
    const CalibrationResult r = Calibrate(data, obs, settings, none);
    const std::string report = ParametersCsv(r) + CorrelationCsv(r) + FitCsv(r) + EvaluationsCsv(r) + ResidualsCsv(r);
    if (first.empty()) first = report;
    else EXPECT_EQ(report, first) << threads << " threads";
  }
  settings.seed = 8;
  const CalibrationResult other = Calibrate(data, obs, settings, none);
  EXPECT_NE(EvaluationsCsv(other), first.substr(first.find("evaluation,stage")));
}

TEST(Calibrate, AStopKeepsTheBestSoFar) {
  const auto data = MakeBase(false, true);
  CalibrationSettings settings;
  settings.fit = Fit({"Flr=0.4:1.0", "Go=0.0:0.2"});
  settings.evaluations = 100000;
  settings.threads = 2;
  const Observations obs = Observe(data, settings.fit, {0.6, 0.12}, {"CrA", "Dw"});
  // The front stops the search once it has heard of 50 evaluations.
  struct StopAt50 : AnalysisFeedback {
    std::int64_t seen = 0;
    void Searching(const CalibrationProgress& p) override {
      seen = p.evaluations;
      if (p.evaluations >= 50) Cancel();
    }
  } stop;
  const CalibrationResult r = Calibrate(data, obs, settings, stop);
  const std::int64_t seen = stop.seen;
  EXPECT_TRUE(r.cancelled);
  EXPECT_GE(seen, 50);
  EXPECT_LT(static_cast<std::int64_t>(r.evaluations.size()), 100000);
  double best = INFINITY;
  for (const Evaluation& e : r.evaluations) best = std::min(best, e.objective);
  EXPECT_EQ(r.objective, best);
  EXPECT_TRUE(std::isnan(r.parameters[0].lower));
}

TEST(FitStatistics, WorkedByHand) {
  // o = 1 2 3 4, s = 2 2 4 4: errors 1 0 1 0.
  const QuantityFit f = FitStatistics({1, 2, 3, 4}, {2, 2, 4, 4});
  EXPECT_EQ(f.n, 4);
  EXPECT_DOUBLE_EQ(f.rmse, std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(f.bias, 0.5);
  EXPECT_DOUBLE_EQ(f.nse, 1 - 2.0 / 5.0);  // sum of squares of o about 2.5: 5
  // r = 4 / sqrt(5 * 4), alpha = sqrt(4 / 5), beta = 3 / 2.5
  const double r = 4 / std::sqrt(20.0);
  EXPECT_DOUBLE_EQ(f.r2, r * r);
  EXPECT_NEAR(f.kge, 1 - std::sqrt(std::pow(r - 1, 2) + std::pow(std::sqrt(0.8) - 1, 2) + std::pow(1.2 - 1, 2)), 1e-15);
  // A pair with a value missing is left out.
  EXPECT_EQ(FitStatistics({1, 2, NAN}, {1, NAN, 3}).n, 1);
}

}  // namespace
}  // namespace korvelin::calibrate
