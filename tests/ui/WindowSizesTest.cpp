// Every window of the program fits a screen of 1280 x 720 (a title bar of
// up to 40 pixels aside), also after the Calibration window has shown its
// results in each of its tabs, whose graph would otherwise set the
// window's least height to its picture's.
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "ui/CalibrationForm.h"

using namespace korvelin;
using namespace korvelin::testing;

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720 - 40;

QString TooBig(QWidget* w) {
  const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
  const QSize now = w->size();
  if (least.width() <= kScreenWidth && least.height() <= kScreenHeight && now.width() <= kScreenWidth &&
      now.height() <= kScreenHeight)
    return {};
  return QStringLiteral("%1: at least %2 x %3, now %4 x %5")
      .arg(w->objectName())
      .arg(least.width())
      .arg(least.height())
      .arg(now.width())
      .arg(now.height());
}

}  // namespace

class WindowSizesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyWindowFitsTheScreen() {
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString() + "/";
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.main->ShowCalibrationWindow();
    TCalibrationForm* w = p.main->CalibrationForm();
    QVERIFY(w->PasteObservations(QStringLiteral("step,Dw\n1,0.7\n2,0.65\n3,0.6\n")));
    w->AddFit("Flr", std::pair{0.4, 1.0});
    w->EvaluationsSpin->setValue(20);
    w->MethodCombo->setCurrentIndex(w->MethodCombo->findData(QStringLiteral("local")));
    w->ThreadsSpin->setValue(1);
    QVERIFY(w->Run());
    QVERIFY(!w->GraphView->pixmap().isNull());
    for (int tab = 0; tab < w->ResultTabs->count(); ++tab) {
      w->ResultTabs->setCurrentIndex(tab);
      QCoreApplication::processEvents();
      const QString big = TooBig(w);
      QVERIFY2(big.isEmpty(), qPrintable(QStringLiteral("tab %1: %2").arg(tab).arg(big)));
    }
    // Close, Save report and Use these values are on the screen: inside
    // the window's height.
    for (QWidget* button : {static_cast<QWidget*>(w->UseValues_Button), static_cast<QWidget*>(w->SaveReport_Button)}) {
      const QPoint bottom = button->mapTo(w, QPoint(0, button->height()));
      QVERIFY(bottom.y() <= w->height());
    }

    p.main->ShowStepSeriesWindow();
    p.main->ShowDrainSpacingWindow();
    p.main->ShowYieldWindow();
    p.main->BudgetView_Execute();
    QCoreApplication::processEvents();
    int checked = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      ++checked;
      const QString big = TooBig(top);
      QVERIFY2(big.isEmpty(), qPrintable(big));
    }
    QVERIFY(checked >= 5);
  }
};

QTEST_MAIN(WindowSizesTest)
#include "WindowSizesTest.moc"
