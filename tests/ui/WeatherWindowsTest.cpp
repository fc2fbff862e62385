// Step series > "Make from weather records...": the series the window
// makes is the one korvelin-batch forcing makes from the same records, in
// the table with the start date of its first step; Tools > "Crop
// yields...": the yields of a run's result file by the crop table.
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <fstream>

#include "UiTestSupport.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "qtgui/QtText.h"
#include "ui/StepSeriesForm.h"
#include "ui/WeatherForm.h"
#include "ui/YieldForm.h"
#include "weather/Forcing.h"

using namespace korvelin;
using namespace korvelin::testing;

class WeatherWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  std::string dir_;

  static void Set(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  std::string WriteBase() {
    TDataMod dm;
    SetInputDefaults(dm);
    dm.Tstep = "Month";
    dm.Ntst = 12;
    const std::string base = dir_ + "base.inp";
    std::vector<std::string> messages;
    return dm.WriteInputFile(base, messages) ? base : "";
  }
  // A year of daily weather: temperatures, humidity, wind, sunshine, rain.
  std::string WriteWeather() {
    std::ofstream out(dir_ + "weather.csv");
    out << "date,tmax,tmin,rh_max,rh_min,wind,sunshine,rain\n";
    for (int j = 1; j <= 365; ++j) {
      const double s = std::cos(2 * 3.14159265358979 * (j - 200) / 365.0);
      const std::chrono::year_month_day d{std::chrono::sys_days{std::chrono::year{2027} / 1 / 1} +
                                          std::chrono::days{j - 1}};
      out << IsoDate(d) << ',' << 30 + 8 * s << ',' << 16 + 7 * s << ',' << 85 - 5 * s << ',' << 40 - 15 * s << ','
          << 2.2 - 0.4 * s << ',' << 9 + 3 * s << ',' << (j % 9 == 0 ? 12 : 0) << '\n';
    }
    return dir_ + "weather.csv";
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    dir_ = tmp_->path().toStdString() + "/";
  }

  void makesTheSeriesOfTheWeatherIntoTheStepSeriesWindow() {
    ScriptedDialogs dialogs;
    ProgramUnderTest p(&dialogs);
    QVERIFY(p.Show());
    p.ShowInputPage();
    dialogs.files.push_back(WriteBase());
    p.main->InputOpen_Execute();
    dialogs.Clear();
    p.main->ShowStepSeriesWindow();
    TStepSeriesForm* w = p.main->StepSeriesForm();
    QVERIFY(w && w->Weather_Button);
    QCOMPARE(w->Weather_Button->text(), QStringLiteral("Make from weather records..."));
    QTest::mouseClick(w->Weather_Button, Qt::LeftButton);
    TWeatherForm* f = w->WeatherForm();
    QVERIFY(f->isVisible());
    // Browse takes the file the dialog gives.
    const std::string weather = WriteWeather();
    dialogs.files.push_back(weather);
    QTest::mouseClick(f->Browse_Button, Qt::LeftButton);
    QCOMPARE(S(f->File_Edit->text()), weather);
    // Without a latitude: refused, said, nothing in the table.
    QVERIFY(!f->Make_ButtonClick());
    QVERIFY(f->Result_Label->text().startsWith(QStringLiteral("Latitude")));
    Set(f->Latitude_Edit, "30");
    Set(f->Elevation_Edit, "50");
    Set(f->CropA_Edit, "maize:04-15");
    Set(f->KcU_Edit, "0.3");
    QTest::mouseClick(f->Make_Button, Qt::LeftButton);
    QVERIFY2(f->Result_Label->text().startsWith(QStringLiteral("12 time steps of a Month from 2027-01-01.")),
             qPrintable(f->Result_Label->text()));
    QCOMPARE(w->Symbols(), (std::vector<std::string>{"Pp", "EpA", "EpU"}));
    QCOMPARE(w->StartDateEdit->text(), QStringLiteral("2027-01-01"));
    QCOMPARE(w->Problems(), QStringList());
    // The values are forcing's.
    const weather::WeatherRead read = weather::ReadWeatherFile(weather, "Day");
    std::string error;
    weather::ForcingRequest request;
    request.cropsA = weather::ParsePlantings("maize:04-15", weather::ShippedCrops(), 2027, 2027, error);
    request.kcU = 0.3;
    request.recordsTstep = "Day";
    request.Tstep = "Month";
    const weather::Forcing forcing =
        weather::MakeForcing(read.records, weather::Site{30, 50, 2}, weather::Et0Method::kPenmanMonteith, request);
    const std::optional<StepSeries> series = w->TableSeries();
    QVERIFY(series);
    QCOMPARE(static_cast<int>(series->rows.size()), 12);
    for (int i = 0; i < 12; ++i) {
      QCOMPARE(*series->rows[i].values[1], forcing.steps[i].EpA);
      QCOMPARE(*series->rows[i].values[0], forcing.steps[i].Pp);
    }
    // A crop the table lacks is said.
    Set(f->CropA_Edit, "mango:04-15");
    QVERIFY(!f->Make_ButtonClick());
    QVERIFY(f->Result_Label->text().contains(QStringLiteral("no crop 'mango' in the crop table")));
  }

  void showsTheYieldsOfAResultFile() {
    // A run of the default data set, by the batch.
    const std::string base = WriteBase();
    QProcess run;
    run.start(QStringLiteral(KORVELIN_BATCH), {QStringLiteral("run"), Q(base), QStringLiteral("--quiet")});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    ProgramUnderTest p;
    QVERIFY(p.Show());
    QVERIFY(p.main->ToolsYields && p.main->ToolsMenu->actions().contains(p.main->ToolsYields));
    p.main->ToolsYields->trigger();
    TYieldForm* y = p.main->YieldForm();
    QVERIFY(y->isVisible());
    QVERIFY(!y->Show_ButtonClick());  // no crop chosen
    y->ResultFile_Edit->setText(Q(dir_ + "base.res"));
    y->CropA_Combo->setCurrentText(QStringLiteral("maize"));
    QTest::mouseClick(y->Show_Button, Qt::LeftButton);
    QCOMPARE(y->Table->rowCount(), 13);
    QCOMPARE(y->Table->horizontalHeaderItem(2)->text(), QStringLiteral("YrA"));
    double sum = 0;
    for (int r = 1; r < 13; ++r) {
      const double cr = y->Table->item(r, 1)->text().toDouble();
      const double yr = y->Table->item(r, 2)->text().toDouble();
      // The cell shows CrA to two decimals, the yield is of the file's CrA.
      QVERIFY2(std::abs(yr - std::max(0.0, 100 - 12 * (cr - 1.7))) < 0.12, qPrintable(y->Table->item(r, 2)->text()));
      sum += yr;
    }
    QVERIFY2(y->Summary_Label->text().startsWith(QStringLiteral("Season mean: YrA ")), qPrintable(y->Summary_Label->text()));
    QVERIFY(y->Summary_Label->text().contains(QStringLiteral("(maize, threshold 1.7 dS/m, slope 12 %/dS/m)")));
    const double shown = y->Summary_Label->text().section(' ', 3, 3).toDouble();
    QVERIFY(std::abs(shown - sum / 12) < 0.1);
  }
};

QTEST_MAIN(WeatherWindowsTest)
#include "WeatherWindowsTest.moc"
