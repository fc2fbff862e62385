#include "ui/SymbolLists.h"

#include "results/SymbolTable.h"

#include <sstream>
#include <utility>

namespace korvelin {

std::vector<std::string> SymbolEntry(const std::string& symbol, const std::string& description,
                                     int indent, std::size_t width) {
  // A short bracketed unit such as "(EC in dS/m)" stays on one line.
  constexpr char kTied = '\x01';
  std::string text = description;
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos || close - open > 24) continue;
    for (std::size_t i = open; i < close; ++i)
      if (text[i] == ' ') text[i] = kTied;
  }
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  for (auto& l : lines)
    for (char& c : l)
      if (c == kTied) c = ' ';
  lines.front() = symbol + "\t" + lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) lines[i] = std::string(indent, ' ') + lines[i];
  return lines;
}

std::vector<std::string> InputSymbolLines() {
  std::vector<std::string> lines{"", std::string(33, ' ') + "LIST OF SYMBOLS OF INPUT DATA", ""};
  for (const auto& [symbol, description] : InputSymbolList())
    for (auto& l : SymbolEntry(symbol, description, 14, 58)) lines.push_back(std::move(l));
  lines.push_back("");
  return lines;
}

std::vector<std::string> OutputSymbolLines() {
  std::vector<std::string> lines{std::string(15, ' ') + "LIST OF SYMBOLS OF OUTPUT DATA",
                                 std::string(15, ' ') +
                                     "(equation numbers refer to the Vandrel manual)",
                                 ""};
  for (const auto& [symbol, description] : OutputSymbolList()) {
    if (*symbol == '\0') {
      lines.push_back("");
      continue;
    }
    for (auto& l : SymbolEntry(symbol, description, 16, 74)) lines.push_back(std::move(l));
  }
  lines.push_back("");
  return lines;
}

}  // namespace korvelin
