// korvelin-batch symbols: what every column of the program's CSV files
// holds, as CSV (symbol, description, unit).
#include <iostream>

#include "app/batch/Commands.h"
#include "platform/Csv.h"
#include "results/SymbolTable.h"

namespace korvelin::batch {

int CmdSymbols(const Invocation&) {
  std::cout << CsvRow({"symbol", "description", "unit"});
  for (const CsvColumn& c : CsvColumns()) std::cout << CsvRow({c.symbol, c.description, c.unit});
  std::cout.flush();
  return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace korvelin::batch
