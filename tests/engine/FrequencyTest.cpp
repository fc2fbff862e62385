// Frequency distribution of the root-zone salinity: the factors by area
// class, the six lines of every result block and the frequency file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/Files.h"

namespace korvelin {
namespace {

using test::EngineRun;

// b - a ln(-ln p) for p = 0.2, 0.4, 0.6, 0.8, worked to five decimals.
TEST(Frequency, FactorsByAreaClass) {
  struct Case {
    double Area;
    double factors[4];
  } cases[] = {
      {100, {0.72103, 0.86186, 1.00793, 1.21498}},
      {1, {0.72103, 0.86186, 1.00793, 1.21498}},
      {100.5, {0.65772, 0.83797, 1.02495, 1.28998}},
      {1000, {0.65772, 0.83797, 1.02495, 1.28998}},
      {1000.5, {0.44254, 0.73546, 1.03930, 1.46997}},
      {1e6, {0.44254, 0.73546, 1.03930, 1.46997}},
  };
  const double p[4] = {0.2, 0.4, 0.6, 0.8};
  for (const Case& c : cases)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(FrequencyFactor(c.Area, p[i]), c.factors[i], 5e-6) << c.Area << " p " << p[i];
}

struct Written {
  std::vector<std::string> res, frq;
};

// One frequency distribution of block n, as its lines of the result file
// and its section of the frequency file.
Written Distribution(EngineRun& r, double A, double B, double U, int n) {
  StepRecord record;
  record.Step = n;
  record.Tstep = r.dm.Tstep;
  record.RunBaseName = r.e.RunBaseName;
  FrequencyDistribution(r.e, r.dm, A, B, U, record);
  std::string res, frq;
  AppendFrequencyLines(record, res);
  AppendFrequencySection(record, frq);
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  };
  return {lines(res), lines(frq)};
}

// Six result lines whatever the land; a land type takes part only with a
// fraction and a salinity above 0.001.
TEST(Frequency, SixResultLinesAndOneValueLinePerLandTypePresent) {
  struct Case {
    double A, B, U, CrA, CrB, CrU;
    bool a, b, u;
  } cases[] = {
      {0.5, 0.3, 0.2, 4, 5, 6, true, true, true},
      {0.001, 0.3, 0.699, 4, 5, 6, false, true, true},
      {0.0011, 0.3, 0.6989, 4, 5, 6, true, true, true},
      {0.5, 0.3, 0.2, 4, 0.001, 0.0011, true, false, true},
      {0.5, 0, 0.5, 4, 5, 6, true, false, true},
      {0.5, 0.5, 0, 4, 5, 6, true, true, false},
      {0, 0, 1, 0, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    EngineRun r;
    r.e.CrA = c.CrA;
    r.e.CrB = c.CrB;
    r.e.CrU = c.CrU;
    const Written w = Distribution(r, c.A, c.B, c.U, 3);
    SCOPED_TRACE(testing::Message() << c.A << " " << c.B << " " << c.U);
    ASSERT_EQ(w.res.size(), 6u);
    const bool present[3] = {c.a, c.b, c.u};
    const char* heading[3] = {"Cumulative frequency distribution of CrA",
                              "Cumulative frequency distribution of CrB",
                              "Cumulative frequency distribution of CrU"};
    int valueLines = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(w.res[2 * k], present[k] ? heading[k] : "");
      EXPECT_EQ(w.res[2 * k + 1].size(), present[k] ? 72u : 0u);
      valueLines += present[k];
    }
    // step heading, two column headings, the value lines, end mark, empty line
    ASSERT_EQ(w.frq.size(), 3u + valueLines + 2u);
    EXPECT_EQ(w.frq[w.frq.size() - 2], " #");
    EXPECT_EQ(w.frq.back(), "");
  }
}

TEST(Frequency, LargeAreaSpreadsTheSalinitiesFurther) {
  EngineRun r;
  r.dm.Area = 1000.5;
  r.e.CrA = 4;
  const Written w = Distribution(r, 1, 0, 0, 2);
  EXPECT_EQ(w.res[1], "  20%    1.77E+000  40%    2.94E+000  60%    4.16E+000  80%    5.88E+000");
  EXPECT_EQ(w.frq[3], "-  CrA        - 1.77E+000 2.94E+000 4.16E+000 5.88E+000");
}

// The headings name the time-step unit in capitals once, at the head of the
// file, and in ordinary case at every later section.
TEST(Frequency, HeadingsByTimeStepUnit) {
  struct Case {
    const char* Tstep;
    const char* first;
    const char* later;
  } cases[] = {
      {"Month", "\"MONTH:     0\"", "\"Month:    12\""},
      {"Week", "\" WEEK:     0\"", "\" Week:    12\""},
      {"Day", "\" DAY:     0\"", "\" Day:    12\""},
  };
  for (const Case& c : cases) {
    EngineRun r("plot7");
    r.dm.Tstep = c.Tstep;
    r.e.CrA = r.e.CrB = r.e.CrU = 4;
    const Written first = Distribution(r, 0.5, 0.3, 0.2, 0);
    ASSERT_EQ(first.frq.size(), 3u + 1 + 2 + 3 + 2);
    EXPECT_EQ(first.frq[0], "  FREQUENCY DISTRIBUTION OF SOIL SALINITY");
    EXPECT_EQ(first.frq[1], "  \"(meant for\" spreadsheet use)");
    EXPECT_EQ(first.frq[2], "");
    EXPECT_EQ(first.frq[3], std::string(c.first) + " -  -  \"Name of\"  \"input\"  \"file:\" " +
                                (r.dir / "plot7.INP").string());
    EXPECT_EQ(first.frq[4], "- - -            Cumulative \"frequency of\" \"soil salinity\"");
    EXPECT_EQ(first.frq[5], "- Salinity    -    20%       40%       60%       80%    ");
    const Written later = Distribution(r, 0.5, 0.3, 0.2, 12);
    EXPECT_EQ(later.frq[0], c.later);
    EXPECT_EQ(later.frq[1], first.frq[4]);
  }
}

}  // namespace
}  // namespace korvelin
