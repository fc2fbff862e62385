#pragma once
#include <stdexcept>
#include <string>

namespace korvelin {

// An input/output failure on a file: carries the platform's message or the
// reader's own text ("Invalid numeric input"). Handlers at the UI boundary
// show it in a message box; korvelin-batch prints it and exits non-zero.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvelin
