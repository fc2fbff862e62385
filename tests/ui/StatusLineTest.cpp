// The status line as a person and a screen reader meet it: a text wider
// than the window is cut after a whole word with "…", the whole of it in
// the tooltip and the accessible description; the note line beside it is
// read by its own text.
#include <QAccessible>
#include <QLabel>
#include <QtTest>

#include "UiTestSupport.h"

using namespace korvelin;
using namespace korvelin::testing;

class StatusLineTest : public QObject {
  Q_OBJECT

 private slots:
  void aLongTextIsCutAtAWordWithTheWholeInItsTooltip() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.main->resize(640, 480);
    QCoreApplication::processEvents();
    const QString advice = QStringLiteral(
        "Click \"Output groups\" or \"Group file\" to see the results of the run as a table, and then "
        "\"See graph\" to draw them; the result file holds every step of the run");
    p.main->ShowStatus(advice);
    QCoreApplication::processEvents();
    auto* line = p.main->findChild<QLabel*>(QStringLiteral("StatusText"));
    QVERIFY(line);
    const QString shown = p.main->ShownStatusText();
    QCOMPARE(p.main->StatusText(), advice);
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width(), qPrintable(shown));
    // cut after a whole word of the text
    const QString kept = shown.chopped(1);
    QVERIFY(advice.startsWith(kept));
    QVERIFY2(advice.at(kept.size()) == QLatin1Char(' '), qPrintable(kept));
    QCOMPARE(line->toolTip(), advice);
    QCOMPARE(line->accessibleDescription(), advice);
    // wide enough, the whole text stands as it is
    p.main->resize(1900, 480);
    QCoreApplication::processEvents();
    QTRY_COMPARE(p.main->ShownStatusText(), advice);
  }

  void theNoteLineIsReadByItsText() {
    ProgramUnderTest p;
    QVERIFY(p.Show());
    const QString note = QStringLiteral("Calibrated Flr on the Input page, not saved yet");
    p.main->SetStatusNote(QStringLiteral("calibrated"), note);
    auto* line = p.main->findChild<QLabel*>(QStringLiteral("StatusNotes"));
    QVERIFY(line);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(line);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), note);
  }
};

QTEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
