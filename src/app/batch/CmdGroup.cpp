// korvelin-batch group KEY FILE.res: the group file that
// "Save group" writes after "Go" with the category of KEY.
#include <fstream>
#include <iostream>

#include "app/batch/Commands.h"
#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "results/OutputGroup.h"
#include "results/OutputSide.h"

namespace korvelin::batch {

int CmdGroup(const Invocation& args) {
  const std::string& key = args.Argument(0);
  const std::string& resultFile = args.Argument(1);
  const std::string outFile = args.Value("-o");
  const OutputCategory* category = FindCategory(key);
  if (!category) args.Refuse("unknown output group key '" + key + "' (one of " + GroupKeyList() + ")");

  ConsoleDialogs dialogs;
  const InputData none;  // no data set: the group's unit is the result file's
  TOutputGroup group;
  std::vector<std::string> messages;
  const bool selected = SelectOutputGroup(none, group, resultFile, *category, messages);
  ShowMessages(dialogs, messages);
  if (!selected) return exit_code::kUsageOrFile;

  if (outFile.empty()) {
    for (const auto& line : GroupFileLines(group)) std::cout << line << kCrLf;
    std::cout.flush();
    return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
  }
  messages.clear();
  const bool written = WriteGroupFile(group, outFile, messages);
  ShowMessages(dialogs, messages);
  return written ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace korvelin::batch
