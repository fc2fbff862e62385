// The run control driven as the user drives it: scripted answers to every
// box and chooser, a fake main window, and the real checks, engine and
// input-file code. Each case checks the texts shown, in order, and the files
// the run leaves behind.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "data/DataMod.h"
#include "engine/Engine.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "ui/RunControl.h"
#include "ui/RunState.h"
#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

using namespace korvelin;
namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

// Scripted dialogs that also write every interaction into one log shared
// with the fake window, so that the order of boxes, wait lines and pages
// can be checked as a whole.
class Recorder : public ScriptedDialogs {
 public:
  explicit Recorder(Log& log) : log_(log) {}
  void Message(const std::string& text) override {
    ScriptedDialogs::Message(text);
    log_.push_back("msg: " + text);
  }
  bool AskYesNo(const std::string& question) override {
    const bool yes = ScriptedDialogs::AskYesNo(question);
    log_.push_back("ask: " + question + (yes ? " -> Yes" : " -> No"));
    return yes;
  }
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override {
    log_.push_back("open in " + request.initialDir);
    return ScriptedDialogs::OpenFile(request);
  }
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override {
    log_.push_back("save in " + request.initialDir);
    return ScriptedDialogs::SaveFile(request);
  }
  void Pause(int milliseconds) override {
    ScriptedDialogs::Pause(milliseconds);
    log_.push_back("pause " + std::to_string(milliseconds));
  }

 private:
  Log& log_;
};

// The inputs that the Input page's fields hold.
void CopyInputs(const TDataMod& from, TDataMod& to) {
  to.Area = from.Area;
  to.Ntst = from.Ntst;
  to.Kd = from.Kd;
  to.Tstep = from.Tstep;
  to.A = from.A, to.B = from.B, to.Lc = from.Lc, to.Io = from.Io, to.IaA = from.IaA;
  to.EpA = from.EpA, to.IaB = from.IaB, to.EpB = from.EpB, to.Pp = from.Pp, to.EpU = from.EpU;
  to.FsA = from.FsA, to.FsB = from.FsB, to.FsU = from.FsU, to.Gi = from.Gi, to.Go = from.Go;
  to.SiU = from.SiU, to.SoU = from.SoU, to.SoA = from.SoA, to.SoB = from.SoB, to.Gw = from.Gw;
  to.Fw = from.Fw, to.Gu = from.Gu, to.Frd = from.Frd;
  to.RcA = from.RcA, to.RcB = from.RcB;
  to.Dr = from.Dr, to.Ptr = from.Ptr, to.Dx = from.Dx, to.Ptx = from.Ptx, to.Dq = from.Dq;
  to.Ptq = from.Ptq, to.Per = from.Per, to.Flr = from.Flr, to.Pex = from.Pex, to.Flx = from.Flx;
  to.Peq = from.Peq, to.Flq = from.Flq, to.Cx0 = from.Cx0, to.Cq0 = from.Cq0, to.Cic = from.Cic;
  to.Ch = from.Ch, to.Cp = from.Cp, to.CA0 = from.CA0, to.CB0 = from.CB0, to.CU0 = from.CU0;
  to.Dw0 = from.Dw0, to.Dc = from.Dc, to.Dd = from.Dd, to.QH1 = from.QH1, to.QH2 = from.QH2;
  to.Cxa0 = from.Cxa0, to.Cxb0 = from.Cxb0;
}

// The main window as the run control sees it: the Input page's fields are a
// second data set, every visible effect goes into the log.
class FakeView : public RunControlView {
 public:
  FakeView(Log& log, TDataMod& dm, TRunState& state) : log_(log), dm_(dm), state_(state) {}

  TDataMod fields;
  std::string title1, title2;
  std::map<OutputButton, bool> buttons;
  bool inputSaveEnabled = false;
  std::vector<std::string> warningWindow;
  // What the Output page found when it was shown.
  bool pageSawErrors = false;
  std::vector<std::string> pageErrorLines;

  bool FieldsToData() override {
    CopyInputs(fields, dm_);
    return true;
  }
  void DataToFields() override {
    CopyInputs(dm_, fields);
    log_.push_back("fields filled");
  }
  std::string Title1Text() override { return title1; }
  std::string Title2Text() override { return title2; }
  void SetTitleTexts(const std::string& t1, const std::string& t2) override {
    title1 = t1;
    title2 = t2;
    log_.push_back("titles: " + t1 + " | " + t2);
  }
  void SelectTimeStep(int index) override {
    log_.push_back("time step entry " + std::to_string(index));
  }
  void ShowFileName(const std::string& name) override { log_.push_back("file label: " + name); }
  void SetInputSaveEnabled(bool enabled) override { inputSaveEnabled = enabled; }
  void ShowStatus(const std::string& text) override { log_.push_back("status: " + text); }
  void ShowWaitPanel() override { log_.push_back("wait shown"); }
  void ClearWaitPanel() override { log_.push_back("wait cleared"); }
  void AddWaitLine(const std::string& line) override { log_.push_back("wait:" + line); }
  void HideWaitPanel() override { log_.push_back("wait hidden"); }
  void HideWarningWindow() override { log_.push_back("warnings hidden"); }
  void ShowWarningWindow(const std::vector<std::string>& lines) override {
    warningWindow = lines;
    log_.push_back("warnings shown");
  }
  void ShowOutputPage() override {
    log_.push_back("Output page");
    pageSawErrors = state_.ResultsPending && state_.InputErrors;
    if (pageSawErrors)
      pageErrorLines.assign(state_.ErrorLines.begin(),
                            state_.ErrorLines.begin() + std::min<std::size_t>(
                                                         state_.ErrorLineCount,
                                                         state_.ErrorLines.size()));
  }
  void SetOutputButtonVisible(OutputButton button, bool visible) override {
    buttons[button] = visible;
  }
  void HideOutGrid() override { log_.push_back("grid hidden"); }

 private:
  Log& log_;
  TDataMod& dm_;
  TRunState& state_;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The step numbers of the blocks of a result file, in order.
std::vector<int> BlockSteps(const std::string& resultFile) {
  std::vector<int> steps;
  if (!FileExists(resultFile)) return steps;
  for (const auto& line : ReadTextLines(resultFile))
    if (line.rfind("  MONTH:", 0) == 0 || line.rfind("   WEEK:", 0) == 0 ||
        line.rfind("   DAY: ", 0) == 0)
      steps.push_back(std::stoi(line.substr(line.rfind("   DAY: ", 0) == 0 ? 8 : 9, 4)));
  return steps;
}

int Count(const Log& log, const std::string& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// Compares two logs and prints both from the first difference on.
bool SameLog(const Log& actual, const Log& expected) {
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  if (i == actual.size() && i == expected.size()) return true;
  qWarning("logs differ at entry %zu", i);
  for (std::size_t k = i; k < std::max(actual.size(), expected.size()) && k < i + 6; ++k) {
    qWarning("  actual:   %s", k < actual.size() ? actual[k].c_str() : "<end>");
    qWarning("  expected: %s", k < expected.size() ? expected[k].c_str() : "<end>");
  }
  return false;
}

// --- the system's texts, for building expected logs ---
const std::string kNotSaved = "msg: The input data were not saved";
const std::string kDots =
    "msg: The number of dots (.) in the file name should not be greater than 1. Please adjust.";
const std::string kErrors = "msg: One or more errors in the input were detected.";
const std::string kHint =
    "msg: Use the input menu to continue. It is not necessary to adjust the initial values of "
    "soil salinity and water level, this is done automatically. To keep record of input "
    "changes, the input file may be saved in the same folder under a different (sequential) "
    "name at each run. Use button Save/Run when ready.";

std::string AskSaved(const std::string& file, bool yes) {
  return "ask: The data were saved in: " + file + ". Do you wish to do the calculations?" +
         (yes ? " -> Yes" : " -> No");
}
std::string Intermediate(const std::string& inp, int total, int done, const std::string& res) {
  return "msg: KorvelinD calculations using the input file  " + inp + "  for a time series of  " +
         std::to_string(total) +
         "  time steps with the option to introduce input changes each timestep.  The end of "
         "the intermediate calculations of time step  " +
         std::to_string(done) + "  is reached. The intermediate results can be seen in output "
                                "file  " +
         res;
}
std::string AskContinue(int next, bool yes) {
  return "ask: Do you wish to continue with the next time step " + std::to_string(next) +
         (yes ? " -> Yes" : " -> No");
}
std::string AskChanges(bool yes) {
  return std::string("ask: Do you wish to make input changes? If not, the program does the "
                     "calculations for the next time step straightaway.") +
         (yes ? " -> Yes" : " -> No");
}
std::string EndMessage(const std::string& res) {
  return "msg: The end of the time series is reached. The results can be seen in  " + res;
}
std::string Discontinued(const std::string& res) {
  return "msg: The calculations for the time series are discontinued. Yet the intermediate "
         "results can be seen in  " +
         res;
}
std::string DataPath(const std::string& folder) {
  return "msg:  During calculations with input changes, the data-path cannot be changed. Please "
         "save the input file in  " +
         folder;
}

void Append(Log& log, const Log& more) { log.insert(log.end(), more.begin(), more.end()); }

// The log of a save up to the calculations question.
Log Saving(const std::string& dialogFolder, const std::string& file, bool yes) {
  Log l{"save in " + dialogFolder, "warnings hidden", "wait shown", "wait cleared",
        "wait: Saving the data", "pause 500", AskSaved(file, yes)};
  if (!yes) Append(l, {"wait cleared", "wait hidden"});
  return l;
}
// One computed step up to its dialogue.
const Log kStep{"wait shown", "wait cleared", "wait: Calculating .....",
                "wait: Finalizing ......", "pause 500", "wait hidden"};

}  // namespace

class RunControlTest : public QObject {
  Q_OBJECT

  // One program's worth of state, fresh for every case.
  struct Program {
    Log log;
    Recorder dialogs{log};
    TDataMod dm;
    std::unique_ptr<TEngine> engine = std::make_unique<TEngine>();
    TRunState state;
    FakeView view{log, dm, state};
    TRunControl control{dm, *engine, dialogs, state, view};
    TEngine& e() { return *engine; }
  };

  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<Program> p_;
  std::string start_;   // start-up folder, holds the lists
  std::string runs_;    // where the user saves the input files
  std::string other_;   // another folder

  std::string Run(const std::string& name) const { return runs_ + name; }

  // Start-up, then "Open input file" on a copy of the shipped example with
  // `ntst` time steps; the log starts empty after that.
  void StartAndOpen(int ntst) {
    p_ = std::make_unique<Program>();
    Program& p = *p_;
    StartRunState(p.state, start_, '.');
    QCOMPARE(p.state.ListFolder, start_);
    QVERIFY(p.state.NewFilePending);
    p.dm.NS = 1;
    p.dm.Kr = 0;
    p.state.Counters.StepMode = 1;
    p.state.Counters.StepCounter = 0;
    fs::copy_file(std::string(KORVELIN_SOURCE_DIR) + "/examples/default.inp", Run("start.inp"),
                  fs::copy_options::overwrite_existing);
    p.dialogs.files.push_back(Run("start.inp"));
    p.control.InputOpen_Execute();
    QVERIFY(p.state.InputLoaded);
    // The user edits the titles and the number of steps.
    p.view.title1 = "Title one";
    p.view.title2 = "Title two";
    p.view.fields.Ntst = ntst;
    // A field's conversion left the other separator in force; Save / run
    // returns to the start-up one.
    SetDecimalSeparator(',');
    p.log.clear();
    p.dialogs.Clear();
  }

  void Answers(std::initializer_list<bool> answers) {
    p_->dialogs.answers.insert(p_->dialogs.answers.end(), answers);
  }
  void SaveRun(const std::string& chosen, std::initializer_list<bool> answers) {
    p_->dialogs.files.push_back(chosen);
    Answers(answers);
    p_->control.InputSave_Execute();
  }
  bool NoListsLeft() const {
    return !FileExists(start_ + "Error.lst") && !FileExists(start_ + "Warning.lst");
  }

  // Save / run of run1.inp with `ntst` steps, continued without changes to
  // the end; returns the result and frequency files' contents.
  std::pair<std::string, std::string> ContinuedRun(int ntst) {
    StartAndOpen(ntst);
    p_->dialogs.files.push_back(Run("run1.inp"));
    p_->dialogs.answers.push_back(true);
    for (int s = 1; s < ntst; ++s) Answers({true, false});
    p_->control.InputSave_Execute();
    return {Slurp(Run("run1.res")), Slurp(Run("run1.frq"))};
  }
  // Removes the files of run1, so that a second program starts afresh.
  void ForgetRun1() {
    for (const char* ext : {".INP", ".res", ".frq"}) fs::remove(Run("run1") + ext);
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    const std::string root = tmp_->path().toStdString();
    start_ = root + "/start/";
    runs_ = root + "/runs/";
    other_ = root + "/other/";
    for (const auto& d : {start_, runs_, other_}) fs::create_directories(d);
  }
  void cleanup() {
    SetDecimalSeparator('.');
    p_.reset();
    tmp_.reset();
  }

  void continuedRunShowsEveryStepOnce() {
    ContinuedRun(3);
    Program& p = *p_;
    const std::string inp = Run("run1.INP"), res = Run("run1.res");
    Log expected = Saving(runs_, inp, true);
    Append(expected, kStep);
    Append(expected, {Intermediate(inp, 3, 1, res), AskContinue(2, true), AskChanges(false),
                      "grid hidden"});
    Append(expected, kStep);
    Append(expected, {Intermediate(inp, 3, 2, res), AskContinue(3, true), AskChanges(false),
                      "grid hidden"});
    Append(expected, kStep);
    Append(expected, {EndMessage(res), "Output page"});
    QVERIFY(SameLog(p.log, expected));

    QCOMPARE(BlockSteps(res), (std::vector<int>{0, 1, 2, 3}));
    QVERIFY(FileExists(Run("run1.frq")));
    QVERIFY(NoListsLeft());
    QCOMPARE(p.state.Counters.StepCounter, 1);
    QVERIFY(p.state.Counters.RunEnded);
    QCOMPARE(p.e().StepsDone, 0);
    QCOMPARE(p.e().StepsDoneSaved, 0);
    QVERIFY(p.state.OutputAvailable);
    QVERIFY(p.state.ResultsPending);
    QCOMPARE(p.state.RunDir, runs_);
    QCOMPARE(p.state.LastDir, runs_);
    QCOMPARE(p.state.DialogFolder(FileDialogId::OutputOpen), runs_);
    QCOMPARE(p.view.buttons[OutputButton::SaveGroup], false);
    QCOMPARE(p.view.buttons[OutputButton::ViewGraph], false);
    QCOMPARE(p.view.buttons[OutputButton::CloseOutput], true);
    QCOMPARE(DecimalSeparator(), '.');
    const std::string valueLine = ReadTextLines(res).at(16);
    QCOMPARE(valueLine.substr(0, 8), std::string("  It  = "));
    QCOMPARE(valueLine.at(10), '.');
    // The input file was written with the titles of the Input page.
    const auto lines = ReadTextLines(inp);
    QCOMPARE(lines.at(0), std::string("Title one"));
    QCOMPARE(lines.at(1), std::string("Title two"));
  }

  void discontinuedAfterStepTwo() {
    StartAndOpen(4);
    Program& p = *p_;
    SaveRun(Run("run1.inp"), {true, true, false, false});
    const std::string inp = Run("run1.INP"), res = Run("run1.res");
    Log expected = Saving(runs_, inp, true);
    Append(expected, kStep);
    Append(expected, {Intermediate(inp, 4, 1, res), AskContinue(2, true), AskChanges(false),
                      "grid hidden"});
    Append(expected, kStep);
    Append(expected, {Intermediate(inp, 4, 2, res), AskContinue(3, false), Discontinued(res),
                      "Output page"});
    QVERIFY(SameLog(p.log, expected));
    QCOMPARE(BlockSteps(res), (std::vector<int>{0, 1, 2}));
    QCOMPARE(p.state.Counters.StepCounter, 1);
    QCOMPARE(p.e().StepsDone, 0);
    QCOMPARE(p.e().StepsDoneSaved, 0);
    QVERIFY(p.state.Counters.RunEnded);
    QVERIFY(p.state.OutputAvailable);
  }

  // Input changes between steps, saved under new names in the run's folder:
  // the steps append to the first file's results, the carried state wins
  // over changed initial values, and the files equal those of a run
  // continued without pauses.
  void inputChangesAppendToTheRun() {
    const auto reference = ContinuedRun(3);
    ForgetRun1();

    StartAndOpen(3);
    Program& p = *p_;
    SaveRun(Run("run1.inp"), {true, true, true});
    const std::string inp = Run("run1.INP"), res = Run("run1.res");
    Log expected = Saving(runs_, inp, true);
    Append(expected, kStep);
    Append(expected, {Intermediate(inp, 3, 1, res), AskContinue(2, true), AskChanges(true), kHint});
    QVERIFY(SameLog(p.log, expected));
    QCOMPARE(p.state.Counters.StepCounter, 2);
    QVERIFY(!p.state.Counters.RunEnded);
    QCOMPARE(Count(p.log, "Output page"), 0);
    QCOMPARE(BlockSteps(res), (std::vector<int>{0, 1}));

    // Initial values are the engine's business once the run has begun.
    p.view.fields.Dw0 += 0.5;
    p.view.fields.CA0 *= 2;
    p.log.clear();
    SaveRun(Run("run2.inp"), {true, true, false});
    QVERIFY(FileExists(Run("run2.INP")));
    QCOMPARE(p.state.Counters.RunInputName, inp);
    QCOMPARE(p.e().RunBaseName, inp);
    QVERIFY(!FileExists(Run("run2.res")));
    expected = Saving(runs_, Run("run2.INP"), true);
    Append(expected, kStep);
    // After a step FileName names the run's frequency file, so the
    // dialogue names the run's first input file.
    Append(expected, {Intermediate(inp, 3, 2, res), AskContinue(3, true), AskChanges(false),
                      "grid hidden"});
    Append(expected, kStep);
    Append(expected, {EndMessage(res), "Output page"});
    QVERIFY(SameLog(p.log, expected));
    QVERIFY(Slurp(res) == reference.first);
    QVERIFY(Slurp(Run("run1.frq")) == reference.second);
  }

  // During a run the input may only be saved in the run's folder. A file
  // chosen elsewhere that existed before is the user's and stays; only the
  // empty file this save made goes.
  void otherFolderRefusedDuringRun_data() {
    QTest::addColumn<bool>("existedBefore");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
  }
  void otherFolderRefusedDuringRun() {
    QFETCH(bool, existedBefore);
    StartAndOpen(3);
    Program& p = *p_;
    SaveRun(Run("run1.inp"), {true, true, true});
    QCOMPARE(p.state.Counters.StepCounter, 2);
    const std::string res = Run("run1.res");
    const std::string before = Slurp(res);
    const std::string elsewhere = other_ + "run2.INP";
    if (existedBefore) Spit(elsewhere, "the user's own data\r\n");
    p.log.clear();
    // The chooser reopens after the refusal; it is then cancelled.
    p.dialogs.files.push_back(other_ + "run2.inp");
    if (existedBefore) Answers({true});  // overwrite
    p.control.InputSave_Execute();

    Log expected{"save in " + runs_};
    if (existedBefore) expected.push_back("ask: The file already exists, overwrite? -> Yes");
    Append(expected, {"warnings hidden", DataPath(runs_), "save in " + runs_, kNotSaved});
    QVERIFY(SameLog(p.log, expected));
    if (existedBefore)
      QCOMPARE(Slurp(elsewhere), std::string("the user's own data\r\n"));
    else
      QVERIFY(!FileExists(elsewhere));
    QCOMPARE(Slurp(res), before);
    QCOMPARE(p.state.Counters.StepCounter, 2);
    QCOMPARE(p.state.Counters.RunInputName, Run("run1.INP"));
  }

  // A Save / run under a new name once the run has ended (or its output was
  // closed) starts a new result file named after the new input file.
  void newNameAfterTheRun_data() {
    QTest::addColumn<bool>("closeOutput");
    QTest::newRow("run ended") << false;
    QTest::newRow("output closed") << true;
  }
  void newNameAfterTheRun() {
    QFETCH(bool, closeOutput);
    ContinuedRun(2);
    Program& p = *p_;
    const std::string oldResults = Slurp(Run("run1.res"));
    if (closeOutput) {
      p.state.Counters.StepCounter = 0;
      p.state.Counters.RunEnded = false;
    }
    p.log.clear();
    SaveRun(Run("run2.inp"), {true, true, false});
    const std::string inp = Run("run2.INP"), res = Run("run2.res");
    Log expected = Saving(runs_, inp, true);
    Append(expected, kStep);
    Append(expected, {Intermediate(inp, 2, 1, res), AskContinue(2, true), AskChanges(false),
                      "grid hidden"});
    Append(expected, kStep);
    Append(expected, {EndMessage(res), "Output page"});
    QVERIFY(SameLog(p.log, expected));
    QCOMPARE(Slurp(Run("run1.res")), oldResults);
    QCOMPARE(BlockSteps(res), (std::vector<int>{0, 1, 2}));
    const auto lines = ReadTextLines(res);
    QCOMPARE(lines.at(10), " Name of this output (result) file: " + Run("run2.RES"));
    QCOMPARE(p.state.Counters.RunInputName, inp);
    QCOMPARE(p.e().RunBaseName, inp);
    QCOMPARE(p.state.RunDir, runs_);
  }

  // Input errors in the middle of a run: the errors are listed, the steps
  // written so far stay, and after the fix the run goes on as if nothing
  // had happened.
  void inputErrorsInTheMiddleOfARun() {
    const auto reference = ContinuedRun(3);
    ForgetRun1();
    StartAndOpen(3);
    Program& p = *p_;
    SaveRun(Run("run1.inp"), {true, true, true});
    const double lc = p.view.fields.Lc[1];
    p.view.fields.Lc[1] = -1;
    p.log.clear();
    SaveRun(Run("run1.inp"), {true, true});
    Log expected{"save in " + runs_, "ask: The file already exists, overwrite? -> Yes",
                 "warnings hidden", "wait shown", "wait cleared", "wait: Saving the data",
                 "pause 500", AskSaved(Run("run1.INP"), true), "wait shown", "wait cleared",
                 "wait: Calculating .....", kErrors, "Output page", "wait hidden"};
    QVERIFY(SameLog(p.log, expected));
    QVERIFY(p.view.pageSawErrors);
    QVERIFY(std::find(p.view.pageErrorLines.begin(), p.view.pageErrorLines.end(),
                      std::string(" Irrigation data Lc and Io in season 1 must be >= 0")) !=
            p.view.pageErrorLines.end());
    QCOMPARE(BlockSteps(Run("run1.res")), (std::vector<int>{0, 1}));
    QVERIFY(FileExists(Run("run1.frq")));
    QVERIFY(NoListsLeft());
    QCOMPARE(p.state.Counters.StepCounter, 2);
    QVERIFY(!p.state.OutputAvailable);

    p.view.fields.Lc[1] = lc;
    SaveRun(Run("run1.inp"), {true, true, true, false});
    QCOMPARE(p.state.Counters.StepCounter, 1);
    QVERIFY(p.state.Counters.RunEnded);
    QVERIFY(Slurp(Run("run1.res")) == reference.first);
    QVERIFY(Slurp(Run("run1.frq")) == reference.second);
  }

  // Neither the drainage key nor the time-step unit may change within a run.
  void changedKeysRefusedDuringRun_data() {
    QTest::addColumn<int>("kd");
    QTest::addColumn<QString>("tstep");
    QTest::newRow("drains removed") << 0 << "Month";
    QTest::newRow("weekly steps") << 1 << "Week";
  }
  void changedKeysRefusedDuringRun() {
    QFETCH(int, kd);
    QFETCH(QString, tstep);
    StartAndOpen(3);
    Program& p = *p_;
    QCOMPARE(p.view.fields.Kd, 1);
    SaveRun(Run("run1.inp"), {true, true, true});
    const std::string before = Slurp(Run("run1.res"));
    p.view.fields.Kd = kd;
    p.view.fields.Tstep = tstep.toStdString();
    if (kd == 0) p.view.fields.Dd = -1;
    p.log.clear();
    SaveRun(Run("run2.inp"), {true});
    const Log expected{"save in " + runs_,
                       "msg: During calculations with input changes, the drainage key Kd and the "
                       "time step unit Tstep cannot be changed. This run uses Kd = 1 and Tstep = "
                       "Month. The input data were not saved."};
    QVERIFY(SameLog(p.log, expected));
    QVERIFY(!FileExists(Run("run2.INP")));
    QCOMPARE(Slurp(Run("run1.res")), before);
    QCOMPARE(p.state.Counters.StepCounter, 2);
  }

  // The chosen name gets the extension ".INP"; a name with two dots is sent
  // back to the chooser.
  void savedNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("lower-case extension") << "run1.inp" << "run1.INP";
    QTest::newRow("other extension") << "run1.txt" << "run1.INP";
    QTest::newRow("no extension") << "run1" << "run1.INP";
    QTest::newRow("two dots") << "a.b.inp" << "";
  }
  void savedNames() {
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    StartAndOpen(2);
    Program& p = *p_;
    SaveRun(Run(chosen.toStdString()), {false});
    if (saved.isEmpty()) {
      const Log expected{"save in " + runs_, kDots, "save in " + runs_, kNotSaved};
      QVERIFY(SameLog(p.log, expected));
      QCOMPARE(p.dm.FileName, Run("a.b.INP"));
    } else {
      const std::string file = Run(saved.toStdString());
      QVERIFY(SameLog(p.log, Saving(runs_, file, false)));
      QCOMPARE(p.dm.FileName, file);
      QCOMPARE(ReadTextLines(file).at(0), std::string("Title one"));
    }
  }

  // The group chooser forces ".prn", opens in the group dialog's folder and
  // tells a cancel from a refused overwrite.
  void groupSaveChooser() {
    StartAndOpen(2);
    Program& p = *p_;
    p.state.SetDialogFolder(FileDialogId::GroupSave, other_);
    QVERIFY(!p.control.ChooseGroupSaveFile());
    QVERIFY(p.state.SaveCancelled);
    p.dialogs.files.push_back(other_ + "group.txt");
    QVERIFY(p.control.ChooseGroupSaveFile());
    QVERIFY(!p.state.SaveCancelled);
    QCOMPARE(p.state.CurrentFile, other_ + "group.prn");
    Spit(other_ + "group.prn", "x");
    p.dialogs.files.push_back(other_ + "group.prn");
    Answers({false});
    QVERIFY(!p.control.ChooseGroupSaveFile());
    QVERIFY(!p.state.SaveCancelled);
    const Log expected{"save in " + other_, "save in " + other_, "save in " + other_,
                       "ask: The file already exists, overwrite? -> No"};
    QVERIFY(SameLog(p.log, expected));
    QCOMPARE(p.dialogs.events.at(0).request.filter, std::string("PRN files (*.prn)|*.prn"));
  }

  void noToTheOverwriteQuestionSavesNothing() {
    StartAndOpen(2);
    Program& p = *p_;
    Spit(Run("run1.INP"), "kept\r\n");
    SaveRun(Run("run1.inp"), {false});
    const Log expected{"save in " + runs_, "ask: The file already exists, overwrite? -> No",
                       kNotSaved};
    QVERIFY(SameLog(p.log, expected));
    QCOMPARE(Slurp(Run("run1.INP")), std::string("kept\r\n"));
  }

  // A data set rejected before its first step: no step runs, the Output page
  // lists the errors, and the stale files of that name go.
  void inputWithErrors() {
    StartAndOpen(2);
    Program& p = *p_;
    Spit(Run("run1.res"), "old results\r\n");
    Spit(Run("run1.frq"), "old frequencies\r\n");
    Spit(start_ + "Warning.lst", "old warnings\r\n");
    p.view.fields.Lc[1] = -1;
    SaveRun(Run("run1.inp"), {true});
    Log expected = Saving(runs_, Run("run1.INP"), true);
    Append(expected, {"wait shown", "wait cleared", "wait: Calculating .....", kErrors,
                      "Output page", "wait hidden"});
    QVERIFY(SameLog(p.log, expected));
    QVERIFY(p.view.pageSawErrors);
    QCOMPARE(p.view.pageErrorLines.at(0),
             std::string(" THE FOLLOWING ERRORS WERE FOUND IN THE INPUT FILE:"));
    QVERIFY(p.view.pageErrorLines.size() > 2);
    QVERIFY(!FileExists(Run("run1.res")));
    QVERIFY(!FileExists(Run("run1.frq")));
    QVERIFY(NoListsLeft());
    QVERIFY(FileExists(Run("run1.INP")));
    QVERIFY(p.state.InputErrors);
    QVERIFY(!p.state.OutputAvailable);
    QCOMPARE(p.e().StepsDone, 0);
    QCOMPARE(p.state.Counters.StepCounter, 1);
    QCOMPARE(p.view.buttons[OutputButton::CloseOutput], false);
  }

  // No to the calculations question: the input file is written, nothing
  // else changes, in a new run and in one waiting for input changes.
  void noToTheSaveQuestion() {
    StartAndOpen(3);
    Program& p = *p_;
    SaveRun(Run("run1.inp"), {false});
    QVERIFY(SameLog(p.log, Saving(runs_, Run("run1.INP"), false)));
    QVERIFY(FileExists(Run("run1.INP")));
    QVERIFY(!FileExists(Run("run1.res")));

    SaveRun(Run("run1.inp"), {true, true, true, true});
    const std::string res = Slurp(Run("run1.res"));
    const int steps = p.e().StepsDone;
    p.view.fields.Pp[1] += 0.1;
    p.log.clear();
    SaveRun(Run("run2.inp"), {false});
    QVERIFY(SameLog(p.log, Saving(runs_, Run("run2.INP"), false)));
    QVERIFY(FileExists(Run("run2.INP")));
    QCOMPARE(Slurp(Run("run1.res")), res);
    QCOMPARE(p.state.Counters.StepCounter, 2);
    QCOMPARE(p.e().StepsDone, steps);
    QVERIFY(!p.state.Counters.RunEnded);
  }

  // A run whose Ntst was lowered below the step reached ends at the next step.
  void loweredNtstEndsTheSeries() {
    StartAndOpen(4);
    Program& p = *p_;
    SaveRun(Run("run1.inp"), {true, true, true});
    SaveRun(Run("run1.inp"), {true, true, true, true});
    QCOMPARE(p.state.Counters.StepCounter, 3);
    p.view.fields.Ntst = 2;
    p.log.clear();
    SaveRun(Run("run1.inp"), {true, true});
    QCOMPARE(p.log.at(p.log.size() - 2), EndMessage(Run("run1.res")));
    QCOMPARE(p.log.back(), std::string("Output page"));
    QVERIFY(p.state.Counters.RunEnded);
    QCOMPARE(p.state.Counters.StepCounter, 1);
    QCOMPARE(BlockSteps(Run("run1.res")), (std::vector<int>{0, 1, 2, 3}));
  }

  // An input file that cannot be written ends the Save / run with the
  // writer's message.
  void failedWriteStops() {
    StartAndOpen(2);
    Program& p = *p_;
    const std::string missing = runs_ + "no such folder/run1.inp";
    SaveRun(missing, {true});
    QCOMPARE(p.log.size(), std::size_t(3));
    QCOMPARE(p.log.at(1), std::string("warnings hidden"));
    QVERIFY(p.log.at(2).rfind("msg: The file \"" + runs_ + "no such folder/run1.INP\"", 0) == 0);
    QCOMPARE(p.dialogs.answers.size(), std::size_t(1));  // never asked to calculate
  }

  void openingInputFiles_data() {
    QTest::addColumn<QString>("unitText");
    QTest::addColumn<int>("entry");
    QTest::newRow("blanks around Week") << "   Week   " << 1;
    QTest::newRow("Day") << "Day" << 2;
    QTest::newRow("Month") << "Month" << 0;
  }
  void openingInputFiles() {
    QFETCH(QString, unitText);
    QFETCH(int, entry);
    StartAndOpen(2);
    Program& p = *p_;
    p.state.Counters.StepCounter = 3;
    p.e().StepsDone = 4;
    p.state.NewFilePending = false;
    auto lines = ReadTextLines(Run("start.inp"));
    lines.at(3) = lines.at(3).substr(0, lines.at(3).find("Month")) + unitText.toStdString();
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    Spit(other_ + "weekly.inp", text);
    p.dialogs.files.push_back(other_ + "weekly.inp");
    p.control.InputOpen_Execute();
    const std::string e = "time step entry " + std::to_string(entry);
    const Log expected{"open in " + runs_,
                       e,
                       "fields filled",
                       e,
                       "warnings hidden",
                       "file label: " + other_ + "weekly.inp",
                       "status: Edit the data.  Then use \"Save/run\", after which calculations "
                       "will be done.",
                       "titles: Example data | Defaults of the Input page"};
    QVERIFY(SameLog(p.log, expected));
    QCOMPARE(p.state.Counters.StepCounter, 0);
    QCOMPARE(p.e().StepsDone, 0);
    QVERIFY(p.state.NewFilePending);
    QVERIFY(p.state.InputLoaded);
    QVERIFY(p.view.inputSaveEnabled);
    QCOMPARE(p.state.DialogFolder(FileDialogId::InputSave), other_);
  }

  void openingNothing() {
    StartAndOpen(2);
    Program& p = *p_;
    p.control.InputOpen_Execute();
    p.dialogs.files.push_back(runs_ + "missing.inp");
    p.control.InputOpen_Execute();
    const Log expected{"open in " + runs_, "msg: No input file was selected", "open in " + runs_,
                       "msg: File does not exist, please select another one,"};
    QVERIFY(SameLog(p.log, expected));
    QCOMPARE(p.dm.FileName, runs_ + "missing.inp");
  }

  // Warnings of the steps run inside one Save / run are announced as the
  // nested dialogues unwind, once per step, after the end message; the
  // warning window gets the lines of the last step.
  void runtimeWarnings() {
    StartAndOpen(3);
    Program& p = *p_;
    // More surface drainage from A land than rain and irrigation can give.
    p.view.fields.SoA[1] = 1.2;
    SaveRun(Run("run1.inp"), {true, true, false, true, false});
    const std::string inp = Run("run1.INP"), res = Run("run1.res");
    const std::string warned = "msg: One or more runtime warnings are given.";
    Log expected = Saving(runs_, inp, true);
    Append(expected, kStep);
    Append(expected, {Intermediate(inp, 3, 1, res), AskContinue(2, true), AskChanges(false),
                      "grid hidden"});
    Append(expected, kStep);
    Append(expected, {Intermediate(inp, 3, 2, res), AskContinue(3, true), AskChanges(false),
                      "grid hidden"});
    Append(expected, kStep);
    Append(expected, {EndMessage(res), warned, "warnings shown", warned, "warnings shown", warned,
                      "warnings shown", "Output page"});
    QVERIFY(SameLog(p.log, expected));
    QVERIFY(p.state.RuntimeWarnings);
    QCOMPARE(p.view.warningWindow,
             (std::vector<std::string>{
                 "", " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:",
                 " The excessive surface drainage SDA in year :  3, season : 1 is reduced.", "",
                 ""}));
    QVERIFY(NoListsLeft());
  }

  // The water table below the aquifer stops the run: no dialogue after that
  // step, the counter stays, and the Output page shows what was computed.
  void aquiferBottomStopsTheRun() {
    StartAndOpen(12);
    Program& p = *p_;
    TDataMod& f = p.view.fields;
    f.Kd = 0;
    f.Dq = 1;
    f.IaA[1] = 0;
    f.IaB[1] = 0;
    f.Pp[1] = 0;
    f.Lc[1] = 0;
    f.Gw[1] = 0.3;
    f.Go[1] = 0.3;
    p.dialogs.files.push_back(Run("dry.inp"));
    Answers({true});
    for (int s = 1; s < 12; ++s) Answers({true, false});
    p.control.InputSave_Execute();
    QVERIFY(p.e().AquiferBottomReached);
    const auto blocks = BlockSteps(Run("dry.res"));
    QVERIFY(blocks.size() >= 2 && blocks.size() < 13);
    const int last = blocks.back();
    QCOMPARE(p.state.Counters.StepCounter, last);
    QVERIFY(!p.state.Counters.RunEnded);
    QVERIFY(p.state.OutputAvailable);
    Log tail = kStep;
    tail.push_back("Output page");
    QVERIFY(p.log.size() > tail.size());
    QVERIFY(SameLog(Log(p.log.end() - static_cast<long>(tail.size()), p.log.end()), tail));
    QCOMPARE(Count(p.log, Intermediate(Run("dry.INP"), 12, last - 1, Run("dry.res"))),
             last > 1 ? 1 : 0);
    QCOMPARE(Count(p.log, "Output page"), 1);
  }

  // The lists go to the program's own folder when the start-up folder
  // cannot take them.
  void listFolder() {
    const std::string privateDir = other_ + "private/lists";
    QCOMPARE(ChooseListFolder(start_, privateDir), start_);
    QVERIFY(!fs::exists(privateDir));
    Spit(other_ + "a file", "x");
    QCOMPARE(ChooseListFolder(other_ + "a file", privateDir), privateDir);
    QVERIFY(fs::is_directory(privateDir));
    QCOMPARE(ChooseListFolder(other_ + "missing", privateDir), privateDir);
    QVERIFY(fs::is_empty(start_));
  }

  // A run continued without changes writes what the batch runner writes
  // for the same input file.
  void continuedRunEqualsBatchRun() {
    const auto desktop = ContinuedRun(12);
    QCOMPARE(BlockSteps(Run("run1.res")).size(), std::size_t(13));
    QCOMPARE(Count(p_->log, "Output page"), 1);
    QCOMPARE(Count(p_->log, EndMessage(Run("run1.res"))), 1);
    fs::remove(Run("run1.res"));
    fs::remove(Run("run1.frq"));
    QProcess batch;
    batch.setWorkingDirectory(QString::fromStdString(other_));
    batch.start(KORVELIN_BATCH, {"run", QString::fromStdString(Run("run1.INP")), "--quiet"});
    QVERIFY(batch.waitForFinished(60000));
    QCOMPARE(batch.exitCode(), exit_code::kDone);
    QVERIFY(Slurp(Run("run1.res")) == desktop.first);
    QVERIFY(Slurp(Run("run1.frq")) == desktop.second);
  }
};

QTEST_GUILESS_MAIN(RunControlTest)
#include "RunControlTest.moc"
