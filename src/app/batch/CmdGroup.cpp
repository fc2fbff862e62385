#include <iostream>

#include "app/batch/Commands.h"

namespace korvelin::batch {

// Not built yet: replaced when the command is implemented.
int CmdGroup(const Args&) {
  std::cerr << "korvelin-batch: the 'group' command is not available yet\n";
  return 2;
}

}  // namespace korvelin::batch
