#pragma once
// The options et0 and forcing share: the station (--latitude, --elevation,
// --wind-height, --krs), the records' time step and the ET0 method, and the
// reading of the weather file with its problems on standard error.
#include <optional>
#include <string>
#include <vector>

#include "app/batch/CommandLine.h"
#include "weather/Weather.h"

namespace korvelin::batch {

// The station from the command line; refuses the command line (exit 2)
// for a missing or bad value.
weather::Site SiteOptions(const Invocation& args);
// --method: penman-monteith (with the missing-data procedures) or
// hargreaves.
weather::Et0Method MethodOption(const Invocation& args);
// The records of the weather file, or nothing after its problems were
// printed on standard error.
std::optional<std::vector<weather::WeatherRecord>> ReadWeatherRecords(const std::string& path,
                                                                      const std::string& Tstep);
// The option specs of the station and the method, for the command table.
std::vector<OptionSpec> SiteOptionSpecs();

}  // namespace korvelin::batch
