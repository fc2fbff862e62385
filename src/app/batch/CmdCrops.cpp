// korvelin-batch crops [--crops FILE]: the crop table as CSV: the FAO-56
// crop coefficients and stage lengths and the salt tolerance of each crop,
// with the source of each row.
#include <iostream>

#include "app/batch/Commands.h"
#include "weather/Crops.h"

namespace korvelin::batch {

std::optional<weather::CropTable> CropTableOption(const Invocation& args) {
  if (!args.Has("--crops")) return weather::ShippedCrops();
  weather::CropTableRead read = weather::ReadCropTableFile(args.Value("--crops"));
  if (read.problems.empty()) return std::move(read.table);
  for (const weather::WeatherProblem& p : read.problems) std::cerr << p.Text() << '\n';
  return std::nullopt;
}

std::optional<sweep::SaltTolerance> CropToleranceOption(const Invocation& args, const std::string& option,
                                                        const weather::CropTable& table) {
  if (!args.Has(option)) return std::nullopt;
  const weather::Crop* crop = table.Find(args.Value(option));
  if (!crop) args.Refuse(option + " " + args.Value(option) + ": no such crop in the crop table (" + table.Names() + ")");
  return sweep::SaltTolerance{crop->name, *crop->threshold, *crop->slope};
}

int CmdCrops(const Invocation& args) {
  const auto table = CropTableOption(args);
  if (!table) return exit_code::kUsageOrFile;
  std::cout << weather::CropTableCsv(*table);
  std::cout.flush();
  return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
}

}  // namespace korvelin::batch
