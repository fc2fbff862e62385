// The closing window, the two symbol lists and the warning window.
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include "UiTestSupport.h"
#include "ui/SymbolLists.h"

using namespace korvelin;
using namespace korvelin::testing;

namespace {

// Split keeps empty parts, so the index in the result is the line number in the memo, blank lines
// included. An empty memo gives one empty string, not an empty list.
QStringList Lines(const QPlainTextEdit* memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

// The symbols of the entries of a list, in order: lines that start with a
// symbol and a tab. Continuation lines must start with `indent` blanks.
QStringList EntrySymbols(const QStringList& lines, int indent, QString* badLine) {
  QStringList symbols;
  // The first three lines are the heading, which the callers compare by themselves.
  for (const QString& l : lines.mid(3)) {
    if (l.isEmpty()) continue;
    const qsizetype tab = l.indexOf(QLatin1Char('\t'));
    // A tab at position 0 or no tab at all (-1) does not make an entry, nor does a line with a
    // leading blank, even if a tab follows later.
    if (tab > 0 && !l.startsWith(QLatin1Char(' '))) {
      symbols << l.left(tab);
    } else if (!l.startsWith(QString(indent, QLatin1Char(' '))) || l.at(indent) == QLatin1Char(' ')) {
      *badLine = l;
    }
  }
  // The symbols come back even when a line was bad, so a caller must also check that badLine
  // stayed empty. It holds the last bad line found.
  return symbols;
}

}  // namespace

class SecondaryWindowsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ProgramUnderTest> p;

 private slots:
  // Runs before each test function and each data row, so every one starts with a fresh program. If
  // Show fails here, Qt Test skips the test that would follow.
  void init() {
    p = std::make_unique<ProgramUnderTest>();
    QVERIFY(p->Show());
  }
  // Destroys the program before init builds the next one. Without this, the assignment in init
  // would construct the new program while the old one still lived, and the search through the
  // top-level widgets could meet windows of both.
  void cleanup() { p.reset(); }

  void captionsAndSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    // Stands for "derived from TBaseForm": the test compares it with the result of a cast, not
    // with a status bar widget.
    QTest::addColumn<bool>("statusBar");
    QTest::newRow("closing") << "CloseForm" << "Vandrel exit" << QSize(287, 251) << true;
    QTest::newRow("input symbols") << "InputSymbolsForm" << "Vandrel input symbols" << QSize(626, 499) << true;
    QTest::newRow("output symbols") << "OutputSymbolsForm" << "Vandrel output symbols" << QSize(764, 509) << true;
    QTest::newRow("warning") << "WarningForm" << "Warning" << QSize(396, 295) << false;
  }
  void captionsAndSizes() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(bool, statusBar);
    QWidget* w = nullptr;
    // The forms are found by object name, so renaming one leaves w null and fails the check below.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == name) w = t;
    QVERIFY(w);
    QVERIFY(!w->isVisible());  // created hidden at start-up
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->size(), size);
    QCOMPARE(qobject_cast<TBaseForm*>(w) != nullptr, statusBar);
  }

  void controlsWhereTheyBelong() {
    TCloseForm* c = p->program->CloseForm.get();
    QCOMPARE(c->Finish_MemoMemo->geometry(), QRect(32, 32, 201, 113));
    QCOMPARE(c->Finish_Button->geometry(), QRect(176, 160, 57, 25));
    QCOMPARE(c->Finish_Button->text(), QStringLiteral("Finish"));
    QCOMPARE(Lines(c->Finish_MemoMemo), (QStringList{"", "  Thank you for using Korvelin", ""}));
    TInputSymbolsForm* in = p->program->InputSymbolsForm.get();
    QCOMPARE(in->InputSymbolsMemo->geometry(), QRect(16, 16, 585, 385));
    QCOMPARE(in->InputSymbolsButton->geometry(), QRect(536, 416, 65, 25));
    QCOMPARE(in->InputSymbolsButton->text(), QStringLiteral("Close"));
    TOutputSymbolsForm* out = p->program->OutputSymbolsForm.get();
    QCOMPARE(out->OutputSymbolsScrollBox->geometry(), QRect(24, 16, 713, 425));
    QCOMPARE(out->OutputSymbolsMemo->width(), 690);
    // Only a lower bound. The memo is far taller than the 425 pixels of its scroll box, so the box
    // does the scrolling.
    QVERIFY(out->OutputSymbolsMemo->height() >= 1640);
    QVERIFY(out->findChildren<QPushButton*>().isEmpty());
    TWarningForm* w = p->program->WarningForm.get();
    QCOMPARE(w->WarningMemo->geometry(), QRect(8, 8, 369, 241));
    QCOMPARE(w->WarningMemo->toPlainText(), QString());
    QCOMPARE(w->WarningMemo->font().pointSize(), 8);
  }

  void inputSymbolList() {
    const QStringList lines = Lines(p->program->InputSymbolsForm->InputSymbolsMemo);
    QCOMPARE(lines[0], QString());
    QCOMPARE(lines[1], QString(33, QLatin1Char(' ')) + QStringLiteral("LIST OF SYMBOLS OF INPUT DATA"));
    QCOMPARE(lines[2], QString());
    QString bad;
    // Continuation lines need exactly 14 blanks here; 13 or 15 would end up in bad.
    const QStringList symbols = EntrySymbols(lines, 14, &bad);
    QCOMPARE(symbols, (QStringList{
        "A", "B", "Cic", "CA0", "CB0", "Ch", "Cp", "Cq0", "Cx0", "Cxa0", "Cxb0", "CU0", "Dc", "Dd",
        "Dq", "Dr", "Dx", "Dw0", "EpA", "EpB", "EpU", "Flq", "Flr", "Flt", "Frd", "FsA", "FsB", "FsU",
        "Fw", "Gu", "Gi", "Go", "Gw", "IaA", "IaB", "Io", "Kd", "Lc", "Nm", "Peq", "Per", "Pex",
        "Pp#", "Ptq", "Ptr", "Ptx", "QH1", "QH2", "RcA", "RcB", "SiU", "SoA", "SoB", "SoU"}));
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    // Every entry names its unit in brackets.
    const QString all = lines.join(QLatin1Char('\n'));
    // Splits only before a line that starts with a non-blank, and the lookahead leaves that
    // character in place. Each part is thus one entry with its continuation lines, copied because
    // the next step changes it.
    for (QString part : all.split(QRegularExpression(QStringLiteral("\n(?=\\S)")))) {
      part.replace(QRegularExpression(QStringLiteral("\n {14}")), QStringLiteral(" "));
      if (part.contains(QLatin1Char('\t')))
        QVERIFY2(part.contains(QRegularExpression(QStringLiteral("\\((-|m|m/m|EC in dS/m|m3/month per m2 [^)]*|m/day[^)]*)\\)"))), qPrintable(part));
    }
    // The phrases below may be folded across two lines, so the folds are turned back into single
    // blanks before the search.
    QString unfolded = all;
    unfolded.replace(QRegularExpression(QStringLiteral("\n {14}")), QStringLiteral(" "));
    QVERIFY(unfolded.contains(QLatin1String("0 < FsA < 1")));
    QVERIFY(unfolded.contains(QLatin1String("Per < Ptr < 1")));
    QVERIFY(unfolded.contains(QLatin1String("yes -> Kd = 1, no -> Kd = 0")));
  }

  void outputSymbolList() {
    const QStringList lines = Lines(p->program->OutputSymbolsForm->OutputSymbolsMemo);
    QCOMPARE(lines[0], QString(15, QLatin1Char(' ')) + QStringLiteral("LIST OF SYMBOLS OF OUTPUT DATA"));
    QCOMPARE(lines[1], QString(15, QLatin1Char(' ')) + QStringLiteral("(equation numbers refer to the Vandrel manual)"));
    QCOMPARE(lines[2], QString());
    QString bad;
    QCOMPARE(EntrySymbols(lines, 16, &bad),
             (QStringList{"A", "B", "Cd", "Cqf", "CrA", "CrB", "CrU", "Cxa", "Cxb", "Cxf", "Cw", "Dw",
                          "EaU", "FfA", "FfB", "Fft", "Gd", "Ga", "Gb", "IaA", "IaB", "Io", "Is", "It",
                          "JsA", "JsB", "LrA", "LrB", "LrT", "LrU", "RrA", "RrB", "RrT", "RrU", "U", "Zs"}));
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    // Empty lines set the Lr and the Rr entries apart.
    auto lineOf = [&](const char* symbol) {
      // The tab ends the match, so a symbol does not find a longer one that begins with the same
      // letters.
      for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QString::fromLatin1(symbol) + QLatin1Char('\t'))) return i;
      // Not reached for the symbols asked for below, since the comparison of the whole list has
      // already found them.
      return qsizetype(-1);
    };
    QCOMPARE(lines[lineOf("LrA") - 1], QString());
    QCOMPARE(lines[lineOf("RrA") - 1], QString());
    QCOMPARE(lines[lineOf("U") - 1], QString());
    // The counter-check: the empty line stands before the group, not between its entries.
    QVERIFY(!lines[lineOf("LrB") - 1].isEmpty());
  }

  // The last two arguments are the indent and the text width, which counts neither symbol nor
  // indent. With width 9, "one two" takes 7, but "three" would make it 13 and "three four" is 10,
  // so both words move down. In the last case "(EC" alone would still fit (17 + 1 + 3 = 21 of 24),
  // but the whole unit needs 30 and goes to the next line in one piece.
  void entryFolding() {
    const auto lines = SymbolEntry("Ab", "one two three four", 6, 9);
    QCOMPARE(lines, (std::vector<std::string>{"Ab\tone two", "      three", "      four"}));
    QCOMPARE(SymbolEntry("X", "short", 4, 60), std::vector<std::string>{"X\tshort"});
    // A short unit in brackets is not split.
    QCOMPARE(SymbolEntry("C", "salinity of water (EC in dS/m)", 2, 24),
             (std::vector<std::string>{"C\tsalinity of water", "  (EC in dS/m)"}));
  }

  void warningWindowListsBetweenEmptyLines() {
    TWarningForm* w = p->program->WarningForm.get();
    // The empty lines are part of the input and must come out unchanged.
    w->SetWarningLines({"", " THE FOLLOWING WARNINGS WERE GIVEN:", "", " Step 2: surface water", ""});
    QCOMPARE(Lines(w->WarningMemo), (QStringList{"", " THE FOLLOWING WARNINGS WERE GIVEN:", "",
                                                 " Step 2: surface water", ""}));
    ShowOrRaise(w);
    QVERIFY(w->isVisible());
    const QRect avail = w->screen()->availableGeometry();
    // The fixed position is expected only where the whole frame fits to the right of x = 838; a
    // frame 396 wide needs 1234 pixels. On a narrower screen just the top left corner has to be on
    // it.
    if (avail.width() >= 838 + w->frameGeometry().width()) QCOMPARE(w->pos(), QPoint(838, 32));
    else QVERIFY(avail.contains(w->frameGeometry().topLeft()));
  }

  void showingAVisibleWindowRaisesTheSameOne() {
    TOutputSymbolsForm* list = p->program->OutputSymbolsForm.get();
    // Hidden windows count too, so showing the list must not change the number; a second copy
    // would.
    const int before = QApplication::topLevelWidgets().size();
    ShowOrRaise(list);
    ShowOrRaise(list);
    QVERIFY(list->isVisible());
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
    // Closing may only hide the form, because the same pointer is used again below.
    list->close();
    QVERIFY(!list->isVisible());
    ShowOrRaise(list);
    QVERIFY(list->isVisible());
  }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SecondaryWindowsTest)
#include "SecondaryWindowsTest.moc"
