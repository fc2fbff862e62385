// The drain factors of a drain layout for Python: the drainage module's
// Hooghoudt factors, and its refusals as ValueError.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>
#include <tuple>
#include <vector>

#include "drainage/Hooghoudt.h"

namespace py = pybind11;

namespace korvelin::python {

namespace {

drainage::DrainLayout Layout(double kAbove, double kBelow, double impermeableDepth, double radius) {
  const drainage::DrainLayout layout{kAbove, kBelow, impermeableDepth, radius};
  if (std::string why = drainage::LayoutRefusal(layout); !why.empty()) throw py::value_error(why);
  return layout;
}

using Row = std::tuple<double, double, double, double>;

Row RowOf(const drainage::DrainFactors& f) { return {f.spacing, f.equivalentDepth, f.QH1, f.QH2}; }

}  // namespace

void BindDrainage(py::module_& m) {
  m.def(
      "drain_factors",
      [](const std::vector<double>& spacings, double kAbove, double kBelow, double impermeableDepth, double radius) {
        const drainage::DrainLayout layout = Layout(kAbove, kBelow, impermeableDepth, radius);
        std::vector<Row> rows;
        for (double L : spacings) {
          if (std::string why = drainage::SpacingRefusal(L, layout); !why.empty()) throw py::value_error(why);
          rows.push_back(RowOf(drainage::Factors(L, layout)));
        }
        return rows;
      },
      py::arg("spacings"), py::arg("k_above"), py::arg("k_below"), py::arg("impermeable_depth"), py::arg("radius"));
  m.def(
      "design_spacing",
      [](double discharge, double head, double kAbove, double kBelow, double impermeableDepth, double radius) {
        std::string why;
        const auto f =
            drainage::DesignSpacing(discharge, head, Layout(kAbove, kBelow, impermeableDepth, radius), why);
        if (!f) throw py::value_error(why);
        return RowOf(*f);
      },
      py::arg("discharge"), py::arg("head"), py::arg("k_above"), py::arg("k_below"), py::arg("impermeable_depth"),
      py::arg("radius"));
}

}  // namespace korvelin::python
