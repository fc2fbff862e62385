// Frequency distribution of the root-zone salinity: within a land type the
// salinity varies from field to field around the computed mean, the more
// widely the larger the area. Written into every result block and, laid out
// for spreadsheets, into the frequency file (.frq).
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace korvelin {

namespace {

// The fractions of the land of one type that do not exceed the salinities
// written, and their labels.
constexpr std::array<double, 4> kFrequencies = {0.2, 0.4, 0.6, 0.8};
constexpr std::array<std::string_view, 4> kResultLabels = {"  20%   ", "  40%   ", "  60%   ",
                                                            "  80%   "};

// Above this a land type and a salinity count.
constexpr double kPresent = 0.001;

void Line(std::ofstream& out, std::string_view text) { out << text << kCrLf; }

// A quotation mark makes a spreadsheet take the text as text.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

double FrequencyFactor(double Area, double p) {
  double b = 0.69;
  double a = 0.52;
  if (Area <= 100) {
    b = 0.84;
    a = 0.25;
  } else if (Area <= 1000) {
    b = 0.81;
    a = 0.32;
  }
  return b - a * std::log(-std::log(p));
}

void FrequencyDistribution(TEngine& e, TDataMod& dm, double A, double B, double U, int n) {
  struct Land {
    std::string_view symbol;
    double fraction;
    double Cr;
  };
  const Land lands[3] = {{"CrA", A, e.CrA}, {"CrB", B, e.CrB}, {"CrU", U, e.CrU}};

  std::ofstream& res = e.ResultOut;
  std::ofstream& frq = e.FrequencyOut;

  // Section head: the titles and the first heading stand once, at the head
  // of the file, with the initial state.
  const std::string& Tstep = dm.Tstep;
  if (n == 0) {
    Line(frq, "  FREQUENCY DISTRIBUTION OF SOIL SALINITY");
    Line(frq, "  " + Quoted("(meant for") + " spreadsheet use)");
    Line(frq, "");
    std::string unit;
    if (Tstep == "Month") unit = "MONTH:  ";
    if (Tstep == "Week") unit = " WEEK:  ";
    if (Tstep == "Day") unit = " DAY:  ";
    Line(frq, Quoted(unit + FormatInt(n, 4)) + " - " + " - " + " " + Quoted("Name of") + " " + " " +
                  Quoted("input") + " " + " " + Quoted("file:") + " " +
                  ChangeFileExt(e.RunBaseName, ".INP"));
  } else {
    std::string unit;
    if (Tstep == "Month") unit = "Month:  ";
    if (Tstep == "Week") unit = " Week:  ";
    if (Tstep == "Day") unit = " Day:  ";
    Line(frq, Quoted(unit + FormatInt(n, 4)));
  }
  Line(frq, std::string("- - - ") + "           Cumulative" + " " + Quoted("frequency of") + " " +
                Quoted("soil salinity"));
  Line(frq, std::string("-") + " Salinity   " + " -  " + "  20%   " + "    40%   " + "    60%   " +
                "    80%    ");

  for (const Land& land : lands) {
    if (!(land.fraction > kPresent && land.Cr > kPresent)) {
      Line(res, "");
      Line(res, "");
      continue;
    }
    std::array<std::string, 4> fields;
    for (std::size_t i = 0; i < kFrequencies.size(); ++i) {
      const double C = land.Cr * FrequencyFactor(dm.Area, kFrequencies[i]);
      fields[i] = ResultValueField(e, dm, std::string(land.symbol), C);
    }
    Line(res, "Cumulative frequency distribution of " + std::string(land.symbol));
    std::string values;
    for (std::size_t i = 0; i < fields.size(); ++i) values += std::string(kResultLabels[i]) + fields[i];
    Line(res, values);
    Line(frq, "- " + (" " + std::string(land.symbol) + "    ") + "    -" + fields[0] + fields[1] +
                  fields[2] + fields[3]);
  }

  Line(frq, " #");
  Line(frq, "");
}

}  // namespace korvelin
