/*
 * Draws the points of the unit cube at which a model is to be run. In each design one generator,
 * seeded per call, feeds Uniform01 and Below, which supply the shift of the Sobol points and the
 * choices of the Morris paths. The order of the draws is part of the result: adding or moving one
 * changes the sample that a seed gives.
 */
#include "calibrate/Sampling.h"

#include <algorithm>
#include <boost/random/sobol.hpp>
#include <cmath>

namespace korvelin::calibrate {

// The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and 1 is never reached.
double Uniform01(Random& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// n must be at least 1, because it divides.
std::size_t Below(Random& random, std::size_t n) {
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t x;
  do x = random();
  while (x >= limit);
  return static_cast<std::size_t>(x % n);
}

std::vector<std::vector<double>> SobolPoints(std::size_t dimension, std::size_t count, std::uint64_t seed) {
  boost::random::sobol sequence(dimension);
  Random random(seed);
  std::vector<double> shift(dimension);
  for (double& s : shift) s = Uniform01(random);
  const double scale = 1.0 / (static_cast<double>(boost::random::sobol::max()) + 1.0);
  std::vector<std::vector<double>> points(count, std::vector<double>(dimension));
  // Each call of the sequence yields one coordinate, so the loop over the dimensions must be the
  // inner one.
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < dimension; ++j) {
      // Boost's sequence begins after the corner; the corner comes first here.
      const double v = i == 0 ? 0.0 : static_cast<double>(sequence()) * scale;
      const double u = v + shift[j];
      points[i][j] = u >= 1 ? u - 1 : u;
    }
  return points;
}

MorrisDesign MakeMorrisDesign(std::size_t dimension, std::size_t trajectories, int levels, std::uint64_t seed) {
  MorrisDesign d;
  d.dimension = dimension;
  levels = std::max(2, levels);
  // With 4 levels delta is 2/3 and the step 1/3; a low start is then 0 or 1/3, and its rise ends
  // at 2/3 or 1.
  d.delta = levels / (2.0 * (levels - 1));
  Random random(seed);
  const double step = 1.0 / (levels - 1);
  // The levels a path may start from, so that the move by delta stays on the grid.
  const int starts = std::max(1, levels / 2);
  for (std::size_t t = 0; t < trajectories; ++t) {
    std::vector<double> x(dimension);
    std::vector<int> dir(dimension);
    for (std::size_t j = 0; j < dimension; ++j) {
      const double low = step * static_cast<double>(Below(random, static_cast<std::size_t>(starts)));
      // Start low and go up, or start high and go down.
      dir[j] = Below(random, 2) == 0 ? 1 : -1;
      x[j] = dir[j] > 0 ? low : std::min(1.0, low + d.delta);
    }
    std::vector<std::size_t> order(dimension);
    for (std::size_t j = 0; j < dimension; ++j) order[j] = j;
    // A Fisher-Yates shuffle: each input stands in the order once, so a path gives one effect per
    // input.
    for (std::size_t j = dimension; j > 1; --j) std::swap(order[j - 1], order[Below(random, j)]);
    d.points.push_back(x);
    std::vector<int> directions;
    for (std::size_t k = 0; k < dimension; ++k) {
      const std::size_t j = order[k];
      x[j] = std::min(1.0, std::max(0.0, x[j] + dir[j] * d.delta));
      d.points.push_back(x);
      directions.push_back(dir[j]);
    }
    d.changed.push_back(order);
    d.direction.push_back(directions);
  }
  return d;
}

}  // namespace korvelin::calibrate
