#pragma once
// The program's symbol lists, one table for every front: the desktop
// program's symbol windows show them, and korvelin-batch symbols describes
// the columns of its CSV files from them.
#include <span>
#include <string>
#include <vector>

namespace korvelin {

// One entry of a symbol list: the symbol and its description as the list
// window shows it, the unit in brackets and bounds or notes after it.
struct SymbolText {
  const char* symbol;
  const char* text;
};

// The input symbols, in the list's order.
std::span<const SymbolText> InputSymbolList();
// The output symbols, in the list's order; an entry with an empty symbol
// is an empty line of the list.
std::span<const SymbolText> OutputSymbolList();

// The entry of `symbol` in a list, or null.
const SymbolText* FindSymbol(std::span<const SymbolText> list, const std::string& symbol);

// A list text taken apart for a table: what the quantity is, with the
// notes of the list (bounds, "only with Kd = 1") but without the manual's
// equation numbers, and its unit on its own. Water amounts, which the list
// gives per month, are per time step: the program steps by months, weeks
// or days.
struct SymbolDescription {
  std::string description;
  std::string unit;
};
SymbolDescription DescribeListText(const std::string& text);

// One column of the program's CSV files.
struct CsvColumn {
  std::string symbol;       // the column's name in the files ("FfT", "CrA_20", "Dw_end")
  std::string description;
  std::string unit;
};

// Every column of the result-file export ("step", then the result table's
// columns), of the sweep table (scenario, scenarios, sweep, status, steps,
// message, <S>_end, <S>_min, <S>_mean, <S>_max) and the inputs of the input
// file that a sweep may vary, each name once.
std::vector<CsvColumn> CsvColumns();

// The symbols of the input file, in the file's order.
const std::vector<std::string>& InputFileSymbols();

// The quantities summed up per scenario in the sweep table.
const std::vector<std::string>& SweepEndSymbols();    // Dw CrA CrB CrU Cxf Cxa Cxb Cqf
const std::vector<std::string>& SweepRangeSymbols();  // Dw CrA CrB CrU

}  // namespace korvelin
