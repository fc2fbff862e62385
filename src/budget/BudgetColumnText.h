#pragma once
// What each column of the budget CSV holds, for `korvelin-batch symbols`:
// made from the budget's own terms, so that a new term is described too.
#include <string>
#include <vector>

namespace korvelin {

struct BudgetColumnText {
  std::string name;  // as in BudgetColumns()
  std::string description;
  std::string unit;
};

// In the order of BudgetColumns().
std::vector<BudgetColumnText> BudgetColumnTexts();

}  // namespace korvelin
