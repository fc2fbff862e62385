// The Output page on its own, on result files of a real run: its controls,
// the show handler, the categories and their tables, the clipboard, output
// and group files.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "results/OutputSide.h"
#include "ui/OutputPage.h"

using namespace korvelin;

namespace {

// Tests the Output page without the main window, against result files that the batch program
// really writes. The fixture takes the owner's place: it hands the page pointers to its own run
// state and flags, three actions, and callbacks that count or store what the page asks for. A
// typical test marks a run as finished, calls the show handler to load the result file, chooses a
// category and then compares the memo, the grid, the buttons and the shared state. The page, the
// data and the dialogs are new for each test, and the result files are made again after each one.
std::string Str(const QString& s) { return s.toLocal8Bit().toStdString(); }

// An empty memo gives one empty line and not an empty list, because split keeps empty parts.
QStringList MemoLines(QPlainTextEdit* memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

}  // namespace

// The page holds pointers into this object, so tests steer it by changing the members after it has
// been built. The raw pointers are owned here: init creates them and cleanup deletes them.
class OutputPageTest : public QObject {
  Q_OBJECT

  QTemporaryDir runDir;
  std::string runInput;  // the input file of a 12-month run of the example data set

  ScriptedDialogs* dialogs = nullptr;
  TDataMod* dm = nullptr;
  TRunState state;
  bool aquiferBottom = false;
  int stepsDone = 0;
  // Starts as true, so that the false passed by the show handler is seen as a change.
  bool inputSaveEnabled = true;
  // Counts of the callbacks, so a test can tell one request from none or from several.
  int inputPageShown = 0, outputPageShown = 0, symbolsShown = 0;
  std::vector<std::string> warnings;
  QString status;
  QAction* groupSave = nullptr;
  QAction* groupOpen = nullptr;
  QAction* outputOpen = nullptr;
  TOutputPage* page = nullptr;

  QPushButton* Button(const char* name) { return page->Button(name); }

  // The state after a run of 12 steps: the page is to show its result file.
  void AfterRun() {
    // The page derives the names of the result and frequency files from this input name by
    // changing the extension. ResultsPending is the part that makes the next showing read the
    // file. Calling this again later in a test stands for a further run.
    state.Counters.RunInputName = runInput;
    state.ResultsPending = true;
    state.OutputAvailable = true;
    state.Counters.RunEnded = true;
  }

  // Follows the user's order: open the category panel, mark an option, press Go. A result file
  // must have been loaded first. Valid options are 1 to 11 and 13.
  void Choose(int option) {
    page->Group_ButtonClick();
    page->Option(option)->setChecked(true);
    page->Go_ButtonClick();
  }

 private slots:
  // Qt Test calls this once before the first test, and cleanup calls it again after each one. A
  // failure at the start skips the tests, since they all build on these files.
  void initTestCase() {
    QVERIFY(runDir.isValid());
    const std::string dir = Str(runDir.path());
    // The quotes keep paths with spaces together, and the change of folder makes the program write
    // its results beside the copied input. The parts are joined with &&, so a zero result means
    // that copying, changing folder and running all succeeded.
    const std::string command = "cp '" + std::string(KORVELIN_SOURCE_DIR) + "/examples/default.inp' '" + dir +
                                "/run.inp' && cd '" + dir + "' && '" + KORVELIN_BATCH +
                                "' run run.inp --quiet > /dev/null 2>&1";
    QCOMPARE(std::system(command.c_str()), 0);
    runInput = dir + "/run.inp";
    QVERIFY(FileExists(dir + "/run.res"));
  }

  void init() {
    dialogs = new ScriptedDialogs;
    dm = new TDataMod;
    dm->Tstep = "Month";
    dm->Ntst = 12;
    // Assigned in place, because the page is given the address of this member; the reset reaches
    // it through the same pointer.
    state = TRunState{};
    aquiferBottom = false;
    stepsDone = 0;
    inputPageShown = outputPageShown = symbolsShown = 0;
    warnings.clear();
    groupSave = new QAction(QStringLiteral("Save group"));
    groupOpen = new QAction(QStringLiteral("Gro&upOpen"));
    outputOpen = new QAction(QStringLiteral("&OutputOpen"));
    OutputPageLinks links;
    // State, flag and step count are passed as addresses and not as values, so a test can set them
    // after the page exists and the page sees the change.
    links.State = &state;
    links.AquiferBottomReached = &aquiferBottom;
    links.StepsDone = &stepsDone;
    links.GroupSave = groupSave;
    links.GroupOpen = groupOpen;
    links.OutputOpen = outputOpen;
    links.ShowStatus = [this](const QString& s) { status = s; };
    links.SetInputSaveEnabled = [this](bool e) { inputSaveEnabled = e; };
    links.ShowOutputPage = [this] { ++outputPageShown; };
    links.ShowInputPage = [this] { ++inputPageShown; };
    links.ShowSymbols = [this] { ++symbolsShown; };
    links.ShowWarnings = [this](const std::vector<std::string>& l) { warnings = l; };
    // The page gets references to the data and the dialogs, so both have to outlive it.
    page = new TOutputPage(*dm, *dialogs, links);
    page->resize(742, 480);
  }

  void cleanup() {
    // Deleted first, while the actions, data and dialogs it refers to still exist.
    delete page;
    delete groupSave;
    delete groupOpen;
    delete outputOpen;
    delete dm;
    delete dialogs;
    // The run's result file is deleted by the input-error case: make it again.
    initTestCase();
  }

  void controlsAsCreated() {
    // An empty hint means that the button must have no tool tip at all; here it is compared like
    // the others.
    struct Spec {
      const char* name;
      const char* caption;
      const char* hint;
    } specs[] = {
        {"ViewGraph_Button", "See graph", "See the graph of the selected output data"},
        {"SaveGroupButton", "Save group", "Save the selected data to a *.PRN file"},
        {"Group_Button", "Output groups", "Select output data"},
        {"CloseOutput_Button", "Close output", "Close the present output file"},
        {"OutputSymbols_Button", "Symbols", "See a list of symbols used in the output"},
        {"GroupOpenButton", "Group file", "Select an existing saved group file with selected output data"},
        {"OutputFile_Button", "Open output file", "Open an existing output file"},
        {"ClipButton", "to Clipboard", ""},
        {"Go_Button", "Go", ""},
        {"Cancel_Button", "Cancel", ""},
    };
    for (const Spec& s : specs) {
      QPushButton* b = Button(s.name);
      QVERIFY2(b, s.name);
      QCOMPARE(b->text(), QString::fromLatin1(s.caption));
      QCOMPARE(b->toolTip(), QString::fromLatin1(s.hint));
    }
    // The page itself is not put on the screen, so isVisible would be false for all its children.
    // isHidden tells whether a widget was hidden on its own account, which is what these tests
    // need.
    QVERIFY(page->Memo()->isHidden());
    QCOMPARE(page->Memo()->size(), QSize(716, 424));
    QVERIFY(page->Memo()->font().fixedPitch());
    QVERIFY(page->CategoryPanel()->isHidden());
    QVERIFY(page->Grid()->isHidden());
    QVERIFY(Button("ClipButton")->isHidden());
    QVERIFY(page->ClipNote()->isHidden());
    QVERIFY(!page->Picture()->isHidden());
    QCOMPARE(page->findChild<QGroupBox*>()->title(), QStringLiteral("Output categories"));
    // Twelve options, but the numbering leaves out 12. The captions are stored by position, so
    // option 13 is found at index 11.
    const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
    for (size_t i = 0; i < 12; ++i) {
      QRadioButton* option = page->Option(numbers[i]);
      QVERIFY(option);
      QCOMPARE(option->text(), QString::fromLatin1(kOutputCategories[i].caption));
      // The first category is marked from the start, so Go has a choice even if the user marks
      // nothing.
      QCOMPARE(option->isChecked(), i == 0);
    }
    QCOMPARE(qobject_cast<QPlainTextEdit*>(page->ClipNote())->toPlainText(),
             QStringLiteral("To copy to\nclipboard\nclick in the table,\nthen use:\n\"to Clipboard\""));
  }

  void showLoadsTheResultFileOnce() {
    AfterRun();
    // Set against the file on purpose: the run was monthly. The group must take Month from the
    // file while the input data keeps Week.
    dm->Tstep = "Week";
    page->Output_TabSheetShow();
    QVERIFY(!inputSaveEnabled);
    QCOMPARE(status, QString::fromLatin1(kOutputStatus));
    QVERIFY(!page->Memo()->isHidden());
    QCOMPARE(page->Memo()->height(), 424);
    const QStringList shown = MemoLines(page->Memo());
    // There are 13 blocks, for steps 0 to 12, of 22 lines each, and 13 further lines: 13 + 286 =
    // 299.
    QCOMPARE(shown.size(), 13 + 13 * 22);
    QCOMPARE(shown[14].left(8), QStringLiteral("  MONTH:"));
    QCOMPARE(state.CurrentFile, ChangeFileExt(runInput, ".res"));
    QCOMPARE(page->Group().Tstep, std::string("Month"));
    QCOMPARE(dm->Tstep, std::string("Week"));  // the input stays as the user left it
    // Cleared by the loading; this is what keeps the next showing from reading the file again.
    QVERIFY(!state.ResultsPending);
    QVERIFY(!Button("GroupOpenButton")->isHidden());
    QVERIFY(!Button("CloseOutput_Button")->isHidden());
    // Drawing and saving need a chosen group, so their buttons stay hidden while just the result
    // file is on view.
    QVERIFY(Button("ViewGraph_Button")->isHidden());
    QVERIFY(Button("SaveGroupButton")->isHidden());
    QVERIFY(page->Picture()->isHidden());

    // Shown again with nothing new run: the file is not read again.
    QFile f(QString::fromLocal8Bit(state.CurrentFile.c_str()));
    // A second reading would now find one more line than before, so unchanged counts prove that
    // the file was left alone. The added line does not reach other tests, because cleanup makes
    // the files again.
    QVERIFY(f.open(QIODevice::Append));
    f.write("an extra line\r\n");
    f.close();
    page->Output_TabSheetShow();
    QCOMPARE(MemoLines(page->Memo()).size(), shown.size());
    QCOMPARE(page->Group().LineCount, shown.size());
  }

  // Steps of this run are written: the errors are listed, the results stay.
  void inputErrorsInARunInProgressKeepTheResults() {
    AfterRun();
    // The step count decides what happens to the result file: with steps already done it is kept,
    // with 0, as in the next test, it is deleted.
    stepsDone = 5;
    state.InputErrors = true;
    state.OutputAvailable = false;
    state.ErrorLines = {" THE FOLLOWING INPUT ERRORS ARE FOUND:", " an error"};
    state.ErrorLineCount = 2;
    page->Output_TabSheetShow();
    // Index 3 follows from the two error lines at 0 and 1 and an empty line at 2.
    QCOMPARE(MemoLines(page->Memo()).at(3), QStringLiteral(" CALCULATIONS COULD NOT BE DONE"));
    QVERIFY(FileExists(ChangeFileExt(runInput, ".res")));
  }

  void showListsInputErrors() {
    AfterRun();
    state.InputErrors = true;
    state.OutputAvailable = false;
    state.ErrorLines = {" THE FOLLOWING INPUT ERRORS ARE FOUND:", " first error", " second error", "not shown"};
    // The count, not the length of the list, sets how much is shown: the fourth entry must stay
    // out of the memo.
    state.ErrorLineCount = 3;
    page->Output_TabSheetShow();
    const QStringList lines = MemoLines(page->Memo());
    QCOMPARE(lines, QStringList({" THE FOLLOWING INPUT ERRORS ARE FOUND:", " first error", " second error", "",
                                 " CALCULATIONS COULD NOT BE DONE", " Please adjust the input."}));
    QVERIFY(!page->Memo()->isHidden());
    // No step of this run was done, so the file is removed and old results cannot be taken for
    // those of the rejected input.
    QVERIFY(!FileExists(ChangeFileExt(runInput, ".res")));
    // The list is cut back to a single entry once it has been shown, so the next errors do not
    // pile up behind these.
    QCOMPARE(state.ErrorLines.size(), size_t(1));
    QVERIFY(Button("Group_Button")->isHidden());
  }

  void showPassesWarningsAndTheAquiferMessage() {
    AfterRun();
    state.Counters.RunEnded = false;
    aquiferBottom = true;
    state.RuntimeWarnings = true;
    state.WarningLines = {" THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:", " a warning"};
    state.WarningLineCount = 2;
    page->Output_TabSheetShow();
    // The two lines are passed on with an empty line before and after them, which makes four.
    QCOMPARE(warnings, (std::vector<std::string>{"", " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:", " a warning", ""}));
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{kAquiferBottomMessage});
    // The flag is cleared once the warnings are handed over, so a later showing does not give them
    // again.
    QVERIFY(!state.RuntimeWarnings);
  }

  // The column counts include the time column: category 1 has 5, for the step and four series. All
  // categories are taken in turn on one page, so each must also replace the table of the one
  // before.
  void everyCategoryGivesItsTable() {
    AfterRun();
    page->Output_TabSheetShow();
    const struct {
      int option;
      int columns;
      const char* key;
    } cases[] = {{1, 5, "CrA"}, {2, 8, "Cxf"}, {3, 2, "Zs"}, {4, 5, "Gd"}, {5, 2, "Dw"}, {6, 5, "LrA"},
                 {7, 5, "RrA"}, {8, 6, "It"},  {9, 6, "FfA"}, {10, 2, "EaU"}, {11, 4, "A"}};
    for (const auto& c : cases) {
      Choose(c.option);
      QVERIFY2(dialogs->Messages().empty(), c.key);
      QCOMPARE(page->Group().GroupKey, std::string(c.key));
      QVERIFY(page->CategoryPanel()->isHidden());
      QVERIFY(!page->Grid()->isHidden());
      // One row of captions and 13 rows for steps 0 to 12.
      QCOMPARE(page->Grid()->rowCount(), 14);
      QCOMPARE(page->Grid()->columnCount(), c.columns);
      QCOMPARE(page->Grid()->height(), 348);
      // The memo shrinks from 424 to make room for the grid beneath it.
      QCOMPARE(page->Memo()->height(), 75);
      const QStringList text = MemoLines(page->Memo());
      QCOMPARE(text.size(), 17);
      QCOMPARE(text[0], QString::fromLocal8Bit(("\"Data from: " + ChangeFileExt(runInput, ".res") + "\"").c_str()));
      QVERIFY(!Button("ViewGraph_Button")->isHidden());
      QVERIFY(Button("ViewGraph_Button")->isEnabled());
      QVERIFY(!Button("SaveGroupButton")->isHidden());
      QVERIFY(!Button("ClipButton")->isHidden());
      QVERIFY(state.GraphRequested);
      QCOMPARE(page->Group().Blocks, 13);
      // The group counts 13 blocks because step 0 is included, and this must not leak into the 12
      // steps of the input.
      QCOMPARE(dm->Ntst, 12);
      // The grid is shown again when the page comes back with the group to draw.
      page->Output_TabSheetShow();
      QVERIFY(!page->Grid()->isHidden());
      // Showing the page uses up the request, so the loop sets it again before the next category.
      QVERIFY(!state.GraphRequested);
      state.GraphRequested = true;
    }
    // The frequency file instead of a table.
    Choose(13);
    // Option 13 puts the text of the .frq file straight into the memo, which goes back to its full
    // height, and the graph button is disabled because there is no series to draw.
    QCOMPARE(MemoLines(page->Memo()).first().toStdString(), ReadTextLines(ChangeFileExt(runInput, ".frq")).front());
    QCOMPARE(page->Memo()->height(), 424);
    QVERIFY(!Button("ViewGraph_Button")->isEnabled());
    // Although the frequency file is on view, the current file stays the result file, from which
    // the other categories are read.
    QCOMPARE(state.CurrentFile, ChangeFileExt(runInput, ".res"));
  }

  void clipboardHoldsTheWholeGrid() {
    AfterRun();
    page->Output_TabSheetShow();
    Choose(1);
    // The cell is changed in the grid alone, so finding the text on the clipboard proves that the
    // copy is taken from the grid and not from the stored series.
    page->Grid()->item(3, 2)->setText(QStringLiteral("edited"));
    page->ClipButtonClick();
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{kClipboardMessage});
    const QString clip = QGuiApplication::clipboard()->text();
    const QStringList rows = clip.split(QLatin1Char('\r'));
    // Rows are separated by a carriage return alone. With captions and 13 steps there are 14, and
    // a separator after the last row would have made it 15.
    QCOMPARE(rows.size(), 14);
    QVERIFY(!clip.contains(QLatin1Char('\n')));
    QCOMPARE(rows[0], QStringLiteral("Month\t CrA\t CrB\t CrU\t Cr4"));
    for (const QString& row : rows) QCOMPARE(row.split(QLatin1Char('\t')).size(), 5);
    QCOMPARE(rows[1].split(QLatin1Char('\t'))[0], QStringLiteral("0"));
    // The captions are row 0 of the grid as well, so item(3, 2) is found at row 3, column 2 of the
    // clipboard text.
    QCOMPARE(rows[3].split(QLatin1Char('\t'))[2], QStringLiteral("edited"));
    // The last row is step 12 but has index 13 in the series texts, whose entries line up with the
    // grid rows below the captions.
    QCOMPARE(rows[13].split(QLatin1Char('\t'))[1].toStdString(), page->Group().SeriesTexts[1][13]);
  }

  void failedExtractionBuildsNothing() {
    AfterRun();
    page->Output_TabSheetShow();
    // A good extraction comes first, so that there is an earlier group whose survival can be
    // checked.
    Choose(1);
    const auto series = page->Group().Series;
    // With the result file gone, the next choice has nothing to read and must fail.
    QVERIFY(DeleteFileIfExists(ChangeFileExt(runInput, ".res")));
    // Grid and request flag are reset by hand, since the first choice had set both. If they were
    // on again afterwards, the failed extraction would have done it.
    page->Grid()->hide();
    state.GraphRequested = false;
    Choose(9);
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{CouldNotOpenMessage(ChangeFileExt(runInput, ".res"))});
    QVERIFY(page->Grid()->isHidden());
    QVERIFY(!state.GraphRequested);
    QVERIFY(Button("ViewGraph_Button")->isHidden());
    QCOMPARE(page->Group().Series, series);
    // Still the key of category 1: the failed choice of category 9 must not leave a group that
    // mixes old series with a new name.
    QCOMPARE(page->Group().GroupKey, std::string("CrA"));
  }

  void openOutputFile() {
    // Triggering the action instead of calling the handler also shows that the page connected
    // itself to it.
    outputOpen->trigger();  // cancelled
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{kNoOutputFile});
    QVERIFY(!state.OutputAvailable);
    // Messages add up in the script, so they are cleared to let each stage compare a complete
    // list.
    dialogs->Clear();
    dialogs->files.push_back(Str(runDir.path()) + "/absent.res");
    page->OutputOpen_Execute();
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{kFileMissing});

    dialogs->Clear();
    dialogs->files.push_back(ChangeFileExt(runInput, ""));  // the default extension is applied
    Button("OutputFile_Button")->click();
    QVERIFY(dialogs->Messages().empty());
    QCOMPARE(dialogs->events.front().request.filter, std::string(kResultFilter));
    QVERIFY(state.OutputAvailable);
    QCOMPARE(state.CurrentFile, ChangeFileExt(runInput, ".res"));
    QVERIFY(!Button("Group_Button")->isHidden());
    QVERIFY(Button("Group_Button")->isEnabled());
    // Opening a file moves the folder of the choosers along, including the one for saving a group.
    QCOMPARE(state.LastDir, Str(runDir.path()) + "/");
    QCOMPARE(state.DialogFolder(FileDialogId::GroupSave), state.LastDir);
    // One in total: the cancelled choice and the absent file before it must not have brought up
    // the page.
    QCOMPARE(outputPageShown, 1);
    QCOMPARE(status, QString::fromLatin1(kOutputOpenStatus));
    QCOMPARE(page->Memo()->height(), 424);
  }

  void saveAndOpenGroupFiles() {
    AfterRun();
    page->Output_TabSheetShow();
    Choose(1);
    const std::string saved = Str(runDir.path()) + "/cra";
    dialogs->files.push_back(saved);
    Button("SaveGroupButton")->click();
    QCOMPARE(status, QString::fromLatin1(kGroupSaveStatus));
    // The name was given without an extension, so the message shows that .prn is added before the
    // file is written.
    QCOMPARE(dialogs->Messages().back(), std::string(kGroupSavedIn) + saved + ".prn");
    QCOMPARE(ReadTextLines(saved + ".prn").size(), size_t(18));
    // The frequency file as shown, copied.
    Choose(13);
    dialogs->files.push_back(Str(runDir.path()) + "/freq");
    page->GroupSave_Execute();
    // With the frequency file on view, saving copies its lines as they are and does not write a
    // table.
    QCOMPARE(ReadTextLines(Str(runDir.path()) + "/freq.prn"), ReadTextLines(ChangeFileExt(runInput, ".frq")));

    // Reopened: the graph can be drawn, the output groups cannot be chosen.
    dialogs->Clear();
    dialogs->files.push_back(saved + ".prn");
    groupOpen->trigger();
    QVERIFY(dialogs->Messages().empty());
    // The length comes from the saved file, 13 entries for steps 0 to 12, and the Ntst of the
    // input again stays at 12.
    QCOMPARE(page->Group().SeriesLength, 13);
    QCOMPARE(dm->Ntst, 12);
    QVERIFY(!Button("Group_Button")->isHidden());
    // Visible but disabled: a group file holds one extracted group, so there are no other
    // categories to choose from.
    QVERIFY(!Button("Group_Button")->isEnabled());
    QVERIFY(Button("ViewGraph_Button")->isEnabled());
    QVERIFY(state.OutputAvailable);
    QCOMPARE(MemoLines(page->Memo()).size(), 18);

    // A frequency copy can be viewed, not drawn.
    dialogs->files.push_back(Str(runDir.path()) + "/freq.prn");
    page->GroupOpen_Execute();
    QCOMPARE(dialogs->Messages().back(), std::string(kNotGraphableMessage));
    QVERIFY(!state.OutputAvailable);
    // The mark is taken back after the message, so it does not stick to the next group file
    // opened.
    QVERIFY(!page->Group().GroupNotGraphable);
    QVERIFY(Button("ViewGraph_Button")->isHidden());
    QVERIFY(Button("SaveGroupButton")->isHidden());
    QVERIFY(Button("Group_Button")->isHidden());

    dialogs->Clear();
    page->GroupOpen_Execute();  // cancelled
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{kNoOutputGroup});

    // After the next run the new result file's groups are offered again.
    dialogs->files.push_back(saved + ".prn");
    page->GroupOpen_Execute();
    // Confirms the disabled state first, so the enabled button at the end can be credited to the
    // new run.
    QVERIFY(!Button("Group_Button")->isEnabled());
    AfterRun();
    page->Output_TabSheetShow();
    QVERIFY(!Button("Group_Button")->isHidden());
    QVERIFY(Button("Group_Button")->isEnabled());
  }

  void closeOutputAndSymbols() {
    // Counter and flag are given values that differ from their reset state, so the checks show
    // that closing the output clears them.
    state.Counters.StepCounter = 5;
    state.Counters.RunEnded = true;
    Button("CloseOutput_Button")->click();
    QCOMPARE(state.Counters.StepCounter, 0);
    QVERIFY(!state.Counters.RunEnded);
    QCOMPARE(inputPageShown, 1);
    Button("OutputSymbols_Button")->click();
    QCOMPARE(symbolsShown, 1);
    page->Group_ButtonClick();
    QVERIFY(!page->CategoryPanel()->isHidden());
    Button("Cancel_Button")->click();
    QVERIFY(page->CategoryPanel()->isHidden());
  }
};

// Runs the tests inside a QApplication, which the widgets and the clipboard need. The moc output
// follows because the class is declared in this source file.
QTEST_MAIN(OutputPageTest)
#include "OutputPageTest.moc"
