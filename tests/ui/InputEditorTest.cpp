// The input editor: explanations, the checks when a field is left, the "not
// applicable" marking and the transfers between the fields and the data set.
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

#include "UiTestSupport.h"
#include "data/DataMod.h"
#include "platform/Numbers.h"
#include "ui/InputFields.h"

using namespace korvelin;
using namespace korvelin::testing;

namespace {

// Symbols that are greyed out or enabled together. The A list goes to "-1" when B reaches 1, the B
// list when A reaches 1, and the U list in both cases, since no other land is left.
const char* const kALand[] = {"A", "IaA", "RcA", "EpA", "FsA", "SoA", "CA0"};
const char* const kBLand[] = {"B", "IaB", "RcB", "EpB", "FsB", "SoB", "CB0"};
const char* const kULand[] = {"EpU", "FsU", "SiU", "SoU", "CU0"};
// Inputs that apply only while Kd is 1. Cxa0 and Cxb0 follow Kd on the page too, but the tests
// name them separately.
const char* const kDrainage[] = {"Dd", "QH1", "QH2", "Frd", "Gu"};

// A message box whose nested event loop hands the field that is being left
// one more focus-out, as a real box can (the field's handler is still running).
class FocusChurningDialogs : public ScriptedDialogs {
 public:
  // The field that gets the extra focus-outs, not owned. While it is null the class behaves like
  // plain ScriptedDialogs.
  QWidget* field = nullptr;
  // Records the text first, then sends both events with sendEvent, which returns only after they
  // are handled. They therefore arrive while the field's own focus-out handler is still waiting
  // for this call. The second carries the reason Qt gives when a window is deactivated.
  void Message(const std::string& text) override {
    ScriptedDialogs::Message(text);
    if (!field) return;
    QFocusEvent again(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(field, &again);
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(field, &deactivated);
  }
};

}  // namespace

// Each test starts with a new program standing on the Input page. Entering that page fills in the
// defaults, and many expected values below come from them, such as A 0.5, B 0.3 and Kd 1.
class InputEditorTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ProgramUnderTest> p;

 private slots:
  // QtTest calls this before each test function and again before each data row, so rows cannot
  // influence one another.
  void init() {
    p = std::make_unique<ProgramUnderTest>();
    QVERIFY(p->Show());
    p->ShowInputPage();
  }
  // Destroys the window before the next init makes another. Resetting an empty pointer does
  // nothing, so a test may drop the program itself.
  void cleanup() { p.reset(); }

  void fieldTableHasEveryInputOnce() {
    // Fourteen groups, 56 fields, every data-set input but the titles.
    const auto table = InputFieldTable();
    QCOMPARE(table.size(), std::size_t(56));
    // Sets drop duplicates, so sizes equal to the table's prove that no symbol and no control name
    // occurs twice. They hold views, so the table must outlive them.
    std::set<std::string_view> symbols, controls;
    for (const auto& f : table) {
      QVERIFY(f.group >= 1 && f.group <= 14);
      symbols.insert(f.symbol);
      controls.insert(f.control);
      QVERIFY2(p->main->Field(f.control), f.control.data());
    }
    QCOMPARE(symbols.size(), table.size());
    QCOMPARE(controls.size(), table.size());
    QCOMPARE(p->main->GroupHeadings.size(), std::size_t(14));
    // The headings count from 0, so index 9 holds heading 10.
    QCOMPARE(p->main->GroupHeadings[9]->text(),
             QStringLiteral("10 Initial salinity of soil moisture in soil layers below the root zone (dS/m)"));
    QCOMPARE(p->main->Line14Label->objectName(), QStringLiteral("Line14Label"));
    // The label reads "Cbx0" while the symbol is "Cxb0", so a label's text cannot serve as the key
    // of its field. Field() finds an input by its symbol or by its control name, as the next line
    // does.
    QCOMPARE(p->main->Field("Cxb0")->label->text(), QStringLiteral("Cbx0"));
    QCOMPARE(p->main->Field("InitSalTransBEdit")->label->objectName(), QStringLiteral("InitSalTransBLabel"));
  }

  // Each row names a control, the way its explanation is called up and the two lines expected. The
  // upper text counts only in rows where that line is shown.
  void explanationLines_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("byLabelClick");
    QTest::addColumn<bool>("upperShown");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    // A text longer than 70 characters is cut after the 70th. Here the first part, with its
    // trailing blank, is exactly 70 long, and "0 < A < 1)" goes to the lower line.
    QTest::newRow("AreaAEdit split after 70")
        << "AreaAEdit" << false << true
        << "Irrigated area under group A crops, fraction of total area (fraction, "
        << "0 < A < 1)";
    QTest::newRow("RainEdit short: upper hidden")
        << "RainEdit" << false << false << QString() << "Rainfall, precipitaion (m/Tstep)";
    // The limit itself: 70 characters still fit on one line, so the lower line takes them all and
    // the upper one is hidden.
    QTest::newRow("Gi exactly 70: one line")
        << "GrwtInEdit" << false << false << QString()
        << "Incoming ground water flow in the aquifer (m3/Tstep per m2 total area)";
    QTest::newRow("label of Ntst has its own text")
        << "MonthsEdit" << true << false << QString() << "Nr of time steps for the model to run";
    QTest::newRow("TimeStepCombo has none")
        << "TimeStepCombo" << false << false << QString() << QString();
    // The run of blanks belongs to the explanation. It fills the upper line, so that the lower one
    // starts with "On change".
    QTest::newRow("DrainageCombo split between words")
        << "DrainageCombo" << false << true
        << "Presence of a subsurface drainage system: no/yes.                     "
        << "On change from no to yes, check line 14";
  }
  void explanationLines() {
    QFETCH(QString, control);
    QFETCH(bool, byLabelClick);
    QFETCH(bool, upperShown);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    TInputField* f = p->main->Field(control.toStdString());
    QVERIFY(f);
    // A click on the label and keyboard focus on the control are separate ways to an explanation,
    // and for MonthsEdit the label has a text of its own.
    if (byLabelClick) QTest::mouseClick(f->label, Qt::LeftButton);
    else f->control()->setFocus(Qt::TabFocusReason);
    QCOMPARE(p->main->ExplainEdit1->isVisible(), upperShown);
    // A hidden upper line may still hold an older text, so it is compared only when it is visible.
    if (upperShown) QCOMPARE(p->main->ExplainEdit1->text(), upper);
    QCOMPARE(p->main->ExplainEdit2->text(), lower);
  }

  void hiddenUpperLineKeepsItsText() {
    p->main->Edit("A")->setFocus(Qt::TabFocusReason);
    // The explanation of Pp fits on one line, so the upper line left over from A is hidden but not
    // cleared.
    p->main->Edit("Pp")->setFocus(Qt::TabFocusReason);
    QVERIFY(!p->main->ExplainEdit1->isVisible());
    QCOMPARE(p->main->ExplainEdit1->text(),
             QStringLiteral("Irrigated area under group A crops, fraction of total area (fraction, "));
    // The label of Io explains nothing when clicked.
    p->main->Edit("Pp")->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(p->main->Field("Io")->label, Qt::LeftButton);
    QCOMPARE(p->main->ExplainEdit2->text(), QStringLiteral("Rainfall, precipitaion (m/Tstep)"));
  }

  // The rows cover three outcomes. Above 1 the value is cut to 1 and stored; a negative number or
  // a word shows 0 but leaves the stored 0.5 alone; a valid number is stored and rewritten in its
  // short form, as 2.5E-1 becomes 0.25.
  void leavingAreaA_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("storedA");
    QTest::newRow("above unity") << "1.5" << "The irrigated area fraction cannot be greater than unity"
                                 << "1" << 1.0;
    QTest::newRow("negative") << "-0.2" << "The irrigated area fraction cannot be negative" << "0"
                              << 0.5;  // as set on entering the page: unchanged
    QTest::newRow("comma on a point system") << "0,6" << QString() << "0.6" << 0.6;
    QTest::newRow("not a number") << "abc" << "abc is not a valid real" << "0" << 0.5;
    QTest::newRow("exponent normalised") << "2.5E-1" << QString() << "0.25" << 0.25;
  }
  void leavingAreaA() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(double, storedA);
    p->Type("A", typed);
    // The check runs when the focus moves away, not while typing, so without this step neither the
    // text nor the data set would be corrected.
    p->Leave("B");
    const auto messages = p->dialogs.Messages();
    if (message.isEmpty()) QVERIFY(messages.empty());
    else QCOMPARE(messages, std::vector<std::string>{message.toStdString()});
    QCOMPARE(p->main->Edit("A")->text(), shown);
    QCOMPARE(p->dm().A[1], storedA);
    // Accepting "0,6" must not switch the program's decimal separator to a comma.
    QCOMPARE(DecimalSeparator(), '.');
  }

  // The 1.5 is cut to 1, which leaves no area for B or U. Both groups are greyed out with "-1"
  // while the A inputs stay open.
  void areaAAboveUnityDisablesBAndULand() {
    p->Type("A", "1.5");
    p->Leave("Title1_Edit");
    for (const char* s : kBLand) QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    for (const char* s : kULand) QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    for (const char* s : kALand) QVERIFY2(Enabled(p->main, s), s);
    // Back below unity: the groups come back, their texts stay "-1".
    p->Type("A", "0.4");
    // Coming back to 0.4 enables the groups again but restores no earlier values; the user has to
    // replace each "-1".
    p->Leave("Title1_Edit");
    for (const char* s : {"B", "IaB", "EpU", "CU0"}) QVERIFY2(Enabled(p->main, s), s);
    QCOMPARE(p->main->Edit("IaB")->text(), QStringLiteral("-1"));
  }

  // The mirror case: with B at 1 the A and U inputs no longer apply, and B itself is stored.
  void areaBOfUnityDisablesALand() {
    p->Type("B", "1");
    p->Leave("Title1_Edit");
    for (const char* s : kALand) QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    for (const char* s : kULand) QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    QCOMPARE(p->dm().B[1], 1.0);
  }

  void messageBoxTakingFocusDoesNotRunTheCheckTwice() {
    // The program made by init is dropped first, so that only one main window competes for the
    // focus.
    p.reset();
    FocusChurningDialogs dialogs;
    // The dialogs are declared before the program, so they are destroyed after it and its pointer
    // to them stays valid.
    ProgramUnderTest q(&dialogs);
    QVERIFY(q.Show());
    q.ShowInputPage();
    // Set only after the page is up, so that just the message about A brings the extra focus-outs.
    dialogs.field = q.main->Edit("A");
    q.Type("A", "1.5");
    q.Leave("B");
    // Exactly one message: the two focus-outs sent from inside the box must not start the check
    // again.
    QCOMPARE(dialogs.Messages(),
             std::vector<std::string>{"The irrigated area fraction cannot be greater than unity"});
    QCOMPARE(q.main->Edit("A")->text(), QStringLiteral("1"));
    QCOMPARE(q.dm().A[1], 1.0);
  }

  // The limit depends on the chosen unit: index 0 is months with at most 120, index 1 weeks with
  // 132, index 2 days with 365. A larger number is cut to the limit with a message, so 140 weeks
  // become 132. A text that is no integer leaves Ntst at 0, its value before the test.
  void numberOfTimeSteps_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("ntst");
    QTest::newRow("week 130 accepted") << 1 << "130" << QString() << 130;
    QTest::newRow("week 140 becomes 132")
        << 1 << "140" << "The number of weeks for calculations cannot be more than 132" << 132;
    QTest::newRow("day 200 accepted") << 2 << "200" << QString() << 200;
    QTest::newRow("day 366 becomes 365")
        << 2 << "366" << "The number of days for calculations cannot be more than 365" << 365;
    QTest::newRow("month 121 becomes 120")
        << 0 << "121" << "The number of months for calculations cannot be more than 120" << 120;
    QTest::newRow("not an integer leaves Ntst")
        << 0 << "12.5" << "'12.5' is not a valid integer value" << 0;
  }
  void numberOfTimeSteps() {
    QFETCH(int, unit);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, ntst);
    // The unit has to be chosen first, because the check of Ntst takes its limit from it.
    p->Choose("Tstep", unit);
    p->Leave("Title1_Edit");
    QCOMPARE(p->dm().Tstep, std::string(kTimeStepValues[std::size_t(unit)]));
    p->Type("Ntst", typed);
    p->Leave("Title1_Edit");
    const auto messages = p->dialogs.Messages();
    if (message.isEmpty()) QVERIFY(messages.empty());
    else QCOMPARE(messages, std::vector<std::string>{message.toStdString()});
    QCOMPARE(p->dm().Ntst, ntst);
    // The row with "12.5" has a message and an ntst of 0, so what its field shows is left open
    // here.
    if (message.isEmpty() || ntst > 0)
      QCOMPARE(p->main->Edit("Ntst")->text(), QString::number(ntst));
  }

  void pumpingTextSwitchesFwAtOnce() {
    p->main->Edit("Fw")->setText(QStringLiteral("0.4"));
    // Typing alone is enough, without leaving the field: at 0 the Fw text 0.4 gives way to "-1".
    // Typing 0.2 enables Fw again but does not bring the 0.4 back.
    p->Type("Gw", "0");
    QVERIFY(DisabledWithMinusOne(p->main, "Fw"));
    p->Type("Gw", "0.2");
    QVERIFY(Enabled(p->main, "Fw"));
    QCOMPARE(p->main->Edit("Fw")->text(), QStringLiteral("-1"));
    // Leaving with no pumping greys Fw out without touching its text.
    p->main->Edit("Fw")->setText(QStringLiteral("0.3"));
    p->Type("Gw", "");
    p->Leave("Title1_Edit");  // an empty text is no number
    // The message starts with the rejected text, which is empty here, hence the leading blank.
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{" is not a valid real"});
    QCOMPARE(p->main->Edit("Gw")->text(), QStringLiteral("0"));
    QVERIFY(DisabledWithMinusOne(p->main, "Fw"));
  }

  // Ch applies only while Gi is above 0. Each step leaves the field, as the check on leaving does
  // the switching.
  void groundWaterInflowSwitchesCh() {
    p->Type("Gi", "0.05");
    p->Leave();
    QVERIFY(Enabled(p->main, "Ch"));
    QCOMPARE(p->dm().Gi[1], 0.05);
    p->Type("Gi", "0");
    p->Leave();
    QVERIFY(DisabledWithMinusOne(p->main, "Ch"));
    p->Type("Gi", "-1");
    p->Leave();
    // This list covers the whole test, so it also shows that 0.05 and 0 were accepted without a
    // message.
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{"The ground water inflow cannot be negative"});
    QCOMPARE(p->main->Edit("Gi")->text(), QStringLiteral("0"));
  }

  void drainageNoAndBackLeavesMinusOnes() {
    // Choose acts like a user's choice and stores Kd at once, before any field is left. Cx0 and
    // the pair Cxa0, Cxb0 exclude each other: without drains Cx0 is open, with drains the pair is.
    p->Choose("Kd", 0);
    QCOMPARE(p->dm().Kd, 0);
    QVERIFY(Enabled(p->main, "Cx0"));
    for (const char* s : {"Cxa0", "Cxb0", "Dd", "QH1", "QH2", "Frd", "Gu"})
      QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    QVERIFY(!p->main->Line14Label->isEnabled());
    p->Choose("Kd", 1);
    QCOMPARE(p->dm().Kd, 1);
    for (const char* s : {"Cxa0", "Cxb0", "Dd", "QH1", "QH2", "Frd", "Gu"}) {
      QVERIFY2(Enabled(p->main, s), s);
      // Going back to "yes" enables the fields, but the values replaced by "no" are not restored.
      QCOMPARE(p->main->Edit(s)->text(), QStringLiteral("-1"));
    }
    QVERIFY(DisabledWithMinusOne(p->main, "Cx0"));
    QVERIFY(p->main->Line14Label->isEnabled());
  }

  // Only a user's choice has side effects. An index set from code leaves Dd enabled and at "1.0",
  // and fieldsToDataWithoutDrains relies on this to keep the field texts.
  void settingSelectorsFromCodeRunsNoHandler() {
    p->main->Combo("Kd")->setCurrentIndex(0);
    QCOMPARE(p->main->Edit("Dd")->text(), QStringLiteral("1.0"));
    QVERIFY(Enabled(p->main, "Dd"));
  }

  // Transfers the untouched page. The results are the defaults as numbers, stored under index 1
  // for the inputs that are kept per season.
  void fieldsToDataOfDefaults() {
    QVERIFY(p->main->FieldsToData());
    TDataMod& dm = p->dm();
    QVERIFY(p->dialogs.Messages().empty());
    QCOMPARE(dm.Tstep, std::string("Month"));
    QCOMPARE(dm.Area, 100.0);
    QCOMPARE(dm.Ntst, 12);
    QCOMPARE(dm.Kd, 1);
    QCOMPARE(dm.A[1], 0.5);
    QCOMPARE(dm.B[1], 0.3);
    QCOMPARE(dm.RcA[1], 0);
    QCOMPARE(dm.SiU[1], 0.0);
    QCOMPARE(dm.SoU[1], 0.0);
    QCOMPARE(dm.Fw[1], 0.0);  // read, as Gw = 0.1 > 0
    QCOMPARE(dm.Dd, 1.0);
    QCOMPARE(dm.QH1, 0.002);
    QCOMPARE(dm.Cxb0, 8.0);
    QCOMPARE(dm.Ch, 0.0);     // read although its field is greyed out
    QCOMPARE(dm.Cx0, 7.0);
    QCOMPARE(dm.Flq, 1.0);
    // Season 2 is never touched.
    QCOMPARE(dm.A[2], 0.0);
    QCOMPARE(dm.Gu[2], 0.0);
  }

  void fieldsToDataWithoutDrains() {
    // The selector on "no" (set from code: the fields keep their texts).
    p->main->Combo("Kd")->setCurrentIndex(0);
    QVERIFY(p->main->FieldsToData());
    TDataMod& dm = p->dm();
    QCOMPARE(dm.Kd, 0);
    // The transfer goes by the selector and not by the texts: Dd still shows "1.0" but is stored
    // as -1.
    QCOMPARE(dm.Dd, -1.0);
    QCOMPARE(dm.QH1, -1.0);
    QCOMPARE(dm.QH2, -1.0);
    QCOMPARE(dm.Frd[1], -1.0);
    QCOMPARE(dm.Gu[1], -1.0);
    // Cxa0 and Cxb0 are not part of that rule and are still read from their fields.
    QCOMPARE(dm.Cxa0, 6.0);
    QCOMPARE(dm.Cxb0, 8.0);
  }

  void fieldsToDataNotApplicable() {
    // A covers everything: the B and U inputs are not applicable.
    p->main->Edit("A")->setText(QStringLiteral("1"));
    p->main->Edit("B")->setText(QStringLiteral("0"));
    // The texts are set from code, so no check on leaving has run; the transfer itself has to work
    // out which inputs apply. Gw at 0 rules out Fw in the same way.
    p->main->Edit("Gw")->setText(QStringLiteral("0"));
    QVERIFY(p->main->FieldsToData());
    TDataMod& dm = p->dm();
    for (double v : {dm.IaB[1], dm.EpB[1], dm.FsB[1], dm.SoB[1], dm.EpU[1], dm.FsU[1], dm.SiU[1],
                     dm.SoU[1], dm.Fw[1]})
      QCOMPARE(v, -1.0);
    QCOMPARE(dm.IaA[1], 0.8);
    // The transfer also greys out the fields that do not apply. Only their state is checked here,
    // not their texts.
    for (const char* s : {"B", "RcB", "EpB", "SoB", "SiU", "SoU"}) QVERIFY2(Disabled(p->main, s), s);
  }

  // The transfer words its number errors differently from the check on leaving a field: it puts
  // the text in quotes and says "floating point value" where the other says "real".
  void fieldsToDataStopsAtATextThatIsNoNumber_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("word") << "Go" << "abc" << "'abc' is not a valid floating point value";
    QTest::newRow("empty") << "Go" << "" << "'' is not a valid floating point value";
    QTest::newRow("two points") << "Go" << "0.1.2" << "'0.1.2' is not a valid floating point value";
    QTest::newRow("steps") << "Ntst" << "1x" << "'1x' is not a valid integer value";
  }
  void fieldsToDataStopsAtATextThatIsNoNumber() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    p->main->Edit("Gi")->setText(QStringLiteral("0.07"));
    p->main->Edit("Dr")->setText(QStringLiteral("0.9"));
    p->main->Edit(field.toStdString())->setText(text);
    TDataMod& dm = p->dm();
    // Cleared so that the 100 found afterwards can only come from this transfer.
    dm.Area = 0;
    // A failing field ends the transfer without undoing it. Inputs copied earlier keep their new
    // values and later ones their old, so after false the data set may be a mixture.
    QVERIFY(!p->main->FieldsToData());
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{message.toStdString()});
    QCOMPARE(dm.Area, 100.0);  // copied before the failing field
    QCOMPARE(dm.Dr, 0.0);      // not reached
    // Gi is copied before Go, so its 0.07 has arrived by then. For the Ntst row no claim is made
    // about Gi.
    if (field == QLatin1String("Go")) QCOMPARE(dm.Gi[1], 0.07);
  }

  void dataToFieldsWithAOfOneAndBNotApplicable() {
    QVERIFY(p->main->FieldsToData());  // a complete data set from the defaults
    TDataMod& dm = p->dm();
    dm.A[1] = 1;
    dm.B[1] = -1;
    dm.SoB[1] = 0.25;
    // Enabled by hand so that the check below shows whether DataToFields greys it out.
    p->main->Field("SoB")->control()->setEnabled(true);
    p->main->DataToFields();
    for (const char* s : {"B", "IaB", "EpB", "RcB", "FsB", "CB0"}) QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    for (const char* s : kULand) QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    // SoB differs from the rest of its group: although B does not apply, it stays enabled and
    // shows its stored 0.25.
    QVERIFY(p->main->Edit("SoB")->isEnabled());
    QCOMPARE(p->main->Edit("SoB")->text(), QStringLiteral("0.25"));
    for (const char* s : {"A", "IaA", "EpA", "RcA", "FsA", "CA0"}) QVERIFY2(Enabled(p->main, s), s);
    QCOMPARE(p->main->Edit("A")->text(), QStringLiteral("1"));
  }

  void dataToFieldsShowsTheDataSet() {
    TDataMod& dm = p->dm();
    QVERIFY(p->main->FieldsToData());
    // Each value drives a rule of the page: Gi above 0 opens Ch, Gw at 0 closes Fw, and Kd at 0
    // opens Cx0 and closes the drain inputs. QH1 is therefore shown as "-1" in spite of its stored
    // 1e-6.
    dm.Ntst = 30;
    dm.Kd = 0;
    dm.Gi[1] = 0.01;
    dm.Ch = 1.5;
    dm.Gw[1] = 0;
    dm.RcA[1] = 1;
    dm.Cx0 = 3.25;
    dm.QH1 = 1e-6;
    p->main->DataToFields();
    QCOMPARE(p->main->Edit("Ntst")->text(), QStringLiteral("30"));
    QCOMPARE(p->main->Combo("Kd")->currentIndex(), 0);
    QCOMPARE(p->main->Combo("RcA")->currentIndex(), 1);
    QVERIFY(Enabled(p->main, "Ch"));
    QCOMPARE(p->main->Edit("Ch")->text(), QStringLiteral("1.5"));
    QVERIFY(DisabledWithMinusOne(p->main, "Fw"));
    QVERIFY(Enabled(p->main, "Cx0"));
    QCOMPARE(p->main->Edit("Cx0")->text(), QStringLiteral("3.25"));
    for (const char* s : kDrainage) QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    for (const char* s : {"Cxa0", "Cxb0"}) QVERIFY2(DisabledWithMinusOne(p->main, s), s);
    // The shortest general form: "1.0" comes back as "1".
    QCOMPARE(p->main->Edit("Flq")->text(), QStringLiteral("1"));
    // And the texts read back to the same values.
    const double before = dm.Dx;
    // A round trip: shortening the texts must not change the numbers they stand for.
    QVERIFY(p->main->FieldsToData());
    QCOMPARE(dm.Dx, before);
    QCOMPARE(dm.Ntst, 30);
  }

  void enteringThePageBeforeAnyFileWasOpened() {
    p->Choose("Tstep", 2);
    p->main->ShowPage(p->main->Figure_TabSheet);
    // Changed behind the page's back. As no file has been opened, entering the page puts the
    // defaults back, so 0.9 becomes 0.5 and the selector returns from days to months.
    p->dm().A[1] = 0.9;
    p->main->ShowPage(p->main->Input_TabSheet);
    TDataMod& dm = p->dm();
    QCOMPARE(p->main->Combo("Tstep")->currentIndex(), 0);
    QCOMPARE(dm.Tstep, std::string("Month"));
    QCOMPARE(dm.A[1], 0.5);
    QCOMPARE(dm.B[1], 0.3);
    QCOMPARE(dm.Kd, 1);
    QCOMPARE(dm.NS, 1);
    QVERIFY(Disabled(p->main, "Ch"));
    QVERIFY(Disabled(p->main, "Cx0"));
    // Cx0 is greyed out but keeps its default in the short form, "7" and not "-1".
    QCOMPARE(p->main->Edit("Cx0")->text(), QStringLiteral("7"));
    QVERIFY(p->main->InputSave->isEnabled());
    QVERIFY(p->main->StatusText().startsWith(QStringLiteral("Enter data or use \"Open\"")));
  }

  // Choosing no drains opens Cx0 and a Gi of 0.02 opens Ch. Entering the page again must not close
  // them.
  void enteringThePageKeepsFieldsThatNowApplyEditable() {
    p->Choose("Kd", 0);
    p->Type("Gi", "0.02");
    p->Leave();
    p->main->ShowPage(p->main->Figure_TabSheet);
    p->main->ShowPage(p->main->Input_TabSheet);
    QVERIFY(Enabled(p->main, "Cx0"));
    QVERIFY(Enabled(p->main, "Ch"));
  }

  void enteringThePageAfterAFileWasOpenedFollowsTstep() {
    // The flag alone stands for an opened file. With it set, the page keeps the data set, and the
    // selector follows its "Week" to index 1 instead of going back to months.
    p->main->RunState.InputLoaded = true;
    p->dm().Tstep = "Week";
    p->main->ShowPage(p->main->Figure_TabSheet);
    p->main->ShowPage(p->main->Input_TabSheet);
    QCOMPARE(p->main->Combo("Tstep")->currentIndex(), 1);
  }

  void afterARunTheFieldsShowTheDataSetOnceOnly() {
    TMainForm* m = p->main;
    QVERIFY(m->FieldsToData());
    // Differs from the text in the field, so finding 0.75 there later proves a transfer from the
    // data set.
    p->dm().Dr = 0.75;  // the data set as the run left it
    m->RunState.OutputAvailable = true;
    p->run().RunEnded = true;
    // Turns the ended run into a pending refresh. The next entry of the Input page carries it out
    // and uses it up, which is why the 0.65 typed later survives.
    m->NoteRunOutcome();
    m->ShowPage(m->Figure_TabSheet);
    m->ShowPage(m->Input_TabSheet);
    QCOMPARE(m->Edit("Dr")->text(), QStringLiteral("0.75"));
    // Inputs typed now survive a look at another page.
    m->Edit("Dr")->setText(QStringLiteral("0.65"));
    m->ShowPage(m->Figure_TabSheet);
    m->ShowPage(m->Input_TabSheet);
    QCOMPARE(m->Edit("Dr")->text(), QStringLiteral("0.65"));
    // A run waiting for input changes has not ended: no transfer.
    p->run().RunEnded = false;
    m->NoteRunOutcome();
    QVERIFY(!m->FieldsRefreshPending);
  }

  void saveRunFromTheWindowThenTheInputPageOnce() {
    // A whole Save / run from the page: two steps, stopped after the first.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TMainForm* m = p->main;
    // Two steps are needed so that the program has a next step to ask about after the first.
    m->Edit("Ntst")->setText(QStringLiteral("2"));
    m->Title1_Edit->setText(QStringLiteral("Valley east"));
    p->dialogs.files.push_back(dir.filePath(QStringLiteral("run1.inp")).toStdString());
    // The answers are taken in order, one per question.
    p->dialogs.answers = {true, false};  // calculate: Yes; next step: No
    QTest::mouseClick(m->Filesave_Button, Qt::LeftButton);
    const auto texts = p->dialogs.Texts();
    QVERIFY(!texts.empty());
    // rfind with position 0 tests for the beginning only, so the rest of the message is free to
    // vary.
    QVERIFY2(texts.back().rfind("The calculations for the time series are discontinued.", 0) == 0,
             texts.back().c_str());
    // The name was given with ".inp", but the saved file ends in ".INP". That matters on a file
    // system that tells the two apart.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("run1.INP"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("run1.res"))));
    QCOMPARE(m->PageControl1->currentWidget(), m->Output_TabSheet);
    QVERIFY(!m->WaitMemo->isVisible());
    QVERIFY(m->RunState.OutputAvailable);
    QCOMPARE(p->dm().Title1, std::string("Valley east"));
    // The first look at the Input page shows the data set...
    p->dm().Dq = 12.5;
    m->ShowPage(m->Input_TabSheet);
    QCOMPARE(m->Edit("Dq")->text(), QStringLiteral("12.5"));
    // ...and inputs typed then stay as typed.
    m->Edit("Dq")->setText(QStringLiteral("11"));
    m->ShowPage(m->Figure_TabSheet);
    m->ShowPage(m->Input_TabSheet);
    QCOMPARE(m->Edit("Dq")->text(), QStringLiteral("11"));
  }

  void tabWalksTheFieldsInPageOrder() {
    TMainForm* m = p->main;
    m->Title1_Edit->setFocus(Qt::TabFocusReason);
    QStringList walked;
    // The walk normally ends at the symbols button. The bound of 70 is above the second title plus
    // 56 fields, and it stops the loop if the button is never reached.
    for (int i = 0; i < 70; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* w = QApplication::focusWidget();
      if (w == m->InputSymbols_Button) break;
      walked << w->objectName();
    }
    QStringList expected{"Title2_Edit"};
    // Tab passes over disabled widgets, so only fields enabled at this moment are expected, in the
    // order of the table.
    for (const auto& f : InputFieldTable())
      if (m->Field(f.control)->control()->isEnabled()) expected << QString::fromLatin1(f.control.data());
    QCOMPARE(walked, expected);
  }

  void wheelOverAnUnfocusedSelectorLeavesIt() {
    QComboBox* c = p->main->Combo("Kd");
    // The focus is put elsewhere on purpose: scrolling with the pointer over a selector must not
    // change an input the user is not editing.
    p->main->Edit("A")->setFocus(Qt::TabFocusReason);
    QWheelEvent wheel(QPointF(5, 5), c->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent straight to the selector, so the result does not depend on where the real pointer is.
    // The 120 units are one notch of a common wheel.
    QApplication::sendEvent(c, &wheel);
    QCOMPARE(c->currentIndex(), 1);
  }
};

// Creates the QApplication before the test object, then runs the slots in the order they are
// declared.
QTEST_MAIN(InputEditorTest)
#include "InputEditorTest.moc"
