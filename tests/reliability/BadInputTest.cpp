// Bad files offered to every reader of outside files, and what the user
// gets from each: the message shown (a message box in the program), whether
// anything was read, no crash, no endless reading, and no file changed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "checks/ListFiles.h"
#include "data/DataMod.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "results/OutputSide.h"

namespace korvelin {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::Snapshot;
using testing::WriteBytes;

enum class Reader {
  kInputFile,    // "Open input file"
  kOutputGroup,  // "Output groups", "Go" with the root-zone salinities
  kGroupFile,    // "Group file"
  kErrorList,    // the error list before a step
};

struct Seen {
  bool read = false;
  std::vector<std::string> messages;  // every text the user is shown, in order
};

// Runs one reader on `path` as the program's handlers do: a FileError ends
// the operation and its text is shown in a message box.
Seen RunReader(Reader reader, const std::string& path) {
  std::vector<std::string> messages;
  TDataMod dm;
  dm.NS = 1;
  dm.Tstep = "Month";
  TOutputGroup group;
  Seen seen;
  std::string error;
  try {
    switch (reader) {
      case Reader::kInputFile:
        dm.FileName = path;
        seen.read = dm.ReadInputFile(messages);
        break;
      case Reader::kOutputGroup:
        dm.FileName = path;
        seen.read = SelectOutputGroup(dm, group, dm.FileName, *FindCategory("CrA"), messages);
        break;
      case Reader::kGroupFile:
        seen.read = OpenGroupFile(dm, group, path, messages) == GroupOpenOutcome::kOpened;
        break;
      case Reader::kErrorList: {
        int count = 0;
        std::vector<std::string> lines;
        seen.read = LoadErrorList(lines, ExtractFilePath(path), count);
        break;
      }
    }
  } catch (const FileError& e) {
    error = e.what();
  }
  seen.messages = messages;
  if (!error.empty()) seen.messages.push_back(error);
  return seen;
}

std::string Fixture(const std::string& name) { return ReadBytes(std::string(KORVELIN_FIXTURES) + "/" + name); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture lacks \"" + from + "\"");
  return text.replace(at, from.size(), to);
}

// The first `count` lines of a CR LF text, with their line ends.
std::string FirstLines(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

size_t LineCount(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

std::string BinaryBytes() {
  std::string bytes;
  for (int round = 0; round < 4; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

std::string CrOnly(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\n') out += c;
  return out;
}

// Replaces line `number` (from 1) of a CR LF text.
std::string WithLine(const std::string& text, size_t number, const std::string& line) {
  const std::string before = FirstLines(text, number - 1);
  const std::string upTo = FirstLines(text, number);
  return before + line + "\r\n" + text.substr(upTo.size());
}

const std::string kMegabyte(1 << 20, 'x');

struct BadFile {
  const char* what;
  Reader reader;
  const char* name;
  std::string bytes;
  bool read;                           // something was read all the same
  std::vector<std::string> messages;   // "{path}" stands for the file's path
};

std::vector<BadFile> BadFiles() {
  const std::string inp = Fixture("inputs/default.inp");
  const std::string res = Fixture("groups/month2.res");
  const std::string prn = Fixture("groups/month2_CrA.prn");
  const std::string errorList =
      " THE FOLLOWING ERRORS WERE FOUND IN THE INPUT FILE:\r\n\r\n Dr must be greater than 0.1 m.\r\n";
  const std::string line4 = "\"{path}\", line 4: ";
  return {
      // The input file.
      {"empty input file", Reader::kInputFile, "a.inp", "", false,
       {"\"{path}\", line 0: the file ends before all values were read"}},
      // Line 4 starts with a vertical tab and a form feed, which are no
      // separators: they make the malformed number, ended by the CR.
      {"binary input file", Reader::kInputFile, "a.inp", BinaryBytes(), false,
       {line4 + "Invalid numeric input (\"??\")"}},
      {"1 MB value line", Reader::kInputFile, "a.inp", WithLine(inp, 4, kMegabyte), false,
       {line4 + "Invalid numeric input (\"xxxxxxxxxxxxxxxxxxxx...\")"}},
      {"1 MB title line", Reader::kInputFile, "a.inp", WithLine(inp, 1, kMegabyte), true, {}},
      {"area 1e400", Reader::kInputFile, "a.inp", Replaced(inp, "100.0", "1e400"), false,
       {line4 + "Invalid numeric input (\"1e400\")"}},
      {"NaN as Lc", Reader::kInputFile, "a.inp", Replaced(inp, "0.200", "NaN"), false,
       {"\"{path}\", line 10: Invalid numeric input (\"NaN\")"}},
      {"inf as Dw0", Reader::kInputFile, "a.inp", Replaced(inp, "0.80    1.50", "inf    1.50"), false,
       {"\"{path}\", line 34: Invalid numeric input (\"inf\")"}},
      {"CR-only input file", Reader::kInputFile, "a.inp", CrOnly(inp), false,
       {"\"{path}\", line 1: the file ends before all values were read"}},
      // A result file, read for an output group.
      {"empty result file", Reader::kOutputGroup, "r.res", "", false,
       {"The file \"{path}\" holds no time-step block of an output file."}},
      {"binary result file", Reader::kOutputGroup, "r.res", BinaryBytes(), false,
       {"The file \"{path}\" holds no time-step block of an output file."}},
      {"1 MB line for a value line", Reader::kOutputGroup, "r.res", WithLine(res, 25, kMegabyte), false,
       {"Invalid numeric input (\"xxxxxxxxxxxx\") in {path}"}},
      {"value 1e400", Reader::kOutputGroup, "r.res", Replaced(res, " 4.00E+000", " 1.00E+400"), false,
       {"Invalid numeric input (\"1.00E+400\") in {path}"}},
      {"NaN value", Reader::kOutputGroup, "r.res", Replaced(res, " 4.00E+000", "       NaN"), false,
       {"Invalid numeric input (\"NaN\") in {path}"}},
      {"inf value", Reader::kOutputGroup, "r.res", Replaced(res, " 4.00E+000", "      -inf"), false,
       {"Invalid numeric input (\"-inf\") in {path}"}},
      {"CR-only result file", Reader::kOutputGroup, "r.res", CrOnly(res), false,
       {"The file \"{path}\" holds no time-step block of an output file."}},
      {"result file cut inside block 2", Reader::kOutputGroup, "r.res", FirstLines(res, 40), true,
       {"The output file \"{path}\" ends early: the group holds the 1 time-step blocks that could be read."}},
      {"result file of its header only", Reader::kOutputGroup, "r.res", FirstLines(res, 14), false,
       {"The file \"{path}\" holds no time-step block of an output file."}},
      // A group file.
      {"empty group file", Reader::kGroupFile, "g.prn", "", false, {kNotGraphableMessage}},
      {"binary group file", Reader::kGroupFile, "g.prn", BinaryBytes(), false, {kNotGraphableMessage}},
      {"group file with a wrong heading", Reader::kGroupFile, "g.prn",
       Replaced(prn, " Month    CrA", " Month    Xyz"), false, {"Invalid numeric input (\"\") in {path}"}},
      {"1 MB row", Reader::kGroupFile, "g.prn", WithLine(prn, 6, kMegabyte), false,
       {"Invalid numeric input (\"xxxxxxxxxx\") in {path}"}},
      {"cell 1e400", Reader::kGroupFile, "g.prn", Replaced(prn, " 4.25 ", "1e400 "), false,
       {"Invalid numeric input (\"1e400\") in {path}"}},
      {"NaN cell", Reader::kGroupFile, "g.prn", Replaced(prn, "  12.3 ", "  NaN  "), false,
       {"Invalid numeric input (\"NaN\") in {path}"}},
      {"inf cell", Reader::kGroupFile, "g.prn", Replaced(prn, "  12.3 ", "  inf  "), false,
       {"Invalid numeric input (\"inf\") in {path}"}},
      {"CR-only group file", Reader::kGroupFile, "g.prn", CrOnly(prn), false,
       {"The group file \"{path}\" is incomplete: no group was read."}},
      // The error list (the program's own file, read before every step).
      {"empty error list", Reader::kErrorList, "Error.lst", "", false, {}},
      {"binary error list", Reader::kErrorList, "Error.lst", BinaryBytes(), true, {}},
      {"CR-only error list", Reader::kErrorList, "Error.lst", CrOnly(errorList), false, {}},
  };
}

std::string WithPath(std::string text, const std::string& path) {
  for (size_t at; (at = text.find("{path}")) != std::string::npos;) text.replace(at, 6, path);
  return text;
}

// Runs the reader on the file and checks that the folder is as before, the
// reading ended in good time, and returns what the user saw.
Seen ReadUnchanged(Reader reader, const ScratchFolder& folder, const std::string& path) {
  const auto before = Snapshot(folder.path());
  const auto start = std::chrono::steady_clock::now();
  Seen seen = RunReader(reader, path);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0) << "reading took too long";
  EXPECT_TRUE(Snapshot(folder.path()) == before) << "a file in the folder changed";
  return seen;
}

TEST(BadInput, EveryReaderTellsTheUserAndChangesNoFile) {
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.what);
    ScratchFolder folder;
    const std::string path = folder.file(bad.name);
    WriteBytes(path, bad.bytes);
    const Seen seen = ReadUnchanged(bad.reader, folder, path);
    EXPECT_EQ(seen.read, bad.read);
    std::vector<std::string> expected;
    for (const auto& m : bad.messages) expected.push_back(WithPath(m, path));
    EXPECT_EQ(seen.messages, expected);
  }
}

TEST(BadInput, InputFileCutAfterEveryLine) {
  const std::string inp = Fixture("inputs/default.inp");
  const size_t lines = LineCount(inp);
  ASSERT_EQ(lines, 40u);  // 38 heading and value lines, the empty line, the remark
  ScratchFolder folder;
  const std::string path = folder.file("cut.inp");
  for (size_t k = 1; k < lines; ++k) {
    SCOPED_TRACE("cut after line " + std::to_string(k));
    WriteBytes(path, FirstLines(inp, k));
    const Seen seen = ReadUnchanged(Reader::kInputFile, folder, path);
    if (k >= 38) {  // every value is there: the closing lines are not read
      EXPECT_TRUE(seen.read);
      EXPECT_TRUE(seen.messages.empty());
    } else {
      EXPECT_FALSE(seen.read);
      EXPECT_EQ(seen.messages, std::vector<std::string>{"\"" + path + "\", line " + std::to_string(k) +
                                                        ": the file ends before all values were read"});
    }
  }
}

TEST(BadInput, ResultFileCutAfterEveryLine) {
  const std::string res = Fixture("groups/month2.res");
  const size_t lines = LineCount(res);
  ASSERT_EQ(lines, 13u + 3 * 22);  // the header and three blocks of 22 lines
  // Block b (from 0) has its step line at line 15 + 22 b and its last
  // frequency line at 34 + 22 b; a block is read only when it is whole.
  ScratchFolder folder;
  const std::string path = folder.file("cut.res");
  for (size_t k = 0; k <= lines; ++k) {
    SCOPED_TRACE("cut after line " + std::to_string(k));
    WriteBytes(path, FirstLines(res, k));
    const Seen seen = ReadUnchanged(Reader::kOutputGroup, folder, path);
    size_t blocks = 0;
    while (blocks < 3 && 34 + 22 * blocks <= k) ++blocks;
    // Cut inside a block (after its step line), or after fewer than the two
    // blocks every run writes, the file ends early.
    const bool early = blocks < 2 || (blocks < 3 && k >= 15 + 22 * blocks);
    if (blocks == 0) {
      EXPECT_FALSE(seen.read);
      EXPECT_EQ(seen.messages,
                std::vector<std::string>{"The file \"" + path + "\" holds no time-step block of an output file."});
    } else {
      EXPECT_TRUE(seen.read);
      const std::vector<std::string> endsEarly = {"The output file \"" + path +
                                                  "\" ends early: the group holds the " + std::to_string(blocks) +
                                                  " time-step blocks that could be read."};
      EXPECT_EQ(seen.messages, early ? endsEarly : std::vector<std::string>{});
    }
  }
}

TEST(BadInput, GroupFileCutAfterEveryLine) {
  const std::string prn = Fixture("groups/month2_CrA.prn");
  const size_t lines = LineCount(prn);
  ASSERT_EQ(lines, 8u);  // data-from line, two titles, the heading, three rows, "#"
  ScratchFolder folder;
  const std::string path = folder.file("cut.prn");
  for (size_t k = 0; k <= lines; ++k) {
    SCOPED_TRACE("cut after line " + std::to_string(k));
    WriteBytes(path, FirstLines(prn, k));
    const Seen seen = ReadUnchanged(Reader::kGroupFile, folder, path);
    if (k == 0) {
      EXPECT_EQ(seen.messages, std::vector<std::string>{kNotGraphableMessage});
    } else if (k < 5) {
      EXPECT_EQ(seen.messages,
                std::vector<std::string>{"The group file \"" + path + "\" is incomplete: no group was read."});
    } else {
      // The last line is taken for the closing "#": a cut file loses its last row.
      EXPECT_TRUE(seen.read);
      EXPECT_TRUE(seen.messages.empty());
    }
  }
}

}  // namespace
}  // namespace korvelin
