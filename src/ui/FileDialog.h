#pragma once
// One of the main window's file choosers: its kind, filter, default
// extension and the folder it opens in.
#include <optional>
#include <string>

#include "platform/Dialogs.h"

namespace korvelin {

struct TFileDialog {
  enum Kind { kOpen, kSave };
  Kind kind = kOpen;
  std::string Title;
  std::string Filter;      // description and pattern joined by a bar
  std::string DefaultExt;  // without the dot
  std::string InitialDir;

  // Runs the chooser through `dialogs`: the chosen path, or nothing when
  // cancelled.
  std::optional<std::string> Execute(Dialogs& dialogs, const std::string& fileName = {}) const {
    FileDialogRequest request{Title, Filter, DefaultExt, InitialDir, fileName};
    return kind == kOpen ? dialogs.OpenFile(request) : dialogs.SaveFile(request);
  }
};

}  // namespace korvelin
