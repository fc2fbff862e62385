// korvelin-batch drains: the drain factors QH1 and QH2 of a drain layout by
// Hooghoudt's equation, for given spacings or for the spacing that carries
// a design discharge at an allowed head.
#include <iostream>
#include <string>
#include <vector>

#include "app/batch/Commands.h"
#include "drainage/Hooghoudt.h"
#include "platform/Csv.h"
#include "platform/Numbers.h"
#include "sweep/Scenarios.h"

namespace korvelin::batch {

namespace {

double NumberOption(const Invocation& args, const std::string& option) {
  const auto v = ParseNumber(args.Value(option), '.');
  if (!v) args.Refuse(option + " " + args.Value(option) + ": not a number");
  return *v;
}

// "20,30,40" or "20:100:10".
std::vector<double> Spacings(const Invocation& args) {
  const std::string text = args.Value("--spacing");
  std::string why;
  std::vector<double> out;
  if (text.find(':') != std::string::npos) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
      const std::size_t colon = text.find(':', start);
      parts.push_back(text.substr(start, colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    if (parts.size() != 3) args.Refuse("--spacing " + text + ": give from:to:step or a list v1,v2,...");
    const auto values = sweep::RangeValues(parts[0], parts[1], parts[2], why);
    if (!values) args.Refuse("--spacing " + text + ": " + why);
    return *values;
  }
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma - start);
    const auto v = ParseNumber(item, '.');
    if (!v) args.Refuse("--spacing " + text + ": \"" + item + "\" is not a number");
    out.push_back(*v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

void WriteRow(const drainage::DrainFactors& f) {
  std::cout << CsvRow({ShortestNumber(f.spacing), ShortestNumber(f.equivalentDepth), ShortestNumber(f.QH1),
                       ShortestNumber(f.QH2)});
}

}  // namespace

int CmdDrains(const Invocation& args) {
  const bool design = args.Has("--discharge") || args.Has("--head");
  if (design == args.Has("--spacing"))
    args.Refuse("give either --spacing or the design question --discharge and --head");
  if (design && !(args.Has("--discharge") && args.Has("--head")))
    args.Refuse("the design question needs both --discharge and --head");
  const bool byLevel = args.Has("--impermeable-level");
  if (byLevel && args.Has("--impermeable-depth"))
    args.Refuse("give --impermeable-depth (below drain level) or --impermeable-level (below the soil surface), not both");
  if (byLevel && !args.Has("--drain-depth"))
    args.Refuse("--impermeable-level needs --drain-depth: the layer lies their difference below the drains");
  for (const char* o : {"--k-above", "--k-below", byLevel ? "--impermeable-level" : "--impermeable-depth", "--radius"})
    if (!args.Has(o)) args.Refuse(std::string("the drain layout needs ") + o);
  drainage::DrainLayout layout;
  layout.kAbove = NumberOption(args, "--k-above");
  layout.kBelow = NumberOption(args, "--k-below");
  layout.impermeableDepth = byLevel ? NumberOption(args, "--impermeable-level") - NumberOption(args, "--drain-depth")
                                    : NumberOption(args, "--impermeable-depth");
  if (byLevel && layout.impermeableDepth < 0)
    args.Refuse("--impermeable-level " + args.Value("--impermeable-level") + " lies above the drains at --drain-depth " +
                args.Value("--drain-depth"));
  layout.radius = NumberOption(args, "--radius");
  if (const std::string why = drainage::LayoutRefusal(layout); !why.empty()) args.Refuse(why);

  std::vector<drainage::DrainFactors> rows;
  if (design) {
    const double q = NumberOption(args, "--discharge"), h = NumberOption(args, "--head");
    if (args.Has("--drain-depth")) {
      const double dd = NumberOption(args, "--drain-depth");
      if (!(dd > 0)) args.Refuse("--drain-depth " + args.Value("--drain-depth") + ": the drains must lie below the surface");
      if (h > dd)
        args.Refuse("--head " + args.Value("--head") + " above drains at " + args.Value("--drain-depth") +
                    " m puts the water table above the soil surface");
    }
    std::string why;
    const auto f = drainage::DesignSpacing(q, h, layout, why);
    if (!f) args.Refuse(why);
    rows.push_back(*f);
  } else {
    if (args.Has("--drain-depth") && !(NumberOption(args, "--drain-depth") > 0))
      args.Refuse("--drain-depth " + args.Value("--drain-depth") + ": the drains must lie below the surface");
    for (double L : Spacings(args)) {
      if (const std::string why = drainage::SpacingRefusal(L, layout); !why.empty()) args.Refuse(why);
      rows.push_back(drainage::Factors(L, layout));
    }
  }
  std::cout << CsvRow({"spacing", "equivalent_depth", "QH1", "QH2"});
  for (const auto& f : rows) WriteRow(f);
  std::cout.flush();
  return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace korvelin::batch
