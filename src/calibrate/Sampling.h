#pragma once
// Samples of the unit cube for the searches and the sensitivity analyses,
// all reproducible from a seed: Sobol's low-discrepancy sequence (Boost)
// shifted at random modulo 1 (a Cranley-Patterson rotation, so that every
// seed gives another, equally even sample), and the trajectories of the
// Morris method.
#include <cstdint>
#include <random>
#include <vector>

namespace korvelin::calibrate {

// `count` points of the `dimension`-dimensional unit cube: the Sobol
// sequence from its first point on (the corner, which the shift moves into
// the cube), shifted modulo 1 by a vector drawn from the seed. A power of
// two of points keeps the sequence's balance: each of 2^k equal slices of
// an axis holds the same number of points.
std::vector<std::vector<double>> SobolPoints(std::size_t dimension, std::size_t count, std::uint64_t seed);

// The random numbers of every sampling: a 64-bit Mersenne twister, whose
// sequence the C++ standard fixes for a seed.
using Random = std::mt19937_64;
// A uniform number in [0, 1) and a whole number in [0, n), by arithmetic
// of our own on the generator's output (the standard distributions may
// differ between libraries).
double Uniform01(Random& random);
std::size_t Below(Random& random, std::size_t n);

// The Morris design: `trajectories` paths of dimension + 1 points on a grid
// of `levels` levels, each path changing one input at a time by
// levels / (2 (levels - 1)), in random order and direction.
struct MorrisDesign {
  std::size_t dimension = 0;
  double delta = 0;
  std::vector<std::vector<double>> points;  // trajectory by trajectory, dimension + 1 points each
  std::vector<std::vector<std::size_t>> changed;  // per trajectory: the input changed at step k -> k+1
  std::vector<std::vector<int>> direction;        // +1 or -1
};
MorrisDesign MakeMorrisDesign(std::size_t dimension, std::size_t trajectories, int levels, std::uint64_t seed);

}  // namespace korvelin::calibrate
