#include "ui/SymbolLists.h"

#include <sstream>
#include <utility>

namespace korvelin {

std::vector<std::string> SymbolEntry(const std::string& symbol, const std::string& description,
                                     int indent, std::size_t width) {
  // A short bracketed unit such as "(EC in dS/m)" stays on one line.
  constexpr char kTied = '\x01';
  std::string text = description;
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos || close - open > 24) continue;
    for (std::size_t i = open; i < close; ++i)
      if (text[i] == ' ') text[i] = kTied;
  }
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  for (auto& l : lines)
    for (char& c : l)
      if (c == kTied) c = ' ';
  lines.front() = symbol + "\t" + lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) lines[i] = std::string(indent, ' ') + lines[i];
  return lines;
}

namespace {

// Water amounts of the list are per month, the unit of the model family's
// manual; the program's own time step may also be a week or a day.
const std::pair<const char*, const char*> kInputSymbols[] = {
    {"A", "fraction of the total area under irrigated group A crops (-), 0 < A < 1"},
    {"B", "fraction of the total area under irrigated group B crops (-), 0 < B < 1"},
    {"Cic", "salinity of the irrigation (canal) water (EC in dS/m)"},
    {"CA0", "initial salinity of the soil moisture in the root zone of the irrigated A land, "
            "when saturated (EC in dS/m)"},
    {"CB0", "initial salinity of the soil moisture in the root zone of the irrigated B land, "
            "when saturated (EC in dS/m)"},
    {"Ch", "salinity of the horizontally incoming ground water (EC in dS/m)"},
    {"Cp", "salinity of the rainfall/precipitation (EC in dS/m)"},
    {"Cq0", "initial salinity of the soil moisture in the aquifer, when saturated (EC in dS/m)"},
    {"Cx0", "initial salinity of the soil moisture in the transition zone, when saturated "
            "(EC in dS/m); used when there are no subsurface drains (Kd = 0)"},
    {"Cxa0", "initial salinity of the soil moisture in the transition zone above drain level "
             "(EC in dS/m); used with subsurface drains (Kd = 1)"},
    {"Cxb0", "initial salinity of the soil moisture in the transition zone below drain level "
             "(EC in dS/m); used with subsurface drains (Kd = 1)"},
    {"CU0", "initial salinity of the soil moisture in the root zone of the unirrigated (U) "
            "land, when saturated (EC in dS/m)"},
    {"Dc", "critical depth of the water table below the soil surface for capillary rise (m), "
           "Dc > Dr"},
    {"Dd", "depth of the subsurface drainage system below the soil surface (m), "
           "Dd > Dr, Dd < Dr + Dx"},
    {"Dq", "thickness of the aquifer (m), Dq > 0.1"},
    {"Dr", "thickness of the root zone (m), Dr > 0.1"},
    {"Dx", "thickness of the transition zone between root zone and aquifer (m), Dx > 0.1"},
    {"Dw0", "initial depth of the water table below the soil surface (m), "
            "Dw0 < Dr + Dx + Dq"},
    {"EpA", "potential evapotranspiration of the group A crops (m3/month per m2 A area)"},
    {"EpB", "potential evapotranspiration of the group B crops (m3/month per m2 B area)"},
    {"EpU", "potential evaporation from the unirrigated (U) land (m3/month per m2 U area)"},
    {"Flq", "leaching efficiency of the aquifer (-), 0 < Flq <= 1"},
    {"Flr", "leaching efficiency of the root zone (-), 0 < Flr <= 1"},
    {"Flt", "leaching efficiency of the transition zone (-), 0 < Flt <= 1; entered as Flx"},
    {"Frd", "drainage control factor that reduces the drain discharge (-), 0 <= Frd <= 1"},
    {"FsA", "storage efficiency of irrigation and rain water in the soil of the irrigated "
            "land under group A crops (-), 0 < FsA < 1"},
    {"FsB", "storage efficiency of irrigation and rain water in the soil of the irrigated "
            "land under group B crops (-), 0 < FsB < 1"},
    {"FsU", "storage efficiency of rain water in the soil of the unirrigated (U) land (-), "
            "0 < FsU < 1"},
    {"Fw", "fraction of the pumped well water used for irrigation (-), 0 < Fw < 1"},
    {"Gu", "reuse of drainage water for irrigation (m3/month per m2 total area), Gu <= Gd"},
    {"Gi", "incoming ground water flow in the aquifer (m3/month per m2 total area), Gi >= 0"},
    {"Go", "outgoing ground water flow through the aquifer (m3/month per m2 total area), "
           "Go >= 0"},
    {"Gw", "pumping of ground water by wells (m3/month per m2 total area), Gw >= 0"},
    {"IaA", "field irrigation applied to the land under group A crops, excluding the reuse of "
            "drain and well water (m3/month per m2 A area)"},
    {"IaB", "field irrigation applied to the land under group B crops, excluding the reuse of "
            "drain and well water (m3/month per m2 B area)"},
    {"Io", "bypass of irrigation water through the canal system to the downstream area "
           "(m3/month per m2 total area)"},
    {"Kd", "key for the presence of a subsurface drainage system (-): yes -> Kd = 1, "
           "no -> Kd = 0"},
    {"Lc", "percolation losses from the irrigation canals to the underground "
           "(m3/month per m2 total area)"},
    {"Nm", "number of time steps (months) for the model to run (-), at most 120 months, "
           "132 weeks or 365 days"},
    {"Peq", "drainable soil porosity of the aquifer (m/m), 0 < Peq < Ptq"},
    {"Per", "drainable soil porosity of the root zone (m/m), 0 < Per < Ptr"},
    {"Pex", "drainable soil porosity of the transition zone (m/m), 0 < Pex < Ptx"},
    {"Pp#", "rainfall of time step # (m3/month per m2 total area)"},
    {"Ptq", "total soil porosity of the aquifer (m/m), Peq < Ptq < 1"},
    {"Ptr", "total soil porosity of the root zone (m/m), Per < Ptr < 1"},
    {"Ptx", "total soil porosity of the transition zone (m/m), Pex < Ptx < 1"},
    {"QH1", "discharge capacity factor of the subsurface drainage system for flow above drain "
            "level (m/day per m height of the water table above drain level), QH1 >= 0"},
    {"QH2", "discharge factor of the subsurface drainage system for flow above drain level "
            "(m/day per m2 height of the water table above drain level), QH2 >= 0"},
    {"RcA", "key telling whether the group A crops are paddy (1) or not (0) (-)"},
    {"RcB", "key telling whether the group B crops are paddy (1) or not (0) (-)"},
    {"SiU", "surface inflow (flooding) into the unirrigated (U) land "
            "(m3/month per m2 U area)"},
    {"SoA", "surface drainage from the irrigated land under group A crops "
            "(m3/month per m2 A area)"},
    {"SoB", "surface drainage from the irrigated land under group B crops "
            "(m3/month per m2 B area)"},
    {"SoU", "surface drainage or runoff from the unirrigated (U) land "
            "(m3/month per m2 U area)"},
};

const std::pair<const char*, const char*> kOutputSymbols[] = {
    {"A", "fraction of the area under irrigated group A crops (-); equal to the input value of "
          "the month, or following from eqn 106 when the key for farmers' responses is 1"},
    {"B", "fraction of the area under irrigated group B crops (-); equal to the input value of "
          "the month, or following from eqn 107 when the key for farmers' responses is 1"},
    {"Cd", "average salinity of the drainage water (EC in dS/m; eqn 75)"},
    {"Cqf", "salinity of the soil moisture in the aquifer, saturated, at the end of the time "
            "step (EC in dS/m; eqn 74)"},
    {"CrA", "root-zone soil-moisture salinity, saturated, of the irrigated land under group A "
            "crops at the end of the time step (EC in dS/m; eqns 80a, 93a)"},
    {"CrB", "the same for group B crops (eqns 80b, 100a)"},
    {"CrU", "the same for the non-irrigated land (eqns 80c, 86a)"},
    {"Cxa", "transition-zone salinity above drain level (EC in dS/m; only with Kd = 1; "
            "eqn 72a)"},
    {"Cxb", "transition-zone salinity below drain level (EC in dS/m; only with Kd = 1; "
            "eqn 72b)"},
    {"Cxf", "average transition-zone salinity (EC in dS/m; only with Kd = 0; eqn 70)"},
    {"Cw", "average salinity of the pumped well water (EC in dS/m; eqn 76)"},
    {"Dw", "average depth of the water table below the soil surface (m; eqns 41, 42)"},
    {"EaU", "actual evapotranspiration of the non-irrigated land (m3/month per m2 "
            "non-irrigated area; eqn 27)"},
    {"FfA", "field irrigation efficiency of group A crops (-; eqn 46a)"},
    {"FfB", "field irrigation efficiency of group B crops (-; eqn 46b)"},
    {"Fft", "total field irrigation efficiency (-; eqn 47)"},
    {"Gd", "total subsurface drainage water (m3/month per m2 total area; only with Kd = 1; "
           "eqns 36a, 38)"},
    {"Ga", "drainage water from ground-water flow above drain level (m3/month per m2 total "
           "area; only with Kd = 1; eqn 36c)"},
    {"Gb", "drainage water from ground-water flow below drain level (m3/month per m2 total "
           "area; only with Kd = 1; eqn 36b)"},
    {"IaA", "field irrigation of group A land (m3/month per m2 irrigated land under group A "
            "crops)"},
    {"IaB", "field irrigation of group B land (m3/month per m2 irrigated land under group B "
            "crops)"},
    {"Io", "water leaving through the canal system, bypass (m3/month per m2 total area)"},
    {"Is", "net canal supply including canal percolation losses, excluding re-used drain and "
           "well water and the bypass (m3/month per m2 total area; Is = Ii - Io, Ii of eqn 18)"},
    {"It", "total irrigation applied, including canal losses and re-used drain or well water, "
           "excluding the bypass (m3/month per m2 total area; eqn 48)"},
    {"JsA", "irrigation sufficiency of group A crops (-; eqn 49a)"},
    {"JsB", "irrigation sufficiency of group B crops (-; eqn 49b)"},
    {"", ""},
    {"LrA", "percolation from the root zone (m3/month per m2 irrigated area under group A "
            "crops; eqn 19a)"},
    {"LrB", "percolation from the root zone (m3/month per m2 irrigated area under group B "
            "crops; eqn 19b)"},
    {"LrT", "total percolation from the root zone (m3/month per m2 total area; eqn 19)"},
    {"LrU", "percolation from the root zone in the non-irrigated area (m3/month per m2 "
            "non-irrigated area; eqn 19c)"},
    {"", ""},
    {"RrA", "capillary rise into the root zone (m3/month per m2 irrigated area under group A "
            "crops; eqn 27a)"},
    {"RrB", "capillary rise into the root zone (m3/month per m2 irrigated area under group B "
            "crops; eqn 27b)"},
    {"RrT", "total capillary rise into the root zone (m3/month per m2 total area; eqn 21)"},
    {"RrU", "capillary rise into the root zone of the non-irrigated land (m3/month per m2 "
            "non-irrigated area; eqn 27c)"},
    {"", ""},
    {"U", "fraction of the non-irrigated area (-)"},
    {"Zs", "amount of salt stored above the soil surface (m.dS/m)"},
};

}  // namespace

std::vector<std::string> InputSymbolLines() {
  std::vector<std::string> lines{"", std::string(33, ' ') + "LIST OF SYMBOLS OF INPUT DATA", ""};
  for (const auto& [symbol, description] : kInputSymbols)
    for (auto& l : SymbolEntry(symbol, description, 14, 58)) lines.push_back(std::move(l));
  lines.push_back("");
  return lines;
}

std::vector<std::string> OutputSymbolLines() {
  std::vector<std::string> lines{std::string(15, ' ') + "LIST OF SYMBOLS OF OUTPUT DATA",
                                 std::string(15, ' ') +
                                     "(equation numbers refer to the Vandrel manual)",
                                 ""};
  for (const auto& [symbol, description] : kOutputSymbols) {
    if (*symbol == '\0') {
      lines.push_back("");
      continue;
    }
    for (auto& l : SymbolEntry(symbol, description, 16, 74)) lines.push_back(std::move(l));
  }
  lines.push_back("");
  return lines;
}

}  // namespace korvelin
