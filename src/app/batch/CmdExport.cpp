// korvelin-batch export FILE.res [-o OUT.csv]: the blocks of a result file
// as CSV, one row per block, for pandas, R and spreadsheets.
#include <iostream>

#include "app/batch/Commands.h"
#include "platform/Dialogs.h"
#include "results/ResultTable.h"

namespace korvelin::batch {

int CmdExport(const Args& args) {
  std::string resultFile, outFile;
  bool usage = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size() && outFile.empty()) {
      outFile = args[++i];
    } else if (resultFile.empty() && !args[i].empty() && args[i] != "-o") {
      resultFile = args[i];
    } else {
      usage = true;
    }
  }
  if (usage || resultFile.empty()) {
    std::cerr << "Usage: korvelin-batch export FILE.res [-o OUT.csv]\n";
    return 2;
  }

  std::vector<std::string> messages;
  const auto said = [&messages] {
    for (const auto& m : messages) std::cerr << m << '\n';
  };
  if (!outFile.empty()) {
    const bool written = ExportResultCsv(resultFile, outFile, messages);
    said();
    return written ? 0 : 2;
  }
  const auto table = ReadResultTable(resultFile, messages);
  said();
  if (!table) return 2;
  std::cout << ResultTableCsv(*table);
  std::cout.flush();
  return std::cout ? 0 : 2;
}

}  // namespace korvelin::batch
