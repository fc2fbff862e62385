#include "calibrate/Calibrate.h"
#include "platform/Csv.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>

#include <Eigen/Dense>
#include <boost/math/distributions/students_t.hpp>
#include <boost/random/sobol.hpp>
#include <nlopt.hpp>
#include <unsupported/Eigen/LevenbergMarquardt>

#include "calibrate/Model.h"
#include "calibrate/Sampling.h"

namespace korvelin::calibrate {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The residual of an observed value the run did not give (it stopped
// before, or the quantity does not apply): a wall a thousand standard
// deviations high, finite so that the searches can step back from it.
constexpr double kMissingResidual = 1000;
// Finite-difference steps, as fractions of the box: the water-table
// iteration settles to a millimetre, so a much smaller step would measure
// that iteration rather than the model's response. The refinement's steps
// are larger still: its Jacobians only steer, and a step of a percent
// keeps it from stalling in the ripples the iteration leaves.
constexpr double kJacobianStep = 1e-3;
constexpr double kLmStep = 1e-2;
// The local searches of the global stage.
constexpr int kMaxStarts = 8;
constexpr std::int64_t kMaxSample = 4096;

std::string StatusText(const Simulation& s) {
  switch (s.status) {
    case RunStatus::kOk: return "ok";
    case RunStatus::kCancelled: return "cancelled";
    default: return s.message;
  }
}

double Clamp01(double u) { return std::min(1.0, std::max(0.0, u)); }

class Search {
 public:
  Search(const sweep::BaseData& data, const Observations& obs, const CalibrationSettings& settings,
         AnalysisFeedback& feedback)
      : obs_(obs), settings_(settings), feedback_(feedback),
        threads_(std::max(1, settings.threads)),
        model_(data, settings.fit, obs, threads_), pool_(threads_), p_(settings.fit.size()) {
    // Each quantity's residuals divided by its observed standard deviation, times its weight.
    for (std::size_t q = 0; q < obs.quantities.size(); ++q) {
      std::vector<double> v;
      for (const Observation* o : obs.Of(static_cast<int>(q))) v.push_back(o->value);
      double scale = 1;
      if (v.size() > 1) {
        const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
        double ss = 0;
        for (double x : v) ss += (x - mean) * (x - mean);
        const double sd = std::sqrt(ss / static_cast<double>(v.size() - 1));
        if (sd > 0) scale = sd;
      }
      const auto w = settings.weights.find(obs.quantities[q]);
      scales_.push_back(scale);
      weights_.push_back(w == settings.weights.end() ? 1.0 : w->second);
    }
    for (const Observation& o : obs.points)
      factor_.push_back(weights_[static_cast<std::size_t>(o.quantity)] / scales_[static_cast<std::size_t>(o.quantity)]);
  }

  std::size_t size() const { return p_; }
  std::size_t points() const { return obs_.points.size(); }
  const std::vector<double>& scales() const { return scales_; }
  const std::vector<double>& weights() const { return weights_; }
  ObservedModel& model() { return model_; }
  bool cancelled() const { return feedback_.Cancelled(); }
  std::int64_t used() const { return used_.load(); }

  Eigen::VectorXd Residuals(const Simulation& s) const {
    Eigen::VectorXd r(static_cast<Eigen::Index>(points()));
    for (std::size_t i = 0; i < points(); ++i) {
      const double sim = s.values.empty() ? kNaN : s.values[i];
      r[static_cast<Eigen::Index>(i)] =
          std::isfinite(sim) ? (sim - obs_.points[i].value) * factor_[i] : kMissingResidual;
    }
    return r;
  }

  // Evaluates points of the unit cube as one batch on the pool; results and
  // record in the points' order.
  std::vector<Simulation> Batch(const std::vector<std::vector<double>>& us, const char* stage,
                                std::vector<double>* objectives = nullptr) {
    std::vector<std::vector<double>> values;
    for (const auto& u : us) values.push_back(ValuesAt(settings_.fit, u));
    std::vector<Simulation> sims(us.size());
    for (Simulation& s : sims) s.status = RunStatus::kCancelled;
    pool_.ForEach(
        static_cast<std::int64_t>(us.size()),
        [&](std::int64_t i, int worker) {
          auto& s = sims[static_cast<std::size_t>(i)];
          s = model_.Evaluate(values[static_cast<std::size_t>(i)], worker, &feedback_);
          if (s.status != RunStatus::kCancelled) Note(Residuals(s).squaredNorm());
        },
        &feedback_, [&] { Report(stage); });
    if (objectives) objectives->clear();
    for (std::size_t i = 0; i < us.size(); ++i) {
      if (sims[i].status == RunStatus::kCancelled) continue;
      const double f = Residuals(sims[i]).squaredNorm();
      if (objectives) objectives->push_back(f);
      record_.push_back({0, stage, values[i], f, StatusText(sims[i])});
    }
    Report(stage);
    return sims;
  }

  // One evaluation inside a task already running on `worker`.
  double One(const std::vector<double>& u, int worker, std::vector<Evaluation>& into, const char* stage) {
    const std::vector<double> values = ValuesAt(settings_.fit, u);
    const Simulation s = model_.Evaluate(values, worker, &feedback_);
    if (s.status == RunStatus::kCancelled) return kNaN;
    const double f = Residuals(s).squaredNorm();
    Note(f);
    into.push_back({0, stage, values, f, StatusText(s)});
    return f;
  }

  void Append(std::vector<Evaluation>& more) {
    for (Evaluation& e : more) record_.push_back(std::move(e));
    more.clear();
  }

  // The best evaluation of the record so far (the first of equals), as a point of the unit cube.
  const Evaluation* Best() const {
    const Evaluation* best = nullptr;
    for (const Evaluation& e : record_)
      if (!best || e.objective < best->objective) best = &e;
    return best;
  }
  std::vector<double> UnitOf(const std::vector<double>& values) const {
    std::vector<double> u(p_);
    for (std::size_t j = 0; j < p_; ++j) u[j] = Clamp01(settings_.fit[j].UnitOf(values[j]));
    return u;
  }

  sweep::RunPool& pool() { return pool_; }
  std::vector<Evaluation>& record() { return record_; }

  void Report(const char* stage) {
    CalibrationProgress p;
    p.evaluations = used_.load();
    p.budget = settings_.evaluations;
    {
      std::lock_guard lock(bestMutex_);
      p.best = best_;
    }
    p.stage = stage;
    feedback_.Searching(p);
  }

 private:
  void Note(double f) {
    used_.fetch_add(1);
    std::lock_guard lock(bestMutex_);
    if (f < best_) best_ = f;
  }

  const Observations& obs_;
  const CalibrationSettings& settings_;
  AnalysisFeedback& feedback_;
  int threads_;
  ObservedModel model_;
  sweep::RunPool pool_;
  std::size_t p_;
  std::vector<double> scales_, weights_, factor_;
  std::vector<Evaluation> record_;
  std::atomic<std::int64_t> used_{0};
  std::mutex bestMutex_;
  double best_ = std::numeric_limits<double>::infinity();
};

// The global stage: a scrambled Sobol sample of the box (the start point
// first), then BOBYQA from the best sample points, each on a worker.
void GlobalSearch(Search& s, const std::vector<double>& start, std::int64_t budget, std::uint64_t seed) {
  const std::size_t p = s.size();
  // A quarter of the budget samples the box, up to a sample a few thousand
  // points strong; the local searches end by themselves when they converge.
  const auto minimum = static_cast<std::int64_t>(4 * p + 4);
  const std::int64_t sample = std::min(budget, std::max(minimum, std::min<std::int64_t>(budget / 4, kMaxSample)));
  std::vector<std::vector<double>> us = {start};
  for (const auto& u : SobolPoints(p, static_cast<std::size_t>(std::max<std::int64_t>(sample - 1, 0)), seed)) us.push_back(u);
  std::vector<double> f;
  s.Batch(us, "global", &f);
  if (s.cancelled()) return;

  // Rounds of BOBYQA searches from the best sample points not yet started
  // from, a round's searches side by side on the workers, until the budget
  // is spent or the sample is used up: a search that converges early
  // leaves its share to the next round. BOBYQA builds its first model from
  // 2p + 1 points.
  std::vector<std::size_t> order(f.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f[a] < f[b]; });
  const auto least = static_cast<std::int64_t>(2 * p + 4);
  std::size_t next = 0;
  std::int64_t left = budget - static_cast<std::int64_t>(us.size());
  while (!s.cancelled() && next < order.size()) {
    const int starts = static_cast<int>(std::min<std::int64_t>({kMaxStarts, left / least,
                                                                static_cast<std::int64_t>(order.size() - next)}));
    if (starts < 1) break;
    const std::int64_t each = left / starts;
    std::vector<std::vector<Evaluation>> found(static_cast<std::size_t>(starts));
    s.pool().ForEach(
        starts,
        [&](std::int64_t k, int worker) {
          auto& into = found[static_cast<std::size_t>(k)];
          nlopt::opt opt(nlopt::LN_BOBYQA, static_cast<unsigned>(p));
          opt.set_lower_bounds(std::vector<double>(p, 0.0));
          opt.set_upper_bounds(std::vector<double>(p, 1.0));
          opt.set_maxeval(static_cast<int>(each));
          opt.set_xtol_abs(1e-7);
          opt.set_initial_step(0.1);
          struct Context {
            Search* s;
            int worker;
            std::vector<Evaluation>* into;
            nlopt::opt* opt;
          } context{&s, worker, &into, &opt};
          opt.set_min_objective(
              [](unsigned n, const double* x, double*, void* data) {
                auto* c = static_cast<Context*>(data);
                if (c->s->cancelled()) c->opt->force_stop();
                const double f = c->s->One(std::vector<double>(x, x + n), c->worker, *c->into, "global");
                return std::isnan(f) ? std::numeric_limits<double>::max() : f;
              },
              &context);
          std::vector<double> x = us[order[next + static_cast<std::size_t>(k)]];
          for (double& v : x) v = Clamp01(v);
          double value = 0;
          try {
            opt.optimize(x, value);
          } catch (const std::exception&) {
            // A stop forced, or round-off: the record holds what the search found.
          }
        },
        nullptr, [&] { s.Report("global"); });
    next += static_cast<std::size_t>(starts);
    for (auto& e : found) {
      left -= static_cast<std::int64_t>(e.size());
      s.Append(e);
    }
  }
}

// The least-squares refinement in unbounded coordinates t, u = (sin t + 1) / 2,
// so that the steps of Levenberg-Marquardt stay inside the box.
struct LmFunctor : Eigen::DenseFunctor<double> {
  LmFunctor(Search& s, std::int64_t budget)
      : Eigen::DenseFunctor<double>(static_cast<int>(s.size()), static_cast<int>(s.points())), s(s),
        budget(budget) {}

  static std::vector<double> Unit(const Eigen::VectorXd& t) {
    std::vector<double> u(static_cast<std::size_t>(t.size()));
    for (Eigen::Index j = 0; j < t.size(); ++j) u[static_cast<std::size_t>(j)] = Clamp01((std::sin(t[j]) + 1) / 2);
    return u;
  }

  bool Spent(std::int64_t more) const { return s.cancelled() || s.used() + more > budget; }

  int operator()(const Eigen::VectorXd& t, Eigen::VectorXd& r) {
    if (Spent(1)) return -1;
    const auto sims = s.Batch({Unit(t)}, "lm");
    if (sims[0].status == RunStatus::kCancelled) return -1;
    r = s.Residuals(sims[0]);
    lastT = t;
    lastR = r;
    return 0;
  }

  int df(const Eigen::VectorXd& t, Eigen::MatrixXd& J) {
    const bool haveBase = lastT.size() == t.size() && lastT == t;
    const auto p = static_cast<std::size_t>(t.size());
    if (Spent(static_cast<std::int64_t>(p + (haveBase ? 0 : 1)))) return -1;
    std::vector<std::vector<double>> us;
    std::vector<double> steps(p);
    for (std::size_t j = 0; j < p; ++j) {
      Eigen::VectorXd moved = t;
      const auto jj = static_cast<Eigen::Index>(j);
      steps[j] = kLmStep * std::max(1.0, std::abs(t[jj]));
      moved[jj] += steps[j];
      us.push_back(Unit(moved));
    }
    if (!haveBase) us.push_back(Unit(t));
    const auto sims = s.Batch(us, "jacobian");
    for (const auto& sim : sims)
      if (sim.status == RunStatus::kCancelled) return -1;
    const Eigen::VectorXd base = haveBase ? lastR : s.Residuals(sims[p]);
    J.resize(static_cast<Eigen::Index>(s.points()), static_cast<Eigen::Index>(p));
    for (std::size_t j = 0; j < p; ++j)
      J.col(static_cast<Eigen::Index>(j)) = (s.Residuals(sims[j]) - base) / steps[j];
    return 0;
  }

  Search& s;
  std::int64_t budget;
  Eigen::VectorXd lastT, lastR;
};

void Refine(Search& s, const std::vector<double>& from, std::int64_t budget) {
  const std::size_t p = s.size();
  if (s.points() < p) return;  // fewer observations than parameters: no least squares
  Eigen::VectorXd t(static_cast<Eigen::Index>(p));
  for (std::size_t j = 0; j < p; ++j) {
    // At a bound sin t has no slope: start just inside.
    const double u = std::min(0.99, std::max(0.01, from[j]));
    t[static_cast<Eigen::Index>(j)] = std::asin(2 * u - 1);
  }
  LmFunctor functor(s, budget);
  Eigen::LevenbergMarquardt<LmFunctor> lm(functor);
  lm.setMaxfev(static_cast<Eigen::Index>(std::max<std::int64_t>(1, budget)));
  lm.setXtol(1e-10);
  lm.setFtol(1e-12);
  lm.minimize(t);
}

// The Jacobian of the weighted residuals with respect to the inputs' own
// units at the optimum, by central differences (one-sided at a bound).
bool Covariance(Search& s, const CalibrationSettings& settings, const std::vector<double>& u,
                const Eigen::VectorXd& r0, CalibrationResult& result) {
  const std::size_t p = s.size();
  std::vector<std::vector<double>> us;
  std::vector<std::pair<double, double>> at(p);  // the two u of each column
  for (std::size_t j = 0; j < p; ++j) {
    double lo = u[j] - kJacobianStep, hi = u[j] + kJacobianStep;
    if (lo < 0) lo = u[j], hi = u[j] + 2 * kJacobianStep;
    if (hi > 1) hi = u[j], lo = u[j] - 2 * kJacobianStep;
    at[j] = {lo, hi};
    auto a = u, b = u;
    a[j] = lo;
    b[j] = hi;
    us.push_back(a);
    us.push_back(b);
  }
  const auto sims = s.Batch(us, "jacobian");
  for (const auto& sim : sims)
    if (sim.status == RunStatus::kCancelled) return false;
  const auto n = static_cast<Eigen::Index>(s.points());
  Eigen::MatrixXd J(n, static_cast<Eigen::Index>(p));
  for (std::size_t j = 0; j < p; ++j) {
    const Parameter& par = settings.fit[j];
    const double dx = par.At(at[j].second) - par.At(at[j].first);
    J.col(static_cast<Eigen::Index>(j)) = (s.Residuals(sims[2 * j + 1]) - s.Residuals(sims[2 * j])) / dx;
  }
  const int dof = static_cast<int>(n) - static_cast<int>(p);
  if (dof < 1) {
    result.note = "no confidence bounds: the observations are not more than the fitted inputs";
    return false;
  }
  // Rank and inverse in the unit cube's coordinates, where the columns are
  // of comparable size whatever the inputs' units.
  Eigen::VectorXd range(static_cast<Eigen::Index>(p));
  for (std::size_t j = 0; j < p; ++j) range[static_cast<Eigen::Index>(j)] = settings.fit[j].high - settings.fit[j].low;
  const Eigen::MatrixXd Ju = J * range.asDiagonal();
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(Ju, Eigen::ComputeThinV);
  const Eigen::VectorXd sv = svd.singularValues();
  if (sv.size() < static_cast<Eigen::Index>(p) || !(sv[sv.size() - 1] > 1e-8 * sv[0])) {
    result.note = "no confidence bounds: the observations do not determine every fitted input "
                  "(the Jacobian at the optimum is rank-deficient)";
    return false;
  }
  const double s2 = r0.squaredNorm() / dof;
  const Eigen::MatrixXd V = svd.matrixV();
  const Eigen::MatrixXd covU = s2 * V * sv.array().square().inverse().matrix().asDiagonal() * V.transpose();
  const Eigen::MatrixXd cov = range.asDiagonal() * covU * range.asDiagonal();
  const double t = boost::math::quantile(boost::math::students_t(dof), 0.975);
  for (std::size_t j = 0; j < p; ++j) {
    const auto jj = static_cast<Eigen::Index>(j);
    ParameterEstimate& e = result.parameters[j];
    e.standardError = std::sqrt(std::max(0.0, cov(jj, jj)));
    e.lower = e.best - t * e.standardError;
    e.upper = e.best + t * e.standardError;
  }
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < p; ++j) {
      const auto ii = static_cast<Eigen::Index>(i), jj = static_cast<Eigen::Index>(j);
      const double d = std::sqrt(cov(ii, ii) * cov(jj, jj));
      result.correlation[i][j] = i == j ? 1.0 : (d > 0 ? cov(ii, jj) / d : kNaN);
    }
  result.note = "95 % bounds from the Jacobian at the optimum: t(" + std::to_string(dof) +
                ") times the standard errors of s^2 (J'J)^-1, s^2 = objective / (n - p)";
  return true;
}

}  // namespace

std::string CheckSettings(const CalibrationSettings& settings, const Observations& observations) {
  for (const auto& [quantity, weight] : settings.weights) {
    if (std::find(observations.quantities.begin(), observations.quantities.end(), quantity) ==
        observations.quantities.end())
      return "--weight " + quantity + ": the observations have no column " + quantity;
    if (!(weight > 0) || !std::isfinite(weight))
      return "--weight " + quantity + ": the weight must be a number above 0";
  }
  if (settings.evaluations < 1) return "--evaluations: at least 1";
  // The search squares the residuals and the spread of each quantity's
  // observations: values whose squares are beyond the largest number would
  // give no objective, or one of 0 (a perfect fit) for any values.
  for (std::size_t q = 0; q < observations.quantities.size(); ++q) {
    std::vector<double> v;
    for (const Observation* o : observations.Of(static_cast<int>(q))) {
      if (!(std::abs(o->value) < 1e150))
        return observations.quantities[q] + " = " + ShortestNumber(o->value) + " (line " + std::to_string(o->line) +
               " of the observations) is too large to fit: observed values are less than 1e150 in size";
      v.push_back(o->value);
    }
    if (v.size() < 2) continue;
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    double ss = 0;
    for (double x : v) ss += (x - mean) * (x - mean);
    if (!std::isfinite(ss))
      return "the observed values of " + observations.quantities[q] +
             " spread too far to fit: the sum of their squared deviations is beyond the largest number";
  }
  return "";
}

QuantityFit FitStatistics(const std::vector<double>& observed, const std::vector<double>& simulated) {
  QuantityFit fit;
  std::vector<double> o, s;
  for (std::size_t i = 0; i < observed.size() && i < simulated.size(); ++i)
    if (std::isfinite(observed[i]) && std::isfinite(simulated[i])) {
      o.push_back(observed[i]);
      s.push_back(simulated[i]);
    }
  fit.n = static_cast<int>(o.size());
  if (o.empty()) {
    fit.rmse = fit.bias = fit.nse = fit.kge = fit.r2 = kNaN;
    return fit;
  }
  const double n = static_cast<double>(o.size());
  const double mo = std::accumulate(o.begin(), o.end(), 0.0) / n;
  const double ms = std::accumulate(s.begin(), s.end(), 0.0) / n;
  double sse = 0, sum = 0, sso = 0, sss = 0, sos = 0;
  for (std::size_t i = 0; i < o.size(); ++i) {
    const double e = s[i] - o[i];
    sse += e * e;
    sum += e;
    sso += (o[i] - mo) * (o[i] - mo);
    sss += (s[i] - ms) * (s[i] - ms);
    sos += (o[i] - mo) * (s[i] - ms);
  }
  fit.rmse = std::sqrt(sse / n);
  fit.bias = sum / n;
  fit.nse = sso > 0 ? 1 - sse / sso : kNaN;
  const double r = sso > 0 && sss > 0 ? sos / std::sqrt(sso * sss) : kNaN;
  fit.r2 = r * r;
  // Kling-Gupta efficiency: correlation, ratio of spreads, ratio of means.
  const double alpha = sso > 0 ? std::sqrt(sss / sso) : kNaN;
  const double beta = mo != 0 ? ms / mo : kNaN;
  fit.kge = 1 - std::sqrt((r - 1) * (r - 1) + (alpha - 1) * (alpha - 1) + (beta - 1) * (beta - 1));
  return fit;
}

CalibrationResult Calibrate(const sweep::BaseData& data, const Observations& observations,
                            const CalibrationSettings& settings, AnalysisFeedback& feedback) {
  Search s(data, observations, settings, feedback);
  const std::size_t p = s.size();
  std::vector<double> startValues(p);
  for (std::size_t j = 0; j < p; ++j) startValues[j] = InputValue(data.base, *settings.fit[j].input);
  const std::vector<double> start = s.UnitOf(startValues);

  const std::int64_t budget = settings.evaluations;
  if (settings.method == Method::kLocal) {
    s.Batch({start}, "start");
  } else {
    const std::int64_t global = settings.method == Method::kBoth ? budget * 4 / 5 : budget;
    GlobalSearch(s, start, std::max<std::int64_t>(1, global), settings.seed);
  }
  if (settings.method != Method::kGlobal && !s.cancelled() && s.Best()) Refine(s, s.UnitOf(s.Best()->values), budget);

  CalibrationResult result;
  result.cancelled = s.cancelled();
  const Evaluation* best = s.Best();
  std::vector<double> bestValues = best ? best->values : startValues;
  for (std::size_t j = 0; j < p; ++j) {
    const Parameter& par = settings.fit[j];
    ParameterEstimate e;
    e.symbol = std::string(par.input->symbol);
    e.start = startValues[j];
    e.best = bestValues[j];
    e.lower = e.upper = e.standardError = kNaN;
    const double tol = 1e-6 * (par.high - par.low);
    e.atBound = e.best <= par.low + tol || e.best >= par.high - tol;
    result.parameters.push_back(e);
  }
  result.correlation.assign(p, std::vector<double>(p, kNaN));

  // The best values once more, for the residuals and the statistics, even
  // after a stop.
  Simulation bestRun;
  s.pool().ForEach(1, [&](std::int64_t, int worker) { bestRun = s.model().Evaluate(bestValues, worker, nullptr); });
  const Eigen::VectorXd r0 = s.Residuals(bestRun);
  result.objective = r0.squaredNorm();
  result.observations = static_cast<int>(observations.points.size());
  if (result.cancelled)
    result.note = "stopped before the end: the best values so far, no confidence bounds";
  else
    Covariance(s, settings, s.UnitOf(bestValues), r0, result);

  for (std::size_t q = 0; q < observations.quantities.size(); ++q) {
    std::vector<double> o, sim;
    for (std::size_t i = 0; i < observations.points.size(); ++i)
      if (observations.points[i].quantity == static_cast<int>(q)) {
        o.push_back(observations.points[i].value);
        sim.push_back(bestRun.values.empty() ? kNaN : bestRun.values[i]);
      }
    QuantityFit fit = FitStatistics(o, sim);
    fit.quantity = observations.quantities[q];
    fit.scale = s.scales()[q];
    fit.weight = s.weights()[q];
    result.fits.push_back(fit);
  }
  for (std::size_t i = 0; i < observations.points.size(); ++i) {
    const Observation& o = observations.points[i];
    const double sim = bestRun.values.empty() ? kNaN : bestRun.values[i];
    const std::string date = data.start ? IsoDate(StepDate(*data.start, data.base.Tstep, o.step)) : std::string();
    result.residuals.push_back({o.step, date, observations.quantities[static_cast<std::size_t>(o.quantity)], o.value,
                                sim, r0[static_cast<Eigen::Index>(i)]});
  }
  result.evaluations = std::move(s.record());
  for (std::size_t i = 0; i < result.evaluations.size(); ++i) result.evaluations[i].number = static_cast<std::int64_t>(i) + 1;
  return result;
}

}  // namespace korvelin::calibrate
