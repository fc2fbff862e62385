// The Graphics page inside the main window: "Output file", "Go", "See graph",
// the no-data return to the Output page, and an opened graph on show.
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <filesystem>

#include "UiTestSupport.h"
#include "ui/GraphicsPage.h"
#include "ui/OutputPage.h"

using namespace korvelin;
using korvelin::testing::ProgramUnderTest;

namespace {
// Converts with the locale's 8-bit encoding, so a path with non-ASCII letters reaches the file
// functions in the form they expect.
std::string Str(const QString& s) { return s.toLocal8Bit().toStdString(); }
}  // namespace

// initTestCase makes the result files once in `dir`; each test then builds its own
// ProgramUnderTest, so no page state passes from one test to the next.
class GraphicsPageWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Set by initTestCase and only read afterwards. Both paths lie inside `dir` and end with it.
  std::string monthRes, defaultRes;

  QPushButton* Button(TMainForm* m, const char* name) { return m->findChild<QPushButton*>(QString::fromLatin1(name)); }

  // Opens a result file through the Graphics page's "Output file" button,
  // then "Go" with the category of `option`.
  void OpenAndGo(ProgramUnderTest& p, const std::string& res, int option) {
    TMainForm* m = p.main;
    m->ShowPage(m->Graphics_TabSheet);
    // The scripted answer has to be queued before the click, because the button asks for its file
    // while click() is still running.
    p.dialogs.files.push_back(res);
    Button(m, "OutputFileButton")->click();
    QCOMPARE(m->PageControl1->currentWidget(), m->Output_TabSheet);
    m->OutputPage()->Option(option)->setChecked(true);
    m->OutputPage()->Go_ButtonClick();
  }

 private slots:
  void initTestCase() {
    namespace fs = std::filesystem;
    // When a check fails in initTestCase, QtTest runs none of the tests, so they can rely on both
    // result files.
    QVERIFY(dir.isValid());
    const fs::path d = Str(dir.path());
    fs::copy_file(std::string(KORVELIN_FIXTURES) + "/groups/month2.res", d / "month2.res");
    fs::copy_file(std::string(KORVELIN_FIXTURES) + "/inputs/default.inp", d / "default.inp");
    // The cd makes default.res land in the temporary directory, as the input is named without a
    // path. The && also turns a failed cd into a non-zero status.
    const std::string run = "cd '" + d.string() + "' && '" + KORVELIN_BATCH + "' run default.inp --quiet > /dev/null 2>&1";
    QCOMPARE(std::system(run.c_str()), 0);
    monthRes = (d / "month2.res").string();
    defaultRes = (d / "default.res").string();
  }

  void seeGraphShowsTheDrawnGroup() {
    ProgramUnderTest p;
    TMainForm* m = p.main;
    m->ShowPage(m->Graphics_TabSheet);
    TGraphicsPage* g = m->GraphicsPage();
    // The state before any graph, checked so that the opposite results after the click prove a
    // change.
    QVERIFY(g->DecorationVisible());
    QVERIFY(!g->SaveGraphButton()->isEnabled());
    OpenAndGo(p, monthRes, 1);  // soil salinities
    Button(m, "ViewGraph_Button")->click();
    QCOMPARE(m->PageControl1->currentWidget(), m->Graphics_TabSheet);
    QVERIFY(g->GraphImageVisible());
    QVERIFY(!g->DecorationVisible());
    QVERIFY(g->SaveGraphButton()->isEnabled());
    QVERIFY(g->ShowSymbolsButton()->isEnabled());
    QVERIFY(m->GraphSave->isEnabled());
    QVERIFY(!m->InputSave->isEnabled());
    QCOMPARE(g->Picture().size(), QSize(742, 447));
    // A blue pixel at x 70 belongs to the value axis, so a blank picture of the right size would
    // not pass.
    QCOMPARE(g->Picture().pixelColor(70, 200), QColor(0, 0, 255));
    QVERIFY(p.dialogs.Messages().empty());
    // The print command prints the result file, not a graph.
    QCOMPARE(p.main->RunState.CurrentFile, monthRes);
  }

  void seeGraphWithoutDataStaysOnTheOutputPage() {
    ProgramUnderTest p;
    TMainForm* m = p.main;
    OpenAndGo(p, defaultRes, 3);  // salt storage: no water above the surface in this run
    // Drops what opening the file may have recorded; the comparison below then sees only the
    // message of "See graph".
    p.dialogs.Clear();
    Button(m, "ViewGraph_Button")->click();
    QCOMPARE(p.dialogs.Messages(), std::vector<std::string>{kNoDataMessage});
    QCOMPARE(m->PageControl1->currentWidget(), m->Output_TabSheet);
    // The no-data flag must be down again after the return.
    QVERIFY(!m->RunState.NoGraph);
  }

  void openedGraphIsNotDrawnOver() {
    ProgramUnderTest p;
    TMainForm* m = p.main;
    OpenAndGo(p, monthRes, 5);  // water level: a graph is requested
    // Go has left a request to draw. Showing the page for the opened file must not act on it and
    // replace the picture.
    QVERIFY(m->RunState.GraphRequested);
    // The size 120 x 80 differs from the 742 x 447 of a drawn graph, so size and colour both tell
    // which picture is shown.
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString path = dir.filePath(QStringLiteral("red.bmp"));
    // BMP keeps the pixels exactly, which the colour comparison needs.
    QVERIFY(red.save(path, "BMP"));
    p.dialogs.Clear();
    p.dialogs.files.push_back(Str(path));
    m->GraphOpen->trigger();
    QVERIFY(p.dialogs.Messages().empty());
    QCOMPARE(m->PageControl1->currentWidget(), m->Graphics_TabSheet);
    TGraphicsPage* g = m->GraphicsPage();
    QCOMPARE(g->Picture().size(), QSize(120, 80));
    QCOMPARE(g->Picture().pixelColor(60, 40), QColor(255, 0, 0));
    QVERIFY(g->GraphImageVisible());
    QVERIFY(!g->DecorationVisible());
  }
};

// Supplies main() with a QApplication, which the widgets need before the first one is made.
QTEST_MAIN(GraphicsPageWindowTest)
#include "GraphicsPageWindowTest.moc"
