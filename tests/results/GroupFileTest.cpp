// Group files: writer, reader, "Save group", "Group file", and the text-file
// loader of the Output page.
#include <gtest/gtest.h>

#include "data/DataMod.h"
#include "ResultFixture.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "results/OutputSide.h"

namespace korvelin {
namespace {

using test::ReadBytes;
using test::ResultLines;
using test::WriteLinesCrLf;

// Wrapping the macro in std::string makes the + a string concatenation. The trailing slash lets a
// test append a bare file name.
const std::string kGroups = std::string(KORVELIN_FIXTURES) + "/groups/";

// Synthetic results for a step and symbol; no value means the result file shows the symbol as
// absent. CrB, Cr4, FfB and JsB are absent at all steps, Zs only at step 0, and EaU is zero
// throughout, so the tests can tell these cases apart.
std::optional<double> Value(int step, const std::string& sym) {
  if (sym == "CrB" || sym == "Cr4" || sym == "FfB" || sym == "JsB") return std::nullopt;
  if (sym == "Zs") return step == 0 ? std::nullopt : std::optional<double>(0.001 * step);
  if (sym == "Dw") return 0.5 + 0.01 * step;
  if (sym == "EaU") return 0.0;
  // The value repeats every ten steps: step 12 gives 2.25, step 99 gives 9.25 and step 100 gives
  // 0.25 again.
  return 0.25 + step % 10;  // three significant digits, as the result file holds
}

// Shared state of the group file tests. The dialogs take their replies from the queues a test
// fills beforehand, and messages collects what an operation reports until Shown passes it on.
struct GroupFileFixture : ::testing::Test {
  ScriptedDialogs dialogs;
  TDataMod dm;
  TOutputGroup group;
  // Named after the running test, so that tests do not meet each other's files.
  std::filesystem::path dir =
      test::TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  bool saveCancelled = false;
  std::vector<std::string> messages;

  // Shows the messages an operation returned, as the Output page does.
  template <class T>
  T Shown(T result) {
    // The operation is the argument of Shown, so it has already run and filled messages by the
    // time this line is reached. Clearing them afterwards keeps the next call from showing them
    // twice.
    ShowMessages(dialogs, messages);
    messages.clear();
    return result;
  }

  // Writes a result file of steps + 1 blocks, the initial one included, and extracts one group
  // from it. The ASSERT leaves only this helper when it fails; the calling test goes on.
  void GoOnResult(const char* key, const std::string& unit, int steps) {
    WriteLinesCrLf(dir / "run.res", ResultLines(unit, steps, Value));
    dm.FileName = (dir / "run.res").string();
    ASSERT_TRUE(Shown(SelectOutputGroup(dm, group, dm.FileName, *FindCategory(key), messages)));
  }
  std::vector<std::string> FileLines(const std::filesystem::path& p) { return ReadTextLines(p.string()); }
  GroupOpenOutcome Open(const std::string& path) { return Shown(OpenGroupFile(dm, group, path, messages)); }
};

TEST_F(GroupFileFixture, CrAFileOfTwelveMonthlyStepsAndItsReadBack) {
  GoOnResult("CrA", "Month", 12);
  dm.Ntst = 12;
  const auto table = group.Lines;
  ASSERT_TRUE(Shown(WriteGroupFile(group, (dir / "cra.prn").string(), messages)));
  const auto lines = FileLines(dir / "cra.prn");
  // One "Data from" line, three heading lines, 13 rows for steps 0 to 12 and the closing "#" make
  // 18.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "\"Data from: " + (dir / "run.res").string() + "\"");
  EXPECT_EQ(lines[3], " Month    CrA       CrB       CrU       Cr4");
  // Rows start at index 4, so index 16 is step 12, with 0.25 + 12 % 10 = 2.25.
  EXPECT_EQ(lines[16], " 12    " "   2.25   " "  n.a.    " "   2.25   " "  n.a.    ");
  EXPECT_EQ(lines[17], "#");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), table);
  // Every line ends with CR LF.
  const std::string bytes = ReadBytes(dir / "cra.prn");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 18);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 18);

  // A separate data module and group, so that what is checked below can only come from the file
  // and not from the extraction above.
  TDataMod other;
  TOutputGroup opened;
  other.Ntst = 12;
  other.Tstep = "Day";  // no result file viewed yet: the data set's unit stands
  ASSERT_EQ(Shown(OpenGroupFile(other, opened, (dir / "cra.prn").string(), messages)), GroupOpenOutcome::kOpened);
  EXPECT_EQ(opened.GroupKey, "CrA");
  EXPECT_EQ(opened.SeriesCount, 4);
  // The length comes from the rows in the file, 13, and not from Ntst, which stays at 12 steps.
  EXPECT_EQ(opened.SeriesLength, 13);
  EXPECT_EQ(opened.Blocks, 13);
  EXPECT_EQ(opened.Tstep, "Day");
  EXPECT_EQ(other.Ntst, 12);
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(opened.Series[s].size(), 13u);
  EXPECT_DOUBLE_EQ(opened.Series[1][12], 2.25);
  EXPECT_DOUBLE_EQ(opened.Series[2][0], 0.0);  // n.a. reads as 0
  EXPECT_EQ(opened.GroupHeading1, lines[1]);
  EXPECT_EQ(opened.GroupHeading2, lines[2]);
  EXPECT_EQ(opened.DataFromLine, lines[0]);
  EXPECT_TRUE(opened.SeriesPresent[1]);
  // The n.a. cells of CrB were read as zeros, and a series of zeros alone does not count as
  // present.
  EXPECT_FALSE(opened.SeriesPresent[2]);
}

TEST_F(GroupFileFixture, FixtureGroupsReadBack) {
  // Long and 8-character number texts, in other cells than the first.
  ASSERT_EQ(Open(kGroups + "month2_CrA.prn"), GroupOpenOutcome::kOpened);
  EXPECT_EQ(group.Series[1], (DataSetR{4, 4.25, 0.000012}));
  EXPECT_EQ(group.Series[3], (DataSetR{6, 12.3, 0.000123}));
  EXPECT_EQ(group.Series[4], (DataSetR{0, 0, 0}));

  // Fractions come back as percentages; a "-" or n.a. cell as 0.
  ASSERT_EQ(Open(kGroups + "month2_FfA.prn"), GroupOpenOutcome::kOpened);
  EXPECT_EQ(group.SeriesCount, 5);
  // Series hold percentages while the file holds fractions, so 0.75 in a cell is 75 here.
  EXPECT_EQ(group.Series[1], (DataSetR{0, 75, 81.2}));
  EXPECT_EQ(group.Series[2], (DataSetR{0, 0, 0}));
  EXPECT_EQ(group.Series[4], (DataSetR{100, 100, 95}));

  // The level in series 1 and, for the graphs, in series 5.
  ASSERT_EQ(Open(kGroups + "month2_Dw.prn"), GroupOpenOutcome::kOpened);
  EXPECT_EQ(group.GroupKey, "Dw");
  EXPECT_EQ(group.SeriesCount, 1);
  // Levels are stored negated, as the extraction does it: a depth of 0.8 is -0.8, and a water
  // table above the surface is positive.
  EXPECT_EQ(group.Series[1], (DataSetR{-0.8, -0.75, 0.2}));
  EXPECT_EQ(group.Series[5], group.Series[1]);
  EXPECT_TRUE(group.SeriesPresent[5]);
  EXPECT_EQ(group.LinesHold, LinesContent::kGroupFile);
  // The "Data from" line, three headings, three rows and the "#".
  EXPECT_EQ(group.LineCount, 8);
}

// An extraction keeps these two in series 6, but their group file has a single column, which is
// read into series 1. The copy puts the values where they also stand after an extraction.
TEST_F(GroupFileFixture, ZsAndEaUAreCopiedIntoSeriesSix) {
  struct Case {
    const char* key;
    // Whether the series should count as present. Zs lacks only its first value and does; EaU is
    // zero at every step and does not.
    bool present;
  } cases[] = {{"Zs", true}, {"EaU", false}};
  for (const auto& c : cases) {
    GoOnResult(c.key, "Week", 3);
    const auto name = (dir / (std::string(c.key) + ".prn")).string();
    ASSERT_TRUE(Shown(WriteGroupFile(group, name, messages)));
    TDataMod other;
    TOutputGroup opened;
    ASSERT_EQ(Shown(OpenGroupFile(other, opened, name, messages)), GroupOpenOutcome::kOpened) << c.key;
    EXPECT_EQ(opened.GroupKey, c.key);
    EXPECT_EQ(opened.SeriesCount, 1);
    EXPECT_EQ(opened.Series[1].size(), 4u);
    EXPECT_EQ(opened.Series[6], opened.Series[1]);
    EXPECT_EQ(opened.SeriesPresent[6], c.present);
    EXPECT_EQ(opened.SeriesPresent[1], c.present);
  }
  // The fixture's own group still holds the last case, EaU, whose values are zero.
  EXPECT_DOUBLE_EQ(group.Series[6][3], 0.0);
}

TEST_F(GroupFileFixture, DailyGroupOf366Rows) {
  GoOnResult("Gd", "Day", 365);
  ASSERT_TRUE(Shown(WriteGroupFile(group, (dir / "day.prn").string(), messages)));
  const auto lines = FileLines(dir / "day.prn");
  // 366 rows, and five lines for "Data from", the headings and the "#".
  ASSERT_EQ(lines.size(), 371u);
  EXPECT_EQ(lines[3], "  Day     Gd        Ga        Gb        Gw ");
  EXPECT_EQ(lines[4 + 99], " 99    " "   9.25   " "   9.25   " "   9.25   " "   9.25   ");
  // From step 100 on the label takes 8 characters in place of 7 and moves the cells one to the
  // right. The read back below passes only if the reader follows that shift.
  EXPECT_EQ(lines[4 + 100], " 100    " "   0.25   " "   0.25   " "   0.25   " "   0.25   ");
  ASSERT_EQ(Open((dir / "day.prn").string()), GroupOpenOutcome::kOpened);
  EXPECT_EQ(group.SeriesLength, 366);
  for (int s = 1; s <= 4; ++s) {
    ASSERT_EQ(group.Series[s].size(), 366u);
    for (int j = 0; j < 366; ++j) ASSERT_DOUBLE_EQ(group.Series[s][j], 0.25 + j % 10) << s << " " << j;
  }
}

TEST_F(GroupFileFixture, FrequencyCopyIsShownButNotDrawn) {
  WriteLinesCrLf(dir / "run.frq", {"Frequency of CrA", "  1  2,5  3,1", "  2  2,7  3,3"});
  // FileName names the result file; the frequency text is taken from run.frq beside it.
  dm.FileName = (dir / "run.res").string();
  ASSERT_TRUE(Shown(LoadFrequencyFile(group, dm.FileName, messages)));
  EXPECT_EQ(group.LineCount, 3);
  // The chosen name has no extension; saving adds ".prn".
  dialogs.files.push_back((dir / "copy").string());
  ASSERT_TRUE(GroupSave(dialogs, group, true, saveCancelled, ""));
  EXPECT_EQ(ReadBytes(dir / "copy.prn"), ReadBytes(dir / "run.frq"));

  // Values set by hand, so that the checks after the refused opening can show that it left the key
  // and the length alone.
  group.GroupKey = "CrA";
  group.SeriesLength = 13;
  EXPECT_EQ(Open((dir / "copy.prn").string()), GroupOpenOutcome::kNotGraphable);
  EXPECT_TRUE(group.GroupNotGraphable);
  EXPECT_EQ(dialogs.Messages().back(), kNotGraphableMessage);
  EXPECT_EQ(group.Lines.size(), 3u);  // shown all the same
  EXPECT_EQ(group.GroupKey, "CrA");
  EXPECT_EQ(group.SeriesLength, 13);
}

TEST_F(GroupFileFixture, FailedReadKeepsTheGroup) {
  // A good group has to be in place first, or there would be nothing to show as kept.
  GoOnResult("CrA", "Month", 2);
  const auto series = group.Series;
  auto bad = FileLines(kGroups + "month2_CrA.prn");
  // Index 6 is the row of step 2. Its label takes 7 characters and the first two cells 20, so
  // position 29 lies in the third cell.
  bad[6].replace(29, 4, "1,23");  // a comma on a point system: the reader has no retry
  WriteLinesCrLf(dir / "bad.prn", bad);
  EXPECT_EQ(Open((dir / "bad.prn").string()), GroupOpenOutcome::kReadFailed);
  EXPECT_NE(dialogs.Messages().back().find("1,23"), std::string::npos);
  // Two good rows come before the bad one, yet none of their values may reach the group.
  EXPECT_EQ(group.Series, series);
  EXPECT_EQ(group.SeriesLength, 3);

  dialogs.Clear();
  // A file that does not exist has its own outcome and message, apart from one that is there but
  // does not convert.
  EXPECT_EQ(Open((dir / "nothing.prn").string()), GroupOpenOutcome::kMissing);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"File does not exist, please select another one,"});
}

TEST_F(GroupFileFixture, SaveGroupMessagesAndDots) {
  GoOnResult("CrA", "Month", 2);

  // A folder with a dot in its name is fine; the file name counts.
  std::filesystem::create_directories(dir / "first.last" / ".hidden");
  const auto good = (dir / "first.last" / ".hidden" / "group").string();
  dialogs.files.push_back(good);
  EXPECT_TRUE(GroupSave(dialogs, group, false, saveCancelled, ""));
  EXPECT_EQ(dialogs.Messages().back(), "The group data are saved in " + good + ".prn");
  // Three rows for two steps, plus the five other lines.
  EXPECT_EQ(FileLines(good + ".prn").size(), 8u);

  // Two dots in the file name: refused before anything is written, and the
  // dialog opens again.
  dialogs.Clear();
  dialogs.files.push_back((dir / "a.b.c").string());
  // Answers the second dialog with a cancel, which ends the loop of asking again.
  dialogs.files.push_back(std::nullopt);
  EXPECT_FALSE(GroupSave(dialogs, group, false, saveCancelled, ""));
  EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{kDotsMessage, kGroupNotSaved}));
  // The name that would result if only the last part of "a.b.c" gave way to the extension.
  EXPECT_FALSE(FileExists((dir / "a.b.prn").string()));
  EXPECT_TRUE(saveCancelled);

  // An existing file and No to the question.
  dialogs.Clear();
  // The first save of this test created this file, so the overwrite question comes up.
  dialogs.files.push_back(good);
  dialogs.answers.push_back(false);
  EXPECT_FALSE(GroupSave(dialogs, group, false, saveCancelled, ""));
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{kOverwriteQuestion, kGroupNotSaved}));

  // A file that cannot be created: its message, and no claim of success.
  dialogs.Clear();
  // The folder is never created, so the file cannot be either.
  const auto unwritable = (dir / "no_such_folder" / "group").string();
  dialogs.files.push_back(unwritable);
  EXPECT_FALSE(GroupSave(dialogs, group, false, saveCancelled, ""));
  // The whole list is compared, so a further message, such as the one about saved data, would fail
  // the test.
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{CouldNotOpenMessage(unwritable + ".prn")});
}

TEST_F(GroupFileFixture, SaveAfterOpeningAndFrequencyWithATable) {
  // An opened group file is saved as it was read.
  ASSERT_EQ(Open(kGroups + "month2_FfA.prn"), GroupOpenOutcome::kOpened);
  dialogs.files.push_back((dir / "again").string());
  ASSERT_TRUE(GroupSave(dialogs, group, false, saveCancelled, ""));
  // The series hold percentages and the file fractions, so equal bytes show that the lines as read
  // are written and not a table rebuilt from the series.
  EXPECT_EQ(ReadBytes(dir / "again.prn"), ReadBytes(kGroups + "month2_FfA.prn"));

  // The frequency option with a table in Lines: LineCount still tells the
  // result file's length; only the lines held are written.
  WriteLinesCrLf(dir / "run.res", ResultLines("Month", 2, Value));
  dm.FileName = (dir / "run.res").string();
  ASSERT_TRUE(Shown(LoadTextFile(group, dm.FileName, messages)));
  // The result file has 13 lines and three blocks of 22, 79 in all, against six lines in the table
  // that replaces it.
  EXPECT_GT(group.LineCount, 50);
  ASSERT_TRUE(Shown(SelectOutputGroup(dm, group, dm.FileName, *FindCategory("CrA"), messages)));
  dialogs.files.push_back((dir / "freq").string());
  ASSERT_TRUE(GroupSave(dialogs, group, true, saveCancelled, ""));
  // With the frequency option the lines go out bare, without a "Data from" line or a "#".
  EXPECT_EQ(FileLines(dir / "freq.prn"), group.Lines);
}

// Blocks start after 13 head lines, so the 15th line is the second line of the first block.
TEST_F(GroupFileFixture, TextLoaderTakesTheUnitFromTheFifteenthLine) {
  struct Case {
    const char* unit;
    const char* before;
    const char* after;
  } cases[] = {{"Week", "Month", "Week"}, {"Day", "Month", "Day"}, {"Month", "Day", "Month"}};
  for (const auto& c : cases) {
    WriteLinesCrLf(dir / "r.res", ResultLines(c.unit, 1, Value));
    // Differs from the expected unit in each case, so that a loader that leaves the unit alone
    // fails.
    group.Tstep = c.before;
    dm.Tstep = "Month";
    ASSERT_TRUE(Shown(LoadTextFile(group, (dir / "r.res").string(), messages)));
    EXPECT_EQ(group.Tstep, c.after);
    EXPECT_EQ(dm.Tstep, "Month");
    // One step gives two blocks, the initial one and step 1.
    EXPECT_EQ(group.LineCount, 13 + 2 * 22);
  }
  // A group file's 15th line is a row: the unit stays.
  group.Tstep = "Day";
  // The last case left a monthly result file here. It is no group file, yet its text is loaded and
  // its unit taken along.
  ASSERT_EQ(Open((dir / "r.res").string()), GroupOpenOutcome::kNotGraphable);
  EXPECT_EQ(group.Tstep, "Month");
  // Twelve steps make the group file long enough to have a 15th line, the row of step 10.
  GoOnResult("CrA", "Week", 12);
  ASSERT_TRUE(Shown(WriteGroupFile(group, (dir / "w.prn").string(), messages)));
  // Neither the "Week" in the file's heading nor the unit of the extraction may come back.
  group.Tstep = "Day";
  ASSERT_TRUE(Shown(LoadTextFile(group, (dir / "w.prn").string(), messages)));
  EXPECT_EQ(group.Tstep, "Day");

  // A file that cannot be read: the message, and the lines held stay.
  dialogs.Clear();
  // A copy, as the failed load could otherwise change both sides of the comparison.
  const auto held = group.Lines;
  EXPECT_FALSE(Shown(LoadTextFile(group, (dir / "gone.res").string(), messages)));
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{CouldNotOpenMessage((dir / "gone.res").string())});
  EXPECT_EQ(group.Lines, held);
}

}  // namespace
}  // namespace korvelin
