#pragma once
// Program start: the windows and the data module, created in their order and
// living until the program ends.
#include <memory>

#include "data/DataMod.h"
#include "engine/Engine.h"
#include "platform/Dialogs.h"

namespace korvelin {

class TMainForm;
class TCloseForm;
class TInputSymbolsForm;
class TOutputSymbolsForm;
class TWarningForm;

inline constexpr const char* kApplicationTitle = "Agro-Hydro-Salinity model";

// Sets the application title (the application must exist).
void SetApplicationTitle();

class TProgram {
 public:
  // Creates, in this order: the main window (which runs its creation set-up
  // and is the application's main window), the closing window, the data
  // module, the input symbols window, the output symbols window and the
  // warning window. The engine state is there from the start.
  explicit TProgram(Dialogs& dialogs);
  ~TProgram();

  TEngine Engine{};
  std::unique_ptr<TMainForm> MainForm;
  std::unique_ptr<TCloseForm> CloseForm;
  std::unique_ptr<TDataMod> DataMod;
  std::unique_ptr<TInputSymbolsForm> InputSymbolsForm;
  std::unique_ptr<TOutputSymbolsForm> OutputSymbolsForm;
  std::unique_ptr<TWarningForm> WarningForm;
};

// Ends the program (the application's event loop) when the closing window's
// "Finish" or close box asks for it, or when the main window is shown again
// while the closing window is open. The loop is stopped outright: a polite
// quit first asks every window to close, and the main window refuses every
// close (it shows the closing window instead), which would cancel the quit.
void EndProgramWhenAsked(TProgram& program);

}  // namespace korvelin
