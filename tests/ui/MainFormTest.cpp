// The main window: start and end, pages, menu, actions, edit actions and the
// file dialogs.
#include <QClipboard>
#include <QDir>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestSupport.h"
#include "ui/QtDialogs.h"

using namespace korvelin;
using namespace korvelin::testing;

// Drives the whole program through its main window: tests switch pages, trigger actions, click
// buttons and send keys, then read back widgets, run state and emitted signals. File choosers and
// questions go to scripted dialogs, so a test queues its file names and answers before the action
// that asks for them and afterwards inspects the recorded events. A chooser that finds no queued
// name counts as cancelled. The program object is shared through one pointer that is rebuilt
// around each test. Functions ending in _data fill the table for the test of the same name, which
// then runs once per row.
class MainFormTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ProgramUnderTest> p;

 private slots:
  // Qt Test calls this before each test function, and before each row of a data-driven one. If the
  // window cannot be shown, the failed check here keeps that test from running on a half-started
  // program.
  void init() {
    p = std::make_unique<ProgramUnderTest>();
    QVERIFY(p->Show());
  }
  // Destroys the window together with its scripted dialogs, so the page on view, the counters and
  // unused answers do not carry over into the next test or row.
  void cleanup() { p.reset(); }

  void startsOnIntroWithSaveRunUnavailable() {
    TMainForm* m = p->main;
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Agro-Hydro-Salinity model"));
    QCOMPARE(m->windowTitle(), QStringLiteral("Korvelin, Agro-Hydro-Salinity calculations"));
    QCOMPARE(m->PageControl1->currentWidget(), m->Intro_Tabsheet);
    // The action and its button are checked separately, because the button has to take its enabled
    // state from the action.
    QVERIFY(!m->InputSave->isEnabled());
    QVERIFY(!m->Filesave_Button->isEnabled());
    // The Intro page's show handler ran at the first showing.
    QCOMPARE(m->StatusText(), QStringLiteral("Use the Input tabsheet to continue"));
    QCOMPARE(p->dm().NS, 1);
    QCOMPARE(p->run().StepMode, 1);
    // Going to the Input page is what makes saving available; the disabled state checked above is
    // that of the Intro page.
    m->ShowPage(m->Input_TabSheet);
    QVERIFY(m->InputSave->isEnabled());
    QVERIFY(m->Filesave_Button->isEnabled());
    m->ShowPage(m->Figure_TabSheet);
    QCOMPARE(m->StatusText(),
             QStringLiteral("The figure gives explanations of symbols used in the input tabsheet"));
    // The Intro page in the middle of a series: no run prepared any more.
    p->run().StepCounter = 3;
    // Kr, like the step counter before it, gets a value other than zero first. The zeros expected
    // below can then come only from the Intro page's show handler and not from the starting state.
    p->dm().Kr = 5;
    m->ShowPage(m->Intro_Tabsheet);
    QCOMPARE(p->run().StepCounter, 0);
    QCOMPARE(p->dm().Kr, 0);
    // Saving was enabled by the earlier visit to the Input page, so this shows that returning to
    // Intro takes it away again.
    QVERIFY(!m->InputSave->isEnabled());
  }

  // Checks the state left by construction and first showing, before a test has opened a file or
  // started a run.
  void creationSetUp() {
    TMainForm* m = p->main;
    // The folder carries its closing slash, so a file name can be appended to it directly.
    QCOMPARE(QString::fromStdString(m->RunState.StartDir), QDir::currentPath() + "/");
    QVERIFY(!m->RunState.OutputAvailable);
    QVERIFY(!m->RunState.InputLoaded);
    QVERIFY(!m->RunState.GraphRequested);
    QVERIFY(m->RunState.NewFilePending);
    QCOMPARE(m->RunState.StartDecimalSeparator, '.');
    // The client area: pages and status bar, below the menu bar.
    QCOMPARE(m->width(), 750);
    // The menu bar's height depends on the platform style, so it is subtracted and the fixed 537
    // pixels cover just the area below it.
    QCOMPARE(m->height() - m->menuBar()->height(), 537);
    // Labels and fields explain their symbols as hints.
    QCOMPARE(m->Field("A")->label->toolTip(), m->Edit("A")->toolTip());
    // Ntst has one hint on its label and another on its field, unlike A above, where both are the
    // same. The two texts are therefore compared one by one.
    QCOMPARE(m->Field("Ntst")->label->toolTip(), QStringLiteral("Nr of time steps for the model to run"));
    QCOMPARE(m->Edit("Ntst")->toolTip(), QStringLiteral("Nr of months for the model to run"));
    QCOMPARE(m->PageControl1->toolTip(), QStringLiteral("Opens a new existing output file for graphics"));
  }

  // The captions have a space on each side, and the comparison is exact, so trimming them would
  // fail here. The order matters as well, since the pages are also fetched by index.
  void pagesAndTheirCaptions() {
    TMainForm* m = p->main;
    const QStringList captions{" Intro ", " Input ", " Figure ", " Output ", " Graphics "};
    QCOMPARE(m->PageControl1->count(), 5);
    for (int i = 0; i < 5; ++i) QCOMPARE(m->PageControl1->tabText(i), captions[i]);
    QCOMPARE(m->PageControl1->widget(3), m->Output_TabSheet);
    QCOMPARE(m->PageControl1->widget(4), m->Graphics_TabSheet);
    // Output and Graphics have not been shown yet at this point, so their contents must already be
    // in place from creation.
    QVERIFY(m->Output_TabSheet->layout());
    QVERIFY(m->Graphics_TabSheet->layout());
    // The spies are attached before the page changes because they record only later signals. One
    // visit to each page must give one signal each, and moving on to Graphics must not report
    // Output a second time.
    QSignalSpy output(m, &TMainForm::Output_TabSheetShown);
    QSignalSpy graphics(m, &TMainForm::Graphics_TabSheetShown);
    m->ShowPage(m->Output_TabSheet);
    m->ShowPage(m->Graphics_TabSheet);
    QCOMPARE(output.count(), 1);
    QCOMPARE(graphics.count(), 1);
    // Splitting the memo at line feeds makes the checks below positional: the index starts at 0,
    // so intro[19] is the last but one of the 21 lines. Leading spaces are part of the text
    // compared.
    const QStringList intro = m->Intro_Memo->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(intro.size(), 21);
    QCOMPARE(intro[1], QStringLiteral("                                K O R V E L I N"));
    QCOMPARE(intro[9], QStringLiteral("   con ditions, varying water management options, including "));
    QCOMPARE(intro[16], QStringLiteral("   Vandrel manual that can be downloaded from the  Articles page "));
    // The site and contact lines lead to the manual, not to addresses.
    QCOMPARE(intro[3], QStringLiteral("                  User manual: Help > User manual (F1)"));
    QCOMPARE(intro[19], QStringLiteral("   Questions: see the user manual (Help > User manual)."));
    QCOMPARE(m->LogoImage->toolTip(), QStringLiteral("Water and land, soil and plant"));
    QCOMPARE(m->Figure_Image->size(), QSize(545, 430));
    QCOMPARE(m->FigureButton->text(), QStringLiteral("Symbols list"));
  }

  // Each row gives the menu's title as written, with its ampersand if it has one, then the item's
  // own name, the name of the action behind it, its caption and its shortcut. Item and action
  // names can differ: ProgramExit1 is carried by FileExit1. Ctrl+X stands in two rows, for exit
  // and for cut; which of them acts depends on the focus and is tested separately.
  void menuItems_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("InputOpen1") << "File" << "InputOpen1" << "InputOpen" << "&InputOpen" << "Ctrl+I";
    QTest::newRow("OpenOutput1") << "File" << "OpenOutput1" << "OutputOpen" << "&OutputOpen" << "Ctrl+O";
    QTest::newRow("GraphOpen1") << "File" << "GraphOpen1" << "GraphOpen" << "&GraphOpen" << "Ctrl+G";
    QTest::newRow("FilePrint1") << "File" << "FilePrint1" << "FilePrint" << "File&Print" << "Ctrl+P";
    QTest::newRow("ProgramExit1") << "File" << "ProgramExit1" << "FileExit1" << "ProgramE&xit" << "Ctrl+X";
    QTest::newRow("OpenGroup") << "File" << "OpenGroup" << "GroupOpen" << "Gro&upOpen" << "Ctrl+U";
    QTest::newRow("Cut") << "&Edit" << "Cut" << "EditCut1" << "Cu&t" << "Ctrl+X";
    QTest::newRow("CopyIt") << "&Edit" << "CopyIt" << "EditCopy1" << "&Copy" << "Ctrl+C";
    QTest::newRow("Paste") << "&Edit" << "Paste" << "EditPaste1" << "&Paste" << "Ctrl+V";
    QTest::newRow("DeleteIt") << "&Edit" << "DeleteIt" << "EditDelete1" << "&Delete" << "Del";
  }
  void menuItems() {
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    // Stays null when no menu has that title, and the check after the loop then ends the test
    // before the pointer is used.
    QMenu* found = nullptr;
    for (QAction* a : p->main->menuBar()->actions())
      if (a->text() == menu) found = a->menu();
    QVERIFY(found);
    // The item is looked up by a dynamic property, because the object name already holds the name
    // of the action.
    QAction* match = nullptr;
    for (QAction* a : found->actions())
      if (a->property("menuItemName").toString() == item) match = a;
    QVERIFY(match);
    QCOMPARE(match->objectName(), action);
    QCOMPARE(match->text(), caption);
    QCOMPARE(match->shortcut().toString(), shortcut);
  }

  // The enabled column is the state of a window that has not been shown: saving input, saving a
  // graph and the four edit actions start disabled. An empty hint means that the hints of that row
  // are not compared.
  void actionList_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("longHint");
    QTest::newRow("InputOpen") << "InputOpen" << "&InputOpen" << true << "Open an existing datafile" << "Open an existing datafile";
    QTest::newRow("InputSave") << "InputSave" << "Input&Save" << false << "Save the data into a datafile" << "Save the data into a datafile";
    QTest::newRow("OutputOpen") << "OutputOpen" << "&OutputOpen" << true << "Open an output file" << "Open an output file";
    QTest::newRow("GraphOpen") << "GraphOpen" << "&GraphOpen" << true << "" << "";
    QTest::newRow("GraphSave") << "GraphSave" << "g&RaphSave" << false << "" << "";
    QTest::newRow("FilePrint") << "FilePrint" << "File&Print" << true << "" << "";
    QTest::newRow("GroupSave") << "GroupSave" << "Save group" << true << "" << "";
    QTest::newRow("GroupOpen") << "GroupOpen" << "Gro&upOpen" << true << "" << "";
    QTest::newRow("EditCut1") << "EditCut1" << "Cu&t" << false << "Cut" << "Cuts the selection and puts it on the Clipboard";
    QTest::newRow("EditCopy1") << "EditCopy1" << "&Copy" << false << "Copy" << "Copies the selection and puts it on the Clipboard";
    QTest::newRow("EditPaste1") << "EditPaste1" << "&Paste" << false << "Paste" << "Inserts Clipboard contents";
    QTest::newRow("EditDelete1") << "EditDelete1" << "&Delete" << false << "Delete" << "Erases the selection";
    QTest::newRow("FileExit1") << "FileExit1" << "ProgramE&xit" << true << "Exit" << "Quits the application";
  }
  void actionList() {
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(QString, hint);
    QFETCH(QString, longHint);
    // A fresh window, before any page was shown and before any focus.
    ScriptedDialogs dialogs;
    // The window from init has already shown its Intro page, so a second one is built to see the
    // untouched state. Its dialogs are declared before it and are therefore destroyed after it,
    // which keeps the reference valid for the window's whole life.
    TMainForm fresh(dialogs);
    // Matches the 13 rows of the table: an action added to the list without a row fails here.
    QCOMPARE(fresh.ActionList1.size(), std::size_t(13));
    QAction* a = fresh.findChild<QAction*>(action);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->isEnabled(), enabled);
    // A QAction without a tool tip of its own returns one made from its caption, so comparing with
    // an empty hint would fail although nothing was set.
    if (!hint.isEmpty()) {
      QCOMPARE(a->toolTip(), hint);
      QCOMPARE(a->statusTip(), longHint);
    }
  }

  void buttonsOfTheInputPageFollowTheirActions() {
    TMainForm* m = p->main;
    QCOMPARE(m->Filesave_Button->text(), QStringLiteral(" Save / run "));
    QCOMPARE(m->FileOpen_Button->text(), QStringLiteral("Open input file"));
    // The spies watch the actions and not the buttons, so a count of 1 means that a click reached
    // its action once, neither lost nor doubled.
    QSignalSpy save(m->InputSave, &QAction::triggered);
    QSignalSpy open(m->InputOpen, &QAction::triggered);
    // Needed before the clicks: on the Intro page the save button is disabled, and a disabled
    // button ignores the mouse.
    m->ShowPage(m->Input_TabSheet);
    QTest::mouseClick(m->Filesave_Button, Qt::LeftButton);
    QTest::mouseClick(m->FileOpen_Button, Qt::LeftButton);
    QCOMPARE(save.count(), 1);
    QCOMPARE(open.count(), 1);
    // Only the action is switched off, so the button can become disabled only by following it.
    m->InputOpen->setEnabled(false);
    QVERIFY(!m->FileOpen_Button->isEnabled());
  }

  void closingShowsTheClosingWindow() {
    TMainForm* m = p->main;
    TCloseForm* c = p->program->CloseForm.get();
    QSignalSpy ended(c, &TCloseForm::TerminateRequested);
    // QWidget::close returns false when the close event is refused. The main window stays open and
    // the closing window comes up beside it.
    QVERIFY(!m->close());
    QVERIFY(m->isVisible());
    QVERIFY(c->isVisible());
    QCOMPARE(c->StatusText(), QStringLiteral("Click on the Finish button to end the program."));
    // Hidden again so that its next appearance can be credited to the exit action and not to the
    // close request before it.
    c->hide();
    m->FileExit1->trigger();
    QVERIFY(m->isVisible());
    QVERIFY(c->isVisible());
    // Neither way of asking to leave has ended the program; that is left to the closing window
    // itself.
    QCOMPARE(ended.count(), 0);
    QTest::mouseClick(c->Finish_Button, Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
    c->close();
    // The spy adds up: one request came from the Finish button and the second from closing the
    // window directly.
    QCOMPARE(ended.count(), 2);
  }

  void showingTheMainWindowWhileClosingEndsTheProgram() {
    TMainForm* m = p->main;
    QSignalSpy ended(m, &TMainForm::TerminateRequested);
    // An ordinary hide and show comes first as the counterpart: without a close request before it,
    // showing the window again must not end anything.
    m->hide();
    m->show();
    QCOMPARE(ended.count(), 0);
    // The close is refused and the window stays, but the request is remembered. That is why the
    // same hide and show now gives one request to terminate.
    m->close();
    m->hide();
    m->show();
    QCOMPARE(ended.count(), 1);
  }

  // Cut and exit share one shortcut, so the outcome has to depend on which control has the focus
  // when the keys arrive.
  void ctrlXCutsInATextFieldAndExitsElsewhere() {
    TMainForm* m = p->main;
    TCloseForm* c = p->program->CloseForm.get();
    m->ShowPage(m->Input_TabSheet);
    QLineEdit* title = m->Title1_Edit;
    title->setText(QStringLiteral("Valley east"));
    title->setFocus(Qt::TabFocusReason);
    // Set after the focus, because a line edit reached by Tab may select its whole text. Seven
    // characters from position 0 are "Valley " with its space, which leaves "east".
    title->setSelection(0, 7);
    QTest::keyClick(title, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(title->text(), QStringLiteral("east"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Valley "));
    // The cut alone is not enough: the same key press must not have set off the exit action too.
    QVERIFY(!c->isVisible());
    // On a button, Ctrl+X is ProgramExit.
    m->InputSymbols_Button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m->InputSymbols_Button, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(c->isVisible());
    QVERIFY(m->isVisible());
  }

  // The text moves from step to step: pasting gives 0.45, deleting the first character gives .45,
  // and the Del key at the end gives 45. Each step relies on the one before it, so their order
  // must be kept.
  void editActionsWorkOnTheFocusedTextControl() {
    TMainForm* m = p->main;
    m->ShowPage(m->Input_TabSheet);
    QGuiApplication::clipboard()->setText(QStringLiteral("0.45"));
    QLineEdit* go = m->Edit("Go");
    go->setFocus(Qt::TabFocusReason);
    // With everything selected, the paste replaces the field's old content and does not insert
    // into it, so the result is exactly the clipboard text.
    go->selectAll();
    QVERIFY(m->EditCut1->isEnabled());
    QVERIFY(m->EditCopy1->isEnabled());
    QVERIFY(m->EditDelete1->isEnabled());
    QVERIFY(m->EditPaste1->isEnabled());
    m->EditPaste1->trigger();
    QCOMPARE(go->text(), QStringLiteral("0.45"));
    // Start 2, length 2 in "0.45" selects the characters at index 2 and 3, which are "45".
    go->setSelection(2, 2);
    m->EditCopy1->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("45"));
    go->setSelection(0, 1);
    m->EditDelete1->trigger();
    QCOMPARE(go->text(), QStringLiteral(".45"));
    // The read-only explanation line: copy only. Del with the focus in a
    // field deletes there, not through the window's shortcut.
    m->ExplainEdit2->setFocus(Qt::MouseFocusReason);
    // Something is selected here as in the field before, so what switches cut, paste and delete
    // off is that this line is read-only.
    m->ExplainEdit2->setSelection(0, 5);
    QVERIFY(m->EditCopy1->isEnabled());
    QVERIFY(!m->EditCut1->isEnabled());
    QVERIFY(!m->EditPaste1->isEnabled());
    QVERIFY(!m->EditDelete1->isEnabled());
    // Not a text control: nothing to edit.
    m->Combo("Kd")->setFocus(Qt::TabFocusReason);
    QVERIFY(!m->EditCopy1->isEnabled());
    QVERIFY(!m->EditPaste1->isEnabled());
    go->setFocus(Qt::TabFocusReason);
    // Placing the cursor also drops any selection made on entering the field. Del then removes
    // just the point of ".45" and not the whole text.
    go->setCursorPosition(0);
    QTest::keyClick(go, Qt::Key_Delete);
    QCOMPARE(go->text(), QStringLiteral("45"));
  }

  // The index is both the position in the window's list of dialogs and the number of the dialog's
  // id. A filter is a row of caption and pattern pairs separated by bars, with semicolons between
  // the patterns of one pair.
  void everyDialogOpensInTheFolderGiven_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ext");
    QTest::newRow("InputOpen_Dialog") << 0 << false << "Input files (*.inp)|*.inp" << "inp";
    QTest::newRow("InputSave_Dialog") << 1 << true << "Input files (*.inp)|*.inp" << "inp";
    QTest::newRow("OutputOpen_Dialog") << 2 << false << "Result files (*.res)|*.res" << "res";
    QTest::newRow("GraphOpen_Dialog") << 3 << false << "Graphs (*.bmp *.png *.svg)|*.bmp;*.png;*.svg|Image files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg" << "bmp";
    QTest::newRow("GraphSave_Dialog") << 4 << true << "Image files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg" << "bmp";
    QTest::newRow("GroupOpen_Dialog") << 5 << false << "PRN files (*.prn)|*.prn" << "prn";
    QTest::newRow("GroupSave_Dialog") << 6 << true << "PRN files (*.prn)|*.prn" << "prn";
  }
  void everyDialogOpensInTheFolderGiven() {
    QFETCH(int, index);
    QFETCH(bool, save);
    QFETCH(QString, filter);
    QFETCH(QString, ext);
    TMainForm* m = p->main;
    // At creation: the start-up folder.
    TFileDialog* d = m->FileDialogs()[std::size_t(index)];
    // Ties the list position to the id. Without this the folder looked up by id and the dialog
    // taken by position could belong to different choosers.
    QCOMPARE(std::size_t(d->id), std::size_t(index));
    QCOMPARE(QString::fromStdString(m->RunState.DialogFolder(d->id)), QDir::currentPath() + "/");
    m->SetDialogFolders("/data/valley/run2/");
    // An explicit empty answer is a cancelled chooser. ExecuteDialog then returns false, but the
    // request has been recorded with its folder, filter and extension, which is what the test is
    // after.
    p->dialogs.files.push_back(std::nullopt);
    QVERIFY(!m->ExecuteDialog(*d));
    const auto& e = p->dialogs.events.back();
    QCOMPARE(e.kind, save ? ScriptedDialogs::Event::kSave : ScriptedDialogs::Event::kOpen);
    QCOMPARE(QString::fromStdString(e.request.initialDir), QStringLiteral("/data/valley/run2/"));
    QCOMPARE(QString::fromStdString(e.request.filter), filter);
    QCOMPARE(QString::fromStdString(e.request.defaultExt), ext);
  }

  // The numbers are the same dialog positions as in the table above, so each action is tied to the
  // chooser it has to bring up.
  void actionsOpenTheWindowsDialogs_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("dialog");
    QTest::newRow("InputOpen") << "InputOpen" << 0;
    QTest::newRow("InputSave") << "InputSave" << 1;
    QTest::newRow("OutputOpen") << "OutputOpen" << 2;
    QTest::newRow("GraphOpen") << "GraphOpen" << 3;
    QTest::newRow("GroupOpen") << "GroupOpen" << 5;
  }
  void actionsOpenTheWindowsDialogs() {
    // Whoever runs a chooser, it is the window's: same filter, default
    // extension and folder.
    QFETCH(QString, action);
    QFETCH(int, dialog);
    TMainForm* m = p->main;
    // InputSave is disabled on the Intro page, and triggering a disabled action does nothing, so
    // no chooser would be recorded for that row.
    m->ShowPage(m->Input_TabSheet);
    m->SetDialogFolders("/data/valley/run4/");
    QAction* a = m->findChild<QAction*>(action);
    QVERIFY(a);
    a->trigger();  // cancelled: no answer scripted
    const TFileDialog* d = m->FileDialogs()[std::size_t(dialog)];
    // Cancelling can add a message to the events, so the loop passes over other kinds and keeps
    // the last open or save request. The pointer stays valid because no dialog runs after this.
    const ScriptedDialogs::Event* chooser = nullptr;
    for (const auto& e : p->dialogs.events)
      if (e.kind == ScriptedDialogs::Event::kOpen || e.kind == ScriptedDialogs::Event::kSave) chooser = &e;
    QVERIFY(chooser);
    // The two kinds are different enumerations, so both are reduced to "is it a save chooser"
    // before they are compared.
    QCOMPARE(chooser->kind == ScriptedDialogs::Event::kSave, d->kind == TFileDialog::kSave);
    QCOMPARE(chooser->request.filter, d->Filter);
    QCOMPARE(chooser->request.defaultExt, d->DefaultExt);
    QCOMPARE(chooser->request.initialDir, std::string("/data/valley/run4/"));
  }

  void openInputFileThroughTheMenuOpensInTheFolderGiven() {
    TMainForm* m = p->main;
    m->SetDialogFolders("/data/valley/run3/");
    m->InputOpen->trigger();  // cancelled: no answer scripted
    // The chooser must be the first event. The message that nothing was selected can only follow
    // from its cancellation.
    QCOMPARE(p->dialogs.events.front().kind, ScriptedDialogs::Event::kOpen);
    QCOMPARE(p->dialogs.events.front().request.initialDir, std::string("/data/valley/run3/"));
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{"No input file was selected"});
  }

  // Each pair becomes one entry, with its patterns in lower and upper case inside the parentheses:
  // *.prn gives "*.prn *.PRN". A pattern without letters, *.*, is not doubled, nor is one whose
  // two cases are already given. A caption without parentheses gets them added.
  void qtFiltersShowBothCases_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("input") << "Input files (*.inp)|*.inp" << QStringList{"Input files (*.inp *.INP)"};
    QTest::newRow("two pairs") << "PRN files (*.prn)|*.prn|All files (*.*)|*.*"
                               << QStringList{"PRN files (*.prn *.PRN)", "All files (*.*)"};
    QTest::newRow("no parentheses") << "Bitmaps|*.bmp;*.BMP" << QStringList{"Bitmaps (*.bmp *.BMP)"};
  }
  void qtFiltersShowBothCases() {
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(QtFilterList(filter.toStdString()), qt);
  }

  // An extension already present is kept, whatever its case and even if it is not the default one:
  // a.b stays a.b. A dot in a folder name does not count, so /w.d/run1 still receives .res.
  void defaultExtensionOnlyForNamesWithout() {
    QCOMPARE(WithDefaultExtension("/w/run1", "inp"), std::string("/w/run1.inp"));
    QCOMPARE(WithDefaultExtension("/w/run1.INP", "inp"), std::string("/w/run1.INP"));
    QCOMPARE(WithDefaultExtension("/w.d/run1", "res"), std::string("/w.d/run1.res"));
    QCOMPARE(WithDefaultExtension("/w/a.b", "prn"), std::string("/w/a.b"));
  }

  void openingAnInputFileShowsItsNameAndData() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Long enough that the full path does not fit the label, which the width checks at the end
    // depend on.
    const QString deep = dir.filePath(QStringLiteral("a_long_folder_name_for_the_valley_project/with/levels"));
    QVERIFY(QDir().mkpath(deep));
    TMainForm* m = p->main;
    m->ShowPage(m->Input_TabSheet);
    m->Title1_Edit->setText(QStringLiteral("Valley east"));
    m->Combo("Tstep")->setCurrentIndex(1);
    m->Edit("Ntst")->setText(QStringLiteral("40"));
    m->Edit("Dx")->setText(QStringLiteral("3.5"));
    p->dialogs.files.push_back((deep + "/weekly.inp").toStdString());
    p->dialogs.answers = {false};  // saved, no calculations
    m->InputSave->trigger();
    // The fields are changed after saving, so the values found after opening can have come only
    // from the file.
    m->Edit("Dx")->setText(QStringLiteral("9"));
    m->Title1_Edit->clear();
    m->Combo("Tstep")->setCurrentIndex(0);
    // Saved as weekly.inp but opened as weekly.INP: where file names are case-sensitive, this
    // works only if saving and opening agree on the spelling.
    p->dialogs.files.push_back((deep + "/weekly.INP").toStdString());
    m->InputOpen->trigger();
    QCOMPARE(m->Edit("Dx")->text(), QStringLiteral("3.5"));
    QCOMPARE(m->Title1_Edit->text(), QStringLiteral("Valley east"));
    QCOMPARE(m->Combo("Tstep")->currentIndex(), 1);
    QVERIFY(m->RunState.InputLoaded);
    QVERIFY(m->InputSave->isEnabled());
    QVERIFY(m->Filename_Label->isVisible());
    // A long path is shortened in the middle; the name itself stays in view.
    QCOMPARE(m->FileNameLabel->toolTip(), deep + "/weekly.INP");
    QVERIFY(m->FileNameLabel->text().endsWith(QLatin1String("weekly.INP")));
    QVERIFY(m->FileNameLabel->width() <= m->width());
    // The long path must not stretch the window either; it keeps the width it was created with.
    QCOMPARE(m->width(), 750);
  }

  void symbolButtonsShowTheInputSymbolList() {
    TMainForm* m = p->main;
    TInputSymbolsForm* list = p->program->InputSymbolsForm.get();
    m->ShowPage(m->Figure_TabSheet);
    QTest::mouseClick(m->FigureButton, Qt::LeftButton);
    QVERIFY(list->isVisible());
    // The list's own button closes it again, so the last check proves that the Input page's button
    // opens it and that it was not simply still open.
    QTest::mouseClick(list->InputSymbolsButton, Qt::LeftButton);
    QVERIFY(!list->isVisible());
    m->ShowPage(m->Input_TabSheet);
    QTest::mouseClick(m->InputSymbols_Button, Qt::LeftButton);
    QVERIFY(list->isVisible());
  }
};

// Supplies main with a QApplication and runs the private slots. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
