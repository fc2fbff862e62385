#pragma once
// The saves that replace a user's file, each run through the program's own
// save code, and the texts the user is shown when one fails.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FilesSupport.h"
#include "app/batch/ExitCodes.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "results/OutputSide.h"

namespace korvelin::files_test {

enum class Version { kOld, kNew };

struct SaveCase {
  const char* name;
  const char* file;
  // Saves version `v` at `path`. `fault` is a spec of the fault seam (empty
  // for none); an in-process save sets it, korvelin-batch gets it through
  // its environment. Returns everything the user was told, "" when nothing.
  std::function<std::string(const std::string& path, Version v, const std::string& fault,
                            const std::string& scratch)>
      save;
  // What the user is told when the write fails with `reason` after the file
  // was opened, and when the file cannot be opened at all.
  std::function<std::string(const std::string& path, const std::string& reason)> writeFailed;
  std::function<std::string(const std::string& path)> openFailed;
};

// A fault for an in-process save, cleared again however the save ends.
class InProcessFault {
 public:
  explicit InProcessFault(const std::string& spec) {
    if (!spec.empty()) SetFileFault(spec);
  }
  ~InProcessFault() { SetFileFault(""); }
};

inline std::string CouldNotOpen(const std::string& path) {
  return "The file \"" + path + "\"could not be opened. It may be damaged or in use by another program.";
}

inline std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& t : texts) all += (all.empty() ? "" : "\n") + t;
  return all;
}

inline std::vector<SaveCase> SaveCases() {
  const std::string fixtures = KORVELIN_FIXTURES;
  return {
      {"input file (Save / run)", "data.inp",
       [](const std::string& path, Version v, const std::string& fault, const std::string&) {
         std::vector<std::string> messages;
         TDataMod dm;
         SetInputDefaults(dm);
         dm.Title1 = v == Version::kOld ? "Old data" : "New data, a longer title than the old one";
         InProcessFault injected(fault);
         try {
           dm.WriteInputFile(path, messages);
         } catch (const FileError& e) {
           return std::string(e.what());
         }
         return Joined(messages);
       },
       [](const std::string& path, const std::string& reason) { return "\"" + path + "\": " + reason; },
       CouldNotOpen},
      {"korvelin-batch defaults", "defaults.inp",
       [](const std::string& path, Version v, const std::string& fault, const std::string& scratch) {
         std::vector<std::string> env;
         if (!fault.empty()) env.push_back("KORVELIN_FILE_FAULT=" + fault);
         // Each version replaces the one before: --force.
         const Outcome o = RunProgram({KORVELIN_BATCH, "defaults", path, "--force", "--title1",
                                v == Version::kOld ? "Old" : "New, and longer than the old"},
                               scratch, env);
         if (o.exit == 0 && o.err.empty()) return std::string();
         return o.err + "exit " + std::to_string(o.exit);
       },
       [](const std::string& path, const std::string& reason) {
         return "korvelin-batch: \"" + path + "\": " + reason + "\nexit " + std::to_string(batch::exit_code::kUsageOrFile);
       },
       [](const std::string& path) { return CouldNotOpen(path) + "\nexit " + std::to_string(batch::exit_code::kUsageOrFile); }},
      {"group file (Save group)", "group.prn",
       [fixtures](const std::string& path, Version v, const std::string& fault, const std::string&) {
         std::vector<std::string> messages;
         TDataMod dm;
         TOutputGroup group;
         dm.FileName = fixtures + "/groups/month2.res";
         if (!SelectOutputGroup(dm, group, dm.FileName, *FindCategory(v == Version::kOld ? "CrA" : "Cxf"), messages))
           return "no group: " + Joined(messages);
         InProcessFault injected(fault);
         WriteGroupFile(group, path, messages);
         return Joined(messages);
       },
       [](const std::string& path, const std::string& reason) {
         return "Error writing \"" + path + "\": " + reason;
       },
       CouldNotOpen},
      {"frequency copy (Save group)", "frequency.prn",
       [fixtures](const std::string& path, Version v, const std::string& fault, const std::string&) {
         std::vector<std::string> messages;
         TOutputGroup group;
         if (!LoadTextFile(group, fixtures + "/results/two_blocks.frq", messages))
           return "not loaded: " + Joined(messages);
         if (v == Version::kOld) group.LineCount = 4;
         InProcessFault injected(fault);
         WriteFrequencyCopy(group, path, messages);
         return Joined(messages);
       },
       [](const std::string& path, const std::string& reason) {
         return "Error writing \"" + path + "\": " + reason;
       },
       CouldNotOpen},
  };
}

}  // namespace korvelin::files_test
