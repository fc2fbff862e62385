// The result file writer: header, blocks, value fields and the state
// adjustments the block writer makes while it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/ResultFormat.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace korvelin {
namespace {

namespace rf = result_format;

using test::EngineRun;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A golden file of tests/fixtures/results, kept with LF line ends and the
// run's folder as @DIR@; the writer must produce it with CR LF.
std::string Golden(const std::string& name, const std::string& dir) {
  std::string out;
  for (std::string line : ReadTextLines(std::string(KORVELIN_FIXTURES) + "/results/" + name)) {
    for (auto at = line.find("@DIR@"); at != std::string::npos; at = line.find("@DIR@"))
      line.replace(at, 5, dir);
    out += line + "\r\n";
  }
  return out;
}

// The label-value pairs of the value lines of a block, by symbol: the first
// pair takes 18 characters, every further one 20.
std::map<std::string, std::string> Fields(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> fields;
  for (const std::string& line : lines) {
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t label = at == 0 ? 2 : at + 4;
      std::string symbol = line.substr(label, 3);
      while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
      fields[symbol] = line.substr(label + 6, 10);
      at = label + 16;
    }
  }
  return fields;
}

// Writes one block (not the initial one) from the state as the test set it
// and returns the lines of the file: the block's 22 lines, no header.
std::vector<std::string> OneBlock(EngineRun& r, int stepsDone = 1) {
  r.e.StepsDone = stepsDone;
  StartEngineCall(r.e, r.dm, r.run);
  r.WriteBlock();
  return ReadTextLines(ChangeFileExt(r.e.RunBaseName, ".res"));
}

// A plain state: three land types present, every step result 0.
void Plain(EngineRun& r) {
  r.e.A = 0.5;
  r.e.B = 0.3;
  r.e.U = 0.2;
  r.e.IaA = 0.8;
  r.e.IaB = 0.7;
  r.e.Gw = 0.1;
  r.e.Dw = 0.8;
  r.e.CrA = 4;
  r.e.CrB = 5;
  r.e.CrU = 6;
}

std::set<std::string> NotApplicable(const std::map<std::string, std::string>& fields) {
  std::set<std::string> out;
  for (const auto& [symbol, field] : fields)
    if (field == kNotApplicableField) out.insert(symbol);
  return out;
}

TEST(ResultFile, HeaderAndTwoBlocksMatchTheHandLaidGolden) {
  EngineRun r("golden");
  TEngine& e = r.e;
  TDataMod& dm = r.dm;
  // drains at 1 m, root zone 0.6 m, transition zone 3 m
  e.StepsDone = 0;
  dm.FileName = "chosen.INP";
  StartEngineCall(e, dm, r.run);
  EXPECT_EQ(dm.FileName, "chosen.INP");  // the engine names no file in the data set

  // the initial state: It is made from the irrigation that enters
  e.A = 0.5, e.B = 0.3, e.U = 0.2;
  e.IaA = 0.8, e.IaB = 0.7, e.Lc = 0.2, e.Io = 0, e.Gw = 0.1;
  e.Is = 0;
  e.FfA = 0.75, e.FfB = 0.6, e.Fft = 0.675;
  e.JsA = 1.0, e.JsB = 0.9, e.EaU = 0.45;
  e.LrA = 0.1, e.RrA = 0.3, e.LrB = 0.25, e.RrB = 0.05, e.LrU = 0.04, e.RrU = 0.04;
  e.Gd = 0.012, e.Ga = 0.01, e.Gb = 0.002;
  e.Dw = 0.0004, e.Zs = 0;
  e.CrA = 4, e.CrB = 5, e.CrU = 6;
  e.Cxf = 7, e.Cxa = 6, e.Cxb = 8, e.Cqf = 9;
  e.Ci = 2, e.Cd = 7.5, e.Cw = 9;
  r.WriteBlock();
  EXPECT_EQ(e.StepsDone, 1);
  // (0.4 x 6 + 2.6 x 8) / 3: the layers above and below the drains
  EXPECT_NEAR(e.Cxf, 23.2 / 3, 1e-12);
  EXPECT_EQ(e.Dw, 0.001);
  EXPECT_EQ(e.CarryOver.Dw, 0.001);
  EXPECT_EQ(e.StepsDoneSaved, 1);

  // a step with B below 0.001: B land is gone, its irrigation is the -1 of
  // land that does not apply, and A land stays irrigated
  e.A = 0.4, e.B = 0.0004, e.U = 0.5996;
  e.IaA = 0.9, e.IaB = -1, e.Io = 0.05, e.Gw = 0.0005;
  e.It = 0.36, e.Is = 0.04;
  e.FfA = 0.8, e.FfB = 0.5, e.Fft = 0.8;
  e.JsA = 0.95, e.JsB = 0.7, e.EaU = 0.3;
  e.LrA = 0.2, e.RrA = 0.05, e.LrB = 0.1, e.RrB = 0.1, e.LrU = 0, e.RrU = 0.02;
  e.Gd = e.Ga = e.Gb = 0;
  e.Dw = -0.0004, e.Zs = 0.0123;
  e.CrA = 3.456, e.CrB = 5, e.CrU = 0.0004;
  e.Cxa = 6.5, e.Cxb = 7.25, e.Cqf = 9.1;
  e.Ci = 1.5, e.Cd = 6.25, e.Cw = 3;
  r.WriteBlock();

  EXPECT_EQ(e.StepsDone, 2);
  EXPECT_EQ(e.B, 0.0);
  EXPECT_EQ(e.CarryOver.B, 0.0);
  EXPECT_EQ(e.CrU, 0.0);
  EXPECT_EQ(e.Dw, -0.001);
  const std::string dir = r.dir.string();
  EXPECT_EQ(ReadBytes(ChangeFileExt(e.RunBaseName, ".res")), Golden("two_blocks.res", dir));
  EXPECT_EQ(ReadBytes(ChangeFileExt(e.RunBaseName, ".frq")), Golden("two_blocks.frq", dir));
  EXPECT_EQ(ReadBytes(test::WarningListPath(r.dir)), " THE FOLLOWING RUNTIME WARNINGS ARE GIVEN:\r\n");
}

// Irrigation totals are cleared only when the land that is there gets no
// irrigation; the -1 of absent land does not count.
TEST(ResultFile, IrrigationTotalsClearedOnlyWithoutAppliedIrrigation) {
  struct Case {
    double A, B, IaA, IaB;
    bool cleared;
  } cases[] = {
      {0.5, 0.0, 0.8, -1, false},         // -0.2 if the -1 were added
      {0.0, 0.3, -1, 0.7, false},
      {0.5, 0.3, 0.0004, 0.0005, true},   // 0.0009 in all
      {0.5, 0.3, 0.0, 0.0, true},
      {0.001, 0.3, 5.0, 0.0, true},       // A at exactly 0.001 is no land
      {0.0005, 0.0005, 0.8, 0.7, true},   // neither A nor B land
  };
  for (const Case& c : cases) {
    EngineRun r;
    Plain(r);
    r.e.A = c.A;
    r.e.B = c.B;
    r.e.U = 1 - c.A - c.B;
    r.e.IaA = c.IaA;
    r.e.IaB = c.IaB;
    r.e.It = 0.41;
    r.e.Is = 0.12;
    const auto block = OneBlock(r);
    const auto f = Fields({block[3]});
    SCOPED_TRACE(testing::Message() << "A " << c.A << " B " << c.B);
    EXPECT_EQ(r.e.It, c.cleared ? 0.0 : 0.41);
    EXPECT_EQ(r.e.Is, c.cleared ? 0.0 : 0.12);
    if (c.A > 0.001 || c.B > 0.001) {
      EXPECT_EQ(f.at("It"), c.cleared ? " 0.00E+000" : " 4.10E-001");
      EXPECT_EQ(f.at("Is"), c.cleared ? " 0.00E+000" : " 1.20E-001");
    }
  }
}

// Which fields are "-" follows the land types present (fraction above
// 0.001) and the drainage key.
TEST(ResultFile, NotApplicableFieldsFollowLandAndDrains) {
  using S = std::set<std::string>;
  struct Case {
    double A, B, U;
    int Kd;
    S dashes;
  } cases[] = {
      {0.5, 0.3, 0.2, 1, {"Cr4", "Cxf", "Zs"}},
      {0.5, 0.3, 0.2, 0, {"Cr4", "Cxa", "Cxb", "Cd", "Gd", "Ga", "Gb", "Zs"}},
      {0.0005, 0.3, 0.6995, 1, {"Cr4", "Cxf", "Zs", "IaA", "FfA", "JsA", "LrA", "RrA", "CrA"}},
      {0.001, 0.3, 0.699, 1, {"Cr4", "Cxf", "Zs", "IaA", "FfA", "JsA", "LrA", "RrA", "CrA"}},
      {0.7, 0.3, 0.0, 1, {"Cr4", "Cxf", "Zs", "EaU", "LrU", "RrU", "CrU"}},
      {0.7, 0.3, 0.001, 1, {"Cr4", "Cxf", "Zs", "EaU", "LrU", "RrU", "CrU"}},
      {-1, 0.0, 1.0, 1,
       {"Cr4", "Cxf", "Zs", "It", "Is", "IaA", "IaB", "FfA", "FfB", "FfT", "JsA", "JsB", "LrA",
        "LrB", "RrA", "RrB", "CrA", "CrB"}},
      // no land at all: evaporation of U land is still written
      {0.0, 0.0, 0.0, 1,
       {"Cr4", "Cxf", "Zs", "It", "Is", "IaA", "IaB", "FfA", "FfB", "FfT", "JsA", "JsB", "LrA",
        "LrB", "LrU", "RrA", "RrB", "RrU", "CrA", "CrB", "CrU"}},
  };
  for (const Case& c : cases) {
    EngineRun r;
    Plain(r);
    r.dm.Kd = c.Kd;
    r.e.A = c.A;
    r.e.B = c.B;
    r.e.U = c.U;
    r.e.Zs = 0.001;  // at most 0.001: no salt on the surface
    const auto block = OneBlock(r);
    SCOPED_TRACE(testing::Message() << "A " << c.A << " B " << c.B << " U " << c.U << " Kd " << c.Kd);
    ASSERT_EQ(block.size(), 22u);
    const std::vector<std::string> values(block.begin() + 3, block.begin() + 14);
    const auto f = Fields(values);
    EXPECT_EQ(f.size(), 39u);
    EXPECT_EQ(NotApplicable(f), c.dashes);
    // fractions below 0.001 become 0; U is written as it stands
    EXPECT_EQ(f.at("A"), SciField(c.A < 0.001 ? 0.0 : c.A));
    EXPECT_EQ(r.e.A, c.A < 0.001 ? 0.0 : c.A);
    EXPECT_EQ(f.at("U"), SciField(c.U));
  }
}

TEST(ResultFile, WithoutDrainsTheTransitionZoneIsOneLayer) {
  EngineRun r;
  Plain(r);
  r.dm.Kd = 0;
  r.dm.Dr = 0.6;
  r.dm.Dd = 1.4;
  r.e.Cxf = 7;
  r.e.Cxa = 6;
  r.e.Cxb = 8;
  const auto f = Fields({OneBlock(r)[12]});
  EXPECT_EQ(f.at("Cxf"), " 7.00E+000");
  EXPECT_EQ(r.e.Cxa, 7.0);
  EXPECT_EQ(r.e.Cxb, 7.0);
  // The drain depth the run computes with; the writer leaves the data set
  // alone, the run gives the data set this depth back after the call.
  EXPECT_EQ(r.e.Dd, 0.6);
  EXPECT_EQ(r.dm.Dd, 1.4);
  EXPECT_EQ(r.e.CarryOver.Dd, 0.6);
  EXPECT_EQ(r.e.CarryOver.Cxa, 7.0);
}

TEST(ResultFile, WithoutDrainsTheDataSetTakesTheRootZoneDepthAsDrainDepth) {
  EngineRun r;
  r.dm.Kd = 0;
  r.dm.Dd = 1.4;
  r.StartRun();
  r.Step();
  EXPECT_EQ(r.dm.Dd, r.dm.Dr);
}

TEST(ResultFile, WaterTableNearTheSurfaceIsKeptOnItsSide) {
  struct Case {
    double Dw, stored;
    const char* field;
  } cases[] = {
      {0.0004, 0.001, " 1.00E-003"},  {-0.0004, -0.001, "-1.00E-003"},
      {0.0, 0.0, " 0.00E+000"},        {0.001, 0.001, " 1.00E-003"},
      {-0.0025, -0.0025, "-2.50E-003"}, {1.234, 1.234, " 1.23E+000"},
  };
  for (const Case& c : cases) {
    EngineRun r;
    Plain(r);
    r.e.Dw = c.Dw;
    const auto f = Fields({OneBlock(r)[9]});
    EXPECT_EQ(r.e.Dw, c.stored) << c.Dw;
    EXPECT_EQ(f.at("Dw"), c.field) << c.Dw;
  }
}

// Percolation and capillary rise of a land type leave only their net flow;
// the totals are the area-weighted sums of what is left.
TEST(ResultFile, PercolationAndCapillaryRiseNetted) {
  EngineRun r;
  Plain(r);
  r.e.A = 0.5, r.e.B = 0.0005, r.e.U = 0.4995;
  r.e.LrA = 0.1, r.e.RrA = 0.3;    // rise wins
  r.e.LrB = 0.4, r.e.RrB = 0.1;    // absent land: both go
  r.e.LrU = 0.3, r.e.RrU = 0.05;   // percolation wins
  const auto block = OneBlock(r);
  EXPECT_EQ(r.e.LrA, 0.0);
  EXPECT_NEAR(r.e.RrA, 0.2, 1e-15);
  EXPECT_EQ(r.e.LrB, 0.0);
  EXPECT_EQ(r.e.RrB, 0.0);
  EXPECT_NEAR(r.e.LrU, 0.25, 1e-15);
  EXPECT_EQ(r.e.RrU, 0.0);
  EXPECT_NEAR(r.e.LrT, 0.4995 * 0.25, 1e-15);
  EXPECT_NEAR(r.e.RrT, 0.5 * 0.2, 1e-15);
  const auto f = Fields({block[6], block[7]});
  EXPECT_EQ(f.at("RrA"), " 2.00E-001");
  EXPECT_EQ(f.at("LrA"), " 0.00E+000");
  EXPECT_EQ(f.at("LrU"), " 2.50E-001");
  EXPECT_EQ(f.at("LrT"), " 1.25E-001");
  EXPECT_EQ(f.at("RrT"), " 1.00E-001");
  EXPECT_EQ(r.e.CarryOver.A, 0.5);
}

TEST(ResultFile, CommaSeparatorInForceIsWritten) {
  const char before = DecimalSeparator();
  SetDecimalSeparator(',');
  EngineRun r;
  Plain(r);
  const auto block = OneBlock(r);
  SetDecimalSeparator(before);
  EXPECT_EQ(block[10], "  A   =  5,00E-001    B   =  3,00E-001    U   =  2,00E-001");
  EXPECT_EQ(block[16], "  20%    2,88E+000  40%    3,45E+000  60%    4,03E+000  80%    4,86E+000");
}

// A number the file cannot hold keeps the field width and is reported.
TEST(ResultFile, NonFiniteValueWrittenAsNotApplicableWithWarning) {
  EngineRun r;
  Plain(r);
  r.run.StepCounter = 4;
  r.e.Gd = std::numeric_limits<double>::quiet_NaN();
  r.e.Cqf = std::numeric_limits<double>::infinity();
  const auto block = OneBlock(r);
  EXPECT_EQ(block[8], "  Gd  =      -        Ga  =  0.00E+000    Gb  =  0.00E+000");
  EXPECT_EQ(Fields({block[12]}).at("Cqf"), std::string(kNotApplicableField));
  const auto warnings = ReadTextLines(test::WarningListPath(r.dir));
  ASSERT_EQ(warnings.size(), 5u);
  EXPECT_EQ(warnings[1], " The value of Gd in year :  4, season : 1 is not a finite number and is written as -.");
  EXPECT_EQ(warnings[2], "");
  EXPECT_EQ(warnings[3], " The value of Cqf in year :  4, season : 1 is not a finite number and is written as -.");
  EXPECT_EQ(warnings[4], "");
}

// The block structure that both readers count on, over whole runs of the
// engine with different land, drains, areas and time-step units.
TEST(ResultFile, RunsWriteUnbrokenBlocksOfTwentyTwoLines) {
  struct Case {
    const char* Tstep;
    int Ntst, Kd;
    double A, B, Area;
    const char* prefix;
  } cases[] = {
      {"Month", 12, 1, 0.5, 0.3, 100, "  MONTH: "},
      {"Month", 6, 0, 0.5, 0.3, 500, "  MONTH: "},
      {"Week", 10, 1, 0.7, -1, 5000, "   WEEK: "},
      {"Day", 365, 1, 0.4, 0.4, 100, "   DAY: "},
      {"Day", 20, 0, -1, 0.6, 2000, "   DAY: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tstep + std::string(" ") + std::to_string(c.Ntst));
    EngineRun r;
    TDataMod& dm = r.dm;
    dm.Tstep = c.Tstep;
    dm.Ntst = c.Ntst;
    dm.Kd = c.Kd;
    dm.A[1] = c.A;
    dm.B[1] = c.B;
    if (c.A == -1) dm.IaA[1] = -1;
    if (c.B == -1) dm.IaB[1] = -1;
    dm.Area = c.Area;
    r.StartRun();
    const std::string res = ChangeFileExt(r.e.RunBaseName, ".res");
    for (int step = 1; step <= c.Ntst; ++step) {
      r.Step();
      EXPECT_EQ(r.e.StepsDone, step + 1);
      if (step == 1) {
        EXPECT_EQ(ReadTextLines(res).size(), 13u + 2 * 22u);
      }
      if (r.e.AquiferBottomReached) break;
    }
    const std::string bytes = ReadBytes(res);
    EXPECT_EQ(bytes.find("nan"), std::string::npos);
    EXPECT_EQ(bytes.find("inf"), std::string::npos);
    const auto lines = ReadTextLines(res);
    const std::size_t blocks = r.e.StepsDone;
    ASSERT_EQ(lines.size(), rf::kHeaderLines + rf::kBlockLines * blocks);
    EXPECT_EQ(lines[12], " Calculations were done by timesteps.");
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::size_t at = rf::kHeaderLines + rf::kBlockLines * b;
      EXPECT_EQ(lines[at], "");
      EXPECT_EQ(lines[at + 1], c.prefix + FormatInt(static_cast<long long>(b), 4) +
                                   "   Name of input (data) file used:" +
                                   ChangeFileExt(r.e.RunBaseName, ".INP"));
      EXPECT_EQ(lines[at + 2], "  **********");
      for (std::size_t k = 3; k < 14; ++k) {
        const bool threePairs = k == 5 || k == 8 || k == 9 || k == 10 || k == 13;
        EXPECT_EQ(lines[at + k].size(), threePairs ? 58u : 78u) << "block " << b << " line " << k + 1;
      }
      EXPECT_EQ(lines[at + 14], " #");
      for (std::size_t k = 15; k < 21; k += 2)
        EXPECT_TRUE(lines[at + k].empty() ? lines[at + k + 1].empty() : lines[at + k + 1].size() == 72u);
      EXPECT_EQ(lines[at + 21], "");
    }
  }
}

TEST(ResultFile, NewRunRecreatesTheFilesAndLaterCallsAppend) {
  EngineRun r;
  r.StartRun();
  r.Step();
  r.Step();
  const std::string res = ChangeFileExt(r.e.RunBaseName, ".res");
  const std::string frq = ChangeFileExt(r.e.RunBaseName, ".frq");
  EXPECT_EQ(ReadTextLines(res).size(), 13u + 3 * 22u);
  EXPECT_EQ(r.dm.FileName, r.e.RunBaseName);  // the engine names no file in the data set
  // what the run control does at the end of a run, then a new run
  r.e.StepsDone = 0;
  r.e.StepsDoneSaved = 0;
  r.StartRun();
  r.Step();
  const auto lines = ReadTextLines(res);
  EXPECT_EQ(lines.size(), 13u + 2 * 22u);
  EXPECT_EQ(lines[14].substr(0, 13), "  MONTH:    0");
  EXPECT_EQ(ReadTextLines(frq)[0], "  FREQUENCY DISTRIBUTION OF SOIL SALINITY");
  int titles = 0;
  for (const auto& line : ReadTextLines(frq)) titles += line == "  FREQUENCY DISTRIBUTION OF SOIL SALINITY";
  EXPECT_EQ(titles, 1);
}

TEST(ResultFile, UnwritableFolderIsAFileError) {
  EngineRun r;
  r.e.RunBaseName = (r.dir / "missing" / "run.INP").string();
  r.e.StepsDone = 0;
  StartEngineCall(r.e, r.dm, r.run);
  try {
    r.WriteBlock();
    ADD_FAILURE() << "the block was written into a missing folder";
  } catch (const FileError& error) {
    // the message names the file and the system's reason
    EXPECT_NE(std::string(error.what()).find((r.dir / "missing" / "run.res").string() +
                                             ": No such file or directory"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace korvelin
