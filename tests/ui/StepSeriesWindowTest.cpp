// A step series in the desktop program: the same changes typed on the
// Input page between the steps, attached as a series and run without
// questions, and given to korvelin-batch give the same result and
// frequency files; the window's paste, open, save and marking of cells;
// the series kept beside its input file.
#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "UiTestSupport.h"
#include "data/InputDefaults.h"
#include "platform/Files.h"
#include "run/Run.h"
#include "run/StepSeries.h"
#include "ui/StepSeriesForm.h"
#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

using namespace korvelin;
using namespace korvelin::testing;
namespace fs = std::filesystem;

namespace {

void Spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Scripted dialogs that keep the input file as the first Save / run wrote
// it, which is the input file of the whole run.
class KeepingDialogs : public ScriptedDialogs {
 public:
  std::string keepAs;
  bool AskYesNo(const std::string& question) override {
    const std::string saved = "The data were saved in: ";
    if (!keepAs.empty() && question.rfind(saved, 0) == 0 && !FileExists(keepAs)) {
      const std::string file = question.substr(saved.size(), question.find(". Do you wish") - saved.size());
      fs::copy_file(file, keepAs);
    }
    return ScriptedDialogs::AskYesNo(question);
  }
};

struct Case {
  const char* name;
  const char* tstep;
  int ntst;
  std::string csv;
  int failsAt = 0;  // the step the checks refuse, 0 = none
};

// The rows of a series file as the cells a user types: step -> (symbol, text).
std::map<int, std::vector<std::pair<std::string, std::string>>> Cells(const std::string& csv) {
  std::map<int, std::vector<std::pair<std::string, std::string>>> rows;
  std::istringstream in(csv);
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ls(line);
    std::string cell;
    while (std::getline(ls, cell, ',')) cells.push_back(cell);
    if (header.empty()) {
      header = cells;
      continue;
    }
    auto& row = rows[std::stoi(cells[0])];
    for (std::size_t c = 1; c < cells.size(); ++c)
      if (!cells[c].empty()) row.emplace_back(header[c], cells[c]);
  }
  return rows;
}

}  // namespace

class StepSeriesWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  std::string dir_;

  // The input file every case starts from.
  std::string WriteBase(const Case& c) {
    TDataMod dm;
    SetInputDefaults(dm);
    dm.Tstep = c.tstep;
    dm.Ntst = c.ntst;
    dm.Gi[1] = 0.05;
    dm.Title1 = "Series";
    dm.Title2 = c.name;
    const std::string base = dir_ + "base.inp";
    std::vector<std::string> messages;
    if (!dm.WriteInputFile(base, messages)) return "";
    return base;
  }

  std::unique_ptr<ProgramUnderTest> Open(KeepingDialogs& dialogs, const std::string& file) {
    auto p = std::make_unique<ProgramUnderTest>(&dialogs);
    if (!p->Show()) return nullptr;
    p->ShowInputPage();
    dialogs.files.push_back(file);
    p->main->InputOpen_Execute();
    dialogs.Clear();
    return p;
  }

  void Type(ProgramUnderTest& p, const std::vector<std::pair<std::string, std::string>>& cells) {
    for (const auto& [symbol, text] : cells) {
      p.Type(symbol.c_str(), QString::fromStdString(text));
      p.Leave();
    }
  }

  // The desktop run with the series' changes typed before their steps, the
  // run saved as run1.inp each time. Returns the .res and .frq.
  std::pair<std::string, std::string> Typed(const Case& c) {
    KeepingDialogs dialogs;
    dialogs.keepAs = dir_ + "first.INP";
    auto p = Open(dialogs, WriteBase(c));
    if (!p) return {};
    const auto rows = Cells(c.csv);
    int step = 1;
    if (rows.count(1)) Type(*p, rows.at(1));
    for (;;) {
      dialogs.files.push_back(dir_ + "run1.inp");
      if (FileExists(dir_ + "run1.INP")) dialogs.answers.push_back(true);  // overwrite
      dialogs.answers.push_back(true);                                     // calculate
      int next = c.ntst + 1;
      for (const auto& [s, cells] : rows)
        if (s > step) {
          next = s;
          break;
        }
      for (int s = step; s < std::min(next, c.ntst + 1) && s < c.ntst; ++s)
        dialogs.answers.insert(dialogs.answers.end(), {true, s + 1 == next});
      p->main->InputSave_Execute();
      if (next > c.ntst || c.failsAt == next) break;
      if (p->run().StepCounter != next) {
        qWarning("the run is at step %d, not %d", p->run().StepCounter, next);
        for (const auto& t : dialogs.Texts()) qWarning("  %s", t.c_str());
        return {};
      }
      Type(*p, rows.at(next));
      step = next;
      if (c.failsAt == next) {
        // The refused step: Save / run shows the errors.
        dialogs.files.push_back(dir_ + "run1.inp");
        dialogs.answers = {true, true};
        p->main->InputSave_Execute();
        break;
      }
    }
    auto files = std::pair{Slurp(dir_ + "run1.res"), Slurp(dir_ + "run1.frq")};
    fs::remove(dir_ + "run1.res");
    fs::remove(dir_ + "run1.frq");
    return files;
  }

  // The same program state, the series attached: one Save / run.
  std::pair<std::string, std::string> Unattended(const Case& c, std::vector<std::string>* shown = nullptr) {
    KeepingDialogs dialogs;
    auto p = Open(dialogs, dir_ + "first.INP");
    if (!p) return {};
    SeriesRead read = ParseStepSeries(c.csv, "s.csv");
    if (!read.problems.empty()) return {};
    p->main->AttachSeries(std::make_shared<StepSeries>(read.series), "");
    const std::string inputBefore = p->main->Edit("Pp")->text().toStdString();
    dialogs.files.push_back(dir_ + "run1.inp");
    dialogs.answers = {true, true};
    p->main->InputSave_Execute();
    if (shown) *shown = dialogs.Texts();
    // The Input page shows the input file's values again.
    if (p->main->Edit("Pp")->text().toStdString() != inputBefore) qWarning("Pp not restored");
    if (!p->main->RunProgress->isHidden()) qWarning("progress still shown");
    auto files = std::pair{Slurp(dir_ + "run1.res"), Slurp(dir_ + "run1.frq")};
    fs::remove(dir_ + "run1.res");
    fs::remove(dir_ + "run1.frq");
    return files;
  }

  // korvelin-batch run with the series, on the run's input file.
  std::pair<std::string, std::string> Batch(const Case& c, int expectedCode) {
    fs::copy_file(dir_ + "first.INP", dir_ + "run1.INP", fs::copy_options::overwrite_existing);
    Spit(dir_ + "s.csv", c.csv);
    QProcess batch;
    batch.setWorkingDirectory(QString::fromStdString(dir_));
    batch.start(KORVELIN_BATCH, {"run", QString::fromStdString(dir_ + "run1.INP"), "--series",
                                 QString::fromStdString(dir_ + "s.csv"), "--quiet"});
    if (!batch.waitForFinished(120000) || batch.exitCode() != expectedCode) {
      qWarning("batch: exit %d: %s", batch.exitCode(), batch.readAllStandardError().constData());
      return {};
    }
    auto files = std::pair{Slurp(dir_ + "run1.res"), Slurp(dir_ + "run1.frq")};
    fs::remove(dir_ + "run1.res");
    fs::remove(dir_ + "run1.frq");
    return files;
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    dir_ = tmp_->path().toStdString() + "/";
  }
  void cleanup() {
    SetDecimalSeparator('.');
    tmp_.reset();
  }

  void typedChangesEqualTheSeries_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < 5; ++i) QTest::newRow(std::to_string(i).c_str()) << i;
  }
  void typedChangesEqualTheSeries() {
    QFETCH(int, index);
    std::string dense = "step,Pp,EpU,Cic\n";
    for (int s = 1; s <= 10; ++s)
      dense += std::to_string(s) + "," + std::to_string(0.1 * s) + "," + (s % 3 ? "" : "1.4") + "," +
               (s % 4 ? "" : "3.5") + "\n";
    const Case cases[] = {
        {"month, sparse", "Month", 12, "step,Pp,EpA\n3,1.5,\n7,,2.2\n"},
        {"week, dense with empty cells", "Week", 10, dense},
        {"day, change at step 1", "Day", 30, "step,Pp,Cic\n1,0.02,3\n10,0.05,\n20,,4\n"},
        {"month, a later step refused", "Month", 6, "step,Gw\n2,0\n4,0.2\n", 4},
        {"week, pumping off and on again with Fw", "Week", 8, "step,Gw,Fw\n2,0,\n5,0.2,0.5\n"},
    };
    const Case& c = cases[index];
    const auto typed = Typed(c);
    QVERIFY(!typed.first.empty());
    QVERIFY(FileExists(dir_ + "first.INP"));
    const auto batch = Batch(c, c.failsAt ? exit_code::kRefused : exit_code::kDone);
    QVERIFY(!batch.first.empty());
    QVERIFY2(typed.first == batch.first, c.name);
    QVERIFY2(typed.second == batch.second, c.name);
    const auto unattended = Unattended(c);
    QVERIFY2(unattended.first == batch.first, c.name);
    QVERIFY2(unattended.second == batch.second, c.name);
  }

  // A daily year from a generated rain and evapotranspiration series,
  // pasted as spreadsheet columns, run without questions.
  void dailyYearPastedAndRunWithoutQuestions() {
    Case c{"day, a year", "Day", 365, "step,Pp,EpA\n"};
    QString pasted = QStringLiteral("Pp\tEpA\n");
    for (int d = 1; d <= 365; ++d) {
      const double rain = (d * 37 % 11 < 3) ? 0.01 * (d % 7) : 0;
      const double ep = 0.002 + 0.003 * (1 + std::sin(d / 58.0));
      char row[64];
      std::snprintf(row, sizeof row, "%d,%.4f,%.5f\n", d, rain, ep);
      c.csv += row;
      std::snprintf(row, sizeof row, "%.4f\t%.5f\r\n", rain, ep);
      pasted += QString::fromLatin1(row).replace(QLatin1Char('.'), QLatin1Char(','));  // a comma locale
    }
    KeepingDialogs dialogs;
    auto p = Open(dialogs, WriteBase(c));
    QVERIFY(p);
    p->main->ShowStepSeriesWindow();
    TStepSeriesForm* w = p->main->StepSeriesForm();
    QVERIFY(w);
    QCOMPARE(w->Table->rowCount(), 365);
    QApplication::clipboard()->setText(pasted);
    QTest::mouseClick(w->Paste_Button, Qt::LeftButton);
    QCOMPARE(w->Problems(), QStringList());
    QTest::mouseClick(w->Attach_Button, Qt::LeftButton);
    QVERIFY(p->main->RunState.Series);
    QCOMPARE(p->main->SeriesLabel->text(), QStringLiteral("Step series: (not saved yet), 365 rows"));
    dialogs.files.push_back(dir_ + "run1.inp");
    dialogs.answers = {true};
    p->main->InputSave_Execute();
    const auto texts = dialogs.Texts();
    QVERIFY(!texts.empty());
    QCOMPARE(texts.back(), "The end of the time series is reached. The results can be seen in  " + dir_ + "run1.res");
    QCOMPARE(p->main->PageControl1->currentWidget(), p->main->Output_TabSheet);
    // The series went beside the input file and comes back with it.
    QVERIFY(FileExists(dir_ + "run1.series.csv"));
    const auto desktop = std::pair{Slurp(dir_ + "run1.res"), Slurp(dir_ + "run1.frq")};
    fs::copy_file(dir_ + "run1.INP", dir_ + "first.INP");
    const auto batch = Batch(c, 0);
    QVERIFY(desktop.first == batch.first);
    QVERIFY(desktop.second == batch.second);

    KeepingDialogs again;
    auto q = Open(again, dir_ + "run1.INP");
    QVERIFY(q->main->RunState.Series);
    QCOMPARE(q->main->RunState.Series->rows.size(), std::size_t(365));
    QCOMPARE(q->main->SeriesLabel->text(), QStringLiteral("Step series: run1.series.csv, 365 rows"));
  }

  // Ten years of days pasted into a daily data set of 365 steps keep all
  // 3,650 rows, as the same rows opened from a file do; no row is left out.
  void aPastedSeriesBeyondNtstKeepsItsRows() {
    Case c{"day, a year", "Day", 365, ""};
    QString pasted = QStringLiteral("step\tPp\n"), unkeyed;
    for (int d = 1; d <= 3650; ++d) {
      pasted += QStringLiteral("%1\t0,00%2\n").arg(d).arg(d % 10);
      unkeyed += QStringLiteral("0.00%1\n").arg(d % 10);
    }
    KeepingDialogs dialogs;
    auto p = Open(dialogs, WriteBase(c));
    QVERIFY(p);
    p->main->ShowStepSeriesWindow();
    TStepSeriesForm* w = p->main->StepSeriesForm();
    QCOMPARE(w->Table->rowCount(), 365);
    QVERIFY(w->PasteText(pasted));
    QCOMPARE(w->Table->rowCount(), 3650);
    QCOMPARE(w->Table->item(3649, 0)->text(), QStringLiteral("0,000"));
    QVERIFY2(w->Problems().filter(QStringLiteral("left out")).isEmpty(), qPrintable(w->Problems().join('|')));
    // without a header, from the first cell on, likewise
    KeepingDialogs others;
    auto q = Open(others, WriteBase(c));
    q->main->ShowStepSeriesWindow();
    TStepSeriesForm* v = q->main->StepSeriesForm();
    QVERIFY(v->PasteText(QStringLiteral("Pp\n") + unkeyed));
    QCOMPARE(v->Table->rowCount(), 3650);
  }

  // Cancel stops after the step in progress, as discontinuing does.
  void cancelStopsAfterTheStep() {
    Case c{"month", "Month", 12, ""};
    KeepingDialogs dialogs;
    auto p = Open(dialogs, WriteBase(c));
    QVERIFY(p);
    p->main->RunAllSteps_Check->setChecked(true);
    QTimer::singleShot(0, p->main->CancelRun_Button, [&] { p->main->CancelRun_Button->click(); });
    dialogs.files.push_back(dir_ + "run1.inp");
    dialogs.answers = {true};
    p->main->InputSave_Execute();
    const auto texts = dialogs.Texts();
    QCOMPARE(texts.back(),
             "The calculations for the time series are discontinued. Yet the intermediate results "
             "can be seen in  " + dir_ + "run1.res");
    QVERIFY(p->run().RunEnded);
    QCOMPARE(p->run().StepCounter, 1);
    const auto lines = ReadTextLines(dir_ + "run1.res");
    int blocks = 0;
    for (const auto& l : lines)
      if (l.rfind("  MONTH:", 0) == 0) ++blocks;
    QVERIFY(blocks >= 2 && blocks < 13);
    QVERIFY(p->main->RunProgress->isHidden());
    QVERIFY(p->main->InputOpen->isEnabled());
  }

  // A run without questions that warns at several steps announces the
  // warnings once, at its end, and the warning window lists each step's
  // warnings under its step number.
  void warningsOfEveryStepAreAnnouncedOnce() {
    Case c{"month", "Month", 6, ""};
    KeepingDialogs dialogs;
    const std::string base = WriteBase(c);
    {
      // more surface drainage than the land can give, at every step
      TDataMod dm;
      std::vector<std::string> messages;
      dm.FileName = base;
      QVERIFY(dm.ReadInputFile(messages));
      dm.Pp[1] = 0.1;
      dm.IaA[1] = dm.IaB[1] = 0.2;
      dm.SoA[1] = 0.3;
      QVERIFY(dm.WriteInputFile(base, messages));
    }
    auto p = Open(dialogs, base);
    QVERIFY(p);
    p->main->RunAllSteps_Check->setChecked(true);
    dialogs.files.push_back(dir_ + "warn.inp");
    dialogs.answers = {true};
    p->main->InputSave_Execute();
    int notices = 0;
    for (const auto& t : dialogs.Texts()) notices += t == "One or more runtime warnings are given.";
    QCOMPARE(notices, 1);
    const QString list = p->program->WarningForm->WarningMemo->toPlainText();
    for (int step = 1; step <= 6; ++step) {
      const QString heading = QStringLiteral(" Time step %1:").arg(step);
      QVERIFY2(list.contains(heading), qPrintable(list));
      QVERIFY(list.contains(QStringLiteral("SDA in year :%1, season : 1 is reduced.").arg(step, 3)));
    }
  }

  // Finish on the closing window during such a run: the run stops after
  // the step in progress, its results kept, before the program ends.
  void finishDuringTheRunStopsItFirst() {
    Case c{"month", "Month", 12, ""};
    KeepingDialogs dialogs;
    auto p = Open(dialogs, WriteBase(c));
    QVERIFY(p);
    EndProgramWhenAsked(*p->program);
    p->main->RunAllSteps_Check->setChecked(true);
    QTimer::singleShot(0, p->main, [&] { emit p->program->CloseForm->TerminateRequested(); });
    dialogs.files.push_back(dir_ + "run1.inp");
    dialogs.answers = {true};
    p->main->InputSave_Execute();
    QVERIFY(!p->main->RunControl()->RunInProgress());
    QVERIFY(p->run().RunEnded);
    int blocks = 0;
    for (const auto& l : ReadTextLines(dir_ + "run1.res"))
      if (l.rfind("  MONTH:", 0) == 0) ++blocks;
    QVERIFY2(blocks >= 2 && blocks < 13, std::to_string(blocks).c_str());
  }

  // Cells that are no numbers or that the Input page refuses are marked and
  // listed; such a table is not attached.
  void invalidCellsAreMarkedAndExplained() {
    Case c{"month", "Month", 6, ""};
    KeepingDialogs dialogs;
    auto p = Open(dialogs, WriteBase(c));
    p->main->ShowStepSeriesWindow();
    TStepSeriesForm* w = p->main->StepSeriesForm();
    QVERIFY(w->PasteText(QStringLiteral("step\tGw\tPp\tDw0\n2\t-0.1\tx\t1\n9\t1\t1\t1\n")));
    QCOMPARE(w->Symbols(), (std::vector<std::string>{"Gw", "Pp"}));
    const QStringList problems = w->Problems();
    QVERIFY2(problems.contains(QStringLiteral("Step 2, Gw: The Pumping from wells cannot be negative")), qPrintable(problems.join('|')));
    QVERIFY(problems.contains(QStringLiteral("Step 2, Pp: 'x' is not a number")));
    QVERIFY(problems.filter(QStringLiteral("Pasted column 4 left out: the column Dw0 cannot change")).size() == 1);
    // step 9 of a 6-step run is kept, as a file opened with it keeps it
    QCOMPARE(w->Table->rowCount(), 9);
    QCOMPARE(w->Table->item(8, 0)->text(), QStringLiteral("1"));
    QVERIFY(problems.filter(QStringLiteral("left out: their steps")).isEmpty());
    QCOMPARE(w->Table->item(1, 0)->background().color(), QColor(0xff, 0xc0, 0xc0));
    QVERIFY(!w->Table->item(1, 0)->toolTip().isEmpty());
    QTest::mouseClick(w->Attach_Button, Qt::LeftButton);
    QVERIFY(!p->main->RunState.Series);
    // Mended, it attaches; saved, it reads back.
    w->Table->item(1, 0)->setText(QStringLiteral("0.2"));
    w->Table->item(1, 1)->setText(QStringLiteral("1,5"));
    w->Table->setCurrentCell(3, 0);
    QVERIFY(w->PasteText(QStringLiteral("0.3\n0.4\n")));  // no header: from the current cell on
    QCOMPARE(w->Problems(), QStringList());
    QCOMPARE(w->Table->item(4, 0)->text(), QStringLiteral("0.4"));
    dialogs.files.push_back(dir_ + "mine");
    w->SaveFile();
    QVERIFY(p->main->RunState.Series);
    QCOMPARE(p->main->RunState.SeriesFile, dir_ + "mine.csv");
    const SeriesRead back = ReadStepSeriesFile(dir_ + "mine.csv");
    QVERIFY(back.problems.empty());
    QCOMPARE(back.series.symbols, (std::vector<std::string>{"Gw", "Pp"}));
    QCOMPARE(back.series.RowOf(2)->values[1], std::optional<double>(1.5));
    QCOMPARE(back.series.RowOf(4)->values[0], std::optional<double>(0.3));
    QCOMPARE(back.series.rows.size(), std::size_t(4));  // steps 2, 4, 5 and 9
    // Saved again over the file, the program asks first; No keeps the file.
    w->Table->item(1, 0)->setText(QStringLiteral("0.25"));
    const auto asked = dialogs.events.size();
    dialogs.files.push_back(dir_ + "mine.csv");
    dialogs.answers.push_back(false);
    w->SaveFile();
    QVERIFY(dialogs.answers.empty());
    QVERIFY(dialogs.events.size() > asked);
    QCOMPARE(dialogs.events.back().kind, ScriptedDialogs::Event::kQuestion);
    QCOMPARE(dialogs.events.back().text, std::string("The file already exists, overwrite?"));
    QCOMPARE(ReadStepSeriesFile(dir_ + "mine.csv").series.RowOf(2)->values[0], std::optional<double>(0.2));
  }
};

QTEST_MAIN(StepSeriesWindowTest)
#include "StepSeriesWindowTest.moc"
