#include "app/batch/WeatherOptions.h"

#include <iostream>

#include "platform/Numbers.h"

// The option entries leave out the fields they do not need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace korvelin::batch {

namespace {

double NumberOption(const Invocation& args, const std::string& option, double low, double high,
                    std::optional<double> fallback, const std::string& unit) {
  if (!args.Has(option)) {
    if (fallback) return *fallback;
    args.Refuse(args.Command().name + " needs " + option + " (" + unit + ")");
  }
  const std::string text = args.Value(option);
  const std::optional<double> x = ParseNumber(text, '.');
  if (!x || *x < low || *x > high)
    args.Refuse(option + " " + text + ": give a number from " + GeneralText(low, '.') + " to " +
                GeneralText(high, '.') + " (" + unit + ")");
  return *x;
}

}  // namespace

weather::Site SiteOptions(const Invocation& args) {
  weather::Site site;
  site.latitude = NumberOption(args, "--latitude", -90, 90, std::nullopt, "degrees, south negative");
  site.elevation = NumberOption(args, "--elevation", -500, 9000, std::nullopt, "m above sea level");
  // Eq. 47's logarithmic profile holds from some decimetres above the grass.
  site.windHeight = NumberOption(args, "--wind-height", 0.5, 100, 2.0, "m");
  site.kRs = NumberOption(args, "--krs", 0.1, 0.25, 0.16, "0.16 interior, 0.19 coastal");
  return site;
}

weather::Et0Method MethodOption(const Invocation& args) {
  const std::string m = args.Has("--method") ? args.Value("--method") : "penman-monteith";
  if (m == "penman-monteith") return weather::Et0Method::kPenmanMonteith;
  if (m == "hargreaves") return weather::Et0Method::kHargreaves;
  args.Refuse("--method " + m + ": give penman-monteith or hargreaves");
}

std::optional<std::vector<weather::WeatherRecord>> ReadWeatherRecords(const std::string& path,
                                                                      const std::string& Tstep) {
  weather::WeatherRead read = weather::ReadWeatherFile(path, Tstep);
  if (read.problems.empty()) return std::move(read.records);
  for (const weather::WeatherProblem& p : read.problems) std::cerr << p.Text() << '\n';
  return std::nullopt;
}

std::vector<OptionSpec> SiteOptionSpecs() {
  return {
      {"--latitude", "DEG", "the station's latitude in degrees, south negative", ""},
      {"--elevation", "M", "the station's elevation above sea level in m", ""},
      {"--wind-height", "M", "the height at which the wind is measured, in m (FAO-56 Eq. 47 brings it to 2 m)",
       "2"},
      {"--krs", "K",
       "the coefficient of Hargreaves' radiation formula for records without radiation or sunshine: 0.16 "
       "interior, 0.19 coastal",
       "0.16"},
      {"--method", "METHOD",
       "penman-monteith (FAO-56 Eq. 6, with the missing-data procedures; records of temperatures only by "
       "Hargreaves) or hargreaves (Eq. 52 for every record)",
       "penman-monteith"},
  };
}

}  // namespace korvelin::batch
