// Files from outside the program's choosers: a file named on the command
// line, files dropped on the window, the recent files across two program
// starts; and the Help menu.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QtTest>

#include "ui/DesktopFiles.h"
#include "ui/HelpForms.h"
#include "ui/OutputPage.h"
#include "UiTestSupport.h"

using namespace korvelin;
using namespace korvelin::testing;

namespace {

// Goes through the local 8-bit encoding, the same form in which the tests queue file names for the
// dialogs and compare the messages that quote them.
std::string Str(const QString& s) { return s.toLocal8Bit().toStdString(); }

// An existing file is emptied first. The file is closed when `f` goes out of scope, so the bytes
// are there for the next step.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A drag and drop of `files` onto `target`, as the window system delivers
// it; the open follows once the event loop runs.
bool Drop(QWidget* target, const QStringList& files) {
  // The events keep a pointer to this object and do not own it. sendEvent returns after the
  // handlers have run, so a local object lives long enough.
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& f : files) urls << QUrl::fromLocalFile(f);
  data.setUrls(urls);
  const QPoint at(10, 10);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // A window system sends a drop only to a target that took the drag, so a refused enter ends here
  // with false and no drop event is made.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // Runs the posted work now, so that the caller finds the file opened or the message given.
  QCoreApplication::processEvents();
  // True says that the drop was taken, not that a file was opened: a foreign file and two files at
  // once also give true, and their refusal shows as a message.
  return drop.isAccepted();
}

}  // namespace

// Each test gets a new folder with an input file, a result file and a foreign file, and a program
// started on cleared settings. The settings folder is the one thing shared by the whole class, so
// what a program stores there has to be cleared between tests.
class DesktopFilesTest : public QObject {
  Q_OBJECT
  QTemporaryDir settingsDir;
  // A pointer, so that init can make a new folder for every test; cleanup deletes it.
  QTemporaryDir* dir = nullptr;
  // Held by pointer because a test may end one program and start another within the same folder
  // and settings.
  std::unique_ptr<ProgramUnderTest> p;
  QString input, result, foreign;

  // Joins names without checking them: the file need not exist, and "." gives the folder itself.
  QString At(const QString& name) const { return dir->filePath(name); }

 private slots:
  // setPath affects only QSettings objects made after it, so it has to come before init makes the
  // first one and before a program is started.
  void initTestCase() {
    // The recent files go to a settings folder of the test's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
  }

  void init() {
    dir = new QTemporaryDir;
    // Recent files stored by the test before would be read by the program started below, so they
    // are cleared first.
    QSettings(QStringLiteral("korvelin"), QStringLiteral("korvelin")).clear();
    input = At(QStringLiteral("case.inp"));
    result = At(QStringLiteral("run.res"));
    foreign = At(QStringLiteral("model.inp"));
    QVERIFY(QFile::copy(QStringLiteral(KORVELIN_SOURCE_DIR "/examples/default.inp"), input));
    QVERIFY(QFile::copy(QStringLiteral(KORVELIN_FIXTURES "/results/two_blocks.res"), result));
    // Another program's ".inp": a hydraulic network, say.
    Write(foreign, "[TITLE]\r\nNetwork\r\n[JUNCTIONS]\r\n J1  100\r\n");
    p = std::make_unique<ProgramUnderTest>();
  }

  // The program goes first, while the folder with the files it has opened still exists.
  void cleanup() {
    p.reset();
    delete dir;
  }

  // A row gives the name inside the test folder, the page expected to be on show afterwards and a
  // part of the message. An empty message marks the rows that must succeed.
  void fileArgument_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");  // 0 Intro, 1 Input, 3 Output
    QTest::addColumn<QString>("message");
    QTest::newRow("input") << "case.inp" << 1 << "";
    QTest::newRow("result") << "run.res" << 3 << "";
    QTest::newRow("foreign .inp") << "model.inp" << 0 << "is neither an input file nor a result file";
    QTest::newRow("missing") << "gone.inp" << 0 << "The file cannot be opened: ";
    // The folder exists, so this row differs from "missing": the path is found but cannot be read
    // as a file.
    QTest::newRow("folder") << "." << 0 << "Is a directory";
  }
  void fileArgument() {
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, message);
    TMainForm* m = p->main;
    m->OpenArguments({At(name)});
    QCOMPARE(m->PageControl1->currentIndex(), page);
    const auto messages = p->dialogs.Messages();
    // Success means no message and the file alone in the recent list. Failure means exactly one
    // message and a recent list left empty, so a name that could not be opened is not offered
    // again.
    if (message.isEmpty()) {
      QCOMPARE(messages, std::vector<std::string>{});
      QCOMPARE(m->Recent.Files(), QStringList{At(name)});
    } else {
      QCOMPARE(messages.size(), size_t(1));
      QVERIFY2(QString::fromStdString(messages[0]).contains(message), messages[0].c_str());
      QVERIFY(m->Recent.Files().isEmpty());
    }
    // The page number also tells which kind of file was opened, so the checks below need no
    // further column. Rows that stay on page 0 have nothing more to check.
    if (page == 1) {
      // As "Open input file" leaves it: the file's data and titles in the fields.
      QCOMPARE(p->dm().FileName, Str(input));
      QCOMPARE(m->Title1_Edit->text(), QStringLiteral("Example data"));
      QVERIFY(m->InputSave->isEnabled());
      QVERIFY(m->RunState.InputLoaded);
    }
    if (page == 3) {
      QVERIFY(m->OutputPage()->Memo()->toPlainText().startsWith(QLatin1String(" VANDREL: ")));
      QVERIFY(m->RunState.OutputAvailable);
    }
  }

  // Both files open without trouble when given alone, so the refusal can come only from their
  // number. The first one is not opened either.
  void severalFileArgumentsOpenNone() {
    p->main->OpenArguments({input, result});
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{kOneFileAtATime});
    QCOMPARE(p->main->PageControl1->currentIndex(), 0);
    QVERIFY(!p->main->RunState.InputLoaded);
  }

  // The steps build on each other in one program: the input file opens, then the result file, and
  // the two refused drops after that must leave the Output page and the recent list as they were.
  void dropOpensAsTheMatchingOpen() {
    TMainForm* m = p->main;
    // On a field the file is not taken as text: the window opens it.
    QVERIFY(Drop(m->Title2_Edit, {input}));
    QCOMPARE(m->PageControl1->currentWidget(), m->Input_TabSheet);
    QCOMPARE(m->Title2_Edit->text(), QStringLiteral("Defaults of the Input page"));
    QVERIFY(Drop(m, {result}));
    QCOMPARE(m->PageControl1->currentWidget(), m->Output_TabSheet);
    QVERIFY(m->RunState.OutputAvailable);
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{});
    QVERIFY(Drop(m->OutputPage()->Memo(), {foreign}));
    QVERIFY(Drop(m, {input, result}));
    // The messages were not cleared between the two refused drops, so both are listed, in the
    // order of the drops.
    QCOMPARE(p->dialogs.Messages(), (std::vector<std::string>{ForeignFileMessage(Str(foreign)), kOneFileAtATime}));
    QCOMPARE(m->PageControl1->currentWidget(), m->Output_TabSheet);
    // Newest first: the result file was opened after the input file. The foreign file was dropped
    // later still but was not opened, so it is absent.
    QCOMPARE(m->Recent.Files(), (QStringList{result, input}));
  }

  void dropOfTextIsNotAFile() {
    QMimeData data;
    data.setText(QStringLiteral("12.5"));
    // Only the enter event is sent, since a refused drag is not followed by a drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p->main, &enter);
    QVERIFY(!enter.isAccepted());
    QVERIFY(p->dialogs.events.empty());
  }

  void droppedInputDuringARunStartsAfreshAsOpenDoes() {
    // After a step of a run the series is under way; opening an input file
    // makes the next Save / run start a new run, whichever way it is opened.
    p->run().StepCounter = 3;
    // Both values are the opposite of what opening a file must leave, 0 and true, so the checks
    // below cannot pass on leftovers.
    p->main->RunState.NewFilePending = false;
    QVERIFY(Drop(p->main, {input}));
    QCOMPARE(p->run().StepCounter, 0);
    QVERIFY(p->main->RunState.NewFilePending);
  }

  void recentFilesAcrossTwoStarts() {
    p->main->OpenFileFromOutside(Str(input));
    p->main->OpenFileFromOutside(Str(result));
    p->main->OpenFileFromOutside(Str(input));  // again: moves to the top, once
    // Three opens of two files give two entries, because the repeated name is moved and not added.
    QCOMPARE(p->main->RecentMenu->actions().size(), 2);
    // The first program must be gone before the second starts: the list then reaches the new one
    // through the stored settings.
    p.reset();

    p = std::make_unique<ProgramUnderTest>();
    TMainForm* m = p->main;
    // Sent by hand because the test does not pop up the menu.
    emit m->RecentMenu->aboutToShow();
    const QList<QAction*> items = m->RecentMenu->actions();
    QCOMPARE(items.size(), 2);
    // The text shows the position as the shortcut key and the bare file name. The full path is
    // kept in the action's data, which tells apart files of the same name in different folders.
    QCOMPARE(items[0]->text(), QStringLiteral("&1 case.inp"));
    QCOMPARE(items[1]->text(), QStringLiteral("&2 run.res"));
    QCOMPARE(items[1]->data().toString(), result);
    items[1]->trigger();
    QCOMPARE(m->PageControl1->currentWidget(), m->Output_TabSheet);
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{});

    // A file that has gone since is taken off with a message.
    QVERIFY(QFile::remove(input));
    emit m->RecentMenu->aboutToShow();
    QCOMPARE(m->RecentMenu->actions().size(), 2);
    QCOMPARE(m->RecentMenu->actions()[1]->data().toString(), input);  // run.res is first now
    m->RecentMenu->actions()[1]->trigger();
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{GoneRecentFileMessage(Str(input))});
    QCOMPARE(m->Recent.Files(), QStringList{result});
    // The entry is gone at once, without another aboutToShow.
    QCOMPARE(m->RecentMenu->actions().size(), 1);
  }

  // The ten names belong to no files, so Add takes a name without looking for it on disk. The
  // newest stands in front: after f1 to f10 the list runs from f10 down to f3, and f1 and f2 have
  // dropped out.
  void recentFilesKeepTheLastEight() {
    TRecentFiles recent;
    for (int i = 1; i <= 10; ++i) recent.Add(At(QStringLiteral("f%1.inp").arg(i)));
    const QStringList files = recent.Files();
    QCOMPARE(files.size(), 8);
    QCOMPARE(files.front(), At(QStringLiteral("f10.inp")));
    QCOMPARE(files.back(), At(QStringLiteral("f3.inp")));
  }

  // The name is given without an extension and the program adds ".INP". The recent list must hold
  // the name as written to disk, or opening it from the menu would fail.
  void aSavedInputIsRecent() {
    ProgramUnderTest& t = *p;
    t.ShowInputPage();
    t.dialogs.files.push_back(Str(At(QStringLiteral("saved"))));
    t.dialogs.answers = {false};  // saved, no calculations
    t.main->InputSave->trigger();
    QCOMPARE(t.main->Recent.Files(), QStringList{At(QStringLiteral("saved.INP"))});
  }

  void helpMenu() {
    TMainForm* m = p->main;
    QCOMPARE(m->HelpManual->text(), QStringLiteral("User &manual"));
    QCOMPARE(m->HelpAbout->text(), QStringLiteral("&About"));
    m->HelpManual->trigger();
    // The form is tested for null before it is asked whether it is visible.
    QVERIFY(m->ManualForm() && m->ManualForm()->isVisible());
    const QString text = m->ManualForm()->Browser()->toPlainText();
    for (const char* heading : {"Korvelin user manual", "What the model computes", "A first run", "Files",
                                "Messages", "Step series", "Sweeps", "Python package", "Water and salt budgets"})
      QVERIFY2(text.contains(QLatin1String(heading)), heading);
    // Rendered, not shown as Markdown source.
    QVERIFY(!text.contains(QLatin1String("## ")));
    const QString about = AboutText();
    // Only the leading part of the version is compared, so a new minor version does not break the
    // test.
    QVERIFY(about.contains(QStringLiteral("Korvelin 0.")));
    QVERIFY(about.contains(QLatin1String(kProgramLicence)));
    // qVersion() gives the Qt version in use at run time, so the text must be put together when it
    // is asked for.
    QVERIFY(about.contains(QLatin1String(qVersion())));
    QVERIFY(about.contains(QLatin1String("GNU Lesser General Public License")));
  }
};

QTEST_MAIN(DesktopFilesTest)
#include "DesktopFilesTest.moc"
