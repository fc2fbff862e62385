// korvelin-batch group KEY FILE.res [-o OUT.prn]: the group file that
// "Save group" writes after "Go" with the category of KEY.
#include <fstream>
#include <iostream>

#include "app/batch/Commands.h"
#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "results/OutputSide.h"

namespace korvelin::batch {

int CmdGroup(const Args& args) {
  std::string key, resultFile, outFile;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      outFile = args[++i];
    } else if (key.empty()) {
      key = args[i];
    } else if (resultFile.empty()) {
      resultFile = args[i];
    } else {
      key.clear();
      break;
    }
  }
  const OutputCategory* category = FindCategory(key);
  if (!category || resultFile.empty()) {
    std::cerr << "Usage: korvelin-batch group KEY FILE.res [-o OUT.prn]\n"
                 "  KEY: " << GroupKeyList() << "\n";
    return 2;
  }

  ConsoleDialogs dialogs;
  TDataMod dm;
  TOutputGroup group;
  dm.FileName = resultFile;
  std::vector<std::string> messages;
  const bool selected = SelectOutputGroup(dm, group, *category, messages);
  ShowMessages(dialogs, messages);
  if (!selected) return 2;

  if (outFile.empty()) {
    for (const auto& line : GroupFileLines(dm, group)) std::cout << line << kCrLf;
    std::cout.flush();
    return std::cout ? 0 : 2;
  }
  messages.clear();
  const bool written = WriteGroupFile(dm, group, outFile, messages);
  ShowMessages(dialogs, messages);
  return written ? 0 : 2;
}

}  // namespace korvelin::batch
