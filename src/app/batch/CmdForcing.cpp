// korvelin-batch forcing WEATHER.csv --latitude DEG --elevation M
// --crop-a NAME:PLANTING --tstep UNIT -o STEPS.csv: a step series of the
// climate inputs (Pp, EpA, EpB, EpU in m per time step) made from weather
// records, dated from the weather's first whole step.
#include <iostream>
#include <memory>

#include "app/batch/Commands.h"
#include "app/batch/WeatherOptions.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "run/DatedSeries.h"
#include "weather/Forcing.h"

namespace korvelin::batch {

int CmdForcing(const Invocation& args) {
  const std::string Tstep = args.Value("--tstep");
  if (!args.Has("--tstep")) args.Refuse("forcing needs --tstep Month, Week or Day, the time step of the run");
  if (Tstep != "Month" && Tstep != "Week" && Tstep != "Day") args.Refuse("--tstep " + Tstep + ": give Month, Week or Day");
  if (args.Value("-o").empty()) args.Refuse("forcing needs -o STEPS.csv, the step series to write");
  const std::string recordsTstep = args.Has("--records") ? args.Value("--records") : "Day";
  if (recordsTstep != "Day" && recordsTstep != "Month") args.Refuse("--records " + recordsTstep + ": give Day or Month");
  if (!args.Has("--crop-a") && !args.Has("--crop-b") && !args.Has("--kc-u"))
    args.Refuse("forcing needs --crop-a, --crop-b or --kc-u: the land whose evapotranspiration to make");
  const weather::Site site = SiteOptions(args);
  const weather::Et0Method method = MethodOption(args);
  weather::ForcingRequest request;
  request.Tstep = Tstep;
  request.recordsTstep = recordsTstep;
  if (args.Has("--kc-u")) {
    const std::optional<double> k = ParseNumber(args.Value("--kc-u"), '.');
    if (!k || *k < 0 || *k > 2) args.Refuse("--kc-u " + args.Value("--kc-u") + ": give a coefficient from 0 to 2");
    request.kcU = *k;
  }
  const auto table = CropTableOption(args);
  if (!table) return exit_code::kUsageOrFile;
  const auto records = ReadWeatherRecords(args.Argument(0), recordsTstep);
  if (!records) return exit_code::kUsageOrFile;
  const int firstYear = static_cast<int>(records->front().date.year());
  const int lastYear = static_cast<int>(records->back().date.year());
  for (const auto& [option, plantings] : {std::pair{"--crop-a", &request.cropsA}, std::pair{"--crop-b", &request.cropsB}}) {
    if (!args.Has(option)) continue;
    std::string error;
    *plantings = weather::ParsePlantings(args.Value(option), *table, firstYear, lastYear, error);
    if (!error.empty()) args.Refuse(std::string(option) + " " + args.Value(option) + ": " + error);
  }
  const weather::Forcing forcing = weather::MakeForcing(*records, site, method, request);
  for (const std::string& note : forcing.notes) std::cerr << note << '\n';
  if (!forcing.error.empty()) {
    std::cerr << "korvelin-batch: " << args.Argument(0) << ": " << forcing.error << '\n';
    return exit_code::kUsageOrFile;
  }
  StepSeries series;
  if (forcing.hasRain) series.symbols.push_back("Pp");
  if (forcing.hasA) series.symbols.push_back("EpA");
  if (forcing.hasB) series.symbols.push_back("EpB");
  if (forcing.hasU) series.symbols.push_back("EpU");
  for (std::size_t i = 0; i < forcing.steps.size(); ++i) {
    const weather::ForcingStep& s = forcing.steps[i];
    StepSeries::Row row;
    row.step = static_cast<int>(i) + 1;
    if (forcing.hasRain) row.values.push_back(s.Pp);
    if (forcing.hasA) row.values.push_back(s.EpA);
    if (forcing.hasB) row.values.push_back(s.EpB);
    if (forcing.hasU) row.values.push_back(s.EpU);
    series.rows.push_back(row);
  }
  const std::string csv = DatedStepSeriesCsv(series, forcing.start, Tstep);
  std::cerr << "korvelin-batch: " << forcing.steps.size() << " time steps of a " << Tstep << " from "
            << IsoDate(forcing.start) << " (run them with --start " << IsoDate(forcing.start) << " and --steps "
            << forcing.steps.size() << " where they are more than Ntst)\n";
  try {
    WriteFileReplacing(args.Value("-o"), csv);
  } catch (const FileError& e) {
    std::cerr << "korvelin-batch: " << e.what() << '\n';
    return exit_code::kUsageOrFile;
  }
  return exit_code::kDone;
}

}  // namespace korvelin::batch
