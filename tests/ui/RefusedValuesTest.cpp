// Every front refuses the values the Input page refuses, with the page's own
// message: the Input page through its fields, a step series, the sweep's
// --set and its scenario table. The bad values are made from the input
// table's rules, so a rule added there is tried at every front.
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "../support/Process.h"
#include "UiTestSupport.h"
#include "data/InputDefaults.h"
#include "data/InputSymbols.h"
#include "platform/Csv.h"
#include "run/StepSeries.h"
#include "ui/InputFields.h"
#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

using namespace korvelin;
using namespace korvelin::testing;

namespace {

struct BadValue {
  std::string symbol;
  std::string text;     // the value as typed or given
  std::string message;  // the Input page's
  double bound = 0;     // what the page puts into the field
};

// One value beyond each rule of the table, with monthly steps.
std::vector<BadValue> BadValuesOfTheTable() {
  std::vector<BadValue> out;
  for (const InputSymbol& input : InputSymbols())
    for (const InputRefusalRule& rule : input.refusals) {
      if (rule.message.empty() && !rule.stepLimit) continue;
      const double bound = rule.stepLimit ? TimeStepLimit("Month") : rule.bound;
      const bool whole = input.kind != InputKind::kReal;
      const double value = rule.above ? bound + (whole ? 1 : 0.5) : bound - (whole ? 1 : 0.25);
      const auto refused = RefuseValue(input, value, "Month");
      if (!refused) continue;  // the table test of the data layer fails then
      out.push_back({std::string(input.symbol), ShortestInputNumber(value), refused->message, refused->bound});
    }
  return out;
}

void AddRows() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::addColumn<double>("bound");
  for (const BadValue& b : BadValuesOfTheTable())
    QTest::newRow((b.symbol + " " + b.text).c_str())
        << QString::fromStdString(b.symbol) << QString::fromStdString(b.text)
        << QString::fromStdString(b.message) << b.bound;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

class RefusedValuesTest : public QObject {
  Q_OBJECT

 private slots:
  // The table holds the page's rules: a negative pumping rate among them.
  void theTableHoldsThePagesRules() {
    std::set<std::string> seen;
    for (const BadValue& b : BadValuesOfTheTable()) seen.insert(b.symbol + ": " + b.message);
    for (const char* rule : {"Gw: The Pumping from wells cannot be negative",
                             "Gi: The ground water inflow cannot be negative",
                             "A: The irrigated area fraction cannot be negative",
                             "B: The irrigated area fraction cannot be greater than unity",
                             "Ntst: The number of months for calculations cannot be more than 120"})
      QVERIFY2(seen.count(rule), rule);
  }

  void theInputPageRefusesItInItsField_data() { AddRows(); }
  void theInputPageRefusesItInItsField() {
    QFETCH(QString, symbol);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(double, bound);
    ProgramUnderTest p;
    QVERIFY(p.Show());
    p.ShowInputPage();
    const QByteArray field = symbol.toLatin1();
    QVERIFY2(FindFieldBySymbol(field.constData()), "the input has a field on the page");
    p.Type(field.constData(), text);
    p.Leave();
    QCOMPARE(p.dialogs.Messages(), std::vector<std::string>{message.toStdString()});
    QCOMPARE(p.main->Edit(field.constData())->text(), QString::number(bound));
  }

  void theBatchFrontsRefuseIt_data() { AddRows(); }
  void theBatchFrontsRefuseIt() {
    QFETCH(QString, symbol);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string sym = symbol.toStdString(), value = text.toStdString();
    TDataMod base;
    SetInputDefaults(base);
    std::vector<std::string> messages;
    QVERIFY(base.WriteInputFile(folder + "/base.inp", messages));
    WriteFile(folder + "/table.csv", sym + "\r\n" + value + "\r\n");
    WriteFile(folder + "/steps.csv", "step," + sym + "\r\n1," + value + "\r\n");
    auto batch = [&](std::vector<std::string> args) {
      args.insert(args.begin(), KORVELIN_BATCH);
      return testing::Run(args, folder, folder);
    };
    const std::string says = message.toStdString();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"sweep", "base.inp", "--set", sym + "=" + value, "-o", "t.csv"},
             {"sweep", "base.inp", "--scenarios", "table.csv", "-o", "t.csv"}}) {
      // The scenario is a rejected row with the page's message; a sweep
      // none of whose scenarios ran is refused as a whole.
      const auto r = batch(args);
      QCOMPARE(r.code, exit_code::kRefused);
      const std::string table = testing::ReadAll(folder + "/t.csv");
      QVERIFY2(table.find(",rejected,0," + sym + " = " + value + ": " + says) != std::string::npos, table.c_str());
      std::filesystem::remove(folder + "/t.csv");
    }
    // A step series takes only the inputs that may change per step; it
    // refuses the others as columns before it looks at a value.
    const auto r = batch({"run", "base.inp", "--series", "steps.csv"});
    QCOMPARE(r.code, exit_code::kUsageOrFile);
    const std::string expected = IsSeriesSymbol(sym) ? ": " + says : SeriesColumnRefusal(sym);
    QVERIFY2(r.err.find(expected) != std::string::npos, r.err.c_str());
    QVERIFY(!std::filesystem::exists(folder + "/base.res"));
  }
};

QTEST_MAIN(RefusedValuesTest)
#include "RefusedValuesTest.moc"
