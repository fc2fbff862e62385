// What a person trying the program ran into: the closing window that could
// not end the program, and the Output page that lost its table's room.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdlib>

#include "UiTestSupport.h"
#include "platform/Files.h"
#include "ui/OutputPage.h"

using namespace korvelin;
using korvelin::testing::ProgramUnderTest;

class WalkthroughRegressionTest : public QObject {
  Q_OBJECT

  QTemporaryDir runDir;
  std::string runInput;  // a 12-month run of the example data set, made by the batch runner

  // Runs the application's event loop as the program does, with `trigger`
  // posted into it; the loop's return code, or -1 when nothing ended it.
  static int RunEventLoop(const std::function<void()>& trigger) {
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    rescue.start(3000);
    QTimer::singleShot(0, trigger);
    return QCoreApplication::exec();
  }

 private slots:
  void initTestCase() {
    QVERIFY(runDir.isValid());
    const std::string dir = runDir.path().toLocal8Bit().toStdString();
    const std::string command = "cp '" + std::string(KORVELIN_SOURCE_DIR) + "/examples/default.inp' '" + dir +
                                "/run.inp' && cd '" + dir + "' && '" + KORVELIN_BATCH +
                                "' run run.inp --quiet > /dev/null 2>&1";
    QCOMPARE(std::system(command.c_str()), 0);
    runInput = dir + "/run.inp";
    QVERIFY(FileExists(dir + "/run.res"));
  }

  // The main window refuses every close and shows the closing window; the
  // closing window's requests must still end the event loop.
  void theClosingWindowEndsTheProgram_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Finish button") << 0;
    QTest::newRow("closing window's close box") << 1;
    QTest::newRow("main window shown again") << 2;
  }
  void theClosingWindowEndsTheProgram() {
    QFETCH(int, way);
    ProgramUnderTest p;
    EndProgramWhenAsked(*p.program);
    QVERIFY(p.Show());
    TCloseForm* closing = p.program->CloseForm.get();
    QVERIFY(!p.main->close());
    QVERIFY(closing->isVisible());
    const int code = RunEventLoop([&] {
      if (way == 0) QTest::mouseClick(closing->Finish_Button, Qt::LeftButton);
      if (way == 1) closing->close();
      if (way == 2) {
        p.main->hide();
        p.main->show();
      }
    });
    QCOMPARE(code, 0);
  }

  // A closing request that never came leaves the program running.
  void closingTheMainWindowAloneKeepsItRunning() {
    ProgramUnderTest p;
    EndProgramWhenAsked(*p.program);
    QVERIFY(p.Show());
    const int code = RunEventLoop([&] { p.main->close(); });
    QCOMPARE(code, -1);
    QVERIFY(p.main->isVisible());
    QVERIFY(p.program->CloseForm->isVisible());
  }

  // A warning line is longer than the warning window is wide: it is read
  // whole in the window, and the list keeps its lines as given.
  void theWarningWindowShowsWholeLines() {
    ProgramUnderTest p;
    TWarningForm* w = p.program->WarningForm.get();
    const std::vector<std::string> lines{
        "", " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:",
        " The total drainage in year : 12, season : 1 is less than the amount of drainage.",
        " The drainage re-use (DRR) is reduced to equal the drainage.", "", ""};
    w->SetWarningLines(lines);
    ShowOrRaise(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->WarningMemo->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(w->WarningMemo->toPlainText().split(QLatin1Char('\n')).size(), int(lines.size()));
    QVERIFY(w->WarningMemo->toPlainText().contains(QString::fromLatin1(lines[2].c_str())));
  }

  // The group table stays while the group is to be drawn, with its
  // clipboard button; once the grid goes, the text area has the page back.
  void theOutputPageKeepsRoomForWhatItShows() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    TMainForm* m = p.main;
    TOutputPage* page = m->OutputPage();
    p.run().RunInputName = runInput;
    p.run().RunEnded = true;
    m->RunState.ResultsPending = true;
    m->RunState.OutputAvailable = true;
    m->ShowPage(m->Output_TabSheet);
    QVERIFY(!page->Memo()->isHidden());
    const int fullHeight = page->Memo()->height();
    QVERIFY(fullHeight >= 424);

    QTest::mouseClick(page->Button("Group_Button"), Qt::LeftButton);
    page->Option(1)->setChecked(true);
    QTest::mouseClick(page->Button("Go_Button"), Qt::LeftButton);
    QVERIFY(!page->Grid()->isHidden());
    QCOMPARE(page->Memo()->height(), 75);

    // Back with the group still to be drawn: the table and its clipboard.
    m->ShowPage(m->Figure_TabSheet);
    m->ShowPage(m->Output_TabSheet);
    QVERIFY(!page->Grid()->isHidden());
    QVERIFY(!page->Button("ClipButton")->isHidden());
    QVERIFY(!page->ClipNote()->isHidden());
    QCOMPARE(page->Memo()->height(), 75);

    // Back once more: the grid is gone, and so is the short text area.
    m->ShowPage(m->Figure_TabSheet);
    m->ShowPage(m->Output_TabSheet);
    QVERIFY(page->Grid()->isHidden());
    QVERIFY(page->Button("ClipButton")->isHidden());
    QVERIFY(!page->Memo()->isHidden());
    QCOMPARE(page->Memo()->height(), fullHeight);

    // "Output groups" then "Cancel" after a table: no short text area over
    // an empty page either.
    QTest::mouseClick(page->Button("Group_Button"), Qt::LeftButton);
    page->Option(2)->setChecked(true);
    QTest::mouseClick(page->Button("Go_Button"), Qt::LeftButton);
    QCOMPARE(page->Memo()->height(), 75);
    QTest::mouseClick(page->Button("Group_Button"), Qt::LeftButton);
    QVERIFY(page->Grid()->isHidden());
    QTest::mouseClick(page->Button("Cancel_Button"), Qt::LeftButton);
    QVERIFY(page->CategoryPanel()->isHidden());
    QCOMPARE(page->Memo()->height(), fullHeight);
  }
};

QTEST_MAIN(WalkthroughRegressionTest)
#include "WalkthroughRegressionTest.moc"
