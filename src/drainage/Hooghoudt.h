#pragma once
// Parallel subsurface drains by Hooghoudt's steady-state equation
//
//   q L^2 = 8 Kb d h + 4 Ka h^2
//
// q the drain discharge (m/day), L the drain spacing (m), h the height of
// the water table above drain level midway between the drains (m), Ka and
// Kb the hydraulic conductivities above and below drain level (m/day) and d
// the equivalent depth of the impermeable layer below drain level (m),
// which takes the converging (radial) flow near the drains into account.
// In the model's terms the discharge per unit of head is QH1 = 8 Kb d / L^2
// and per unit of head squared QH2 = 4 Ka / L^2 (both per day), so that
// the water balance's drainage Gb + Ga is QH1 h + QH2 h^2 per day.
//
// The equivalent depth is van der Molen and Wesseling's closed form of
// Hooghoudt's series (W.H. van der Molen and J. Wesseling, 1991, "A
// solution in closed form and a series solution to replace the tables for
// use in Hooghoudt's drain spacing formula", Agricultural Water Management
// 19: 1-16; also FAO Irrigation and Drainage Paper 62, 2007):
//
//   d = (pi L / 8) / (ln(L / (pi r)) + F(x)),   x = 2 pi D / L,
//   F(x) = pi^2 / (4 x) + ln(x / (2 pi))                       for x <= 0.5,
//   F(x) = sum over n = 1, 3, 5, ... of 4 e^(-2nx) / (n (1 - e^(-2nx)))  above,
//
// D the depth of the impermeable layer below drain level and r the drain
// radius; d never exceeds D.
#include <optional>
#include <string>

namespace korvelin::drainage {

// What the drain factors depend on besides the spacing.
struct DrainLayout {
  double kAbove = 0;            // Ka, m/day
  double kBelow = 0;            // Kb, m/day
  double impermeableDepth = 0;  // D, m below drain level
  double radius = 0;            // r, m
};

// One spacing's factors.
struct DrainFactors {
  double spacing = 0;          // L, m
  double equivalentDepth = 0;  // d, m
  double QH1 = 0;              // 8 Kb d / L^2, per day
  double QH2 = 0;              // 4 Ka / L^2, per m per day
};

// Why a layout cannot be used, or empty: a conductivity below zero, an
// impermeable depth below zero, a radius not above zero, a value that is
// not finite. The words name the layout's keywords (k-above, k-below,
// impermeable-depth, radius), as every front spells them.
std::string LayoutRefusal(const DrainLayout& layout);
// Why `spacing` cannot be used with `layout`, or empty: the spacing must be
// finite and wider than pi r, where the equation's logarithm of the radial
// flow is positive.
std::string SpacingRefusal(double spacing, const DrainLayout& layout);

// Hooghoudt's F(x): the closed form for x <= 0.5, the series above.
double HooghoudtF(double x);
// The equivalent depth d for spacing L, impermeable depth D and radius r
// (D = 0, drains on the impermeable layer: d = 0).
double EquivalentDepth(double spacing, double impermeableDepth, double radius);
// The factors of one spacing (a layout and spacing the refusals accept).
DrainFactors Factors(double spacing, const DrainLayout& layout);
// The steady drain discharge (m/day) at head h above drain level:
// QH1 h + QH2 h^2.
double Discharge(const DrainFactors& factors, double head);

// The design question: the spacing whose steady discharge at head `head`
// is `discharge`, found by bracketing and solving the monotone function
// Discharge(Factors(L), head) - discharge to a relative 1e-12 of L. Empty,
// with `why`, when the discharge or head is not above zero, or when no
// spacing wider than pi r carries it (the discharge exceeds what the
// narrowest spacing carries).
std::optional<DrainFactors> DesignSpacing(double discharge, double head, const DrainLayout& layout,
                                          std::string& why);

}  // namespace korvelin::drainage
