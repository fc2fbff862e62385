// The texts a user reads in the windows, letter for letter: the Intro and
// Input pages, the field labels and explanations, the page status texts, the
// Graphics page, the output categories, and the choosers with what a
// cancelled one says. Odd spellings and runs of blanks are the program's own.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "UiTestSupport.h"
#include "platform/Files.h"
#include "ui/GraphicsPage.h"
#include "ui/OutputPage.h"

using namespace korvelin;
using namespace korvelin::testing;

namespace {

// Reads captions, contents, tooltips and status texts from a running program's widgets and
// compares them with literal strings. Qt calls init before and cleanup after every test function
// and every data row, so each starts with a newly built, shown program in p, and no page switch or
// opened file carries over. Functions ending in _data fill the table for the slot of the same
// name. Widgets are reached through form members or object names and read with Text, Entries or
// their own getters. The chooser tests trigger an action and then read the events and messages
// recorded by p->dialogs; where a file is wanted, its name must be queued before the trigger.
QString Text(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
  return QStringLiteral("<no text>");
}

// Keeps the entries in index order, so a comparison with a list fails on a reordered entry as well
// as on a missing or extra one. An empty selector gives an empty list.
QStringList Entries(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Brings the dialog requests' std::string values into the QString type of the data columns. Going
// through c_str() means the text ends at the first zero character.
QString L(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

}  // namespace

// The class is defined in a .cpp file, so the moc output for Q_OBJECT has to be included at the
// end of this same file. Qt Test finds the tests through the private slots; a slot added here runs
// without being registered anywhere else.
class TextsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ProgramUnderTest> p;

 private slots:
  // A window that does not become active in time fails the QVERIFY, and Qt Test then skips the
  // test function itself, so the tests below may take p and its main form as present.
  void init() {
    p = std::make_unique<ProgramUnderTest>();
    QVERIFY(p->Show());
  }
  // Runs after failed tests too. Inside ProgramUnderTest the program is declared after the dialogs
  // it refers to, so it is destroyed before them.
  void cleanup() { p.reset(); }

  void introMemo() {
    // split keeps empty parts, so blank lines count as lines, and a newline at the very end of the
    // memo shows up as a last empty entry.
    const QStringList lines = p->main->Intro_Memo->toPlainText().split(QLatin1Char('\n'));
    // Has to come before the indexing below: QCOMPARE returns from the test on a mismatch, so a
    // shorter memo stops here instead of being read past its end. The number must agree with the
    // length of expected and with the loop bound.
    QCOMPARE(lines.size(), 21);
    const char* const expected[] = {
        "",
        "                                K O R V E L I N",
        "                     (agro-hydro-salinity calculations)",
        nullptr,  // the web site
        "",
        "   A computer program for the prediction of the salinity of ",
        "   soil moisture, ground water and drainage water, the depth ",
        "   of the watertable, and the drain discharge in irrigated ",
        "   agricultural lands, using different (geo)hydrologic ",
        "   con ditions, varying water management options, including ",
        "   the use of groundwater for irrigation.",
        "          This is a simplified version of the Vandrel model while it",
        "   excludes crop rotation schedules and farmers' responses.",
        "   However it handles monthly, weekly or daily instead of seasonal ",
        "   time steps.",
        "          For the calculation of water and salt balances, consult the ",
        "   Vandrel manual that can be downloaded from the  Articles page ",
        "   of the website.",
        "",
        nullptr,  // the contact line
        "",
    };
    // A null entry marks a line whose wording is not fixed here. Indexes 3 and 19 are skipped this
    // way and get the looser checks that follow the loop; the entries holding "" are still
    // compared and demand a truly empty line.
    for (int i = 0; i < 21; ++i)
      if (expected[i]) QCOMPARE(lines[i], QString::fromLatin1(expected[i]));
    QVERIFY(!lines[3].trimmed().isEmpty());
    // The contact line leads to the manual shipped with the program.
    QVERIFY(lines[19].contains(QLatin1String("Help > User manual")));
  }

  // The values of a row must follow the order of the addColumn calls, since Qt Test matches them
  // by position and type. An empty hint means that the tooltip is not looked at, whereas an empty
  // text is compared and requires an empty widget.
  void inputPageControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("shown");
    QTest::newRow("Filename_Label") << "Filename_Label" << "File" << "" << false;
    // This name differs from the previous row's only in the underscore and the case of one letter.
    // Object names are matched exactly, so the two rows reach two different labels, of which only
    // this one is expected to be showing at the start.
    QTest::newRow("FileNameLabel") << "FileNameLabel" << "*" << "" << true;
    QTest::newRow("Title1_Edit") << "Title1_Edit" << "" << "The title also appears in the graphics" << true;
    QTest::newRow("Title2_Edit") << "Title2_Edit" << "" << "This title also appears in the graphics" << true;
    QTest::newRow("ExplainEdit1") << "ExplainEdit1" << "When not applicable, values may be -1." << "" << true;
    QTest::newRow("ExplainEdit2") << "ExplainEdit2"
                                  << "Click in a data field or on its label to see the explanation" << "" << true;
    QTest::newRow("InputSymbols_Button") << "InputSymbols_Button" << "Symbols"
                                         << "Shows a list of symbols used in the input file" << true;
    QTest::newRow("Filesave_Button") << "Filesave_Button" << " Save / run "
                                     << "Save the data into a datafile and run the program with these" << true;
    QTest::newRow("FileOpen_Button") << "FileOpen_Button" << "Open input file" << "" << true;
    QTest::newRow("WaitMemo") << "WaitMemo" << "" << "" << false;
  }
  void inputPageControls() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(bool, shown);
    TMainForm* m = p->main;
    m->ShowPage(m->Input_TabSheet);
    // Searches all levels below the Input page by object name, so a control may be moved into
    // another container on that page without breaking the test, but renaming it makes the result
    // null.
    QWidget* w = m->Input_TabSheet->findChild<QWidget*>(name);
    QVERIFY(w);
    // A widget of a kind that Text does not handle yields "<no text>", which matches no row, so
    // even the rows with an empty text prove that a readable widget was found.
    QCOMPARE(Text(w), text);
    if (!hint.isEmpty()) QCOMPARE(w->toolTip(), hint);
    // isHidden tells whether this widget itself is hidden. isVisible would also turn false when a
    // parent or the whole page is not showing, and would mix up the two causes.
    QCOMPARE(!w->isHidden(), shown);
  }

  void inputPageNotes() {
    TMainForm* m = p->main;
    QCOMPARE(m->Title1_Label->text(), QStringLiteral("Title1"));
    QCOMPARE(m->Title2_Label->text(), QStringLiteral("Title2"));
    QCOMPARE(m->Explanation_Label->text(), QStringLiteral("Explanation"));
    QCOMPARE(m->OfSymbol_Label->text(), QStringLiteral("of symbol"));
    QCOMPARE(m->End_Label->text(), QStringLiteral("End."));
    // The closing "" stands for a newline after the last visible line; without that newline the
    // memo would split into eleven parts instead of twelve and the comparison would fail.
    QCOMPARE(m->Memo1->toPlainText().split(QLatin1Char('\n')),
             (QStringList{" This model runs month by month,", " week by week, or day by day", " (the time step).",
                          " After each timestep the  program ", " will  stop to give the user the ",
                          " opportunity to change input data.", " (e.g. climatic and and agricultural",
                          " conditions).", " Thereafter the program continues", " with calculations for the next ",
                          " timestep.", ""}));
  }

  void groupHeadings() {
    const QStringList expected{
        "1. General data",
        "2. Cropping and irrigation data",
        "3. Climatic data",
        "4. Storage effecieny of water in the soil",
        "5. Ground water inflow/outflow, surface inflow/drainage",
        "6. Pumping from wells and use for irrigation ",
        "7. Thickness of soil layers (m)",
        "8. Total and drainable porosity of soil layers (m/m)",
        "9. Initial salinity of soil moisture in the root zone in cropping areas (dS/m)",
        "10 Initial salinity of soil moisture in soil layers below the root zone (dS/m)",
        "11 Salinity of incoming water (dS/m)",
        "12 Leaching efficiency of soil layers",
        "13. Intial and other conditions",
        "14 Drainage system properties , control and reuse parameters",
    };
    TMainForm* m = p->main;
    // Guards the indexing in the loop, and fields relies on the same size and order: the heading
    // of group n is found at index n - 1.
    QCOMPARE(int(m->GroupHeadings.size()), 14);
    for (int g = 0; g < 14; ++g) QCOMPARE(m->GroupHeadings[std::size_t(g)]->text(), expected[g]);
    // Compares pointers, so Line14Label must be the very widget that closes the list, not a second
    // label with the same text. The object name is checked apart from that, because a search by
    // name does not use the member.
    QCOMPARE(m->Line14Label, m->GroupHeadings.back());
    QCOMPARE(m->Line14Label->objectName(), QStringLiteral("Line14Label"));
  }

  // Every field under its group's heading, left to right, with its label
  // and its first content; selectors with their fixed entries.
  void fields_data() {
    // Five columns are declared, but a Row holds four values; labelName is worked out from the
    // control's name when the rows are added.
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("initial");
    struct Row {
      int group;
      const char *label, *control, *initial;
    };
    // The group number is both the heading's number in groupHeadings and the basis for the layout
    // check in fields. A field moved to another group needs its number changed here, or its
    // position will be tested against the wrong pair of headings.
    const Row rows[] = {
        {1, "Area (ha)", "TotAreaEdit", "100"},   {1, "Tstep", "TimeStepCombo", "month"},
        {1, "Ntst", "MonthsEdit", "12"},          {1, "Kd", "DrainageCombo", "yes"},
        {2, "A", "AreaAEdit", "0.5"},             {2, "B", "AreaBEdit", "0.3"},
        {2, "IaA", "IrrAEdit", "0.8"},            {2, "IaB", "IrrBEdit", "0.7"},
        {2, "RcA", "RiceACombo", "no"},           {2, "RcB", "RiceBCombo", "no"},
        {3, "Pp (rain)", "RainEdit", "0.6"},      {3, "EpA", "EvapAEdit", "1.2"},
        {3, "EpB", "EvapBEdit", "1.1"},           {3, "EpU", "EvapUEdit", "0.9"},
        {4, "FsA", "StorEffAEdit", "0.7"},        {4, "FsB", "StorEffBEdit", "0.8"},
        {4, "FsU", "StorEffUEdit", "0.9"},        {5, "Gi", "GrwtInEdit", "0"},
        {5, "Go", "GrwtOutEdit", "0.1"},          {5, "SoA", "SurfDrAEdit", "0"},
        {5, "SoB", "SurfDrBEdit", "0"},           {5, "SiU", "SurfInUEdit", "0"},
        {5, "SoU", "SurfOutUEdit", "0"},          {6, "Gw", "WellsPumpEdit", "0.1"},
        {6, "Fw", "WellsUseEdit", "0"},           {7, "Dr", "RootZoneEdit", "0.6"},
        {7, "Dx", "TransZoneEdit", "3"},          {7, "Dq", "AquifZoneEdit", "10"},
        {8, "Ptr", "TotPorRootEdit", "0.5"},      {8, "Ptx", "TotPorTransEdit", "0.45"},
        {8, "Ptq", "TotPorAquifEdit", "0.55"},    {8, "Per", "EffPorRootEdit", "0.05"},
        {8, "Pex", "EffPorTransEdit", "0.05"},    {8, "Peq", "EffPorAquifEdit", "0.06"},
        {9, "Ca0", "InitSalRootAEdit", "4"},      {9, "Cb0", "InitSalRootBEdit", "5"},
        {9, "Cu0", "InitSalRootUEdit", "6"},      {10, "Cx0", "InitSalTransEdit", "7"},
        {10, "Cxa0", "InitSalTransAEdit", "6"},   {10, "Cbx0", "InitSalTransBEdit", "8"},
        {10, "Cq0", "InitSalAquifEdit", "9"},     {11, "Cic", "IrrSalEdit", "2"},
        {11, "Chi", "GrwtSalInEdit", "0"},        {11, "Cp", "RainSalEdit", "0"},
        {12, "Flr", "LeachEffRootEdit", "0.8"},   {12, "Flx", "LeachEffTransEdit", "0.9"},
        {12, "Flq", "LeachEffAquifEdit", "1.0"},  {13, "Dw0", "DepthWTEdit", "0.8"},
        {13, "Dc", "CritDepthEdit", "1.5"},       {13, "Lc", "LossesEdit", "0.2"},
        {13, "Io", "BypassEdit", "0"},            {14, "Dd", "DrainDepthEdit", "1.0"},
        {14, "QH1", "QH1Edit", "0.002"},          {14, "QH2", "QH2Edit", "0.001"},
        {14, "Frd", "DrControlEdit", "0"},        {14, "Gu", "DrReuseEdit", "0"},
    };
    for (const Row& r : rows) {
      // Each label is expected to share its field's name up to the suffix: "TotAreaEdit" gives
      // "TotAreaLabel" and "TimeStepCombo" gives "TimeStepLabel". A control whose name breaks this
      // pattern would have its label looked up under a name that does not exist.
      QString labelName = QString::fromLatin1(r.control);
      labelName.replace(QLatin1String("Edit"), QLatin1String("Label")).replace(QLatin1String("Combo"), QLatin1String("Label"));
      // The control's name is also the row's tag, so a failure report names the field, and a
      // single field can be run by giving that tag on the command line.
      QTest::newRow(r.control) << r.group << r.label << labelName << r.control << r.initial;
    }
  }
  // Builds a second form for every row besides the one that init has shown. dialogs is declared
  // before fresh because the form is given a reference to it and must be destroyed first.
  void fields() {
    QFETCH(int, group);
    QFETCH(QString, label);
    QFETCH(QString, labelName);
    QFETCH(QString, control);
    QFETCH(QString, initial);
    // A window that has not been shown: the contents as created.
    ScriptedDialogs dialogs;
    TMainForm fresh(dialogs);
    // The search starts at the content of the scroll box, so a control of the same name elsewhere
    // in the window would not satisfy the test.
    QWidget* c = fresh.ScrollBox1->widget()->findChild<QWidget*>(control);
    auto* l = fresh.ScrollBox1->widget()->findChild<QLabel*>(labelName);
    QVERIFY(c);
    QVERIFY(l);
    QCOMPARE(l->text(), label);
    QCOMPARE(Text(c), initial);
    // Line edits skip this block. Among the selectors only TimeStepCombo has its own three
    // entries; the others must offer "no" before "yes", an order that matters because
    // DisabledWithMinusOne takes index 0 as "no".
    if (auto* combo = qobject_cast<QComboBox*>(c)) {
      const QStringList entries = control == QLatin1String("TimeStepCombo") ? QStringList{"month", "week", "day"}
                                                                            : QStringList{"no", "yes"};
      QCOMPARE(Entries(combo), entries);
    }
    // Laid out under its own heading, above the next one.
    fresh.resize(750, 900);
    // The form is never shown, so no show event gives its content a size. The sizes are set by
    // hand here, before any position is read.
    fresh.ScrollBox1->widget()->adjustSize();
    // mapTo gives the label's top edge in the coordinates of the scroll content, whatever
    // containers lie between. The headings are read with plain y(), which is relative to their
    // parent, so the comparison needs them to sit directly in that content.
    const int y = l->mapTo(fresh.ScrollBox1->widget(), QPoint(0, 0)).y();
    // Groups count from 1 and the list from 0. For group 5 the label must lie below
    // GroupHeadings[4] and, in the next check, above GroupHeadings[5].
    QVERIFY(fresh.GroupHeadings[std::size_t(group - 1)]->y() < y);
    // Group 14 has no following heading, and index 14 would be one past the end of the list.
    if (group < 14) QVERIFY(y < fresh.GroupHeadings[std::size_t(group)]->y());
  }

  // The explanation of every symbol, given to its label and its field.
  void explanations_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<QString>("fieldText");
    // Adds a row whose label and field carry the same explanation, tagged with the control's name.
    // Where the two tooltips differ, as for MonthsEdit and DrainageCombo, the row has to be
    // written out with both texts.
    auto same = [](const char* control, const char* text) { QTest::newRow(control) << control << text << text; };
    QTest::newRow("TotAreaEdit") << "TotAreaEdit" << "Area in ha" << "Area in ha";
    // The empty field text is compared like the others, so the selector itself must have no
    // tooltip while its label has one. This is unlike inputPageControls, where an empty hint skips
    // the check.
    QTest::newRow("TimeStepCombo") << "TimeStepCombo" << "Time step (month or week)" << "";
    QTest::newRow("MonthsEdit") << "MonthsEdit" << "Nr of time steps for the model to run"
                                << "Nr of months for the model to run";
    QTest::newRow("DrainageCombo")
        << "DrainageCombo" << "Presence of a subsurface drainage system: 1=yes, 0=no"
        << "Presence of a subsurface drainage system: no/yes.                     On change from no to yes, check line 14";
    same("AreaAEdit", "Irrigated area under group A crops, fraction of total area (fraction, 0 < A < 1)");
    same("AreaBEdit", "Irrigated area under group B crops, fraction of total area (fraction, 0 < B < 1)");
    same("RiceACombo", "Whether irrigated A area is under a rice crop (no/yes)");
    same("RiceBCombo", "Whether irrigated B area is under a rice crop (no/yes)");
    // Neighbouring literals are joined with nothing between them, so the blank before the closing
    // quote of the first part belongs to the expected text. The same holds for the longer runs of
    // blanks in the rows below.
    same("IrrAEdit", "Irrigation field application to area under group A crops (m3/Tstep per m2 total A area). "
                     "Excludes re-use of drain and well water");
    same("IrrBEdit", "Irrigation field application to area under group B crops (m3/Tstep per m2 total B area). "
                     "Excludes re-use of drain and well water");
    same("RainEdit", "Rainfall, precipitaion (m/Tstep)");
    same("EvapAEdit", "Potential evapotranspiration of group A crops (m/Tstep)");
    same("EvapBEdit", "Potential evapotranspiration of group B crops (m/Tstep)");
    same("EvapUEdit", "Potential evaporation from unirrigated (U) land (m/Tstep)");
    same("StorEffAEdit", "Storage efficiency of water in the soil of the irrigated land under   group A crops "
                         "(fraction, 0<FsA<1)");
    same("StorEffBEdit", "Storage efficiency of water in the soil of the irrigated land under   group B crops "
                         "(fraction, 0<FsB<1)");
    same("StorEffUEdit", "Storage efficiency of water in the soil of the unirrigated (U) land   (fraction, 0<FsU<1)");
    same("GrwtInEdit", "Incoming ground water flow in the aquifer (m3/Tstep per m2 total area)");
    same("GrwtOutEdit", "Outgoing ground water flow through the aquifer (m3/Tstep per m2 total area)");
    same("SurfDrAEdit", "Surfcace drainage from the irrigated land under group A crops         "
                        "(m3/Tstep per m2 A area)");
    same("SurfDrBEdit", "Surfcace drainage from the irrigated land under group B crops         "
                        "(m3/Tstep per m2 B area)");
    same("SurfInUEdit", "Surfcace surface inflow (flooding) into unirrigated (U) land (m3/Tstep per  m2 U area)");
    same("SurfOutUEdit", "Surfcace drainage/runoff from the unirrigated (U) land  (m3/Tstep per m2 U area)");
    same("WellsPumpEdit", "Pumping of ground water by wells (m3/Tstep per m2 total area)");
    same("WellsUseEdit", "Fraction of well water used for irrigation (0 < Fw < 1)");
    same("RootZoneEdit", "Thickness of the root zone (m)");
    same("TransZoneEdit", "Thickness of the transition zone between root zone and aquifer (m)");
    same("AquifZoneEdit", "Thickness of the aquifer (m)");
    same("TotPorRootEdit", "Total soil porosity of the root zone (m/m, Ptr<1)");
    same("TotPorTransEdit", "Total soil porosity of the transition zone (m/m, Ptx<1)");
    same("TotPorAquifEdit", "Total soil porosity of the aquifer (m/m, Ptq<1)");
    same("EffPorRootEdit", "Drainable soil porosity of the root zone (m/m, Per<Ptr)");
    same("EffPorTransEdit", "Drainable soil porosity of the transition zone (m/m, Pex<Ptx)");
    same("EffPorAquifEdit", "Drainable soil porosity of the aquifer (m/m, Peq<Ptq)");
    same("InitSalRootAEdit", "Initial salinity of the soil moisture in the root zone, when saturated of irrigated "
                             "A land (dS/m)");
    same("InitSalRootBEdit", "Initial salinity of the soil moisture in the root zone, when saturated of irrigated "
                             "B land (dS/m)");
    same("InitSalRootUEdit", "Initial salinity of the soil moisture in the root zone, when saturated of "
                             "unirrigated (U) land (dS/m)");
    same("InitSalTransEdit", "Initial salinity of the soil moisture in the transitiom zone, when    saturated (dS/m)");
    same("InitSalTransAEdit", "Initial salinity of the soil moisture in the transition zone above    drain level "
                              "(dS/m)");
    same("InitSalTransBEdit", "Initial salinity of the soil moisture in the transitiom zone below    drain level "
                              "(dS/m)");
    same("InitSalAquifEdit", "Initial salinity of the soil moisture in the aquifer, when saturated  (dS/m)");
    same("IrrSalEdit", "Salinity of the irrigation water (dS/m)");
    same("GrwtSalInEdit", "Salinity of the horizontally incoming ground water (dS/m)");
    same("RainSalEdit", "Salinity of the rainfall/precipitation (dS/m)");
    same("LeachEffRootEdit", "Leaching efficiency of the root zone (fraction)");
    same("LeachEffTransEdit", "Leaching efficiency of the transition zone (fraction)");
    same("LeachEffAquifEdit", "Leaching efficiency of the aquifer (fraction)");
    same("DepthWTEdit", "Depth of the water table below soil surface (m)");
    same("CritDepthEdit", "Critical depth of the water table below soil surface for capillary    rise (m)");
    same("LossesEdit", "Percolation losses from the irrigation canals to the underground      "
                       "(m3/Tstep per m2 total area)");
    same("BypassEdit", "Bypass of irrigation water in the canal system to downstream area     "
                       "(m3/Tstep per m2 total area)");
    same("DrainDepthEdit", "Depth of the subsurface drainage system below soil surface (m)");
    same("QH1Edit", "Discharge capacity factor of the subsurface drainage system for flow  above drain level "
                    "(m/day per m height of water table above drain level)");
    same("QH2Edit", "Discharge factor of the subsurface drainage system for flow above     drain level "
                    "(m/day per m2 height of water table above drain level)");
    same("DrControlEdit", "Drainage control factor to reduce the drain discharge (fraction,      0<Frd<0)");
    same("DrReuseEdit", "Reuse of drainage water for irrigation (m3/Tstep per m2 total area)");
  }
  // Looks the field up by the same name that fields uses, but through the form's Field function,
  // which gives the label and the control together. control() lets one test serve both line edits
  // and selectors.
  void explanations() {
    QFETCH(QString, control);
    QFETCH(QString, labelText);
    QFETCH(QString, fieldText);
    TInputField* f = p->main->Field(control.toStdString());
    QVERIFY(f);
    QCOMPARE(f->label->toolTip(), labelText);
    QCOMPARE(f->control()->toolTip(), fieldText);
  }

  // The page number is the position of the tab in PageControl1, counted from 0, so inserting or
  // reordering tabs shifts which widget each row opens.
  void statusTextOfEachPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("status");
    QTest::newRow("Intro") << 0 << "Use the Input tabsheet to continue";
    QTest::newRow("Input") << 1
                           << "Enter data or use \"Open\" to see examples of input files in any folder or to edit "
                              "existing files. Thereafter use \"Save / run\".";
    QTest::newRow("Figure") << 2 << "The figure gives explanations of symbols used in the input tabsheet";
    QTest::newRow("Output") << 3
                            << "Click \"Output groups\" or \"Group file\" to see graphs. Alternatively click "
                               "\"Output file\" to open an output file to make graphs.";
    QTest::newRow("Graphics") << 4
                              << "Graphics presentations of output data can be seen and saved. Use \"Output "
                                 "file\" to open an output file and make graphs.";
  }
  void statusTextOfEachPage() {
    QFETCH(int, page);
    QFETCH(QString, status);
    TMainForm* m = p->main;
    // Arrive from another page, so that the page's show handler runs.
    m->ShowPage(page == 2 ? m->Input_TabSheet : m->Figure_TabSheet);
    // Every row but Figure arrives from the Figure page, and Figure itself, page 2, arrives from
    // the Input page, so this call is a real change of page for each row.
    m->ShowPage(m->PageControl1->widget(page));
    QCOMPARE(m->StatusText(), status);
  }

  // The rectangles are x, y, width and height in pixels. GroupFileButton, for example, starts at
  // 245 and is 84 wide, so it ends at 329 and leaves 12 pixels before OutputFileButton at 341.
  void graphicsPageButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("GroupFileButton") << "GroupFileButton" << QRect(245, 454, 84, 25) << "Group file"
                                     << "Opens another existing *PRN file with selected data for graphics";
    QTest::newRow("OutputFileButton") << "OutputFileButton" << QRect(341, 454, 84, 25) << "Output file"
                                      << "Open another existing output file";
    QTest::newRow("ShowSymbolsButton") << "ShowSymbolsButton" << QRect(437, 454, 84, 25) << "Symbols"
                                       << "Shows a list of output symbols";
    QTest::newRow("SaveGraph_Button") << "SaveGraph_Button" << QRect(536, 454, 89, 25) << "Save graph"
                                      << "Saves the graph as bitmap (*.BMP) file";
    QTest::newRow("SeeGraphButton") << "SeeGraphButton" << QRect(640, 454, 97, 25) << "Open graph "
                                    << "Opens a graph (*.BMP file) that was saved previously";
  }
  // geometry() is relative to the button's parent, so the expected places hold only while the
  // buttons keep the same parent and are not moved by a layout. The caption is compared with its
  // blanks, as in "Open graph ".
  void graphicsPageButtons() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    auto* b = p->main->GraphicsPage()->findChild<QPushButton*>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->toolTip(), hint);
    QCOMPARE(b->geometry(), place);
  }

  void outputCategories() {
    const QStringList captions{
        " Soil salinities rootzone           ", "Other salinities               ",
        "Salt storage at soil surface (Zs)",    "Drain and well discharge     ",
        "Depth of the water table (Dw) ",       "Percolation from the root zone      ",
        "Capillary rise into the rootzone     ", "Canal/field irrigation, bypass      ",
        "Irrigation efficiency/sufficiency ",   "Actual evaporation fallow land ",
        "Crop area fractions",                  "See the frequency of salinity       ",
    };
    // The option numbers are not a plain count: 12 is left out, so the twelfth caption belongs to
    // option 13. Captions and numbers are paired by index and must be changed together.
    const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
    TOutputPage* page = p->main->OutputPage();
    for (int i = 0; i < 12; ++i) {
      QRadioButton* option = page->Option(numbers[i]);
      // Stops before a null option is used, and prints the option number, which a plain QVERIFY
      // inside a loop would not reveal.
      QVERIFY2(option, qPrintable(QString::number(numbers[i])));
      QCOMPARE(option->text(), captions[i]);
      // Only option 1, at index 0, may be selected when the program starts.
      QCOMPARE(option->isChecked(), i == 0);
    }
    // The loop proves that the twelve listed options exist; this count proves that the page holds
    // no further radio button.
    QCOMPARE(page->findChildren<QRadioButton*>().size(), 12);
  }

  // Each chooser with its filter and default extension, and what the
  // program says when it is cancelled.
  void choosers_data() {
    // A filter is a chain of description and pattern pairs separated by "|", with ";" between the
    // patterns of one pair. GraphOpen therefore has four pairs, the first covering all three
    // picture kinds, while GraphSave has only the three single kinds. The default extension is
    // written without a dot.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("message");
    QTest::newRow("InputOpen") << "InputOpen" << false << "Input files (*.inp)|*.inp" << "inp"
                               << "No input file was selected";
    QTest::newRow("InputSave") << "InputSave" << true << "Input files (*.inp)|*.inp" << "inp"
                               << "The input data were not saved";
    QTest::newRow("OutputOpen") << "OutputOpen" << false << "Result files (*.res)|*.res" << "res"
                                << "No output file was selected";
    QTest::newRow("GraphOpen") << "GraphOpen" << false << "Graphs (*.bmp *.png *.svg)|*.bmp;*.png;*.svg|Image files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg" << "bmp"
                               << "No image file was selected";
    QTest::newRow("GraphSave") << "GraphSave" << true << "Image files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg" << "bmp"
                               << "The graph was not saved";
    QTest::newRow("GroupOpen") << "GroupOpen" << false << "PRN files (*.prn)|*.prn" << "prn"
                               << "No output group was selected";
    QTest::newRow("GroupSave") << "GroupSave" << true << "PRN files (*.prn)|*.prn" << "prn"
                               << "The group data were not saved";
  }
  // No file name is queued in p->dialogs, which is what makes the scripted chooser act as
  // cancelled. The test then checks both the request that the chooser received and the message
  // that follows it.
  void choosers() {
    QFETCH(QString, action);
    QFETCH(bool, save);
    QFETCH(QString, filter);
    QFETCH(QString, ext);
    QFETCH(QString, message);
    TMainForm* m = p->main;
    m->ShowPage(m->Input_TabSheet);  // " Save / run " is offered there
    QAction* a = m->findChild<QAction*>(action);
    QVERIFY(a);
    a->setEnabled(true);  // "Save graph" waits for a drawing otherwise
    // Removes what was recorded before the action, so that the front event examined below is the
    // chooser that this trigger opened.
    p->dialogs.Clear();
    a->trigger();
    QVERIFY(!p->dialogs.events.empty());
    const auto& chooser = p->dialogs.events.front();
    QCOMPARE(chooser.kind, save ? ScriptedDialogs::Event::kSave : ScriptedDialogs::Event::kOpen);
    QCOMPARE(L(chooser.request.filter), filter);
    QCOMPARE(L(chooser.request.defaultExt), ext);
    // Compares the whole list, so exactly one message may appear; a second one would fail the test
    // even if the first were right.
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{message.toStdString()});
    // GroupSave alone also has its status text checked. The sentence is expected in the status
    // although the chooser was cancelled and the message says that nothing was saved.
    if (action == QLatin1String("GroupSave"))
      QCOMPARE(m->StatusText(), QStringLiteral("Group data are saved as *.PRN files for spreadsheet use"));
  }
  // What the Output page says around a result file opened from the menu:
  // the status (here "Output group", singular), the clipboard and the saved
  // group; and the water table below the aquifer.
  void outputPageMessages() {
    // The folder and everything in it are deleted when the test returns, including after a failed
    // check. The result file is copied into it first, so the program opens the copy and not the
    // shared fixture.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string res = dir.path().toStdString() + "/month2.res";
    std::filesystem::copy_file(std::string(KORVELIN_FIXTURES) + "/groups/month2.res", res);
    TMainForm* m = p->main;
    // From the Output page itself: from another page, showing the Output
    // page at the end puts the page's own status text there.
    m->ShowPage(m->Output_TabSheet);
    // The name must be waiting before the trigger, because the chooser takes its answer from this
    // queue while the action runs.
    p->dialogs.files.push_back(res);
    m->OutputOpen->trigger();
    QCOMPARE(m->PageControl1->currentWidget(), m->Output_TabSheet);
    QCOMPARE(m->StatusText(), QStringLiteral("Click \"Output group\" or \"Group file\" to see graphs. Alternatively "
                                             "click \"Output file\" to open an output file to make graphs."));
    TOutputPage* page = m->OutputPage();
    // A group has to be chosen and shown with Go_ButtonClick before the clipboard and saving steps
    // below, which both work on that group's data.
    page->Option(1)->setChecked(true);
    page->Go_ButtonClick();
    // Messages are compared as a complete list, so the record is emptied before each step;
    // otherwise texts from opening the file or from the previous step would be counted as well.
    p->dialogs.Clear();
    page->Button("ClipButton")->click();
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{"The data are on the clipboard to be pasted elsewhere."});
    p->dialogs.Clear();
    const std::string prn = dir.path().toStdString() + "/crA.prn";
    p->dialogs.files.push_back(prn);
    m->GroupSave->trigger();
    // The message must repeat the path exactly as it was handed to the chooser, with the forward
    // slashes that QTemporaryDir supplies on every platform.
    QCOMPARE(p->dialogs.Messages(), std::vector<std::string>{"The group data are saved in " + prn});
    // Only the wording of the constant is compared here; no calculation is run to bring the
    // message up.
    QCOMPARE(QString::fromLatin1(kAquiferBottomMessage),
             QStringLiteral("The watertable reached the bottom of the aquifer. The output can be partially seen, but "
                            "the calculations cannot be continued. Please adjust the input and start the procedure "
                            "again."));
  }

  // The input symbol list writes bounds after a comma.
  void inputSymbolBounds() {
    QString all = p->program->InputSymbolsForm->InputSymbolsMemo->toPlainText();
    // Joins continuation lines, which begin with at least fourteen blanks, to the line before, so
    // that a bound is found even where the list wraps. A comma at a line end followed by "0 < FsA
    // < 1" on the next line, after exactly fourteen blanks, becomes ", 0 < FsA < 1".
    all.replace(QRegularExpression(QStringLiteral("\n {14}")), QStringLiteral(" "));
    // Each bound is searched together with its leading comma and blank, so the same inequality
    // written after another sign does not count. The bound is also passed as the failure message,
    // which shows which of them is missing.
    for (const char* bound : {", 0 < FsA < 1", ", Per < Ptr < 1", ", Dd > Dr"})
      QVERIFY2(all.contains(QLatin1String(bound)), bound);
  }
};

// Supplies main and, for a widgets program, creates the QApplication that must exist before init
// builds any window.
QTEST_MAIN(TextsTest)
#include "TextsTest.moc"
