// A Save / run after a run has ended continues from where that run ended;
// the status line says so, and "Start from the initial values" makes the
// next Save / run a fresh run, the same as korvelin-batch run of its file.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sstream>

#include "UiTestSupport.h"
#include "ui/CalibrationForm.h"
#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

using namespace korvelin;
using namespace korvelin::testing;

class ContinuedRunTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  std::string dir_;

  // One Save / run of every step without questions, saved as year.inp.
  std::string SaveAndRun(ProgramUnderTest& p) {
    p.dialogs.files.push_back(dir_ + "year");
    p.dialogs.answers = {true, true, true};
    p.main->InputSave_Execute();
    return Slurp(dir_ + "year.res");
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    dir_ = tmp_->path().toStdString() + "/";
  }

  void statusLineAnnouncesTheContinuedRun() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    p.Type("Ntst", QStringLiteral("4"));
    p.Leave();
    p.main->RunAllSteps_Check->setChecked(true);
    QVERIFY(p.main->StatusNotes().isEmpty());

    const std::string first = SaveAndRun(p);
    QVERIFY(!first.empty());
    QCOMPARE(p.main->StatusNotes(),
             QStringLiteral("Save / run continues from step 4 of year.res; open the input file to start "
                            "from its initial values"));
    QVERIFY(!p.main->StartAfresh_Button->isHidden());

    // As announced: the second run starts where the first ended.
    const std::string second = SaveAndRun(p);
    QVERIFY(!second.empty());
    QVERIFY2(second != first, "the second run continues the first");

    p.main->StartAfresh_Button->click();
    QVERIFY(p.main->StatusNotes().isEmpty());
    QVERIFY(p.main->StartAfresh_Button->isHidden());
    const std::string fresh = SaveAndRun(p);
    QVERIFY2(fresh == first, "after Start from the initial values the run is the first one again");

    // And the same as the batch runner's run of the saved input file
    // (which writes its result file over the desktop's).
    QProcess batch;
    batch.start(QStringLiteral(KORVELIN_BATCH),
                {QStringLiteral("run"), QString::fromStdString(dir_ + "year.INP"), QStringLiteral("--quiet")});
    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitCode(), exit_code::kDone);
    QVERIFY(Slurp(dir_ + "year.res") == fresh);
  }

  // "Use these values" while a Save / run would continue the last run: the
  // Calibration window says that the run goes on from that run's end (the
  // calibration ran from the initial values) and how to start afresh; with
  // no run to continue it says nothing of the kind.
  void usingCalibratedValuesWhileARunWouldContinueIsTold() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    p.Type("Ntst", QStringLiteral("4"));
    p.Leave();
    p.main->RunAllSteps_Check->setChecked(true);
    const auto calibrateAndUse = [&] {
      p.main->ShowCalibrationWindow();
      TCalibrationForm* w = p.main->CalibrationForm();
      if (!w->PasteObservations(QStringLiteral("step,Dw\n1,0.7\n2,0.65\n"))) return QString();
      if (w->FitTable->rowCount() == 0) w->AddFit("Flr", std::pair{0.4, 1.0});
      w->EvaluationsSpin->setValue(10);
      w->MethodCombo->setCurrentIndex(w->MethodCombo->findData(QStringLiteral("local")));
      w->ThreadsSpin->setValue(1);
      if (!w->Run()) return QString();
      w->UseValues();
      return w->Messages->toPlainText();
    };
    QVERIFY(!calibrateAndUse().contains(QLatin1String("continues from step")));
    SaveAndRun(p);
    const QString said = calibrateAndUse();
    QVERIFY2(said.contains(QLatin1String("Save / run continues from step 4 of year.res")), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("Start from the initial values")), qPrintable(said));
  }

  // "Closed water and salt balances" in the Input menu: off at the start,
  // named in the status line while on, and the runs it makes differ from
  // the specified arithmetic's; off again, the run is the specified one.
  void closedBalancesFromTheInputMenu() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    QAction* closed = p.main->InputClosedBalances;
    QVERIFY(closed && closed->isCheckable() && !closed->isChecked());
    QVERIFY(p.main->InputMenu->actions().contains(closed));
    QVERIFY(closed->text().contains(QLatin1Char('&')));  // reachable by keyboard
    p.Type("Ntst", QStringLiteral("6"));
    p.Leave();
    p.main->RunAllSteps_Check->setChecked(true);
    const std::string specified = SaveAndRun(p);
    QVERIFY(!specified.empty());

    closed->trigger();
    QVERIFY(closed->isChecked());
    QVERIFY(p.main->StatusNotes().contains(QLatin1String("Closed water and salt balances")));
    p.main->StartAfresh_Button->click();
    const std::string closedRun = SaveAndRun(p);
    QVERIFY(!closedRun.empty());
    QVERIFY2(closedRun != specified, "closed balances change the default data set's results");
    // The result file's header says which balances made it.
    QVERIFY(closedRun.find("balances are closed") != std::string::npos);
    QVERIFY(specified.find("balances are closed") == std::string::npos);

    closed->trigger();
    QVERIFY(!p.main->StatusNotes().contains(QLatin1String("Closed water and salt balances")));
    p.main->StartAfresh_Button->click();
    QVERIFY(SaveAndRun(p) == specified);
  }
};

QTEST_MAIN(ContinuedRunTest)
#include "ContinuedRunTest.moc"
