// On a screen of twice the pixel density the Graphics page draws the graph
// at twice the pixels, with the same layout; the picture it saves keeps the
// graph's own size.
#include <QAction>
#include <QLabel>
#include <QtTest>

#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "ui/GraphicsPage.h"

using namespace korvelin;

class HighDensityGraphTest : public QObject {
  Q_OBJECT

 private slots:
  void theScreenPictureHasTheScreensDensity() {
    ScriptedDialogs dialogs;
    TDataMod dm;
    dm.NS = 1;
    TOutputGroup group;
    group.GroupKey = "CrA";
    group.SeriesCount = 4;
    group.SeriesLength = 3;
    for (int i = 1; i <= 4; ++i) group.Series[i] = i <= 2 ? std::vector<double>{1, 2, 3} : std::vector<double>{-1, -1, -1};
    group.Blocks = 3;
    group.Tstep = "Month";
    group.SeriesPresent[1] = group.SeriesPresent[2] = true;
    TRunState state;
    state.CurrentFile = "/data/run1.res";
    QAction graphSave;
    GraphicsPageLinks links;
    links.State = &state;
    links.Group = &group;
    links.GraphSave = &graphSave;
    TGraphicsPage* page = nullptr;
    links.ShowGraphicsPage = [&page] { page->Graphics_TabSheetShow(); };
    TGraphicsPage p(dm, dialogs, links);
    page = &p;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QCOMPARE(p.devicePixelRatioF(), 2.0);
    p.ViewGraph_ButtonClick();
    const QImage screen = p.ScreenPicture();
    QCOMPARE(screen.size(), QSize(1484, 894));
    QCOMPARE(p.Picture().size(), QSize(742, 447));
    // The value axis at x 70 is at x 140 and 141 on the screen.
    QCOMPARE(p.Picture().pixelColor(70, 200), QColor(0, 0, 255));
    QCOMPARE(screen.pixelColor(140, 400), QColor(0, 0, 255));
    QCOMPARE(screen.pixelColor(141, 401), QColor(0, 0, 255));
    QCOMPARE(screen.pixelColor(139, 400), QColor(255, 255, 255));
  }
};

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  HighDensityGraphTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "HighDensityGraphTest.moc"
