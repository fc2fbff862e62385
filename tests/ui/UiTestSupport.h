#pragma once
// Shared set-up of the window tests: a whole program (all windows, the data
// module and the engine state) whose dialogs are scripted.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "ui/MainForm.h"
#include "ui/Program.h"
#include "ui/SecondaryForms.h"

namespace korvelin::testing {

// korvelin-batch with `arguments` in `folder`: its exit code (-1 when it did
// not end within two minutes); its standard error is shown when it fails.
inline int RunBatch(const QStringList& arguments, const std::string& folder) {
  QProcess batch;
  batch.setWorkingDirectory(QString::fromStdString(folder));
  batch.start(QStringLiteral(KORVELIN_BATCH), arguments);
  if (!batch.waitForFinished(120000)) return -1;
  if (batch.exitCode() != 0) qWarning("%s", batch.readAllStandardError().constData());
  return batch.exitCode();
}

// A whole file's bytes ("" when it cannot be read).
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProgramUnderTest {
  ScriptedDialogs own;
  ScriptedDialogs& dialogs;
  std::unique_ptr<TProgram> program;
  TMainForm* main = nullptr;

  // `scripted`: dialogs of the test's own kind, or null for plain ones.
  explicit ProgramUnderTest(ScriptedDialogs* scripted = nullptr)
      : dialogs(scripted ? *scripted : own) {
    SetDecimalSeparator('.');
    SetApplicationTitle();
    program = std::make_unique<TProgram>(dialogs);
    main = program->MainForm.get();
  }
  // Shows the main window and makes it the active one, so that focus moves
  // and shortcuts work as they do for a person.
  bool Show() {
    main->show();
    QApplication::setActiveWindow(main);
    main->activateWindow();
    return QTest::qWaitForWindowActive(main);
  }
  void ShowInputPage() { main->ShowPage(main->Input_TabSheet); }
  // Replaces a field's text as a person does: select all, type.
  void Type(const char* field, const QString& text) {
    QLineEdit* e = main->Edit(field);
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
    else QTest::keyClicks(e, text);
  }
  // Moves the focus on to another control, which leaves the field.
  void Leave(const char* toField = "Title1_Edit") {
    if (QWidget* w = main->Field(toField) ? main->Field(toField)->control()
                                          : main->findChild<QWidget*>(QString::fromLatin1(toField)))
      w->setFocus(Qt::TabFocusReason);
  }
  // A user's choice in a selector (the handlers bound to the user's change run).
  void Choose(const char* selector, int index) {
    QComboBox* c = main->Combo(selector);
    c->setFocus(Qt::TabFocusReason);
    c->setCurrentIndex(index);
    emit c->activated(index);
  }
  TDataMod& dm() { return *program->DataMod; }
  RunCounters& run() { return main->RunState.Counters; }
};

inline bool Disabled(TMainForm* m, const char* symbol) {
  TInputField* f = m->Field(symbol);
  return f && !f->control()->isEnabled() && !f->label->isEnabled();
}
inline bool Enabled(TMainForm* m, const char* symbol) {
  TInputField* f = m->Field(symbol);
  return f && f->control()->isEnabled() && f->label->isEnabled();
}
// Disabled with -1: greyed out with "-1" (a selector on "no").
inline bool DisabledWithMinusOne(TMainForm* m, const char* symbol) {
  TInputField* f = m->Field(symbol);
  if (!Disabled(m, symbol)) return false;
  return f->edit ? f->edit->text() == QLatin1String("-1") : f->combo->currentIndex() == 0;
}

}  // namespace korvelin::testing
