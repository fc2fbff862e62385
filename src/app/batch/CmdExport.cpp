// korvelin-batch export FILE.res [-o OUT.csv]: the blocks of a result file
// as CSV, one row per block, for pandas, R and spreadsheets.
#include <iostream>

#include "app/batch/Commands.h"
#include "platform/Dialogs.h"
#include "results/ResultTable.h"

namespace korvelin::batch {

int CmdExport(const Invocation& args) {
  const std::string& resultFile = args.Argument(0);
  const std::string outFile = args.Value("-o");

  std::vector<std::string> messages;
  const auto said = [&messages] {
    for (const auto& m : messages) std::cerr << m << '\n';
  };
  if (!outFile.empty()) {
    const bool written = ExportResultCsv(resultFile, outFile, messages);
    said();
    return written ? exit_code::kDone : exit_code::kUsageOrFile;
  }
  const auto table = ReadResultTable(resultFile, messages);
  said();
  if (!table) return exit_code::kUsageOrFile;
  std::cout << ResultTableCsv(*table);
  std::cout.flush();
  return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace korvelin::batch
