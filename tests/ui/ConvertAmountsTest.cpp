// Input > Convert amounts to another time step... on the Input page gives
// the input file korvelin-batch convert gives, and converted back the
// page's values again; the fields of other inputs keep what they show.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include "UiTestSupport.h"

using namespace korvelin;
using namespace korvelin::testing;
namespace fs = std::filesystem;

class ConvertAmountsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  std::string dir_;

  // Saves the Input page as NAME.INP without running it.
  bool Save(ProgramUnderTest& p, const std::string& name) {
    p.dialogs.files.push_back(dir_ + name);
    p.dialogs.answers = {false};
    p.main->InputSave_Execute();
    return fs::exists(dir_ + name + ".INP");
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    dir_ = tmp_->path().toStdString() + "/";
  }

  void convertEqualsTheBatchAndGoesBack() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    QVERIFY(p.main->InputConvert && p.main->InputMenu->actions().contains(p.main->InputConvert));
    QVERIFY(Save(p, "monthly"));
    const QString rain = p.main->Edit("Pp")->text(), cx0 = p.main->Edit("Cx0")->text();

    QVERIFY(p.main->ConvertAmountsTo("Day"));
    QCOMPARE(p.main->Combo("Tstep")->currentIndex(), 2);
    QCOMPARE(p.main->Edit("Ntst")->text(), QStringLiteral("360"));
    QCOMPARE(p.main->Edit("Cx0")->text(), cx0);
    QVERIFY(Save(p, "daily"));

    QProcess batch;
    batch.setWorkingDirectory(QString::fromStdString(dir_));
    batch.start(QStringLiteral(KORVELIN_BATCH), {"convert", "monthly.INP", "--tstep", "Day", "-o", "batch.inp"});
    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitCode(), 0);
    QVERIFY2(Slurp(dir_ + "daily.INP") == Slurp(dir_ + "batch.inp"),
             "the desktop's conversion writes the batch runner's input file");

    QVERIFY(p.main->ConvertAmountsTo("Month"));
    QCOMPARE(p.main->Combo("Tstep")->currentIndex(), 0);
    QCOMPARE(p.main->Edit("Pp")->text(), rain);
    QCOMPARE(p.main->Edit("Ntst")->text(), QStringLiteral("12"));
  }
};

QTEST_MAIN(ConvertAmountsTest)
#include "ConvertAmountsTest.moc"
