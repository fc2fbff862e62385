// The weather functions of the package: ET0 of a table of weather records
// and the forcing of a run made from it, through the same readers and
// computations as korvelin-batch et0 and forcing (the table crosses as the
// text of a weather file, so that its checks and messages are the batch's).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "weather/Crops.h"
#include "weather/Forcing.h"
#include "weather/Weather.h"

namespace py = pybind11;
using namespace korvelin;

namespace {

std::vector<std::string> Texts(const std::vector<weather::WeatherProblem>& problems) {
  std::vector<std::string> lines;
  for (const weather::WeatherProblem& p : problems) lines.push_back(p.Text());
  return lines;
}

weather::Et0Method Method(const std::string& name, std::vector<std::string>& problems) {
  if (name == "hargreaves") return weather::Et0Method::kHargreaves;
  if (name != "penman-monteith") problems.push_back("method=" + name + ": give 'penman-monteith' or 'hargreaves'");
  return weather::Et0Method::kPenmanMonteith;
}

}  // namespace

void DefineWeather(py::module_& m) {
  // (problems, dates, et0, methods, notes)
  m.def("weather_et0", [](const std::string& text, double latitude, double elevation, double windHeight, double kRs,
                          const std::string& method, const std::string& tstep) {
    weather::WeatherRead read = weather::ParseWeather(text, "weather", tstep);
    std::vector<std::string> problems = Texts(read.problems);
    const weather::Et0Method how = Method(method, problems);
    std::vector<std::string> dates, methods, notes;
    std::vector<double> et0;
    if (problems.empty()) {
      const weather::Et0Series s =
          weather::ComputeEt0(read.records, weather::Site{latitude, elevation, windHeight, kRs}, tstep, how);
      for (const weather::Et0Terms& t : s.rows) {
        dates.push_back(IsoDate(t.date));
        et0.push_back(t.et0);
        methods.emplace_back(weather::MethodName(t.hargreaves));
      }
      notes = s.notes;
    }
    return std::make_tuple(problems, dates, et0, methods, notes);
  });
  // (problems, start, step dates, {symbol: values}, notes)
  m.def("weather_forcing", [](const std::string& text, double latitude, double elevation, double windHeight, double kRs,
                              const std::string& method, const std::string& records, const std::string& tstep,
                              const std::string& cropA, const std::string& cropB, std::optional<double> kcU,
                              std::optional<std::string> cropsText) {
    std::vector<std::string> problems, dates, notes;
    std::vector<std::pair<std::string, std::vector<double>>> columns;
    std::string start;
    weather::CropTable table = weather::ShippedCrops();
    if (cropsText) {
      weather::CropTableRead crops = weather::ParseCropTable(*cropsText, "crops");
      problems = Texts(crops.problems);
      table = std::move(crops.table);
    }
    weather::WeatherRead read = weather::ParseWeather(text, "weather", records);
    for (const std::string& p : Texts(read.problems)) problems.push_back(p);
    const weather::Et0Method how = Method(method, problems);
    if (!problems.empty() || read.records.empty()) return std::make_tuple(problems, start, dates, columns, notes);
    weather::ForcingRequest request;
    request.recordsTstep = records;
    request.Tstep = tstep;
    request.kcU = kcU;
    const int first = static_cast<int>(read.records.front().date.year());
    const int last = static_cast<int>(read.records.back().date.year());
    for (const auto& [given, name, plantings] :
         {std::tuple{&cropA, "crop_a", &request.cropsA}, std::tuple{&cropB, "crop_b", &request.cropsB}}) {
      if (given->empty()) continue;
      std::string error;
      *plantings = weather::ParsePlantings(*given, table, first, last, error);
      if (!error.empty()) problems.push_back(std::string(name) + "=" + *given + ": " + error);
    }
    if (!problems.empty()) return std::make_tuple(problems, start, dates, columns, notes);
    const weather::Forcing f =
        weather::MakeForcing(read.records, weather::Site{latitude, elevation, windHeight, kRs}, how, request);
    notes = f.notes;
    if (!f.error.empty()) {
      problems.push_back(f.error);
      return std::make_tuple(problems, start, dates, columns, notes);
    }
    start = IsoDate(f.start);
    std::vector<double> pp, a, b, u;
    for (const weather::ForcingStep& s : f.steps) {
      dates.push_back(IsoDate(s.last));
      pp.push_back(s.Pp);
      a.push_back(s.EpA);
      b.push_back(s.EpB);
      u.push_back(s.EpU);
    }
    if (f.hasRain) columns.emplace_back("Pp", pp);
    if (f.hasA) columns.emplace_back("EpA", a);
    if (f.hasB) columns.emplace_back("EpB", b);
    if (f.hasU) columns.emplace_back("EpU", u);
    return std::make_tuple(problems, start, dates, columns, notes);
  });
  // Maas and Hoffman's relative yield (%) and FAO-29's leaching requirement
  // of each value (NaN stays NaN).
  m.def("relative_yield", [](double threshold, double slope, std::vector<double> ece) {
    for (double& x : ece)
      if (x == x) x = weather::RelativeYield(threshold, slope, x);
    return ece;
  });
  m.def("leaching_requirement", [](double threshold, std::vector<double> ecw) {
    for (double& x : ecw)
      if (x == x) x = weather::LeachingRequirement(x, threshold);
    return ecw;
  });
  // The shipped crop table's text.
  m.def("crops_csv", [] { return std::string(weather::ShippedCropsCsv()); });
}
