#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Files.h"
#include "platform/Numbers.h"

using namespace korvelin;

namespace {

struct SeparatorGuard {
  char saved = DecimalSeparator();
  ~SeparatorGuard() { SetDecimalSeparator(saved); }
};

TEST(FormatFixed, PascalWidthAndDecimals) {
  struct Case { double x; int w, d; const char* want; };
  const Case cases[] = {
      {100, 8, 1, "   100.0"},   {0.5, 8, 2, "    0.50"},    {0.2, 8, 3, "   0.200"},
      {0, 8, 5, " 0.00000"},     {-0.1, 8, 5, "-0.10000"},   {10, 8, 5, "10.00000"},
      {1.2, 9, 5, "  1.20000"},  {-1, 5, 0, "   -1"},       {2.5, 5, 0, "    2"},
      {3.5, 5, 0, "    4"},      {2.675, 0, 2, "2.67"},      {-0.0, 8, 2, "    0.00"},
      {-0.001, 6, 2, " -0.00"},  {123456.789, 4, 2, "123456.79"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.x, c.w, c.d), c.want) << c.x << ":" << c.w << ":" << c.d;
  }
  // 1e100 is exactly 10000000000000000159028911097599180468360808563945281389781327557747838772170381060813469985856815104.
  EXPECT_EQ(FormatFixed(1e100, 3, 0).size(), 101u);
  EXPECT_EQ(FormatFixed(1e-100, 10, 3), "     0.000");
  EXPECT_EQ(FormatInt(12), "12");
  EXPECT_EQ(FormatInt(1, 8), "       1");
  EXPECT_EQ(FormatInt(-1, 4), "  -1");
}

TEST(SciField, TenCharactersThreeDigits) {
  struct Case { double x; const char* want; };
  const Case cases[] = {
      {0.5, " 5.00E-001"},     {-0.0123, "-1.23E-002"}, {0, " 0.00E+000"},
      {-0.0, " 0.00E+000"},    {1234, " 1.23E+003"},    {9.9951, " 1.00E+001"},
      {9.995, " 9.99E+000"},   {1e100, " 1.00E+100"},   {1e-100, " 1.00E-100"},
      {-2.5e-300, "-2.50E-300"}, {0.0125, " 1.25E-002"}, {1, " 1.00E+000"},
  };
  for (const auto& c : cases) EXPECT_EQ(SciField(c.x, '.'), c.want) << c.x;
  EXPECT_EQ(SciField(0.5, ','), " 5,00E-001");
  SeparatorGuard g;
  SetDecimalSeparator(',');
  EXPECT_EQ(SciField(-0.0123), "-1,23E-002");
  EXPECT_EQ(kNotApplicableField.size(), 10u);
}

TEST(GeneralText, ShortestOfAtMost15Digits) {
  struct Case { double x; const char* want; };
  const Case cases[] = {
      {0.5, "0.5"},           {12.3, "12.3"},          {0.000123, "0.000123"},
      {123000, "123000"},     {2.35e-6, "2.35E-6"},    {0.00001, "0.00001"},
      {0.1 + 0.2, "0.3"},     {-0.25, "-0.25"},        {0, "0"},
      {-0.0, "0"},            {1e15, "1E15"},          {999999999999999, "999999999999999"},
      {1e100, "1E100"},       {1e-100, "1E-100"},      {1.0 / 3, "0.333333333333333"},
      {100, "100"},           {0.002, "0.002"},        {-1, "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(GeneralText(c.x, '.'), c.want) << c.x;
  EXPECT_EQ(GeneralText(0.5, ','), "0,5");
}

TEST(ParseNumber, GrammarAndRefusals) {
  EXPECT_EQ(ParseNumber(" 0.5 ", '.'), 0.5);
  EXPECT_EQ(ParseNumber("-1", '.'), -1);
  EXPECT_EQ(ParseNumber("+2.", '.'), 2);
  EXPECT_EQ(ParseNumber(".25", '.'), 0.25);
  EXPECT_EQ(ParseNumber("5.00E-001", '.'), 0.5);
  EXPECT_EQ(ParseNumber("1e3", '.'), 1000);
  EXPECT_EQ(ParseNumber("1e-400", '.'), 0.0);
  EXPECT_EQ(ParseNumber("0,5", ','), 0.5);
  for (const char* bad : {"", "  ", "nan", "inf", "-inf", "0x1p3", "1e400", "0,5", "1.2.3", "1e",
                          "e5", "-", ".", "1 2", "1.5x"})
    EXPECT_FALSE(ParseNumber(bad, '.').has_value()) << bad;
  EXPECT_FALSE(ParseNumber("0.5", ',').has_value());
  EXPECT_EQ(ParseInteger(" 12 "), 12);
  EXPECT_EQ(ParseInteger("-1"), -1);
  EXPECT_FALSE(ParseInteger("1.0").has_value());
  EXPECT_FALSE(ParseInteger("99999999999").has_value());
}

TEST(StringToFloat, EitherSeparatorAndRestored) {
  SeparatorGuard g;
  for (char inForce : {'.', ','}) {
    SetDecimalSeparator(inForce);
    EXPECT_EQ(StringToFloat("0.5"), 0.5);
    EXPECT_EQ(StringToFloat("0,5"), 0.5);
    EXPECT_FALSE(StringToFloat("abc").has_value());
    EXPECT_EQ(DecimalSeparator(), inForce);
    EXPECT_EQ(ValueTextToReal("-1,23E-002"), -0.0123);
    EXPECT_EQ(ValueTextToReal("1.00E+001"), 10);
    EXPECT_EQ(DecimalSeparator(), inForce);
  }
}

TEST(Round, HalvesToEven) {
  EXPECT_EQ(Round(-0.5), 0);
  EXPECT_EQ(Round(0.5), 0);
  EXPECT_EQ(Round(1.5), 2);
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(2.51), 3);
  EXPECT_EQ(Round(-1.6), -2);
}

TEST(ChangeFileExt, LastDotOfTheFinalComponent) {
  EXPECT_EQ(ChangeFileExt("run1.inp", ".res"), "run1.res");
  EXPECT_EQ(ChangeFileExt("/home/first.last/run", ".res"), "/home/first.last/run.res");
  EXPECT_EQ(ChangeFileExt("/a/b.c/run.x.inp", ".INP"), "/a/b.c/run.x.INP");
  EXPECT_EQ(ChangeFileExt("run", ".frq"), "run.frq");
  EXPECT_EQ(ExtractFilePath("/a/b/c.inp"), "/a/b/");
  EXPECT_EQ(ExtractFileName("/a/b/c.inp"), "c.inp");
  EXPECT_EQ(ExtractFilePath("c.inp"), "");
}

}  // namespace
