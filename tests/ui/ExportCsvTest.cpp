// The desktop program's CSV saves with scripted dialogs: the File menu's
// "Export CSV..." for the result file on the Output page, and the group
// table's "Save as CSV".
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <iterator>

#include "UiTestSupport.h"
#include "platform/Files.h"
#include "results/CsvSave.h"
#include "results/OutputSide.h"
#include "ui/OutputPage.h"

using namespace korvelin;
using korvelin::testing::ProgramUnderTest;

namespace {

// Read in binary mode so that the CR LF line ends of a CSV file are compared as they stand. A file
// that cannot be opened gives an empty string, which then fails against the expected bytes.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary and closes at the end of the statement, so the file is complete before
// the next line runs. Earlier content is replaced.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A pair: the second file is the exact CSV expected from exporting the first, byte for byte.
const std::string kFixture = std::string(KORVELIN_FIXTURES) + "/results/two_blocks.res";
const std::string kGolden = std::string(KORVELIN_FIXTURES) + "/results/two_blocks.csv";

// Looks the item up where the user finds it, in the menu titled "File", by its `menuItemName`
// property and not by its text. Returns null if there is no such item.
QAction* FileMenuItem(TMainForm* main, const char* itemName) {
  for (QAction* menu : main->menuBar()->actions())
    if (menu->menu() && menu->text() == QLatin1String("File"))
      for (QAction* a : menu->menu()->actions())
        if (a->property("menuItemName").toString() == QLatin1String(itemName)) return a;
  return nullptr;
}

}  // namespace

// Each test gets a new program, but the folder is filled once and shared. Files exported by one
// test are still there in the next, so the tests save under different names to keep the overwrite
// question out of the way.
class ExportCsvTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Ends in "/", so a file name can be appended directly.
  std::string folder;
  std::unique_ptr<ProgramUnderTest> p;

  // Reaches the dialogs of the current test's program; the reference ends with that program.
  ScriptedDialogs& dialogs() { return p->dialogs; }
  // The name has to be queued before the action asks for it. Opening leaves its own events in the
  // record, so callers use Clear() before the part they check.
  void OpenOutput(const std::string& path) {
    dialogs().files.push_back(path);
    p->main->OutputOpen->trigger();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    folder = dir.path().toStdString() + "/";
    Write(folder + "run.res", Bytes(kFixture));
    const std::string whole = Bytes(kFixture);
    // Cuts 60 bytes after the start of the month 1 heading, inside that block, so that the block
    // of step 0 before it stays whole.
    Write(folder + "cut.res", whole.substr(0, whole.find("  MONTH:    1") + 60));
    // A value that is no number: a damaged file, not one a stopped run cut.
    std::string damaged = whole;
    // Replaces the first match with text of the same length, so everything else in the file keeps
    // its place and the number alone is damaged.
    damaged.replace(damaged.find("E-001"), 5, "X-001");
    Write(folder + "damaged.res", damaged);
  }
  void init() { p = std::make_unique<ProgramUnderTest>(); }
  void cleanup() { p.reset(); }

  void theMenuItem() {
    QAction* item = FileMenuItem(p->main, "ExportCsv1");
    QVERIFY(item);
    QCOMPARE(item, p->main->ExportCsv);
    QCOMPARE(item->text(), QStringLiteral("&Export CSV..."));
    // Enabled although no file is open yet: in that state the command answers with a message.
    QVERIFY(item->isEnabled());
    // The action list of the window stays as it is.
    QCOMPARE(p->main->ActionList1.size(), std::size_t(13));
  }

  void withoutAResultFileNothingIsAsked() {
    p->main->ExportCsv->trigger();
    QCOMPARE(dialogs().Texts(), std::vector<std::string>{kNoOutputFile});
    // One event in all, so the message came without a file chooser.
    QCOMPARE(dialogs().events.size(), std::size_t(1));
  }

  void exportsTheResultFileOnTheOutputPage() {
    OpenOutput(folder + "run.res");
    dialogs().Clear();
    dialogs().files.push_back(folder + "export");  // no extension: ".csv" is added
    FileMenuItem(p->main, "ExportCsv1")->trigger();
    // The chooser and the closing message, in that order; no question, since the file is new.
    QCOMPARE(dialogs().events.size(), std::size_t(2));
    QCOMPARE(dialogs().events[0].kind, ScriptedDialogs::Event::kSave);
    QCOMPARE(dialogs().events[0].request.filter, std::string(kCsvFilter));
    // The suggested name is that of the result file with its extension changed: run.res gives
    // run.csv.
    QCOMPARE(dialogs().events[0].request.fileName, std::string("run.csv"));
    QCOMPARE(dialogs().Messages(), std::vector<std::string>{kCsvSavedIn + folder + "export.csv"});
    QCOMPARE(Bytes(folder + "export.csv"), Bytes(kGolden));

    // Again to the same file: the program's own question; No keeps it.
    Write(folder + "export.csv", "old");
    dialogs().Clear();
    dialogs().files.push_back(folder + "export.csv");
    // No answers the overwrite question. The queue was cleared before, so this is the answer that
    // will be used.
    dialogs().answers.push_back(false);
    p->main->ExportCsv->trigger();
    // The refusal is followed by a message that nothing was saved, and the short text written
    // beforehand shows that the file was not touched.
    QCOMPARE(dialogs().Texts(), (std::vector<std::string>{kOverwriteQuestion, kCsvNotSaved}));
    QCOMPARE(Bytes(folder + "export.csv"), std::string("old"));
    dialogs().Clear();
    dialogs().files.push_back(folder + "export.csv");
    dialogs().answers.push_back(true);
    p->main->ExportCsv->trigger();
    QCOMPARE(Bytes(folder + "export.csv"), Bytes(kGolden));
  }

  void afterARunTheRunsResultFile() {
    // The state a run leaves: the Output page is to show the run's file.
    p->run().RunInputName = folder + "run.inp";
    p->main->RunState.ResultsPending = true;
    p->main->RunState.OutputAvailable = true;
    // Showing the page loads the run's result file, run.res for the input name run.inp, and takes
    // the pending flag down. Export then works on that file as on one opened by hand.
    p->main->ShowPage(p->main->Output_TabSheet);
    QVERIFY(!p->main->RunState.ResultsPending);
    dialogs().Clear();
    dialogs().files.push_back(folder + "after_run.csv");
    p->main->ExportCsv->trigger();
    QCOMPARE(dialogs().Messages(), std::vector<std::string>{kCsvSavedIn + folder + "after_run.csv"});
    QCOMPARE(Bytes(folder + "after_run.csv"), Bytes(kGolden));
  }

  // Export works on the result file the page holds, and there are two ways to lose it: opening a
  // group file in its place, or closing the output. Both must lead to the same message as having
  // opened nothing.
  void aGroupFileOrClosedOutputLeavesNoResultFileToExport() {
    OpenOutput(folder + "run.res");
    dialogs().Clear();
    dialogs().files.push_back(std::string(KORVELIN_FIXTURES) + "/groups/month2_CrA.prn");
    p->main->GroupOpen->trigger();
    dialogs().Clear();
    p->main->ExportCsv->trigger();
    QCOMPARE(dialogs().Texts(), std::vector<std::string>{kNoOutputFile});
    // Opened again so that the second half starts from a loaded result; otherwise the refusal
    // would still come from the group file.
    OpenOutput(folder + "run.res");
    p->main->OutputPage()->CloseOutput_ButtonClick();
    dialogs().Clear();
    p->main->ExportCsv->trigger();
    QCOMPARE(dialogs().Texts(), std::vector<std::string>{kNoOutputFile});
  }

  void aDamagedFileIsReportedBeforeAnyNameIsAsked() {
    OpenOutput(folder + "damaged.res");
    dialogs().Clear();
    // Queued as a trap: if a chooser did appear it would receive this name, and the file would
    // exist at the end.
    dialogs().files.push_back(folder + "never.csv");
    p->main->ExportCsv->trigger();
    QCOMPARE(dialogs().events.size(), std::size_t(1));
    QCOMPARE(dialogs().events[0].kind, ScriptedDialogs::Event::kMessage);
    QVERIFY(dialogs().events[0].text.find("Invalid numeric input") != std::string::npos);
    QVERIFY(!FileExists(folder + "never.csv"));
  }

  // A file whose last block a stopped run cut is exported up to its last
  // whole block, after the message that says so.
  void aCutFileIsExportedUpToItsLastWholeBlock() {
    OpenOutput(folder + "cut.res");
    dialogs().Clear();
    dialogs().files.push_back(folder + "cut.csv");
    p->main->ExportCsv->trigger();
    QVERIFY(!dialogs().events.empty());
    // Step 0 is the one whole block before the cut, hence "1". The message comes first and the
    // name is asked afterwards.
    QVERIFY(dialogs().events[0].text.find("ends early: the group holds the 1 time-step blocks") != std::string::npos);
    QVERIFY(FileExists(folder + "cut.csv"));
    int rows = 0;
    // The comparison adds 1 for each line end. A partly written month 1 would make it 3.
    for (char c : Bytes(folder + "cut.csv")) rows += c == '\n';
    QCOMPARE(rows, 2);  // the header and step 0
  }

  void theGroupTableBesideItsClipboardButton() {
    OpenOutput(folder + "run.res");
    TOutputPage* page = p->main->OutputPage();
    QPushButton* csv = page->Button("TableCsvButton");
    QVERIFY(csv);
    QCOMPARE(csv->text(), QStringLiteral("Save as CSV"));
    // isHidden() tells the button's own state, whereas isVisible() would also be false when the
    // window or page around it is not on show.
    QVERIFY(csv->isHidden());  // no table yet
    // The order matters: the first click offers the groups, the option picks one, and the second
    // click fills the table.
    page->Group_ButtonClick();
    page->Option(1)->setChecked(true);  // root-zone salinities
    page->Go_ButtonClick();
    QVERIFY(!csv->isHidden());
    // The button covers x 600 to 699 and y 237 to 261, and the next check makes sure that the
    // table does not reach into it.
    QCOMPARE(csv->geometry(), QRect(600, 237, 100, 25));
    QVERIFY(!csv->geometry().intersects(page->Grid()->geometry()));
    dialogs().Clear();
    dialogs().files.push_back(folder + "table.csv");
    QTest::mouseClick(csv, Qt::LeftButton);
    // The suggested name joins that of the result file and the group's key: run and CrA.
    QCOMPARE(dialogs().events[0].request.fileName, std::string("run_CrA.csv"));
    QCOMPARE(dialogs().Messages(), std::vector<std::string>{kCsvSavedIn + folder + "table.csv"});
    // A value that is absent leaves its field empty and keeps its comma, so each row has five
    // fields: step 1 has no CrB and no Cr4, while CrU is a real 0.0.
    QCOMPARE(Bytes(folder + "table.csv"), std::string("step,CrA,CrB,CrU,Cr4\r\n0,4.0,5.0,6.0,\r\n1,3.46,,0.0,\r\n"));
    // The group file is saved as before, and the table stays.
    dialogs().Clear();
    dialogs().files.push_back(folder + "group.prn");
    // Writing the group file goes through its own action and message. It must leave the table and
    // its button on show.
    p->main->GroupSave->trigger();
    QCOMPARE(dialogs().Messages(), std::vector<std::string>{kGroupSavedIn + folder + "group.prn"});
    QVERIFY(!csv->isHidden());
    // "Output groups" takes the table away, and its CSV button with it.
    page->Group_ButtonClick();
    QVERIFY(csv->isHidden());
  }
};

QTEST_MAIN(ExportCsvTest)
#include "ExportCsvTest.moc"
