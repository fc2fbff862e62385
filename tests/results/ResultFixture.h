#pragma once
#include <unistd.h>
// Small result files for the output-side tests, laid out line by line and
// character by character as the engine writes them: 13 header lines, then
// one 22-line block per step (step 0 the initial state).
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Numbers.h"

namespace korvelin::test {

// The value of a symbol at a step; nothing writes the "-" field.
using ValueOf = std::function<std::optional<double>(int step, const std::string& symbol)>;

inline std::string ValueLine(const std::vector<std::string>& symbols, int step, const ValueOf& value,
                             char separator) {
  std::string line;
  for (size_t k = 0; k < symbols.size(); ++k) {
    std::string sym = symbols[k];
    sym.resize(3, ' ');
    line += (k == 0 ? "  " : "    ") + sym + " = ";
    auto v = value(step, symbols[k]);
    line += v ? SciField(*v, separator) : std::string(kNotApplicableField);
  }
  return line;
}

// The lines of a result file of `steps` computed steps (steps + 1 blocks).
inline std::vector<std::string> ResultLines(const std::string& unit, int steps, const ValueOf& value,
                                            char separator = '.') {
  std::vector<std::string> lines = {
      " VANDREL: A predictive computation method for soil and groundwater,",
      " salinity and the watertable depth in agricultural lands using",
      " varying hydrologic conditions and watermanagement options.",
      " credit line 1", " credit line 2", " credit line 3", " credit line 4", " credit line 5",
      " credit line 6", "",
      " Name of this output (result) file: /tmp/run.RES",
      " Name of input (data) file used   : /tmp/run.INP",
      " Calculations were done by timesteps."};
  const std::string prefix = unit == "Day" ? "   DAY: " : unit == "Week" ? "   WEEK: " : "  MONTH: ";
  const std::vector<std::vector<std::string>> valueLines = {
      {"It", "Is", "IaA", "IaB"}, {"FfA", "FfB", "FfT", "Io"}, {"JsA", "JsB", "EaU"},
      {"LrA", "LrB", "LrU", "LrT"}, {"RrA", "RrB", "RrU", "RrT"}, {"Gd", "Ga", "Gb"},
      {"Gw", "Dw", "Zs"}, {"A", "B", "U"}, {"CrA", "CrB", "CrU", "Cr4"},
      {"Cxf", "Cxa", "Cxb", "Cqf"}, {"Ci", "Cd", "Cw"}};
  for (int step = 0; step <= steps; ++step) {
    lines.push_back("");
    lines.push_back(prefix + FormatInt(step, 4) + "   Name of input (data) file used:/tmp/run.INP");
    lines.push_back("  **********");
    for (const auto& symbols : valueLines) lines.push_back(ValueLine(symbols, step, value, separator));
    lines.push_back(" #");
    for (int k = 0; k < 6; ++k) lines.push_back("");
    lines.push_back("");
  }
  return lines;
}

inline void WriteLinesCrLf(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << line << "\r\n";
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder per test.
inline std::filesystem::path TempFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("korvelin_results_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace korvelin::test
