// korvelin-batch symbols: what every column of the program's CSV files
// (the export, the sweep table, the budget) holds, as CSV (symbol,
// description, unit).
#include <iostream>
#include <set>

#include "app/batch/Commands.h"
#include "budget/BudgetColumnText.h"
#include "platform/Csv.h"
#include "results/SymbolTable.h"
#include "sweep/Columns.h"

namespace korvelin::batch {

int CmdSymbols(const Invocation&) {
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
  std::cout.flush();
  return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace korvelin::batch
