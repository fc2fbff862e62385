// The Budget window of the File menu: the budgets of the steps that reach
// the main window's step observer, as a table, saved as CSV.
#include <QProcess>
#include <QtTest>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "UiTestSupport.h"
#include "budget/Budget.h"
#include "data/InputDefaults.h"
#include "engine/StepRecord.h"
#include "run/Run.h"
#include "platform/Files.h"
#include "ui/BudgetForm.h"
#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

using namespace korvelin;
using namespace korvelin::testing;

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class BudgetWindowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ProgramUnderTest> p;
  std::filesystem::path folder;

  // What the run control hands its observer for a run of `steps` steps of
  // the default data set.
  MemorySink Run(int steps) {
    TDataMod dm;
    SetInputDefaults(dm);
    RunCounters run;
    run.StepMode = 1;
    TEngine e;
    MemorySink records;
    run.NewRun = 1;
    for (int n = 1; n <= steps; ++n) {
      run.StepCounter = n;
      TeeSink both(records, p->main->RunState.StepObserver);
      ComputeStep(e, dm, run, both);
    }
    return records;
  }

 private slots:
  void init() {
    p = std::make_unique<ProgramUnderTest>();
    folder = std::filesystem::temp_directory_path() /
             ("korvelin_budget_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void cleanup() {
    p.reset();
    std::filesystem::remove_all(folder);
  }

  void beforeAnyRunTheWindowSaysSoAndOffersNoSave() {
    QVERIFY(p->main->RunState.StepObserver == &p->main->RunBudgets);
    p->main->BudgetView->trigger();
    TBudgetForm* form = p->main->BudgetForm();
    QVERIFY(form->isVisible());
    QCOMPARE(form->BudgetGrid->columnCount(), 0);
    QVERIFY(!form->SaveCsv_Button->isEnabled());
    QVERIFY(form->Heading_Label->text().startsWith(QStringLiteral("No time step")));
  }

  void showsEveryStepOfTheLastRunAndSavesItsCsv() {
    Run(5);              // an earlier run
    const MemorySink records = Run(3);
    p->main->BudgetView->trigger();
    TBudgetForm* form = p->main->BudgetForm();
    QCOMPARE(form->BudgetGrid->columnCount(), 3);
    QCOMPARE(form->BudgetGrid->horizontalHeaderItem(2)->text(), QStringLiteral("Step 3"));
    const std::vector<std::string> names = BudgetColumns();
    QCOMPARE(form->BudgetGrid->rowCount(), static_cast<int>(names.size()) - 1);
    // A row of the table is a budget quantity, its cells the CSV's.
    const auto row = std::find(names.begin(), names.end(), "column_water_discrepancy") - names.begin() - 1;
    QCOMPARE(form->BudgetGrid->verticalHeaderItem(static_cast<int>(row))->text(),
             QStringLiteral("column_water_discrepancy"));
    const StepBudget second = ComputeStepBudget(records.records[2]);
    const QString shown = form->BudgetGrid->item(static_cast<int>(row), 1)->text();
    const double exact = second.Zone("column").water.Discrepancy();
    QVERIFY2(std::fabs(shown.toDouble() - exact) <= 5e-6 * std::fabs(exact), qPrintable(shown));
    QVERIFY(shown.size() <= 12);

    // "Save as CSV": the chooser's file without an extension gets ".csv".
    const std::string chosen = (folder / "run budget").string();
    p->dialogs.files.push_back(chosen);
    QTest::mouseClick(form->SaveCsv_Button, Qt::LeftButton);
    QCOMPARE(p->dialogs.events.back().request.defaultExt, std::string("csv"));
    std::vector<StepBudget> expected;
    for (const StepRecord& r : records.records)
      if (r.Step > 0) expected.push_back(ComputeStepBudget(r));
    QCOMPARE(ReadBytes(chosen + ".csv"), BudgetCsv(expected));

    // Saving again over it asks first; No keeps the file.
    std::ofstream(chosen + ".csv", std::ios::binary) << "kept";
    p->dialogs.files.push_back(chosen + ".csv");
    p->dialogs.answers.push_back(false);
    form->SaveCsv_ButtonClick();
    QCOMPARE(p->dialogs.events.back().text, std::string("The file already exists, overwrite?"));
    QCOMPARE(ReadBytes(chosen + ".csv"), std::string("kept"));
  }

  // A run made in the window, step by step: the window's budgets are those
  // that korvelin-batch run --budget writes for the same input file.
  void aRunInTheWindowFeedsTheBudgetOfEachStep() {
    QVERIFY(p->Show());
    p->ShowInputPage();
    const std::string input = (folder / "run.inp").string();
    p->dialogs.files.push_back(input);
    // calculate; step 2 and 3 without changes; then stop
    for (bool a : {true, true, false, true, false, false}) p->dialogs.answers.push_back(a);
    p->main->InputSave->trigger();
    QVERIFY(p->dialogs.answers.empty());
    p->main->BudgetView->trigger();
    TBudgetForm* form = p->main->BudgetForm();
    QCOMPARE(form->BudgetGrid->columnCount(), 3);
    const std::string saved = (folder / "window.csv").string();
    p->dialogs.files.push_back(saved);
    form->SaveCsv_ButtonClick();

    QProcess batch;
    batch.setWorkingDirectory(QString::fromStdString(folder.string()));
    batch.start(KORVELIN_BATCH, {"run", "run.INP", "--quiet", "--budget", "batch.csv"});
    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitCode(), exit_code::kDone);
    // the header and the first three steps of the batch run's twelve
    std::istringstream lines(ReadBytes((folder / "batch.csv").string()));
    std::string expected, line;
    for (int i = 0; i < 4 && std::getline(lines, line); ++i) expected += line + "\n";
    QCOMPARE(ReadBytes(saved), expected);
  }
};

QTEST_MAIN(BudgetWindowTest)
#include "BudgetWindowTest.moc"
