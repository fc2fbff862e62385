// korvelin-batch symbols: what every column of the program's CSV files
// (the export, the sweep table, the budget) holds, as CSV (symbol,
// description, unit).
#include <iostream>
#include <set>

#include "app/batch/Commands.h"
#include "budget/BudgetColumnText.h"
#include "data/InputSymbols.h"
#include "platform/Csv.h"
#include "results/SymbolTable.h"
#include "sweep/Columns.h"
#include "weather/Weather.h"

namespace korvelin::batch {

namespace {

// The inputs of the input file, the titles first, as the Input page
// explains them.
int ListInputs() {
  std::cout << CsvRow({"symbol", "description", "unit", "range", "per_step", "decimals"});
  for (const auto& list : {TitleSymbols(), InputSymbols()})
    for (const InputSymbol& s : list) {
      const bool text = s.kind == InputKind::kText || s.kind == InputKind::kTimeStep;
      std::cout << CsvRow({std::string(s.symbol), std::string(s.description), std::string(s.unit), RangeText(s),
                           s.perStep ? "true" : "false", text ? "" : std::to_string(s.field.decimals)});
    }
  std::cout.flush();
  return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace

int CmdSymbols(const Invocation& args) {
  if (args.Has("--inputs")) return ListInputs();
  std::cout << CsvRow({"symbol", "description", "unit"});
  // The export's and the sweep table's columns, then the budget's; a
  // column of two files (step) once.
  std::set<std::string> listed;
  for (const CsvColumn& c : CsvColumns()) {
    listed.insert(c.symbol);
    std::cout << CsvRow({c.symbol, c.description, c.unit});
  }
  for (const BudgetColumnText& c : BudgetColumnTexts())
    if (listed.insert(c.name).second) std::cout << CsvRow({c.name, c.description, c.unit});
  for (const sweep::ColumnText& c : sweep::DrainageColumnTexts())
    if (listed.insert(c.name).second) std::cout << CsvRow({c.name, c.description, c.unit});
  // The weather file's columns (et0, forcing) and the et0 file's.
  for (const weather::WeatherColumn& c : weather::WeatherColumns())
    if (listed.insert(std::string(c.name)).second)
      std::cout << CsvRow({std::string(c.name), std::string(c.description), std::string(c.unit)});
  if (listed.insert("et0").second)
    std::cout << CsvRow({"et0", "Grass reference evapotranspiration (a monthly record: of its mean day)", "mm/day"});
  if (listed.insert("method").second)
    std::cout << CsvRow({"method", "How et0 was computed: penman-monteith or hargreaves", "-"});
  std::cout.flush();
  return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace korvelin::batch
