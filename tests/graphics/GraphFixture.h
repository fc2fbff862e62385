#pragma once
// A data module holding one output group, with the presence flags the group
// table would leave (a series is present when a value is above 0; the
// water level of "Dw" always is).
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/DataMod.h"
#include "graphics/DrawGraph.h"

namespace korvelin::test {

struct GroupFixture {
  TDataMod dm;
  TOutputGroup group;

  // series[k] becomes series k + 1 (first) of the group; every series must
  // have the same length.
  GroupFixture(const std::string& key, std::initializer_list<std::vector<double>> series, int first = 1) {
    group.GroupKey = key;
    dm.NS = 1;
    int i = first;
    for (const auto& s : series) {
      group.Series[i] = s;
      group.SeriesLength = std::max(group.SeriesLength, static_cast<int>(s.size()));
      ++i;
    }
    group.SeriesCount = i - 1;
    dm.Tstep = "Month";
    dm.FileName = "/tmp/run.res";
    group.GroupHeading1 = "\"Title one\" ";
    group.GroupHeading2 = "\"Title two\" ";
    group.Blocks = group.SeriesLength;
    for (int k = 1; k <= 7; ++k)
      for (double v : group.Series[k])
        if (v > 0) group.SeriesPresent[k] = true;
    if (key == "Dw") group.SeriesPresent[5] = true;
  }
};

}  // namespace korvelin::test
