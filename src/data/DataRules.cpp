#include "data/DataRules.h"

#include "data/InputSymbols.h"

namespace korvelin {

void SetNotApplicable(InputData& dm) {
  // The scopes hang on A, B, Gw, Gi and Kd, none of which is ever stored
  // as -1 here: the order of the inputs does not matter.
  for (const InputSymbol& input : InputSymbols())
    if (input.minusOneWhenNotApplicable && !Applies(dm, input)) SetInputValue(dm, input, -1);
}

}  // namespace korvelin
