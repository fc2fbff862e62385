/*
 * Builds the windows and data module, hands them to the main window, and turns a request to finish
 * into leaving the event loop.
 */
#include "ui/Program.h"

#include <QCoreApplication>

#include "ui/Accessibility.h"
#include "ui/MainForm.h"
#include "ui/SecondaryForms.h"

namespace korvelin {

void SetApplicationTitle() {
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
}

TProgram::TProgram(Dialogs& dialogs) {
  InstallAccessibility();
  MainForm = std::make_unique<TMainForm>(dialogs);
  CloseForm = std::make_unique<TCloseForm>();
  DataMod = std::make_unique<TDataMod>();
  InputSymbolsForm = std::make_unique<TInputSymbolsForm>();
  OutputSymbolsForm = std::make_unique<TOutputSymbolsForm>();
  WarningForm = std::make_unique<TWarningForm>();
  // Dereferences the pointers filled above, so it must stay after the last of them.
  MainForm->Attach(*DataMod, Engine, *CloseForm, *InputSymbolsForm, *OutputSymbolsForm,
                   *WarningForm);
}

// Defined here because unique_ptr needs the complete window types to delete them, and the header
// only forward-declares those.
TProgram::~TProgram() = default;

void EndProgramWhenAsked(TProgram& program) {
  auto end = [&program] {
    // Finishing during a run without questions: the run stops after its
    // current step (its results kept), then the program ends.
    if (TRunControl* run = program.MainForm->RunControl(); run && run->RunInProgress()) run->CancelRun();
    QCoreApplication::exit(0);
  };
  // Queued, so the handler runs from the event loop, after the emitting window's code has
  // returned.
  QObject::connect(program.CloseForm.get(), &TCloseForm::TerminateRequested, qApp, end,
                   Qt::QueuedConnection);
  QObject::connect(program.MainForm.get(), &TMainForm::TerminateRequested, qApp, end,
                   Qt::QueuedConnection);
}

}  // namespace korvelin
