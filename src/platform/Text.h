#pragma once
// Small helpers on the texts of files and command lines.
#include <string_view>

namespace korvelin {

// `s` without the characters of `blanks` at its start and its end: by
// default the spaces that pad the fixed-width fields of the model's files.
inline std::string_view Trim(std::string_view s, std::string_view blanks = " ") {
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace korvelin
