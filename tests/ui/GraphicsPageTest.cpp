// The Graphics page on its own: its looks, drawing on request, saving and
// opening graph bitmaps, and the print command.
#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "ui/GraphicsPage.h"

using namespace korvelin;

namespace {

// Bits per pixel of a BMP file (bytes 28..29 of its header).
int BmpBitsPerPixel(const QString& path) {
  // Returns -1 for a file that cannot be opened, is shorter than 30 bytes or does not start with
  // "BM", so one comparison with 24 covers those cases too.
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray head = f.read(30);
  if (head.size() < 30 || !head.startsWith("BM")) return -1;
  // The low byte comes first: 24 and 0 give 24 + 0 * 256 = 24. The casts keep a byte above 127
  // from turning negative where char is signed.
  return static_cast<unsigned char>(head[28]) | (static_cast<unsigned char>(head[29]) << 8);
}

// Qt text to the local 8-bit form used for the scripted file names and for the messages.
std::string Str(const QString& s) { return s.toLocal8Bit().toStdString(); }

}  // namespace

// The page runs here without the main window. The test takes the window's part: it owns the state
// and the group, and the links passed to the page record in these fields what the page asks of its
// surroundings. Tests drive the page through its handlers and then look at the picture, the
// dialogs' record and these fields.
class GraphicsPageTest : public QObject {
  Q_OBJECT

  ScriptedDialogs* dialogs = nullptr;
  TDataMod* dm = nullptr;
  TOutputGroup group;
  // The page holds pointers to this and to `group`, so a test can change either after the page is
  // made and the page sees the change. They are reset by assignment and stay at the same address.
  TRunState state;
  bool inputSaveEnabled = true;
  // Counts the returns to the Output page, so that one too many would also be noticed.
  int outputPageShown = 0;
  QString status;
  QAction* graphSave = nullptr;
  TGraphicsPage* page = nullptr;
  QTemporaryDir* dir = nullptr;

  // A "CrA" group of three values, two series present.
  void SetCrAGroup(bool withData) {
    group = TOutputGroup{};
    group.GroupKey = "CrA";
    group.SeriesCount = 4;
    group.SeriesLength = 3;
    // Series are numbered from 1. With data, series 1 and 2 hold 1, 2, 3 and series 3 and 4 hold
    // -1 throughout; without data all four do.
    for (int i = 1; i <= 4; ++i) group.Series[i] = withData && i <= 2 ? std::vector<double>{1, 2, 3} : std::vector<double>{-1, -1, -1};
    group.Blocks = 3;
    group.Tstep = "Month";
    // Series 3 and 4 keep the value the fresh group gave them.
    group.SeriesPresent[1] = group.SeriesPresent[2] = withData;
    group.GroupHeading1 = "\"Soil salinities\" ";
  }

 private slots:
  void init() {
    dialogs = new ScriptedDialogs;
    dm = new TDataMod;
    dm->NS = 1;
    state = TRunState{};
    // The name of the result file. Saving a graph asks for another file name, and the save tests
    // check that this one is still in place afterwards.
    state.CurrentFile = "/data/run1.res";
    // Starts as true, so that the page switching it off can be seen.
    inputSaveEnabled = true;
    outputPageShown = 0;
    status.clear();
    graphSave = new QAction(QStringLiteral("g&RaphSave"));
    // Starts disabled, so that a successful graph has something to enable.
    graphSave->setEnabled(false);
    dir = new QTemporaryDir;
    state.SetDialogFolder(FileDialogId::GraphSave, Str(dir->path()));
    // The lambdas work on fields of the test. Those that record do so in fields reset above, so
    // nothing is carried over from the test before.
    GraphicsPageLinks links;
    links.State = &state;
    links.Group = &group;
    links.GraphSave = graphSave;
    links.ShowStatus = [this](const QString& s) { status = s; };
    links.SetInputSaveEnabled = [this](bool on) { inputSaveEnabled = on; };
    links.ShowOutputPage = [this] { ++outputPageShown; };
    // The page control shows the page, which runs its show handler.
    links.ShowGraphicsPage = [this] { page->Graphics_TabSheetShow(); };
    // The last lambda reads `page` when it is called, not when it is made, so it could be built
    // before the page existed.
    page = new TGraphicsPage(*dm, *dialogs, links);
    SetCrAGroup(true);
  }

  // The page goes first, because it refers to the other objects; they are its surroundings and are
  // deleted by the test.
  void cleanup() {
    delete page;
    delete graphSave;
    delete dm;
    delete dialogs;
    delete dir;
  }

  // Calls the show handler alone, with no graph requested in the fresh state. Group data is
  // present all the same, so it is the missing request that keeps the graph away.
  void showWithoutRequestShowsTheDecorativePicture() {
    page->Graphics_TabSheetShow();
    QVERIFY(page->DecorationVisible());
    QVERIFY(!page->GraphImageVisible());
    QVERIFY(!page->SaveGraphButton()->isEnabled());
    QVERIFY(!page->ShowSymbolsButton()->isEnabled());
    QVERIFY(!inputSaveEnabled);
    QCOMPARE(status, QString::fromLatin1("Graphics presentations of output data can be seen and saved. Use \"Output "
                                         "file\" to open an output file and make graphs."));
    QVERIFY(dialogs->events.empty());
  }

  // The click sets the request and asks for the Graphics page; the link then calls the show
  // handler, which draws. By the time the click returns the picture is complete.
  void seeGraphDrawsTheGroup() {
    page->ViewGraph_ButtonClick();
    QVERIFY(state.GraphRequested);
    QVERIFY(page->GraphImageVisible());
    QVERIFY(!page->DecorationVisible());
    QVERIFY(page->SaveGraphButton()->isEnabled());
    QVERIFY(page->ShowSymbolsButton()->isEnabled());
    QVERIFY(graphSave->isEnabled());
    // The return to the Output page is kept for the case without data.
    QCOMPARE(outputPageShown, 0);
    const QImage& picture = page->Picture();
    QCOMPARE(picture.size(), QSize(742, 447));
    // Background near the corner, outside the axes.
    QCOMPARE(picture.pixelColor(5, 5), QColor(255, 255, 255));
    QCOMPARE(picture.pixelColor(70, 200), QColor(0, 0, 255));  // the value axis
    QCOMPARE(picture.pixelColor(400, 370), QColor(0, 0, 255));  // the time axis
    QVERIFY(dialogs->events.empty());
  }

  void seeGraphWithoutDataReturnsToTheOutputPage() {
    // The group has to lose its data before the click, since the drawing takes place within it.
    SetCrAGroup(false);
    page->ViewGraph_ButtonClick();
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{"Only zero data present. Graph is not made"});
    // The page was shown and left again in the same click: one message, one return.
    QCOMPARE(outputPageShown, 1);
    QVERIFY(!state.NoGraph);  // cleared again for the next "See graph"
    QVERIFY(!page->SaveGraphButton()->isEnabled());
  }

  void saveAddsTheExtensionAndGivesFileNameBack() {
    page->ViewGraph_ButtonClick();
    // A folder with a dot in its name is allowed.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("first.last")));
    // The dot belongs to the folder and must not count as one in the file name. "run1" itself has
    // none, so ".bmp" is added to it.
    const std::string typed = Str(dir->path()) + "/first.last/run1";
    dialogs->files.push_back(typed);
    page->GraphSave_Execute();
    const std::string saved = typed + ".bmp";
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{"The graph was saved in  " + saved});
    // The save went to another name, but the current file is still the result file.
    QCOMPARE(state.CurrentFile, std::string("/data/run1.res"));
    QCOMPARE(BmpBitsPerPixel(QString::fromStdString(saved)), 24);
    QImage back(QString::fromStdString(saved));
    QCOMPARE(back.size(), QSize(742, 447));
    QCOMPARE(back.pixelColor(70, 200), QColor(0, 0, 255));
    // The chooser opened in the dialog folder with the bitmap filter.
    QCOMPARE(dialogs->events.front().request.initialDir, Str(dir->path()));
    QCOMPARE(dialogs->events.front().request.filter, std::string("Image files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg"));
  }

  void saveRefusesExtraDotsInTheNameAndAsksAgain() {
    page->ViewGraph_ButtonClick();
    // "a.b.bmp" has two dots, one more than allowed, so the name is refused and the chooser comes
    // up again.
    dialogs->files.push_back(Str(dir->path()) + "/a.b.bmp");
    // The answer to the second chooser: an empty optional is a cancelled one, which ends the
    // asking.
    dialogs->files.push_back(std::nullopt);
    page->GraphSave_Execute();
    QCOMPARE(dialogs->Messages(),
             (std::vector<std::string>{
                 "The number of dots (.) in the file name should not be greater than 1. Please adjust.",
                 "The graph was not saved"}));
    int choosers = 0;
    // Adds 1 for each save chooser. One call of the handler must show two of them.
    for (const auto& e : dialogs->events) choosers += e.kind == ScriptedDialogs::Event::kSave;
    QCOMPARE(choosers, 2);
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("a.b.bmp"))));
    QCOMPARE(state.CurrentFile, std::string("/data/run1.res"));
  }

  void saveOverExistingFileOnlyWhenAgreed() {
    page->ViewGraph_ButtonClick();
    const QString path = dir->filePath(QStringLiteral("old.bmp"));
    {
      // The inner block closes the file, so the four bytes are on disk before the page finds it.
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("keep");
    }
    dialogs->files.push_back(Str(path));
    dialogs->answers.push_back(false);
    page->GraphSave_Execute();
    QCOMPARE(dialogs->Texts(), std::vector<std::string>{"The file already exists, overwrite?"});
    // Still the 4 bytes of "keep": the file was not emptied before the question was answered.
    QCOMPARE(QFileInfo(path).size(), qint64(4));
    // Without this the texts of the first attempt would be part of the second comparison.
    dialogs->Clear();
    dialogs->files.push_back(Str(path));
    dialogs->answers.push_back(true);
    page->GraphSave_Execute();
    QCOMPARE(dialogs->Texts(), (std::vector<std::string>{"The file already exists, overwrite?",
                                                         "The graph was saved in  " + Str(path)}));
    QCOMPARE(BmpBitsPerPixel(path), 24);
    QCOMPARE(state.CurrentFile, std::string("/data/run1.res"));
  }

  void failedSaveSaysWhy() {
    page->ViewGraph_ButtonClick();
    // The folder does not exist, so the name passes the checks and the failure comes from writing.
    const std::string path = Str(dir->path()) + "/no such folder/g.bmp";
    dialogs->files.push_back(path);
    page->GraphSave_Execute();
    const auto messages = dialogs->Messages();
    QCOMPARE(messages.size(), size_t(1));
    // rfind with position 0 looks at the start of the text only, so this tests what the message
    // begins with. The next line then makes sure that a reason follows the colon.
    QVERIFY2(messages[0].rfind("The graph could not be saved in  " + path + ": ", 0) == 0, messages[0].c_str());
    QVERIFY(messages[0].size() > ("The graph could not be saved in  " + path + ": ").size());
    QCOMPARE(state.CurrentFile, std::string("/data/run1.res"));
  }

  void openShowsTheLoadedPictureWithoutRedrawing() {
    // The request stays set, so a redraw after opening would replace the 100 x 50 picture with one
    // of 742 x 447. The size check below would show it.
    page->ViewGraph_ButtonClick();  // a graph is requested and drawn
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString path = dir->filePath(QStringLiteral("red.png"));  // any picture Qt reads
    QVERIFY(red.save(path));
    dialogs->files.push_back(Str(path));
    page->GraphOpen_Execute();
    QVERIFY(dialogs->events.size() == 1);  // the chooser only, no message
    QCOMPARE(page->Picture().size(), QSize(100, 50));
    QCOMPARE(page->Picture().pixelColor(10, 10), QColor(255, 0, 0));
    QVERIFY(page->GraphImageVisible());
    QVERIFY(!page->DecorationVisible());
    QVERIFY(page->SaveGraphButton()->isEnabled());
    QVERIFY(state.GraphRequested);
    // Saving it writes the opened picture.
    dialogs->files.push_back(Str(dir->filePath(QStringLiteral("copy"))));
    page->GraphSave_Execute();
    // The opened picture is written in its own size, and the name "copy" was given ".bmp".
    QCOMPARE(QImage(dir->filePath(QStringLiteral("copy.bmp"))).size(), QSize(100, 50));
  }

  // The name's extension picks the format; the picture is the one on show.
  void saveInTheFormatTheNameAsksFor_data() {
    QTest::addColumn<QString>("name");
    // The first bytes that a file of the format must have, so that a file with the right name but
    // another content fails.
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("bmp") << "g.bmp" << QByteArray("BM");
    QTest::newRow("BMP upper case") << "g.BMP" << QByteArray("BM");
    // The hex escape ends at the P, which is not a hex digit, so the bytes are 0x89, P, N and G.
    QTest::newRow("png") << "g.png" << QByteArray("\x89PNG");
    QTest::newRow("PNG upper case") << "g.PNG" << QByteArray("\x89PNG");
    QTest::newRow("svg") << "g.svg" << QByteArray("<?xml");
  }
  void saveInTheFormatTheNameAsksFor() {
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    page->ViewGraph_ButtonClick();
    const QString path = dir->filePath(name);
    dialogs->files.push_back(Str(path));
    page->GraphSave_Execute();
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{"The graph was saved in  " + Str(path)});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Reads as many bytes as the row gives, between 2 and 5.
    QVERIFY(f.read(magic.size()) == magic);
    f.close();
    // Opened again it is the same graph: the value axis and a curve pixel.
    dialogs->Clear();
    // The record and the queue were cleared, so the open below takes this name and has to run
    // without any message.
    dialogs->files.push_back(Str(path));
    page->GraphOpen_Execute();
    QCOMPARE(dialogs->Messages(), std::vector<std::string>{});
    // An SVG file has no pixels of its own, so for that row this also checks that it is drawn at
    // the size of the graph.
    QCOMPARE(page->Picture().size(), QSize(742, 447));
    QCOMPARE(page->Picture().pixelColor(70, 200), QColor(0, 0, 255));
  }

  void saveRefusesAnUnknownExtensionAndAsksAgain() {
    page->ViewGraph_ButtonClick();
    dialogs->files.push_back(Str(dir->filePath(QStringLiteral("graph.jpg"))));
    // Taken by the second chooser within the same call of the handler, after the first name was
    // refused.
    dialogs->files.push_back(Str(dir->filePath(QStringLiteral("graph.png"))));
    page->GraphSave_Execute();
    const auto messages = dialogs->Messages();
    QCOMPARE(messages.size(), size_t(2));
    // The message must name the three formats that are possible and the file name that was turned
    // down.
    for (const char* named : {".bmp", ".png", ".svg", "graph.jpg"})
      QVERIFY2(messages[0].find(named) != std::string::npos, messages[0].c_str());
    QCOMPARE(messages[1], "The graph was saved in  " + Str(dir->filePath(QStringLiteral("graph.png"))));
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("graph.jpg"))));
    QCOMPARE(QImage(dir->filePath(QStringLiteral("graph.png"))).size(), QSize(742, 447));
    QCOMPARE(state.CurrentFile, std::string("/data/run1.res"));
  }

  // An opened picture has no drawing behind it: as SVG it is kept as an
  // embedded picture, and reads back the same.
  void openedPictureSavedAsSvgKeepsThePicture() {
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString png = dir->filePath(QStringLiteral("red.png"));
    QVERIFY(red.save(png));
    dialogs->files.push_back(Str(png));
    page->GraphOpen_Execute();
    dialogs->files.push_back(Str(dir->filePath(QStringLiteral("red.svg"))));
    page->GraphSave_Execute();
    // Queued only now because each handler takes the next name in the queue: the picture, then the
    // name to save under, then the same name to open.
    dialogs->files.push_back(Str(dir->filePath(QStringLiteral("red.svg"))));
    page->GraphOpen_Execute();
    QCOMPARE(page->Picture().size(), QSize(100, 50));
    // The middle of the picture, away from its edges, where drawing an SVG may blend colours.
    QCOMPARE(page->Picture().pixelColor(50, 25), QColor(255, 0, 0));
  }

  void openRefusesAFileThatIsNoPicture() {
    const QString path = dir->filePath(QStringLiteral("broken.svg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The tags are not closed, so this is not well-formed XML and cannot be drawn.
    f.write("<svg><unclosed");
    // `f` stays in scope to the end of the test, so it is closed by hand to have the bytes on disk
    // before the page reads them.
    f.close();
    dialogs->files.push_back(Str(path));
    page->GraphOpen_Execute();
    const auto messages = dialogs->Messages();
    QCOMPARE(messages.size(), size_t(1));
    QVERIFY2(messages[0].rfind("The picture could not be read from " + Str(path) + ": ", 0) == 0, messages[0].c_str());
    // No graph was requested before, so the image is still hidden and must not appear for a failed
    // open.
    QVERIFY(!page->GraphImageVisible());
  }

  void openCancelledOrMissingKeepsThePicture() {
    page->ViewGraph_ButtonClick();
    // A QImage copy keeps its pixels whatever happens to the original, so it can be compared at
    // the end.
    const QImage before = page->Picture();
    // One answer for each of the two calls below: a cancelled chooser, then a name with no file
    // behind it. A refused open ends with its message and does not ask again.
    dialogs->files.push_back(std::nullopt);
    dialogs->files.push_back(Str(dir->filePath(QStringLiteral("missing.bmp"))));
    page->GraphOpen_Execute();
    page->GraphOpen_Execute();
    QCOMPARE(dialogs->Messages(), (std::vector<std::string>{"No image file was selected",
                                                            "File does not exist, please select another one,"}));
    QCOMPARE(page->Picture(), before);
  }

  void printHandsTheFileToThePrintCommandAsOneArgument() {
    // A stand-in for lp that records its arguments, one a line.
    const QString script = dir->filePath(QStringLiteral("fake-lp"));
    const QString out = dir->filePath(QStringLiteral("args"));
    {
      // The script must be closed before it is run, because the system may refuse to start a
      // program that is still open for writing.
      QFile f(script);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + "'\n").toLocal8Bit());
    }
    // A newly written file has no execute right, and without it the script could not be started.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    page->SetPrintProgram(script);
    // Blanks and a semicolon, which a shell would take as separators. Had the name passed through
    // one, it would arrive in pieces.
    state.CurrentFile = "/data/my run; rm -rf x.res";
    page->FilePrint_Execute();
    QVERIFY(dialogs->events.empty());
    // The script's output can be read at once, so the handler must have waited for the command to
    // end.
    QFile args(out);
    QVERIFY(args.open(QIODevice::ReadOnly));
    // Two lines mean two arguments. By convention "--" ends the options, so a file name starting
    // with "-" would still be taken as a name.
    QCOMPARE(QString::fromLocal8Bit(args.readAll()), QStringLiteral("--\n/data/my run; rm -rf x.res\n"));
  }

  void printFailuresAreReported() {
    // There is no such program, so this is the failure to start it.
    page->SetPrintProgram(dir->filePath(QStringLiteral("no-such-lp")));
    page->FilePrint_Execute();
    // A standard command that does start, does nothing and ends with exit code 1, which the second
    // message has to report.
    page->SetPrintProgram(QStringLiteral("false"));
    page->FilePrint_Execute();
    const auto messages = dialogs->Messages();
    QCOMPARE(messages.size(), size_t(2));
    QVERIFY2(messages[0].find("could not be printed: the print command") != std::string::npos, messages[0].c_str());
    QVERIFY2(messages[0].find("could not be started") != std::string::npos, messages[0].c_str());
    QCOMPARE(messages[1], std::string("The file /data/run1.res could not be printed: exit code 1"));
  }
};

QTEST_MAIN(GraphicsPageTest)
#include "GraphicsPageTest.moc"
