#include <iostream>

#include "app/batch/Commands.h"

namespace korvelin::batch {

// Not built yet: replaced when the command is implemented.
int CmdRun(const Args&) {
  std::cerr << "korvelin-batch: the 'run' command is not available yet\n";
  return 2;
}

}  // namespace korvelin::batch
