#pragma once
// Result and frequency files grow by one block per time step. A run that
// was stopped while it wrote a block (the program killed, the machine
// switched off) leaves that block cut; every reader takes the whole blocks
// before it and says that the file ends early, and none reads a cut line
// as a value.
#include <cstddef>
#include <string>
#include <vector>

namespace korvelin {

struct WholeBlocks {
  std::size_t lines = 0;  // the lines to read: the header and the whole blocks
  int blocks = 0;         // the whole blocks (or frequency sections) among them
  bool cut = false;       // a cut last block followed them and was left out
};

// A result file: 13 header lines, then blocks that begin with an empty line
// and a step line and end with " #", six frequency lines and an empty line.
// `lastLineEnded` tells whether the file's last line had its line end.
WholeBlocks ResultFileWholeBlocks(const std::vector<std::string>& lines, bool lastLineEnded);
// A frequency file: three title lines, then sections that end with " #" and
// an empty line.
WholeBlocks FrequencyFileWholeSections(const std::vector<std::string>& lines, bool lastLineEnded);

// The 15th line is the step line of a first block.
bool LooksLikeResultFile(const std::vector<std::string>& lines);
// The first line is the frequency file's title.
bool LooksLikeFrequencyFile(const std::vector<std::string>& lines);

// What the Output page says when it shows the whole blocks of a cut file.
std::string CutResultFileMessage(const std::string& name, int blocks);
std::string CutFrequencyFileMessage(const std::string& name, int sections);

}  // namespace korvelin
