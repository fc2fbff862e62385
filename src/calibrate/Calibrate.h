#pragma once
// Calibration: the inputs named are fitted within their bounds so that the
// simulated quantities follow the observed ones. The objective is the sum
// of squared weighted residuals, each residual (simulated - observed)
// divided by the observed standard deviation of its quantity (so that
// metres and dS/m weigh alike) and multiplied by the quantity's weight.
//
// The search, `both` by default: a global search over the whole box (a
// scrambled Sobol sample of the box, then NLopt's BOBYQA from the best
// sample points, each search on its own worker thread), then a
// Levenberg-Marquardt refinement (Eigen) from its best point whose
// Jacobians run in parallel. At the optimum, a Jacobian by central
// differences gives the covariance of the estimates, their 95 % confidence
// bounds and their correlations. Every evaluation is recorded. The result
// depends on the seed only, never on the number of threads.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calibrate/AnalysisFeedback.h"
#include "calibrate/Observations.h"
#include "calibrate/Parameters.h"
#include "sweep/RunPool.h"

namespace korvelin::calibrate {

enum class Method { kGlobal, kLocal, kBoth };

struct CalibrationSettings {
  std::vector<Parameter> fit;
  std::map<std::string, double> weights;  // per quantity; 1 where none given
  Method method = Method::kBoth;
  std::int64_t evaluations = 2000;  // the most model runs of the search
  int threads = 1;
  std::uint64_t seed = 1;
};

struct Evaluation {
  std::int64_t number = 0;  // from 1, in the order of the record
  std::string stage;        // "start", "global", "local", "lm", "jacobian"
  std::vector<double> values;
  double objective = 0;     // infinite where the run did not give every observed value
  std::string status;       // "ok", or why the run gave no full set of values
};

struct ParameterEstimate {
  std::string symbol;
  double start = 0;   // the base data set's value
  double best = 0;
  double lower = 0;   // 95 % confidence bounds (NaN when the Jacobian cannot give them)
  double upper = 0;
  double standardError = 0;
  bool atBound = false;  // the best value lies on one of the bounds
};

struct QuantityFit {
  std::string quantity;
  int n = 0;
  double rmse = 0, bias = 0, nse = 0, kge = 0, r2 = 0;
  double scale = 1;   // the observed standard deviation the residuals are divided by
  double weight = 1;
};

struct Residual {
  int step = 0;
  std::string date;      // YYYY-MM-DD in a dated run, else empty
  std::string quantity;
  double observed = 0;
  double simulated = 0;  // NaN: not applicable, or the run did not get there
  double weighted = 0;
};

struct CalibrationResult {
  std::vector<ParameterEstimate> parameters;
  std::vector<std::vector<double>> correlation;  // parameters x parameters (NaN when not estimable)
  std::vector<QuantityFit> fits;
  std::vector<Evaluation> evaluations;
  std::vector<Residual> residuals;
  double objective = 0;  // at the best values
  int observations = 0;  // n
  bool cancelled = false;
  std::string note;      // what the confidence bounds rest on, or why they are missing
};

// Refuses before any run: a weight of a quantity not observed, a weight
// that is not a positive number. Empty when all is well.
std::string CheckSettings(const CalibrationSettings& settings, const Observations& observations);

// Runs the calibration. `feedback` hears now and then (Searching) the
// evaluations done and the best objective. When it is cancelled the search
// stops after the evaluations in progress and the result holds the best
// values found so far (`cancelled` set).
CalibrationResult Calibrate(const sweep::BaseData& data, const Observations& observations,
                            const CalibrationSettings& settings, AnalysisFeedback& feedback);

// Fit statistics of simulated against observed values (pairs with a NaN
// left out).
QuantityFit FitStatistics(const std::vector<double>& observed, const std::vector<double>& simulated);

}  // namespace korvelin::calibrate
