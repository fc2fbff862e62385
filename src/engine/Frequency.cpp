// Frequency distribution of the root-zone salinity: within a land type the
// salinity varies from field to field around the computed mean, the more
// widely the larger the area. Written into every result block and, laid out
// for spreadsheets, into the frequency file (.frq).
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "data/DataRules.h"
#include "engine/Engine.h"
#include "engine/StepRecord.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace korvelin {

namespace rf = result_format;

namespace {

constexpr std::array<std::string_view, 4> kResultLabels = {"  20%   ", "  40%   ", "  60%   ",
                                                            "  80%   "};

// Above this a salinity counts.
constexpr double kSalinityPresent = 0.001;

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kCrLf;
}

// A quotation mark makes a spreadsheet take the text as text.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

void AppendFrequencyField(std::string& out, double C) {
  if (std::isfinite(C)) AppendSciField(out, C, DecimalSeparator());
  else out += kNotApplicableField;
}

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
  // The four frequencies of every block come back at every step: their
  // ln(-ln p) is worked out once (the same numbers, computed once).
  static const std::array<double, 4> kLogLog = [] {
    std::array<double, 4> v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::log(-std::log(rf::kFrequencies[i]));
    return v;
  }();
  for (std::size_t i = 0; i < kLogLog.size(); ++i)
    if (p == rf::kFrequencies[i]) return b - a * kLogLog[i];
  return b - a * std::log(-std::log(p));
}

void FrequencyDistribution(TEngine& e, const InputData& in, double A, double B, double U,
                           StepRecord& record) {
  const double fractions[3] = {A, B, U};
  const double salinities[3] = {e.CrA, e.CrB, e.CrU};
  for (std::size_t land = 0; land < 3; ++land) {
    LandFrequency& f = record.Frequency[land];
    f.present = PresentInResults(fractions[land]) && salinities[land] > kSalinityPresent;
    if (!f.present) {
      f.values = {};
      continue;
    }
    for (std::size_t i = 0; i < rf::kFrequencies.size(); ++i) {
      f.values[i] = salinities[land] * FrequencyFactor(in.Area, rf::kFrequencies[i]);
      if (!std::isfinite(f.values[i])) {
        WriteWarningLine(e, " The value of " + std::string(rf::kFrequencyLands[land]) +
                                YearSeasonText(e) + " is not a finite number and is written as -.");
        EndWarning(e);
      }
    }
  }
}

void AppendFrequencyLines(const StepRecord& record, std::string& res) {
  for (std::size_t land = 0; land < 3; ++land) {
    const LandFrequency& f = record.Frequency[land];
    if (!f.present) {
      Line(res, "");
      Line(res, "");
      continue;
    }
    Line(res, "Cumulative frequency distribution of " + std::string(rf::kFrequencyLands[land]));
    for (std::size_t i = 0; i < f.values.size(); ++i) {
      res += kResultLabels[i];
      AppendFrequencyField(res, f.values[i]);
    }
    res += kCrLf;
  }
}

void AppendFrequencySection(const StepRecord& record, std::string& frq) {
  // Section head: the titles and the first heading stand once, at the head
  // of the file, with the initial state.
  const std::string& Tstep = record.Tstep;
  const int n = record.Step;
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
                  ChangeFileExt(record.RunBaseName, ".INP"));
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

  for (std::size_t land = 0; land < 3; ++land) {
    const LandFrequency& f = record.Frequency[land];
    if (!f.present) continue;
    std::string line = "- " + (" " + std::string(rf::kFrequencyLands[land]) + "    ") + "    -";
    for (double C : f.values) AppendFrequencyField(line, C);
    Line(frq, line);
  }

  Line(frq, " #");
  Line(frq, "");
}

}  // namespace korvelin
