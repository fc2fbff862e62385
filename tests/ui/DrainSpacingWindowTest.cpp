// Input > Drain spacing...: the window's factors are those of
// korvelin-batch drains, "Fill QH1 and QH2" puts them into the Input page
// as computed (the saved input file holds them in full), "Find the
// spacing" gives the spacing that carries the discharge, and a page
// without drains keeps its -1.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include "UiTestSupport.h"
#include "drainage/Hooghoudt.h"
#include "qtgui/QtText.h"
#include "run/Run.h"
#include "ui/DrainSpacingForm.h"

using namespace korvelin;
using namespace korvelin::testing;
namespace fs = std::filesystem;

class DrainSpacingWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  std::string dir_;

  static void Set(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  static void Layout(TDrainSpacingForm* w) {
    Set(w->KAbove_Edit, "0.6");
    Set(w->KBelow_Edit, "1.4");
    Set(w->Impermeable_Edit, "3.5");
    Set(w->Radius_Edit, "0.08");
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    dir_ = tmp_->path().toStdString() + "/";
  }

  void fillsTheInputPageWithTheFactorsInFull() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    QVERIFY(p.main->InputDrainSpacing && p.main->InputMenu->actions().contains(p.main->InputDrainSpacing));
    QCOMPARE(p.main->InputDrainSpacing->text(), QStringLiteral("Drain spacing..."));
    p.main->InputDrainSpacing->trigger();
    auto* w = p.main->findChild<TDrainSpacingForm*>(QStringLiteral("DrainSpacingForm"));
    QVERIFY(w && w->isVisible());
    Layout(w);
    Set(w->Spacing_Edit, "80");
    QTest::mouseClick(w->Fill_Button, Qt::LeftButton);
    const drainage::DrainFactors f = drainage::Factors(80, {0.6, 1.4, 3.5, 0.08});
    QCOMPARE(*StringToFloat(S(p.main->Edit("QH1")->text())), f.QH1);
    QCOMPARE(*StringToFloat(S(p.main->Edit("QH2")->text())), f.QH2);
    QVERIFY2(w->StatusText().contains("Input page"), qPrintable(w->StatusText()));

    // Saved, the input file holds them as computed, and the batch's drains
    // gives the same numbers.
    p.dialogs.files.push_back(dir_ + "drains");
    p.dialogs.answers = {false};
    p.main->InputSave_Execute();
    TDataMod read;
    SetStartUpState(read);
    read.FileName = dir_ + "drains.INP";
    std::vector<std::string> messages;
    QVERIFY(read.ReadInputFile(messages));
    QCOMPARE(read.QH1, f.QH1);
    QCOMPARE(read.QH2, f.QH2);
    QProcess batch;
    batch.start(QStringLiteral(KORVELIN_BATCH), {"drains", "--spacing", "80", "--k-above", "0.6", "--k-below", "1.4",
                                                 "--impermeable-depth", "3.5", "--radius", "0.08"});
    QVERIFY(batch.waitForFinished(60000));
    const QStringList row = QString::fromLatin1(batch.readAllStandardOutput()).split("\r\n").at(1).split(',');
    QCOMPARE(row.at(2).toDouble(), f.QH1);
    QCOMPARE(row.at(3).toDouble(), f.QH2);
  }

  void findsTheSpacingThatCarriesTheDischarge() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.main->ShowDrainSpacingWindow();
    TDrainSpacingForm* w = p.main->DrainSpacingForm();
    Layout(w);
    Set(w->Discharge_Edit, "0.004");
    Set(w->Head_Edit, "0.7");
    QTest::mouseClick(w->Design_Button, Qt::LeftButton);
    std::string why;
    const auto f = w->Factors(why);
    QVERIFY2(f, why.c_str());
    QVERIFY(std::fabs(drainage::Discharge(*f, 0.7) - 0.004) < 1e-6 * 0.004);
    QVERIFY(w->Result_Label->text().contains("QH1"));
    // A spacing the equation cannot take is said in the status bar.
    Set(w->Spacing_Edit, "0.1");
    QTest::mouseClick(w->Compute_Button, Qt::LeftButton);
    QVERIFY2(w->StatusText().contains("wider than pi times the radius"), qPrintable(w->StatusText()));
  }

  void aPageWithoutDrainsKeepsItsMinusOne() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    p.Choose("Kd", 0);
    QCOMPARE(p.main->Edit("QH1")->text(), QStringLiteral("-1"));
    TDrainSpacingForm* w = p.main->DrainSpacingForm();
    p.main->ShowDrainSpacingWindow();
    QTest::mouseClick(w->Fill_Button, Qt::LeftButton);
    QVERIFY2(w->StatusText().contains("no subsurface drains"), qPrintable(w->StatusText()));
    QCOMPARE(p.main->Edit("QH1")->text(), QStringLiteral("-1"));
    QCOMPARE(p.main->Edit("QH2")->text(), QStringLiteral("-1"));
  }
};

QTEST_MAIN(DrainSpacingWindowTest)
#include "DrainSpacingWindowTest.moc"
