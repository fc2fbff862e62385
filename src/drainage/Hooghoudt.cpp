#include "drainage/Hooghoudt.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include <boost/math/tools/roots.hpp>

#include "platform/Csv.h"

namespace korvelin::drainage {

namespace {

constexpr double kPi = std::numbers::pi;

bool Finite(const DrainLayout& l) {
  return std::isfinite(l.kAbove) && std::isfinite(l.kBelow) && std::isfinite(l.impermeableDepth) &&
         std::isfinite(l.radius);
}

}  // namespace

std::string LayoutRefusal(const DrainLayout& l) {
  if (!Finite(l)) return "the drain layout needs finite numbers";
  if (l.kAbove < 0) return "k-above " + ShortestInputNumber(l.kAbove) + ": a conductivity cannot be below 0";
  if (l.kBelow < 0) return "k-below " + ShortestInputNumber(l.kBelow) + ": a conductivity cannot be below 0";
  if (l.impermeableDepth < 0)
    return "impermeable-depth " + ShortestInputNumber(l.impermeableDepth) +
           ": the impermeable layer's depth below drain level cannot be below 0";
  if (l.radius <= 0) return "radius " + ShortestInputNumber(l.radius) + ": the drain radius must be above 0";
  return {};
}

std::string SpacingRefusal(double spacing, const DrainLayout& l) {
  if (!std::isfinite(spacing) || spacing <= kPi * l.radius)
    return "spacing " + ShortestInputNumber(spacing) + ": the drain spacing must be wider than pi times the radius (" +
           ShortestInputNumber(kPi * l.radius) + " m)";
  return {};
}

double HooghoudtF(double x) {
  // Below x = 0.5 the series converges slowly and its closed form is exact
  // to within rounding; above it a few terms suffice.
  if (x <= 0.5) return kPi * kPi / (4 * x) + std::log(x / (2 * kPi));
  double sum = 0;
  for (int n = 1; n < 1000; n += 2) {
    const double e = std::exp(-2 * n * x);
    const double term = 4 * e / (n * (1 - e));
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return sum;
}

double EquivalentDepth(double spacing, double impermeableDepth, double radius) {
  if (impermeableDepth <= 0) return 0;  // drains on the impermeable layer: no flow below them
  const double x = 2 * kPi * impermeableDepth / spacing;
  const double d = (kPi * spacing / 8) / (std::log(spacing / (kPi * radius)) + HooghoudtF(x));
  // Where the layer is thin the radial resistance can make the formula give
  // more than the layer itself; the flow below drain level never has more.
  return std::fmin(d, impermeableDepth);
}

DrainFactors Factors(double spacing, const DrainLayout& l) {
  DrainFactors f;
  f.spacing = spacing;
  f.equivalentDepth = EquivalentDepth(spacing, l.impermeableDepth, l.radius);
  f.QH1 = 8 * l.kBelow * f.equivalentDepth / (spacing * spacing);
  f.QH2 = 4 * l.kAbove / (spacing * spacing);
  return f;
}

double Discharge(const DrainFactors& f, double head) { return f.QH1 * head + f.QH2 * head * head; }

std::optional<DrainFactors> DesignSpacing(double discharge, double head, const DrainLayout& l, std::string& why) {
  why = LayoutRefusal(l);
  if (!why.empty()) return std::nullopt;
  if (!std::isfinite(discharge) || discharge <= 0) {
    why = "discharge " + ShortestInputNumber(discharge) + ": the design discharge must be above 0 m/day";
    return std::nullopt;
  }
  if (!std::isfinite(head) || head <= 0) {
    why = "head " + ShortestInputNumber(head) + ": the water table's height above drain level must be above 0 m";
    return std::nullopt;
  }
  if (l.kAbove <= 0 && (l.kBelow <= 0 || l.impermeableDepth <= 0)) {
    why = "no soil conducts water to the drains (k-above 0, and k-below or impermeable-depth 0)";
    return std::nullopt;
  }
  // The discharge a spacing carries falls as the spacing widens (d / L^2
  // and 1 / L^2 both fall), so the spacing is the one root above pi r.
  const auto excess = [&](double L) { return Discharge(Factors(L, l), head) - discharge; };
  double low = kPi * l.radius * (1 + 1e-9);
  if (excess(low) < 0) {
    why = "no spacing carries " + ShortestInputNumber(discharge) + " m/day at a head of " + ShortestInputNumber(head) +
          " m: the narrowest (" + ShortestInputNumber(low) + " m) carries " +
          ShortestInputNumber(Discharge(Factors(low, l), head)) + " m/day";
    return std::nullopt;
  }
  double high = 2 * low;
  while (excess(high) > 0) {
    low = high;
    high *= 2;
  }
  std::uintmax_t iterations = 200;
  const auto root = boost::math::tools::toms748_solve(
      excess, low, high, [](double a, double b) { return std::fabs(b - a) <= 1e-12 * std::fmin(a, b); },
      iterations);
  return Factors(0.5 * (root.first + root.second), l);
}

}  // namespace korvelin::drainage
