#pragma once
// One of the main window's file choosers: its kind, title, filter and
// default extension. The folder it opens in is kept in the run state
// (TRunState::DialogFolders), which every user of the choosers reads.
#include <optional>
#include <string>

#include "platform/Dialogs.h"
#include "ui/RunState.h"

namespace korvelin {

struct TFileDialog {
  enum Kind { kOpen, kSave };
  FileDialogId id = FileDialogId::InputOpen;
  Kind kind = kOpen;
  std::string Title;
  std::string Filter;      // description and pattern joined by a bar
  std::string DefaultExt;  // without the dot

  // Runs the chooser through `dialogs` in `folder`: the chosen path, or
  // nothing when cancelled.
  std::optional<std::string> Execute(Dialogs& dialogs, const std::string& folder,
                                     const std::string& fileName = {}) const {
    FileDialogRequest request{Title, Filter, DefaultExt, folder, fileName};
    return kind == kOpen ? dialogs.OpenFile(request) : dialogs.SaveFile(request);
  }
};

}  // namespace korvelin
