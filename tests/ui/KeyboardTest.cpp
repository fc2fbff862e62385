// The keyboard as a person uses it: Tab leaves the Calibration window's
// tables, its access keys are each its own, Alt+F opens the File menu and
// the Input menu's "Step series..." has an access key.
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <map>

#include "UiTestSupport.h"
#include "ui/CalibrationForm.h"

using namespace korvelin;
using namespace korvelin::testing;

namespace {

// The access key of a caption ("Save re&port..." gives P), or 0.
QChar AccessKey(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return QChar();
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void tabLeavesTheCalibrationTables() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.main->ShowCalibrationWindow();
    TCalibrationForm* w = p.main->CalibrationForm();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->AddFit("Flr", std::pair{0.4, 1.0});
    w->AddFit("Flx", std::pair{0.4, 1.0});
    for (QTableWidget* table : {w->FitTable, w->ParameterTable, w->FitStatisticsTable}) {
      QVERIFY2(!table->tabKeyNavigation(), qPrintable(table->objectName()));
    }
    w->FitTable->setFocus(Qt::TabFocusReason);
    w->FitTable->setCurrentCell(0, 2);
    QTest::keyClick(w->FitTable, Qt::Key_Tab);
    QVERIFY2(QApplication::focusWidget() != w->FitTable && !w->FitTable->isAncestorOf(QApplication::focusWidget()),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
  }

  void everyAccessKeyOfTheCalibrationWindowIsItsOwn() {
    ProgramUnderTest p;
    p.main->ShowCalibrationWindow();
    TCalibrationForm* w = p.main->CalibrationForm();
    std::map<QChar, QStringList> keys;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
      if (const QChar k = AccessKey(b->text()); !k.isNull()) keys[k] << b->text();
    for (QLabel* l : w->findChildren<QLabel*>())
      if (const QChar k = AccessKey(l->text()); !k.isNull()) keys[k] << l->text();
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
      for (int i = 0; i < tabs->count(); ++i)
        if (const QChar k = AccessKey(tabs->tabText(i)); !k.isNull()) keys[k] << tabs->tabText(i);
    QVERIFY(keys.count(QLatin1Char('R')));
    for (const auto& [key, owners] : keys) QVERIFY2(owners.size() == 1, qPrintable(owners.join(QStringLiteral(" / "))));
  }

  void theFileMenuOpensWithAltFAndStepSeriesHasAnAccessKey() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    QMenu* file = nullptr;
    QMenu* input = nullptr;
    for (QAction* a : p.main->menuBar()->actions()) {
      if (a->text() == QLatin1String("File")) file = a->menu();  // the caption as it stands
      if (a->objectName() == QLatin1String("Input1") || a->menu() == p.main->InputMenu) input = a->menu();
    }
    QVERIFY(file && input);
    QTest::keyClick(p.main, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(p.main->menuBar()->activeAction() == file->menuAction());
    QTest::keyClick(p.main->menuBar(), Qt::Key_Escape);
    QTest::keyClick(file, Qt::Key_Escape);
    bool stepSeries = false;
    for (QAction* a : input->actions())
      if (a == p.main->InputStepSeries) stepSeries = !AccessKey(a->text()).isNull();
    QVERIFY(stepSeries);
  }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
