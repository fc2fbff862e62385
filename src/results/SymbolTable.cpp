#include "results/SymbolTable.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "data/InputSymbols.h"
#include "results/ResultTable.h"
#include "platform/Text.h"

namespace korvelin {
namespace {

// Water amounts of the list are per month, the unit of the model family's
// manual; the program's own time step may also be a week or a day.
const SymbolText kInputSymbols[] = {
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

const SymbolText kOutputSymbols[] = {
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

// Columns that the lists do not describe, or describe only by reference to
// the entry before ("the same for group B crops").
const CsvColumn kOwnColumns[] = {
    {"step", "number of the time step; 0 is the initial state", "-"},
    {"CrB", "root-zone soil-moisture salinity, saturated, of the irrigated land under group B "
            "crops at the end of the time step", "dS/m (EC)"},
    {"CrU", "root-zone soil-moisture salinity, saturated, of the non-irrigated land at the end "
            "of the time step", "dS/m (EC)"},
    {"Cr4", "root-zone salinity of a full crop rotation; not computed by this program, always "
            "empty", "dS/m (EC)"},
    {"Ci", "salinity of the irrigation water applied in the fields: canal water mixed with the "
           "re-used drainage and well water", "dS/m (EC)"},
    {"Gw", "pumping of ground water by wells", "m3 per m2 total area per time step"},
    {"Area", "total area", "ha"},
    {"Tst", "length of the time step: Month, Week or Day", ""},
    {"scenario", "number of the scenario, from 1", "-"},
    {"balances", "how the water and salt balances kept their books: closed (in tables of the "
                 "closed balances only; the specified balances' tables have no such column)", ""},
    {"scenarios", "number of scenarios of the whole sweep", "-"},
    {"sweep", "short hash of the base data set, the step series and the scenario definition; "
              "the same in every part of one sweep", ""},
    {"status", "outcome of the scenario: ok, rejected (the input checks found errors) or "
               "aquifer bottom (the water table reached the bottom of the aquifer)", ""},
    {"steps", "number of time steps computed", "-"},
    {"message", "first error line or the reason why the run stopped; empty when ok", ""},
    {"water_discrepancy_max_pct",
     "largest water discrepancy of the root zone, the transition zone, the aquifer or the whole "
     "column over the computed time steps, as a percentage of the inflow; empty when nothing "
     "flowed in", "%"},
    {"salt_discrepancy_max_pct",
     "largest salt discrepancy of the root zone, the transition zone, the aquifer or the whole "
     "column over the computed time steps, as a percentage of the salt inflow; empty when no "
     "salt flowed in", "%"},
};

// Names of the files that the lists spell otherwise.
const std::pair<const char*, const char*> kListNames[] = {
    {"FfT", "Fft"}, {"Pp", "Pp#"}, {"Flx", "Flt"}};

const char* ListName(const std::string& symbol) {
  for (const auto& [file, list] : kListNames)
    if (symbol == file) return list;
  return nullptr;
}

// A piece of a description without the separators before it and the
// blanks around it.
std::string DescriptionPiece(std::string_view s) {
  const auto first = s.find_first_not_of(" ,;:");
  if (first == std::string_view::npos) return std::string();
  return std::string(Trim(s.substr(first)));
}

std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t p; (p = text.find(by, start)) != std::string::npos; start = p + by.size())
    parts.push_back(text.substr(start, p - start));
  parts.push_back(text.substr(start));
  return parts;
}

bool IsUnit(const std::string& text) {
  for (const char* unit : {"-", "m", "m/m", "ha", "m.dS/m"})
    if (text == unit) return true;
  for (const char* start : {"EC in ", "m3/", "m/"})
    if (text.compare(0, std::char_traits<char>::length(start), start) == 0) return true;
  return false;
}

std::string TableUnit(const std::string& unit) {
  if (unit == "EC in dS/m") return "dS/m (EC)";
  // "m3/month per m2 total area": an amount of one time step.
  const std::string perMonth = "m3/month ";
  if (unit.compare(0, perMonth.size(), perMonth) == 0)
    return "m3 " + unit.substr(perMonth.size()) + " per time step";
  return unit;
}

// The description of a column named after a list symbol, by the own table
// first, then the output list, then the input list.
std::optional<CsvColumn> Describe(const std::string& symbol) {
  for (const CsvColumn& c : kOwnColumns)
    if (c.symbol == symbol) return c;
  const char* listName = ListName(symbol);
  const std::string name = listName ? listName : symbol;
  const SymbolText* entry = FindSymbol(OutputSymbolList(), name);
  if (!entry) entry = FindSymbol(InputSymbolList(), name);
  if (!entry) return std::nullopt;
  const SymbolDescription d = DescribeListText(entry->text);
  return CsvColumn{symbol, d.description, d.unit};
}

std::string PercentText(const std::string& p) { return p + " %"; }

}  // namespace

std::span<const SymbolText> InputSymbolList() { return kInputSymbols; }
std::span<const SymbolText> OutputSymbolList() { return kOutputSymbols; }

const SymbolText* FindSymbol(std::span<const SymbolText> list, const std::string& symbol) {
  for (const SymbolText& s : list)
    if (symbol == s.symbol) return &s;
  return nullptr;
}

SymbolDescription DescribeListText(const std::string& text) {
  // The unit is the last bracket that begins with a unit: other brackets
  // are part of the words ("the unirrigated (U) land", "paddy (1) or not
  // (0)").
  size_t open = std::string::npos, close = std::string::npos;
  for (size_t o = text.find('('); o != std::string::npos; o = text.find('(', o + 1)) {
    const size_t c = text.find(')', o);
    if (c == std::string::npos) break;
    if (IsUnit(Split(text.substr(o + 1, c - o - 1), "; ").front())) {
      open = o;
      close = c;
    }
  }
  if (open == std::string::npos) return {DescriptionPiece(text), ""};
  std::string description = DescriptionPiece(text.substr(0, open));
  const std::vector<std::string> inside = Split(text.substr(open + 1, close - open - 1), "; ");
  std::vector<std::string> notes(inside.begin() + 1, inside.end());
  if (std::string after = DescriptionPiece(text.substr(close + 1)); !after.empty()) notes.push_back(after);
  for (const std::string& note : notes)
    if (note.compare(0, 3, "eqn") != 0) description += "; " + note;
  return {description, TableUnit(DescriptionPiece(inside.front()))};
}

const std::vector<std::string>& InputFileSymbols() {
  static const std::vector<std::string> symbols = {
      "Area", "Nm",  "Kd",  "Tst", "A",   "B",   "RcA",  "RcB",  "Lc",  "Io",  "IaA", "EpA",
      "IaB",  "EpB", "Pp",  "EpU", "FsA", "FsB", "FsU",  "Gi",   "Go",  "SiU", "SoU", "SoA",
      "SoB",  "Gw",  "Fw",  "Dr",  "Ptr", "Dx",  "Ptx",  "Dq",   "Ptq", "Per", "Flr", "Pex",
      "Flx",  "Peq", "Flq", "Cx0", "Cq0", "Cic", "Ch",   "Cp",   "CA0", "CB0", "CU0", "Dw0",
      "Dc",   "Dd",  "QH1", "QH2", "Gu",  "Cxa0", "Cxb0", "Frd"};
  return symbols;
}

const std::vector<std::string>& SweepEndSymbols() {
  static const std::vector<std::string> symbols = {"Dw",  "CrA", "CrB", "CrU", "Cxf", "Cxa",
                                                   "Cxb", "Cqf", "Gd",  "Ga",  "Gb",  "Cd"};
  return symbols;
}

const std::vector<std::string>& SweepRangeSymbols() {
  static const std::vector<std::string> symbols = {"Dw", "CrA", "CrB", "CrU", "Gd", "Ga", "Gb", "Cd"};
  return symbols;
}

std::vector<CsvColumn> CsvColumns() {
  std::vector<CsvColumn> columns;
  const auto add = [&columns](CsvColumn c) {
    for (const CsvColumn& have : columns)
      if (have.symbol == c.symbol) return;
    columns.push_back(std::move(c));
  };
  const auto described = [](const std::string& symbol) {
    if (auto c = Describe(symbol)) return *c;
    return CsvColumn{symbol, "", ""};
  };

  // The export.
  add(described("step"));
  const auto& table = ResultTableColumns();
  const int values = ResultValueColumnCount();
  for (int i = 0; i < values; ++i) add(described(table[i]));
  for (size_t i = values; i < table.size(); ++i) {
    const std::string& name = table[i];
    const std::string land = name.substr(0, 3), p = name.substr(4);
    const CsvColumn of = described(land);
    add({name, "salinity that " + PercentText(p) + " of the " + land.substr(2) +
                   " land does not exceed, from the cumulative frequency distribution of " + land +
                   " at the end of the time step",
         of.unit});
  }

  // The sweep.
  for (const char* name : {"scenario", "scenarios", "sweep", "balances", "status", "steps", "message"})
    add(described(name));
  for (const std::string& s : SweepEndSymbols()) {
    const CsvColumn of = described(s);
    add({s + "_end", of.description + "; in the last block of the run", of.unit});
  }
  for (const std::string& s : SweepRangeSymbols()) {
    const CsvColumn of = described(s);
    add({s + "_min", "smallest " + of.description + "; over the computed time steps", of.unit});
    add({s + "_mean", "mean " + of.description + "; over the computed time steps", of.unit});
    add({s + "_max", "largest " + of.description + "; over the computed time steps", of.unit});
  }
  for (const char* name : {"water_discrepancy_max_pct", "salt_discrepancy_max_pct"}) add(described(name));
  // The inputs a sweep varies, by the names of its columns (Ntst, Tstep);
  // those named like an output are described above.
  for (const InputSymbol& input : InputSymbols()) {
    const std::string symbol(input.symbol);
    if (Describe(symbol)) add(described(symbol));
    else {
      std::string description(input.description);
      if (!description.empty()) description[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(description[0])));
      add({symbol, description, std::string(input.unit)});
    }
  }
  return columns;
}

}  // namespace korvelin
