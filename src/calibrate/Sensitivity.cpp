#include "calibrate/Sensitivity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "calibrate/Model.h"
#include "calibrate/Sampling.h"
#include "platform/Csv.h"

namespace korvelin::calibrate {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::int64_t MorrisCount(std::int64_t n) { return n > 0 ? n : 20; }
std::int64_t SobolCount(std::int64_t n) { return n > 0 ? n : 512; }

double Percentile(std::vector<double> v, double q) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return !std::isfinite(x); }), v.end());
  if (v.empty()) return kNaN;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(at));
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (at - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

}  // namespace

SensitivityResult MorrisAnalysis(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                                 std::int64_t n, int levels, std::uint64_t seed, const UnitModel& model) {
  const std::size_t dimension = inputs.size();
  const MorrisDesign design = MakeMorrisDesign(dimension, static_cast<std::size_t>(MorrisCount(n)), levels, seed);
  std::vector<std::vector<double>> f;
  model(design.points, f);
  SensitivityResult result;
  result.method = SensitivityMethod::kMorris;
  result.inputs = inputs;
  result.outputs = outputs;
  result.evaluations = static_cast<std::int64_t>(design.points.size());
  for (std::size_t k = 0; k < outputs.size(); ++k)
    for (std::size_t j = 0; j < dimension; ++j) {
      std::vector<double> effects;
      for (std::size_t t = 0; t < design.changed.size(); ++t) {
        const std::size_t base = t * (dimension + 1);
        for (std::size_t step = 0; step < dimension; ++step) {
          if (design.changed[t][step] != j) continue;
          const double before = f[base + step][k], after = f[base + step + 1][k];
          // The effect of a rise of the input by delta, whichever way the path went.
          effects.push_back(design.direction[t][step] * (after - before) / design.delta);
        }
      }
      SensitivityRow row;
      row.output = outputs[k];
      row.input = inputs[j];
      double sum = 0, sumAbs = 0;
      for (double e : effects) {
        sum += e;
        sumAbs += std::abs(e);
      }
      const double m = static_cast<double>(effects.size());
      row.mu = sum / m;
      row.muStar = sumAbs / m;
      double ss = 0;
      for (double e : effects) ss += (e - row.mu) * (e - row.mu);
      row.sigma = effects.size() > 1 ? std::sqrt(ss / (m - 1)) : 0;
      row.s1 = row.s1Low = row.s1High = row.st = row.stLow = row.stHigh = kNaN;
      result.rows.push_back(row);
    }
  return result;
}

SensitivityResult SobolAnalysis(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                                std::int64_t n, int bootstrap, std::uint64_t seed, const UnitModel& model) {
  const std::size_t dimension = inputs.size();
  const auto N = static_cast<std::size_t>(SobolCount(n));
  // A and B: the two halves of one Sobol sample in 2 * dimension.
  const auto sample = SobolPoints(2 * dimension, N, seed);
  std::vector<std::vector<double>> points;
  points.reserve(N * (dimension + 2));
  for (const auto& s : sample) points.emplace_back(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(dimension));
  for (const auto& s : sample) points.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(dimension), s.end());
  // AB_j: A with column j from B.
  for (std::size_t j = 0; j < dimension; ++j)
    for (std::size_t i = 0; i < N; ++i) {
      std::vector<double> x = points[i];
      x[j] = points[N + i][j];
      points.push_back(std::move(x));
    }
  std::vector<std::vector<double>> f;
  model(points, f);

  SensitivityResult result;
  result.method = SensitivityMethod::kSobol;
  result.inputs = inputs;
  result.outputs = outputs;
  result.evaluations = static_cast<std::int64_t>(points.size());
  Random random(seed ^ 0x9e3779b97f4a7c15ULL);
  std::vector<std::vector<std::size_t>> resamples(static_cast<std::size_t>(std::max(0, bootstrap)),
                                                  std::vector<std::size_t>(N));
  for (auto& r : resamples)
    for (auto& i : r) i = Below(random, N);

  for (std::size_t k = 0; k < outputs.size(); ++k) {
    auto fa = [&](std::size_t i) { return f[i][k]; };
    auto fb = [&](std::size_t i) { return f[N + i][k]; };
    auto fab = [&](std::size_t j, std::size_t i) { return f[(2 + j) * N + i][k]; };
    auto indices = [&](const std::vector<std::size_t>& idx, std::size_t j, double& s1, double& st) {
      double mean = 0;
      for (std::size_t i : idx) mean += fa(i) + fb(i);
      mean /= 2.0 * static_cast<double>(idx.size());
      double var = 0, first = 0, total = 0;
      for (std::size_t i : idx) {
        var += (fa(i) - mean) * (fa(i) - mean) + (fb(i) - mean) * (fb(i) - mean);
        // Centred on the mean: the same expectation, a much smaller spread
        // for an output whose mean is large beside its variation.
        first += (fb(i) - mean) * (fab(j, i) - fa(i));
        total += (fa(i) - fab(j, i)) * (fa(i) - fab(j, i));
      }
      const double m = static_cast<double>(idx.size());
      var /= 2 * m - 1;
      // An output that never changes has no variance to apportion: every index is 0.
      if (!(var > 0)) {
        s1 = st = std::isfinite(var) ? 0 : kNaN;
        return;
      }
      s1 = first / m / var;
      st = total / (2 * m) / var;
    };
    std::vector<std::size_t> all(N);
    for (std::size_t i = 0; i < N; ++i) all[i] = i;
    for (std::size_t j = 0; j < dimension; ++j) {
      SensitivityRow row;
      row.output = outputs[k];
      row.input = inputs[j];
      indices(all, j, row.s1, row.st);
      std::vector<double> s1s, sts;
      for (const auto& r : resamples) {
        double a = 0, b = 0;
        indices(r, j, a, b);
        s1s.push_back(a);
        sts.push_back(b);
      }
      row.s1Low = Percentile(s1s, 0.025);
      row.s1High = Percentile(s1s, 0.975);
      row.stLow = Percentile(sts, 0.025);
      row.stHigh = Percentile(sts, 0.975);
      row.mu = row.muStar = row.sigma = kNaN;
      result.rows.push_back(row);
    }
  }
  return result;
}

std::int64_t SensitivityRuns(const SensitivitySettings& settings) {
  const auto p = static_cast<std::int64_t>(settings.vary.size());
  return settings.method == SensitivityMethod::kMorris ? MorrisCount(settings.n) * (p + 1)
                                                       : SobolCount(settings.n) * (p + 2);
}

SensitivityResult Sensitivity(const sweep::BaseData& data, const SensitivitySettings& settings,
                              AnalysisFeedback& feedback) {
  const std::vector<std::string> outputs = settings.outputs.empty() ? DefaultOutputs() : settings.outputs;
  const int threads = std::max(1, settings.threads);
  std::string error;
  auto model = ColumnModel::Make(data, settings.vary, outputs, threads, error);
  if (!model) throw std::invalid_argument(error);
  sweep::RunPool pool(threads);
  const std::int64_t total = SensitivityRuns(settings);
  std::atomic<std::int64_t> done{0};
  bool cancelled = false;
  std::int64_t failed = 0;
  const UnitModel unit = [&](const std::vector<std::vector<double>>& points,
                             std::vector<std::vector<double>>& out) {
    out.assign(points.size(), std::vector<double>(outputs.size(), kNaN));
    pool.ForEach(
        static_cast<std::int64_t>(points.size()),
        [&](std::int64_t i, int worker) {
          const auto at = static_cast<std::size_t>(i);
          const Simulation s = model->Evaluate(ValuesAt(settings.vary, points[at]), worker, &feedback);
          out[at] = s.values;
          done.fetch_add(1);
        },
        &feedback, [&] { feedback.Running(done.load(), total); });
    if (feedback.Cancelled()) cancelled = true;
    for (const auto& row : out)
      for (double v : row)
        if (!std::isfinite(v)) {
          ++failed;
          break;
        }
    feedback.Running(done.load(), total);
  };
  std::vector<std::string> inputs;
  for (const Parameter& p : settings.vary) inputs.emplace_back(p.input->symbol);
  SensitivityResult result =
      settings.method == SensitivityMethod::kMorris
          ? MorrisAnalysis(inputs, outputs, settings.n, settings.levels, settings.seed, unit)
          : SobolAnalysis(inputs, outputs, settings.n, settings.bootstrap, settings.seed, unit);
  result.failed = failed;
  // A stop that comes after the last model run, while the indices are
  // estimated (the bootstrap of a large Sobol sample takes seconds), stops
  // the analysis as well: the front was told to write nothing.
  result.cancelled = cancelled || feedback.Cancelled();
  if (result.cancelled) result.rows.clear();
  return result;
}

std::string SensitivityCsv(const SensitivityResult& result) {
  std::string text;
  if (result.method == SensitivityMethod::kMorris) {
    text = CsvRow({"output", "input", "mu_star", "mu", "sigma"});
    for (const SensitivityRow& r : result.rows)
      text += CsvRow({r.output, r.input, ShortestNumber(r.muStar), ShortestNumber(r.mu), ShortestNumber(r.sigma)});
  } else {
    text = CsvRow({"output", "input", "S1", "S1_low", "S1_high", "ST", "ST_low", "ST_high"});
    for (const SensitivityRow& r : result.rows)
      text += CsvRow({r.output, r.input, ShortestNumber(r.s1), ShortestNumber(r.s1Low), ShortestNumber(r.s1High),
                      ShortestNumber(r.st), ShortestNumber(r.stLow), ShortestNumber(r.stHigh)});
  }
  return text;
}

}  // namespace korvelin::calibrate
