// The drain factors against Hooghoudt's equation evaluated independently
// here: the equivalent depth from his series summed term by term at every
// x (the code uses the closed form below x = 0.5), the limits the equation
// tends to, and the design spacing against a plain bisection of the
// equation.
#include "drainage/Hooghoudt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvelin::drainage {
namespace {

constexpr double kPi = std::numbers::pi;

// Hooghoudt's series for the equivalent depth, summed until the terms no
// longer count (about 40 / x terms), at any x.
double SeriesDepth(double L, double D, double r) {
  const double x = 2 * kPi * D / L;
  double F = 0;
  for (long n = 1;; n += 2) {
    const double e = std::exp(-2.0 * n * x);
    const double term = 4 * e / (n * (1 - e));
    F += term;
    if (term < 1e-16 * F) break;
  }
  return std::min(D, (kPi * L / 8) / (std::log(L / (kPi * r)) + F));
}

const double kSpacings[] = {5, 7.5, 10, 15, 20, 30, 50, 75, 100, 150, 200};
const double kDepths[] = {0.5, 0.75, 1, 1.5, 2, 3, 5, 7.5, 10, 15, 20};
const double kRadii[] = {0.05, 0.1, 0.2};

TEST(EquivalentDepth, AgreesWithHooghoudtsSeriesOverTheDesignRange) {
  for (double L : kSpacings)
    for (double D : kDepths)
      for (double r : kRadii) {
        const double expected = SeriesDepth(L, D, r);
        EXPECT_NEAR(EquivalentDepth(L, D, r), expected, 0.005 * expected) << "L " << L << " D " << D << " r " << r;
      }
}

TEST(EquivalentDepth, TendsToTheLimitsOfTheEquation) {
  // A deep impermeable layer: F(x) vanishes and d = pi L / (8 ln(L / (pi r))).
  for (double L : {10.0, 50.0, 200.0})
    EXPECT_NEAR(EquivalentDepth(L, 1e4, 0.1), kPi * L / (8 * std::log(L / (kPi * 0.1))), 1e-9 * L);
  // A thin layer (x small): d = D / (1 + (8 D / (pi L)) ln(D / (pi r))).
  const double L = 200, D = 0.5, r = 0.1;
  EXPECT_NEAR(EquivalentDepth(L, D, r), D / (1 + 8 * D / (kPi * L) * std::log(D / (kPi * r))), 1e-9);
  // The layer bounds d, and drains on the layer have no flow below them.
  EXPECT_DOUBLE_EQ(EquivalentDepth(200, 0.2, 0.1), 0.2);
  EXPECT_EQ(EquivalentDepth(50, 0, 0.1), 0.0);
  // d grows with the spacing and with the layer's depth.
  for (double r : kRadii)
    for (double D : kDepths) {
      double last = 0;
      for (double Lx : kSpacings) {
        const double d = EquivalentDepth(Lx, D, r);
        EXPECT_GE(d, last) << Lx << " " << D << " " << r;
        last = d;
      }
    }
}

TEST(HooghoudtF, ClosedFormMeetsTheSeriesAtTheJoin) {
  // Both sides of x = 0.5 give the same F, so d has no step there.
  EXPECT_NEAR(HooghoudtF(0.5), HooghoudtF(0.5 + 1e-12), 1e-7);
}

TEST(DrainFactors, AreHooghoudtsTermsPerUnitOfHead) {
  const DrainLayout layout{0.5, 1.2, 4.0, 0.1};
  const DrainFactors f = Factors(40, layout);
  EXPECT_DOUBLE_EQ(f.spacing, 40);
  EXPECT_DOUBLE_EQ(f.equivalentDepth, EquivalentDepth(40, 4.0, 0.1));
  EXPECT_DOUBLE_EQ(f.QH1, 8 * 1.2 * f.equivalentDepth / 1600);
  EXPECT_DOUBLE_EQ(f.QH2, 4 * 0.5 / 1600);
  // q L^2 = 8 Kb d h + 4 Ka h^2 at h = 0.6.
  EXPECT_NEAR(Discharge(f, 0.6) * 1600, 8 * 1.2 * f.equivalentDepth * 0.6 + 4 * 0.5 * 0.36, 1e-12);
}

// The spacing at which the equation, evaluated with the series, carries q:
// bisection on the independent evaluation.
double BisectedSpacing(double q, double h, const DrainLayout& l) {
  const auto carried = [&](double L) {
    const double d = l.impermeableDepth > 0 ? SeriesDepth(L, l.impermeableDepth, l.radius) : 0;
    return (8 * l.kBelow * d * h + 4 * l.kAbove * h * h) / (L * L);
  };
  double lo = kPi * l.radius * 1.000001, hi = 1e5;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (carried(mid) > q ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(DesignSpacing, CarriesItsDischargeAndAgreesWithAnIndependentSolve) {
  struct Case {
    double q, h;
    DrainLayout layout;
  };
  const Case cases[] = {
      {0.005, 0.8, {0.8, 0.8, 5.0, 0.1}},   // a homogeneous soil, a deep layer
      {0.002, 0.5, {0.3, 1.5, 10.0, 0.05}},  // more permeable below drain level
      {0.01, 1.0, {1.0, 0.2, 0.5, 0.2}},    // a thin layer below the drains
      {0.001, 0.4, {0.5, 0.0, 2.0, 0.1}},   // flow above drain level only
      {0.003, 0.6, {0.0, 0.9, 20.0, 0.1}},  // flow below drain level only
  };
  for (const Case& c : cases) {
    std::string why;
    const auto f = DesignSpacing(c.q, c.h, c.layout, why);
    ASSERT_TRUE(f) << why;
    EXPECT_NEAR(Discharge(*f, c.h), c.q, 1e-6 * c.q) << c.q << " " << c.h;
    EXPECT_NEAR(f->spacing, BisectedSpacing(c.q, c.h, c.layout), 1e-6 * f->spacing);
    EXPECT_GE(f->spacing, 5) << "a plausible spacing for these cases";
  }
}

TEST(DesignSpacing, RefusesWhatNoSpacingCarries) {
  std::string why;
  EXPECT_FALSE(DesignSpacing(0.0, 0.5, {1, 1, 2, 0.1}, why));
  EXPECT_NE(why.find("discharge"), std::string::npos) << why;
  EXPECT_FALSE(DesignSpacing(0.01, -0.1, {1, 1, 2, 0.1}, why));
  EXPECT_NE(why.find("head"), std::string::npos) << why;
  EXPECT_FALSE(DesignSpacing(0.01, 0.5, {1, -1, 2, 0.1}, why));
  EXPECT_NE(why.find("k-below"), std::string::npos) << why;
  EXPECT_FALSE(DesignSpacing(0.01, 0.5, {0, 1, 0, 0.1}, why));
  EXPECT_NE(why.find("no soil conducts"), std::string::npos) << why;
  // 500 m/day is more than the narrowest spacing (pi r) carries: 91 m/day.
  EXPECT_FALSE(DesignSpacing(500, 0.5, {1, 1, 2, 0.1}, why));
  EXPECT_NE(why.find("no spacing carries"), std::string::npos) << why;
}

TEST(DrainLayout, RefusalsNameTheKeyword) {
  EXPECT_EQ(LayoutRefusal({0.5, 1, 2, 0.1}), "");
  EXPECT_NE(LayoutRefusal({-0.5, 1, 2, 0.1}).find("k-above"), std::string::npos);
  EXPECT_NE(LayoutRefusal({0.5, 1, -2, 0.1}).find("impermeable-depth"), std::string::npos);
  EXPECT_NE(LayoutRefusal({0.5, 1, 2, 0}).find("radius"), std::string::npos);
  EXPECT_NE(LayoutRefusal({0.5, NAN, 2, 0.1}), "");
  EXPECT_NE(SpacingRefusal(0.3, {0.5, 1, 2, 0.1}).find("spacing"), std::string::npos);
  EXPECT_EQ(SpacingRefusal(5, {0.5, 1, 2, 0.1}), "");
}

}  // namespace
}  // namespace korvelin::drainage
