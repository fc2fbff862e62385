// korvelin-batch run, driven as a script would: each case in a fresh folder,
// checking the exit code, the files left behind and the messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "platform/Files.h"
#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// Owns one folder for the length of a scope. Pass it by reference, as the helpers do: a copy would
// delete the folder when the copy goes out of scope.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "korvelin-run-XXXXXX").string();
    // mkdtemp replaces the six X characters in place and creates the folder in the same call, so
    // two tests running side by side cannot get the same one. It needs a writable buffer, hence
    // the named string and data().
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    // The error_code form does not report failure by throwing, which matters in a destructor; a
    // folder that cannot be removed is just left behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  bool has(const std::string& name) const { return FileExists(file(name)); }

 private:
  std::string path_;
};

// Returns an empty string for a file that cannot be opened. Comparing two results therefore does
// not show by itself that both files exist.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  // Stays outside the range of exit codes; RunBatch also sets -1 when the program ends other than
  // by a normal exit.
  int code = -1;
  std::string out;
  std::string err;
};

// Runs korvelin-batch with `args` in `folder` (its working folder); the
// captured output goes elsewhere so that the folder holds only what the
// run left.
Outcome RunBatch(const TempFolder& folder, const std::string& args) {
  TempFolder capture;
  // `args` is unquoted, so the shell splits it into separate arguments. The captures are absolute
  // paths, since the redirections take effect after the cd.
  const std::string command = "cd '" + folder.path() + "' && '" KORVELIN_BATCH "' " + args +
                              " >'" + capture.file("out") + "' 2>'" + capture.file("err") + "'";
  const int status = std::system(command.c_str());
  Outcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Both files must be read before returning, because `capture` deletes its folder at the end of
  // this function.
  o.out = ReadBytes(capture.file("out"));
  o.err = ReadBytes(capture.file("err"));
  return o;
}

// An input file written by the program itself from the Input page's
// defaults, changed by `change`.
void WriteInput(const std::string& path, const std::function<void(TDataMod&)>& change = {}) {
  TDataMod data;
  // The defaults come before `change`, so a test states just the fields that matter to it and
  // everything else stays a valid data set.
  SetInputDefaults(data);
  data.Title1 = "Batch run test";
  if (change) change(data);
  std::vector<std::string> messages;
  // The messages are not looked at: some tests write data that the program is expected to refuse
  // later, and only the file's existence counts here.
  data.WriteInputFile(path, messages);
  // A failed ASSERT leaves this function but not the calling test, which goes on to its own
  // checks.
  ASSERT_TRUE(FileExists(path));
}

std::vector<std::string> FolderContents(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified. Sorting is by byte value, so capitals come first and expected
  // lists must put "Error.lst" before "bad.inp".
  std::sort(names.begin(), names.end());
  return names;
}

// The step lines of a result file: its block numbers in order.
std::vector<int> BlockNumbers(const std::string& path) {
  std::vector<int> numbers;
  // The number is four characters wide and starts at column 9 after "  MONTH:" and "   WEEK:", but
  // at column 8 after "   DAY: ". M in column 2 or W in column 3 tells these apart. The length
  // test makes sure that columns 9 to 12 exist, and stoi skips leading blanks.
  for (const auto& line : ReadTextLines(path))
    if (line.find("Name of input (data) file used:") != std::string::npos && line.size() > 12)
      numbers.push_back(std::stoi(line.substr(line[2] == 'M' || line[3] == 'W' ? 9 : 8, 4)));
  return numbers;
}

TEST(Run, GoodDataSetRunsEveryStep) {
  struct Case {
    const char* unit;
    int steps;
    const char* prefix;
  };
  // The longest series of each unit run to their end.
  for (const Case& c : {Case{"Month", 12, "  MONTH:"}, Case{"Month", 120, "  MONTH:"},
                        Case{"Week", 132, "   WEEK:"}, Case{"Day", 365, "   DAY: "}}) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.steps));
    TempFolder folder;
    WriteInput(folder.file("good.inp"), [&](TDataMod& d) {
      d.Tstep = c.unit;
      d.Ntst = c.steps;
    });
    const Outcome o = RunBatch(folder, "run good.inp");
    EXPECT_EQ(o.code, exit_code::kDone) << o.err;
    EXPECT_EQ(o.out, std::to_string(c.steps) +
                         " time steps computed; results in good.res and good.frq\n");
    // Only the input and the two results remain: both lists were deleted.
    EXPECT_EQ(FolderContents(folder),
              (std::vector<std::string>{"good.frq", "good.inp", "good.res"}));

    const auto lines = ReadTextLines(folder.file("good.res"));
    // Guards the fixed line indexes 10 and 14 below.
    ASSERT_GT(lines.size(), 15u);
    // The relative name of the input stays relative inside the file.
    EXPECT_EQ(lines[10], " Name of this output (result) file: good.RES");
    EXPECT_EQ(lines[14].substr(0, 8), c.prefix);
    // Block 0 comes before the first step, so 12 steps give 13 blocks, numbered 0 to 12. Comparing
    // the whole list catches a step that is missing, repeated or out of order.
    std::vector<int> expected(c.steps + 1);
    for (int i = 0; i <= c.steps; ++i) expected[i] = i;
    EXPECT_EQ(BlockNumbers(folder.file("good.res")), expected);
  }
}

TEST(Run, RuntimeWarningsOfEveryStepGoToStandardError) {
  TempFolder folder;
  // More surface drainage from A land than rain and irrigation can give.
  WriteInput(folder.file("wet.inp"), [](TDataMod& d) {
    d.SoA[1] = 1.2;
    d.Ntst = 3;
  });
  const Outcome o = RunBatch(folder, "run wet.inp");
  // Warnings do not change the exit code: the run still counts as done.
  EXPECT_EQ(o.code, exit_code::kDone);
  // The whole text is compared, so a warning that is lost, printed twice or without its step
  // number fails the test.
  EXPECT_EQ(o.err,
            "step 1: The excessive surface drainage SDA in year :  1, season : 1 is reduced.\n"
            "step 2: The excessive surface drainage SDA in year :  2, season : 1 is reduced.\n"
            "step 3: The excessive surface drainage SDA in year :  3, season : 1 is reduced.\n");
  EXPECT_FALSE(folder.has("Warning.lst"));
}

TEST(Run, QuietRunPrintsNothingAndGivesTheSameFiles) {
  // Two folders rather than two file names: the result file contains its own name, so differently
  // named runs could not be equal byte for byte.
  TempFolder loud, quiet;
  WriteInput(loud.file("a.inp"));
  WriteInput(quiet.file("a.inp"));
  EXPECT_EQ(RunBatch(loud, "run a.inp").code, exit_code::kDone);
  const Outcome o = RunBatch(quiet, "run a.inp --quiet");
  EXPECT_EQ(o.code, exit_code::kDone);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(ReadBytes(quiet.file("a.res")), ReadBytes(loud.file("a.res")));
  EXPECT_EQ(ReadBytes(quiet.file("a.frq")), ReadBytes(loud.file("a.frq")));
}

TEST(Run, InputRejectedByTheFullCheckLeavesTheErrorListAndNoResults) {
  TempFolder folder;
  WriteInput(folder.file("bad.inp"), [](TDataMod& d) {
    // Two separate rules are broken on purpose, to show that the check collects its errors instead
    // of stopping at the first.
    d.FsA[1] = 0;
    d.Dc = 0.5;
  });
  // Results of an earlier run of the same name are out of date.
  std::ofstream(folder.file("bad.res")) << "old\r\n";
  std::ofstream(folder.file("bad.frq")) << "old\r\n";

  const Outcome o = RunBatch(folder, "run bad.inp");
  EXPECT_EQ(o.code, exit_code::kRefused);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find(" Storage efficiency FsA in season  1 must be > 0 and < 1.\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find(" Critical depth Dc must be > rootzone depth Dr.\n"), std::string::npos);
  // The list on disk has a heading and CR LF line ends, whereas the same messages on standard
  // error end in a plain newline.
  EXPECT_EQ(ReadBytes(folder.file("Error.lst")),
            " THE FOLLOWING ERRORS WERE FOUND IN THE INPUT FILE:\r\n\r\n"
            " Storage efficiency FsA in season  1 must be > 0 and < 1.\r\n"
            " Critical depth Dc must be > rootzone depth Dr.\r\n");
  // The planted bad.res and bad.frq are gone, so old results cannot be taken for those of the
  // refused input.
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"Error.lst", "bad.inp"}));
}

TEST(Run, ErrorsFoundWithinARunKeepTheStepsAlreadyWritten) {
  TempFolder folder;
  // The first step checks the engine's transition-zone salinity of program
  // start (0), so a negative initial salinity passes once; the salinity the
  // step reached is refused before step 2.
  WriteInput(folder.file("neg.inp"), [](TDataMod& d) {
    d.Kd = 0;
    d.Cx0 = -5;
  });
  const Outcome o = RunBatch(folder, "run neg.inp");
  EXPECT_EQ(o.code, exit_code::kRefused);
  EXPECT_NE(o.err.find(" Salinity of the transition zone must be > 0\n"), std::string::npos)
      << o.err;
  EXPECT_EQ(ReadBytes(folder.file("Error.lst")),
            " THE FOLLOWING ERRORS WERE FOUND IN THE INPUT FILE:\r\n\r\n"
            " Salinity of the transition zone must be > 0\r\n");
  // Unlike a refusal before the first step, this one leaves the result files next to the error
  // list.
  EXPECT_EQ(FolderContents(folder),
            (std::vector<std::string>{"Error.lst", "neg.frq", "neg.inp", "neg.res"}));
  // Block 0 and step 1 were written before the refusal; nothing of step 2 was.
  EXPECT_EQ(BlockNumbers(folder.file("neg.res")), (std::vector<int>{0, 1}));
}

TEST(Run, InputRefusedAtSavingWritesNothing) {
  TempFolder folder;
  WriteInput(folder.file("areas.inp"), [](TDataMod& d) {
    // 0.6 + 0.5 = 1.1, above the limit of 1 for the two areas together.
    d.A[1] = 0.6;
    d.B[1] = 0.5;
  });
  const Outcome o = RunBatch(folder, "run areas.inp");
  EXPECT_EQ(o.code, exit_code::kRefused);
  EXPECT_EQ(o.err, "The sum of areas A and B in season 1 must >= 0 and <= 1\n");
  // There is no Error.lst either: this refusal comes before the full check that writes one.
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"areas.inp"}));
}

TEST(Run, WaterTableBelowTheAquiferStopsTheRunAndKeepsTheOutput) {
  TempFolder folder;
  // Heavy pumping and outflow without irrigation or rain empty a thin
  // aquifer within the first months.
  WriteInput(folder.file("dry.inp"), [](TDataMod& d) {
    d.Kd = 0;
    d.Dq = 1;
    d.IaA[1] = 0;
    d.IaB[1] = 0;
    d.Pp[1] = 0;
    d.Lc[1] = 0;
    d.Gw[1] = 0.3;
    d.Go[1] = 0.3;
  });
  const Outcome o = RunBatch(folder, "run dry.inp");
  // Stopping early has an exit code of its own, so a script can tell partial output from a refused
  // input, which also may leave results.
  EXPECT_EQ(o.code, exit_code::kStoppedEarly) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("The watertable reached the bottom of the aquifer. The output can be "
                       "partially seen, but the calculations cannot be continued. Please "
                       "adjust the input and start the procedure again.\n"),
            std::string::npos)
      << o.err;
  EXPECT_TRUE(folder.has("dry.res"));
  EXPECT_TRUE(folder.has("dry.frq"));
  // The reason is given on standard error only; neither list stays behind.
  EXPECT_FALSE(folder.has("Error.lst"));
  EXPECT_FALSE(folder.has("Warning.lst"));
  const auto blocks = BlockNumbers(folder.file("dry.res"));
  // At least block 0 and one computed step must be there before front() and back() say anything
  // useful.
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_LT(blocks.size(), 13u);  // stopped before the last step
  EXPECT_EQ(blocks.front(), 0);
  // With a first block of 0, the last number must be one less than the count: blocks 0, 1, 2, 3
  // are four and end at 3.
  EXPECT_EQ(blocks.back(), static_cast<int>(blocks.size()) - 1);
}

TEST(Run, MalformedInputFilesWriteNothing) {
  TempFolder source;
  WriteInput(source.file("good.inp"));
  // Each case below copies these lines and spoils one part, so a failure can be traced to that
  // part alone.
  const auto good = ReadTextLines(source.file("good.inp"));

  struct Case {
    const char* name;
    std::function<std::string()> bytes;  // the file's content; none: no file
    std::string expected;                // part of the message
  };
  // Joins the first `n` lines, or all of them if there are fewer, and gives each the CR LF ending
  // that reading the lines took off.
  const auto join = [](const std::vector<std::string>& lines, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && i < lines.size(); ++i) s += lines[i] + "\r\n";
    return s;
  };
  const Case cases[] = {
      {"decimal comma",
       [&] {
         auto lines = good;
         // The sixth line, with a comma in its first number and a point in its second.
         lines[5] = "        0,50    0.30";
         return join(lines, lines.size());
       },
       "Invalid numeric input"},
      {"cut short", [&] { return join(good, 20); }, ""},
      {"drainage key 2",
       [&] {
         auto lines = good;
         // The third value on this line is the drainage key, and the message must name it as Kd.
         lines[3] = "       100.0    12       2       Month";
         return join(lines, lines.size());
       },
       "Kd"},
      {"no file", [] { return std::string(); }, "no such input file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string bytes = c.bytes();
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the program starts. Empty content means that no file is made at all.
    if (!bytes.empty()) std::ofstream(folder.file("in.inp"), std::ios::binary) << bytes;
    const Outcome o = RunBatch(folder, "run in.inp");
    EXPECT_EQ(o.code, exit_code::kUsageOrFile);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("in.inp"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.expected), std::string::npos) << o.err;
    // Neither results nor an Error.lst may appear: a file that cannot be read ends the command
    // before the input check starts.
    EXPECT_EQ(FolderContents(folder),
              bytes.empty() ? std::vector<std::string>{} : std::vector<std::string>{"in.inp"});
  }
}

TEST(Run, UsageErrors) {
  TempFolder folder;
  // No input file, one too many, and an unknown option.
  for (const char* args : {"run", "run a.inp b.inp", "run a.inp --loud"}) {
    SCOPED_TRACE(args);
    const Outcome o = RunBatch(folder, args);
    EXPECT_EQ(o.code, exit_code::kUsageOrFile);
    EXPECT_NE(o.err.find("Usage: korvelin-batch run FILE.inp [--quiet]"), std::string::npos) << o.err;
  }
}

// --steps runs that many steps in place of Ntst, beyond what the Input page
// allows; a series longer than Ntst drives the Ntst steps with a note
// naming --steps, and a bad count is refused before anything is written.
TEST(Run, StepsRunsAnyLength) {
  TempFolder folder;
  WriteInput(folder.file("day.inp"), [](TDataMod& d) {
    d.Tstep = "Day";
    d.Ntst = 365;
  });
  std::ofstream(folder.file("s.csv"), std::ios::binary) << "step,Pp\r\n1,0.01\r\n3650,0.02\r\n";
  Outcome o = RunBatch(folder, "run day.inp --series s.csv --quiet");
  EXPECT_EQ(o.code, exit_code::kDone) << o.err;
  EXPECT_EQ(o.err, "note: s.csv: 1 row beyond step 365 is not used: the run has 365 "
                   "time steps (Ntst); to run the series to its last step, give --steps 3650\n");
  EXPECT_EQ(BlockNumbers(folder.file("day.res")).size(), 366u);
  const std::string firstYear = ReadBytes(folder.file("day.res"));
  // the run of the series' rows within it
  std::ofstream(folder.file("first.csv"), std::ios::binary) << "step,Pp\r\n1,0.01\r\n";
  o = RunBatch(folder, "run day.inp --series first.csv --quiet");
  EXPECT_EQ(o.code, exit_code::kDone) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(ReadBytes(folder.file("day.res")), firstYear);

  o = RunBatch(folder, "run day.inp --series s.csv --steps 3650");
  EXPECT_EQ(o.code, exit_code::kDone) << o.err;
  EXPECT_EQ(o.out, "3650 time steps computed; results in day.res and day.frq\n");
  std::vector<int> expected(3651);
  for (int i = 0; i <= 3650; ++i) expected[i] = i;
  EXPECT_EQ(BlockNumbers(folder.file("day.res")), expected);

  for (const char* bad : {"0", "1000001", "x", "-3"}) {
    o = RunBatch(folder, std::string("run day.inp --steps ") + bad);
    EXPECT_EQ(o.code, exit_code::kUsageOrFile) << bad;
    EXPECT_NE(o.err.find(std::string("korvelin-batch: --steps ") + bad + ": "), std::string::npos) << o.err;
  }
}

// --start dates the run: the header names the day, export and --budget
// get a date column; a day that does not exist is refused.
TEST(Run, StartDatesTheRun) {
  TempFolder folder;
  WriteInput(folder.file("m.inp"));
  // The form is right but the day does not exist: February 2024 has 29 days. The calendar is
  // checked, not just the pattern.
  Outcome o = RunBatch(folder, "run m.inp --start 2024-02-30");
  EXPECT_EQ(o.code, exit_code::kUsageOrFile);
  EXPECT_EQ(o.err, "korvelin-batch: --start 2024-02-30: not a date; give the day the run's first time step "
                   "begins as YYYY-MM-DD\n");
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"m.inp"}));
  o = RunBatch(folder, "run m.inp --start 2024-01-10 --budget b.csv");
  ASSERT_EQ(o.code, exit_code::kDone) << o.err;
  EXPECT_EQ(ReadTextLines(folder.file("m.res"))[8],
            " its first time step begins on 2024-01-10; a step is dated by its last day.");
  // Index 0 is the header, so index 2 is step 2. Although the run starts on 10 January, monthly
  // steps end with the calendar month: step 1 in January, step 2 on 29 February.
  EXPECT_EQ(ReadTextLines(folder.file("b.csv"))[2].substr(0, 13), "2,2024-02-29,");
  // No --start is given here, so the export must take its dates from what the run stored.
  o = RunBatch(folder, "export m.res");
  EXPECT_EQ(o.out.substr(0, 16), "step,date,It,Is,");
  EXPECT_NE(o.out.find("\r\n12,2024-12-31,"), std::string::npos);
}

// --end gives the run's length as the day its last step holds: ten
// calendar years of days are 3,653 steps (--steps 3650 would end three days
// short), a week that runs past the end day is told, and an --end without
// --start, with --steps, or before the start is refused.
TEST(Run, EndGivesTheRunsLengthAsADay) {
  TempFolder folder;
  WriteInput(folder.file("day.inp"), [](TDataMod& d) {
    d.Tstep = "Day";
    d.Ntst = 365;
  });
  WriteInput(folder.file("week.inp"), [](TDataMod& d) {
    d.Tstep = "Week";
    d.Ntst = 52;
  });
  WriteInput(folder.file("month.inp"));
  struct Case {
    const char* args;
    int steps;
    const char* lastDate;
    const char* note;
  };
  const Case cases[] = {
      {"run day.inp --quiet --start 2015-01-01 --end 2024-12-31", 3653, "2024-12-31", ""},
      {"run day.inp --quiet --start 2015-01-01 --end 2015-01-01", 1, "2015-01-01", ""},
      {"run month.inp --quiet --start 2015-01-10 --end 2015-03-31", 3, "2015-03-31", ""},
      {"run month.inp --quiet --start 2015-01-10 --end 2015-03-02", 3, "2015-03-31",
       "note: --end 2015-03-02: the run's last time step, 3, ends on 2015-03-31\n"},
      {"run week.inp --quiet --start 2015-01-01 --end 2015-01-15", 3, "2015-01-21",
       "note: --end 2015-01-15: the run's last time step, 3, ends on 2015-01-21\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = RunBatch(folder, c.args);
    ASSERT_EQ(o.code, exit_code::kDone) << o.err;
    EXPECT_EQ(o.err, c.note);
    const std::string stem = std::string(c.args).substr(4, std::string(c.args).find(".inp") - 4);
    SCOPED_TRACE(stem);
    EXPECT_EQ(static_cast<int>(BlockNumbers(folder.file(stem + ".res")).size()), c.steps + 1);
    const Outcome e = RunBatch(folder, "export " + stem + ".res");
    EXPECT_NE(e.out.find("\r\n" + std::to_string(c.steps) + "," + c.lastDate + ","), std::string::npos);
  }
  const std::pair<const char*, const char*> refused[] = {
      {"run day.inp --end 2015-01-01", "the option --end works only with --start"},
      {"run day.inp --start 2015-01-01 --end 2015-02-30", "--end 2015-02-30: not a date"},
      {"run day.inp --start 2015-01-01 --end 2014-12-31", "--end 2014-12-31: before --start 2015-01-01"},
      {"run day.inp --start 2015-01-01 --end 2016-01-01 --steps 3", "--end and --steps exclude each other"},
      {"run day.inp --start 0001-01-01 --end 9999-12-31", "time steps (Day) from 0001-01-01: the number of time steps"},
  };
  for (const auto& [args, says] : refused) {
    const Outcome o = RunBatch(folder, args);
    EXPECT_EQ(o.code, exit_code::kUsageOrFile) << args;
    EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
  }
}

// Values the checks take that no soil or water has are told after the
// run, which still runs; a run the checks refuse tells only its errors. A
// sweep tells each such value once, however many scenarios have it.
TEST(Run, ValuesOutsideTheirPhysicalRangeAreNotedNotRefused) {
  TempFolder folder;
  WriteInput(folder.file("odd.inp"), [](TDataMod& d) {
    d.Flr = 1.5;
    d.Area = -5;
  });
  const std::string flr = "note: Flr = 1.5 lies outside the physical range of Flr, above 0 to 1 (Leaching "
                          "efficiency of the root zone); the results may not be physical\n";
  const std::string area = "note: Area = -5 lies outside the physical range of Area, above 0 (Total area); the "
                           "results may not be physical\n";
  Outcome o = RunBatch(folder, "run odd.inp --quiet");
  EXPECT_EQ(o.code, exit_code::kDone) << o.err;
  EXPECT_EQ(o.err, area + flr);
  EXPECT_EQ(BlockNumbers(folder.file("odd.res")).size(), 13u);

  WriteInput(folder.file("refused.inp"), [](TDataMod& d) {
    d.Flr = 1.5;
    d.Ptr = 1.5;  // a porosity above 1 the checks refuse
  });
  o = RunBatch(folder, "run refused.inp --quiet");
  EXPECT_EQ(o.code, exit_code::kRefused);
  EXPECT_EQ(o.err.find("physical range"), std::string::npos) << o.err;

  o = RunBatch(folder, "sweep odd.inp --set Gw=0.1,0.2 --set Flx=0.5,1.4 --quiet");
  EXPECT_EQ(o.code, exit_code::kDone) << o.err;
  EXPECT_EQ(o.err, area + flr +
                       "note: Flx = 1.4 lies outside the physical range of Flx, above 0 to 1 (Leaching efficiency "
                       "of the transition zone); the results may not be physical\n");
}

TEST(Run, RefusesAnInputFileThatTheRunWouldOverwrite) {
  // The first two would be the run's own result files, as those take the input's name with .res or
  // .frq. The other two are the fixed names of its lists.
  for (const char* name : {"old.res", "old.frq", "Error.lst", "Warning.lst"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    WriteInput(folder.file(name));
    // Taken before the run, to show that the refusal comes before the file is opened for writing
    // or deleted.
    const std::string before = ReadBytes(folder.file(name));
    const Outcome o = RunBatch(folder, std::string("run ") + name);
    EXPECT_EQ(o.code, exit_code::kUsageOrFile);
    EXPECT_NE(o.err.find("overwrite its own input file"), std::string::npos) << o.err;
    EXPECT_EQ(ReadBytes(folder.file(name)), before);
    // The other result file is not created either, such as old.frq for an input named old.res.
    EXPECT_EQ(FolderContents(folder), std::vector<std::string>{name});
  }
}

}  // namespace
}  // namespace korvelin
