// korvelin-batch defaults: writes the Input page's default data set as an
// input file, for scripts and as the starting point of a hand-edited file.
#include <iostream>
#include <optional>
#include <string>

#include "app/batch/Commands.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace korvelin::batch {
namespace {

int Usage(const std::string& problem) {
  std::cerr << "korvelin-batch defaults: " << problem << '\n'
            << "Usage: korvelin-batch defaults OUT.inp [--title1 TEXT] [--title2 TEXT]\n";
  return 2;
}

// A title is one line of the file: a line break in it would shift every
// line after it.
bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

int CmdDefaults(const Args& args) {
  std::optional<std::string> out;
  std::string title1, title2;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--title1" || a == "--title2") {
      if (i + 1 >= args.size()) return Usage("missing text after " + a);
      std::string& title = a == "--title1" ? title1 : title2;
      title = args[++i];
      if (HasLineBreak(title)) return Usage("a title cannot contain a line break");
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (out) {
      return Usage("more than one output file given");
    } else {
      out = a;
    }
  }
  if (!out) return Usage("no output file given");

  ConsoleDialogs dialogs;
  TDataMod data;
  SetInputDefaults(data);
  data.Title1 = title1;
  data.Title2 = title2;
  try {
    // A file that cannot be created has already been reported on stderr.
    std::vector<std::string> messages;
    const bool written = data.WriteInputFile(*out, messages);
    ShowMessages(dialogs, messages);
    if (!written) return 1;
  } catch (const FileError& e) {
    std::cerr << "korvelin-batch: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace korvelin::batch
