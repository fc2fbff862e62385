// A step series longer than Ntst in the desktop program: run whole when
// "Run all steps without questions" is ticked, after a question that names
// its steps, refused otherwise; with the Step series window's start date,
// the files are those of korvelin-batch run --series --steps --start.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include "UiTestSupport.h"
#include "run/StepSeries.h"
#include "ui/StepSeriesForm.h"

using namespace korvelin;
using namespace korvelin::testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSeries = "step,Pp,EpA\n3,0.9,\n13,0.2,1.4\n25,,0.8\n36,0.7,\n";

}  // namespace

class LongDatedRunTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  std::string dir_;

  void Attach(ProgramUnderTest& p) {
    SeriesRead read = ParseStepSeries(kSeries, "s.csv");
    QVERIFY(read.problems.empty());
    p.main->AttachSeries(std::make_shared<StepSeries>(read.series), "");
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    dir_ = tmp_->path().toStdString() + "/";
  }

  void seriesBeyondNtstRunsWholeWithoutQuestions() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    Attach(p);
    QVERIFY(p.main->SeriesLabel->text().contains(QLatin1String("to step 36")));

    // Without "Run all steps without questions": refused, nothing saved.
    p.dialogs.files.push_back(dir_ + "long");
    p.main->InputSave_Execute();
    QVERIFY(!fs::exists(dir_ + "long.INP"));
    const auto refused = p.dialogs.Messages();
    QVERIFY(!refused.empty());
    QVERIFY(refused.front().find("The step series runs to time step 36, beyond the 12 time steps") == 0);
    QVERIFY(refused.front().find("Run all steps without questions") != std::string::npos);

    // Ticked: the question names the steps; No saves nothing.
    p.main->RunAllSteps_Check->setChecked(true);
    p.dialogs.Clear();
    p.dialogs.files.push_back(dir_ + "long");
    p.dialogs.answers = {false};
    p.main->InputSave_Execute();
    QVERIFY(!fs::exists(dir_ + "long.INP"));
    QCOMPARE(QString::fromStdString(p.dialogs.Texts().front()),
             QStringLiteral("The step series runs to time step 36, beyond the 12 time steps of the input (Ntst). "
                            "Run all 36 time steps?"));

    // Dated from the Step series window; Yes runs all 36 steps.
    p.main->ShowStepSeriesWindow();
    TStepSeriesForm* f = p.main->StepSeriesForm();
    QCOMPARE(f->Table->rowCount(), 36);  // the series keeps its rows beyond Ntst
    f->StartDateEdit->setText(QStringLiteral("2024-02-30"));
    QVERIFY(!f->TakeStartDate());
    QVERIFY(f->Problems().join('\n').contains(QLatin1String("Start date: '2024-02-30' is no date")));
    f->StartDateEdit->setText(QStringLiteral("2024-01-15"));
    QVERIFY(f->TakeStartDate());
    QVERIFY(p.main->RunState.StartDate.has_value());
    p.dialogs.Clear();
    p.dialogs.files.push_back(dir_ + "long");
    p.dialogs.answers = {true, true};
    p.main->InputSave_Execute();
    const std::string desktop = Slurp(dir_ + "long.res");
    QVERIFY(!desktop.empty());

    // The batch runner's run of the same input file, series, length and date.
    fs::copy_file(dir_ + "long.INP", dir_ + "batch.INP");
    std::ofstream(dir_ + "s.csv", std::ios::binary) << kSeries;
    QCOMPARE(RunBatch({"run", QString::fromStdString(dir_ + "long.INP"), "--series", "s.csv", "--steps", "36", "--start",
                    "2024-01-15", "--quiet"},
                   dir_),
             0);
    const std::string batch = Slurp(dir_ + "long.res");
    QVERIFY2(batch == desktop, "the desktop's long dated run equals the batch runner's");
    QVERIFY(desktop.find("  MONTH:   36") != std::string::npos);
    QVERIFY(desktop.find("2024-01-15") != std::string::npos);  // the start date in its header

    // The series saved beside the input gives each step's date; the batch
    // runner reads it back to the same run.
    const std::string beside = Slurp(dir_ + "long.series.csv");
    QCOMPARE(QString::fromStdString(beside.substr(0, beside.find("\r\n", beside.find("\r\n") + 2) + 2)),
             QStringLiteral("step,Pp,EpA,date\r\n3,0.9,,2024-03-31\r\n"));
    fs::remove(dir_ + "long.res");
    QCOMPARE(RunBatch({"run", QString::fromStdString(dir_ + "long.INP"), "--series", "long.series.csv", "--steps", "36",
                       "--start", "2024-01-15", "--quiet"},
                      dir_),
             0);
    QVERIFY2(Slurp(dir_ + "long.res") == desktop, "the saved dated series reads back to the same run");

    // Saved from the window with the start date and opened again: the same
    // series, and the same file.
    const std::string before = StepSeriesCsv(*p.main->RunState.Series);
    p.dialogs.Clear();
    p.dialogs.files.push_back(dir_ + "saved");
    f->SaveFile();
    QCOMPARE(QString::fromStdString(Slurp(dir_ + "saved.csv")), QString::fromStdString(beside));
    p.main->AttachSeries(nullptr, "");
    p.dialogs.files.push_back(dir_ + "saved.csv");
    f->OpenFile();
    QVERIFY(p.main->RunState.Series);
    QCOMPARE(QString::fromStdString(StepSeriesCsv(*p.main->RunState.Series)), QString::fromStdString(before));
  }
};

QTEST_MAIN(LongDatedRunTest)
#include "LongDatedRunTest.moc"
