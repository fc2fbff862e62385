// korvelin-batch et0 WEATHER.csv --latitude DEG --elevation M: the grass
// reference evapotranspiration of every weather record (mm/day) as CSV
// date,et0,method; the missing-data estimates counted on standard error.
#include <iostream>

#include "app/batch/Commands.h"
#include "app/batch/WeatherOptions.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"

namespace korvelin::batch {

int CmdEt0(const Invocation& args) {
  const std::string Tstep = args.Has("--tstep") ? args.Value("--tstep") : "Day";
  if (Tstep != "Day" && Tstep != "Month") args.Refuse("--tstep " + Tstep + ": give Day or Month");
  const weather::Site site = SiteOptions(args);
  const weather::Et0Method method = MethodOption(args);
  const auto records = ReadWeatherRecords(args.Argument(0), Tstep);
  if (!records) return exit_code::kUsageOrFile;
  const weather::Et0Series series = weather::ComputeEt0(*records, site, Tstep, method);
  for (const std::string& note : series.notes) std::cerr << note << '\n';
  const std::string csv = weather::Et0Csv(series);
  const std::string out = args.Value("-o");
  if (out.empty()) {
    std::cout << csv;
    std::cout.flush();
    return std::cout ? exit_code::kDone : exit_code::kUsageOrFile;
  }
  try {
    WriteFileReplacing(out, csv);
  } catch (const FileError& e) {
    std::cerr << "korvelin-batch: " << e.what() << '\n';
    return exit_code::kUsageOrFile;
  }
  return exit_code::kDone;
}

}  // namespace korvelin::batch
