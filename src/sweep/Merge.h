#pragma once
// Joining the tables of the shards of one sweep into the table the sweep
// gives unsharded.
#include <string>
#include <vector>

namespace korvelin::sweep {

struct TablePart {
  std::string name;  // for the messages
  std::string text;
};

// The merged table's text into `merged`, or the reason it cannot be made:
// parts of different sweeps (headers or the sweep column differ), a
// different total of scenarios, a scenario missing or given twice, a part
// that is no sweep table.
std::string MergeTables(const std::vector<TablePart>& parts, std::string& merged);

}  // namespace korvelin::sweep
