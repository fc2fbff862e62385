// Notes on implausible results in the desktop program: after a run without
// questions of monthly amounts in daily steps, a line in the status area and
// the details on the Notes button; Input, Convert amounts converts the
// page's amounts, after which no step brings more water than a day holds.
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestSupport.h"
#include "data/InputDefaults.h"
#include "platform/Files.h"

using namespace korvelin;
using namespace korvelin::testing;

class RunNotesTest : public QObject {
  Q_OBJECT

 private slots:
  void monthlyAmountsInDailyStepsGiveNotesUntilConverted() {
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    TDataMod dm;
    SetInputDefaults(dm);
    dm.Tstep = "Day";
    dm.Ntst = 365;
    std::vector<std::string> messages;
    QVERIFY(dm.WriteInputFile(dir + "raw.inp", messages));

    ScriptedDialogs dialogs;
    ProgramUnderTest p(&dialogs);
    QVERIFY(p.Show());
    p.ShowInputPage();
    dialogs.files.push_back(dir + "raw.inp");
    p.main->InputOpen_Execute();
    p.main->RunState.RunWithoutQuestions = true;
    dialogs.Clear();
    dialogs.files.push_back(dir + "run1.inp");
    dialogs.answers = {true};
    p.main->InputSave_Execute();
    QVERIFY(FileExists(dir + "run1.res"));
    QVERIFY2(p.main->StatusText().startsWith(QStringLiteral("Implausible results: step ")),
             qPrintable(p.main->StatusText()));
    QVERIFY(p.main->NotesDetails_Button && p.main->NotesDetails_Button->isVisible());
    dialogs.Clear();
    QTest::mouseClick(p.main->NotesDetails_Button, Qt::LeftButton);
    const auto texts = dialogs.Texts();
    QCOMPARE(texts.size(), std::size_t(1));
    QVERIFY(texts[0].find("brine") != std::string::npos);
    QVERIFY(texts[0].find("The amounts look monthly; for a daily step convert them: Input, Convert amounts "
                          "to another time step..., from Month to Day") != std::string::npos);

    // Converted on the Input page, the same year has no notes.
    dialogs.Clear();
    QVERIFY(p.main->ConvertAmountsTo("Day", "Month"));
    QCOMPARE(p.main->Edit("Pp")->text(), QStringLiteral("0.02"));
    dialogs.Clear();
    dialogs.files.push_back(dir + "run2.inp");
    dialogs.answers = {true};
    p.main->InputSave_Execute();
    QVERIFY(FileExists(dir + "run2.res"));
    // The run goes on from the brine the first one left, but no step brings
    // more water than a day holds.
    for (const std::string& note : p.main->Notes)
      QVERIFY2(note.find("a day can hold") == std::string::npos, note.c_str());
  }

  // A value the checks take that no soil has (a leaching efficiency of
  // 1.5) is told in the notes after the run, which runs.
  void aValueOutsideItsPhysicalRangeIsANote() {
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    TDataMod dm;
    SetInputDefaults(dm);
    dm.Flr = 1.5;
    std::vector<std::string> messages;
    QVERIFY(dm.WriteInputFile(dir + "odd.inp", messages));
    ScriptedDialogs dialogs;
    ProgramUnderTest p(&dialogs);
    QVERIFY(p.Show());
    p.ShowInputPage();
    dialogs.files.push_back(dir + "odd.inp");
    p.main->InputOpen_Execute();
    p.main->RunState.RunWithoutQuestions = true;
    dialogs.Clear();
    dialogs.files.push_back(dir + "run1.inp");
    dialogs.answers = {true};
    p.main->InputSave_Execute();
    QVERIFY(FileExists(dir + "run1.res"));
    QCOMPARE(p.main->Notes.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(p.main->Notes[0]),
             QStringLiteral("Flr = 1.5 lies outside the physical range of Flr, above 0 to 1 (Leaching efficiency "
                            "of the root zone); the results may not be physical"));
    QVERIFY(p.main->NotesDetails_Button && p.main->NotesDetails_Button->isVisible());
  }

  // Stepped through the time step dialogue, the run gives the notes the run
  // without questions gives; a plausible run stepped after it gives none.
  void steppedThroughTheDialogueTheRunGivesItsNotes() {
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    TDataMod dm;
    SetInputDefaults(dm);
    std::vector<std::string> messages;
    QVERIFY(dm.WriteInputFile(dir + "monthly.inp", messages));
    dm.Tstep = "Day";
    dm.Ntst = 365;
    QVERIFY(dm.WriteInputFile(dir + "raw.inp", messages));

    ScriptedDialogs dialogs;
    ProgramUnderTest p(&dialogs);
    QVERIFY(p.Show());
    p.ShowInputPage();
    auto stepThrough = [&](const std::string& input, const std::string& run, int steps) {
      dialogs.Clear();
      dialogs.files.push_back(dir + input);
      p.main->InputOpen_Execute();
      dialogs.Clear();
      dialogs.files.push_back(dir + run);
      // Do the calculations; then after every step but the last: continue,
      // without input changes.
      dialogs.answers = {true};
      for (int k = 1; k < steps; ++k) dialogs.answers.insert(dialogs.answers.end(), {true, false});
      p.main->InputSave_Execute();
      QVERIFY(dialogs.answers.empty());
      QVERIFY(FileExists(dir + run.substr(0, run.size() - 4) + ".res"));
    };
    stepThrough("raw.inp", "stepped.inp", 365);
    QVERIFY2(p.main->StatusText().startsWith(QStringLiteral("Implausible results: step ")),
             qPrintable(p.main->StatusText()));
    QVERIFY(p.main->NotesDetails_Button->isVisible());
    const std::vector<std::string> stepped = p.main->Notes;
    QVERIFY(!stepped.empty());
    QVERIFY(stepped.front().find("brine") != std::string::npos);

    dialogs.Clear();
    dialogs.files.push_back(dir + "raw.inp");
    p.main->InputOpen_Execute();
    p.main->RunState.RunWithoutQuestions = true;
    dialogs.Clear();
    dialogs.files.push_back(dir + "whole.inp");
    dialogs.answers = {true};
    p.main->InputSave_Execute();
    QVERIFY(p.main->Notes == stepped);

    p.main->RunState.RunWithoutQuestions = false;
    stepThrough("monthly.inp", "plain.inp", 12);
    QVERIFY(p.main->Notes.empty());
    QVERIFY(!p.main->NotesDetails_Button->isVisible());
  }
};

QTEST_MAIN(RunNotesTest)
#include "RunNotesTest.moc"
