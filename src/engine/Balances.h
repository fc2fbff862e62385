#pragma once
// The two ways the balances of a step can keep their books.
#include <string_view>

namespace korvelin {

// How the balances of a step keep their books. Specified: the arithmetic of
// the model as published, on which stored results rely. Closed: the same
// model with the places mended where it counts water or salt twice, or
// charges one exchange at two salinities, so that every step's water and
// salt books close.
enum class Balances { kSpecified, kClosed };

// "specified" or "closed", as the fronts and the output files name the mode.
const char* BalancesName(Balances balances);
// The mode of a name ("specified", "closed"); false for any other text.
bool ParseBalances(std::string_view name, Balances& balances);

}  // namespace korvelin
