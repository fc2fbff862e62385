// CSV conventions for other programs: shortest numbers with '.', RFC 4180
// quoting, CR LF rows.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/Csv.h"
#include "platform/Numbers.h"

namespace korvelin {
namespace {

double ReadBack(const std::string& text) {
  double x = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
  EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
  return x;
}

TEST(ShortestNumber, Table) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.81, "0.81"},         // the result file's 8.10E-001
      {0.0005, "5e-04"},      // shorter than 0.0005
      {-0.001, "-0.001"},
      {6.75e-01, "0.675"},
      {1234.0, "1234.0"},     // a whole number keeps a point: pandas reads reals
      {-3.0, "-3.0"},
      {0.0, "0.0"},
      {-0.0, "0.0"},          // negative zero is zero, as in every file of the program
      {1e20, "1e+20"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::nan(""), ""},     // not finite: not applicable
      {INFINITY, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestNumber(c.x), c.text) << c.x;
}

TEST(ShortestNumber, ReadsBackToTheSameDoubleWhateverTheSeparator) {
  std::mt19937_64 random(14);
  std::uniform_int_distribution<uint64_t> bits;
  for (char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    for (int i = 0; i < 20000; ++i) {
      uint64_t b = bits(random);
      double x;
      std::memcpy(&x, &b, sizeof x);
      if (!std::isfinite(x)) continue;
      const std::string text = ShortestNumber(x);
      EXPECT_EQ(text.find(','), std::string::npos) << text;
      EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
      EXPECT_EQ(ReadBack(text), x == 0 ? 0.0 : x) << text;
    }
  }
  SetDecimalSeparator('.');
}

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"CrA", "CrA"},
      {"", ""},
      {"a b; c", "a b; c"},
      {"It, Is", "\"It, Is\""},
      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(CsvRow, JoinsWithCommasAndEndsWithCrLf) {
  EXPECT_EQ(CsvRow({"step", "It", ""}), "step,It,\r\n");
  EXPECT_EQ(CsvRow({"Dw", "depth, below the surface", "m"}), "Dw,\"depth, below the surface\",m\r\n");
  EXPECT_EQ(CsvRow({}), "\r\n");
}

}  // namespace
}  // namespace korvelin
