// The desktop program's message lists are files the run control writes and
// reads back. A list that cannot be written is the failure of its step,
// with the file's name and the system's reason: it must never be read back
// as "no errors" or "no warnings".
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <string>

#include "UiTestSupport.h"

namespace korvelin {

class ListFailureTest : public QObject {
  Q_OBJECT

  static bool Shown(const ScriptedDialogs& d, const std::string& text) {
    for (const auto& e : d.events)
      if (e.kind == ScriptedDialogs::Event::kMessage && e.text == text) return true;
    return false;
  }

 private slots:
  void listsThatCannotBeWrittenFailTheStep_data() {
    QTest::addColumn<bool>("inputErrors");
    QTest::newRow("Warning.lst after a step") << false;
    QTest::newRow("Error.lst of a rejected step") << true;
  }
  void listsThatCannotBeWrittenFailTheStep() {
    QFETCH(bool, inputErrors);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    testing::ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    if (inputErrors) {
      p.Type("Ptr", "0");  // a root zone without pore space
      p.Leave();
    }
    // The list folder has gone (a removed or unmounted start-up folder).
    const std::string gone = folder + "gone";
    p.main->RunState.ListFolder = gone;
    p.dialogs.files.push_back(folder + "run.inp");
    p.dialogs.answers.push_back(true);  // do the calculations
    p.main->InputSave->trigger();
    const std::string list = gone + "/" + (inputErrors ? "Error.lst" : "Warning.lst");
    QVERIFY2(Shown(p.dialogs, list + ": No such file or directory"), list.c_str());
    // nothing passed for a step without errors or warnings
    QVERIFY(!Shown(p.dialogs, "One or more errors in the input were detected."));
    QVERIFY(p.dialogs.answers.empty());
    for (const auto& e : p.dialogs.events)
      QVERIFY2(e.text.find("Do you wish to continue") == std::string::npos, e.text.c_str());
  }
};

}  // namespace korvelin

QTEST_MAIN(korvelin::ListFailureTest)
#include "ListFailureTest.moc"
