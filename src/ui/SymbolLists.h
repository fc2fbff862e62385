#pragma once
// The texts of the two symbol-list windows, one string per memo line.
#include <string>
#include <vector>

namespace korvelin {

std::vector<std::string> InputSymbolLines();
std::vector<std::string> OutputSymbolLines();

// One list entry: the symbol, a tab and the description, the description
// folded at `width` characters onto lines that start with `indent` blanks.
std::vector<std::string> SymbolEntry(const std::string& symbol, const std::string& description,
                                     int indent, std::size_t width);

}  // namespace korvelin
