#pragma once
// From weather records to the climate of a run: the crop evapotranspiration
// of A and B land (Kc x ET0, FAO-56 chapter 6, single crop coefficients,
// one crop or a rotation per land type), the evaporation of unirrigated
// land (a coefficient times ET0) and the rain, summed to the time steps of
// a run, in m per time step.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weather/Crops.h"
#include "weather/Weather.h"

namespace korvelin::weather {

struct Planting {
  const Crop* crop = nullptr;
  Date date{};
};

// "maize:2027-04-15,wheat:2027-11-01" (a crop sown on each date) or
// "maize:04-15" (on that day of every year from `firstYear` to
// `lastYear`); the crops from `table`, each with its coefficients. Sorted
// by date; an empty `error` when good.
std::vector<Planting> ParsePlantings(std::string_view text, const CropTable& table, int firstYear, int lastYear,
                                     std::string& error);

// One day of the forcing, as it went into the sums.
struct ForcingDay {
  Date date{};
  double et0 = 0;  // mm/day
  std::optional<double> kcA, kcB, kcU;
  double rain = 0;  // mm
};

struct ForcingStep {
  Date first{}, last{};
  double EpA = 0, EpB = 0, EpU = 0, Pp = 0;  // m per step
};

struct Forcing {
  // The day the run's first step begins (a monthly run: the first of a
  // month), and the whole steps from there.
  Date start{};
  std::vector<ForcingStep> steps;
  std::vector<ForcingDay> days;
  bool hasA = false, hasB = false, hasU = false, hasRain = false;
  std::vector<std::string> notes;
  std::string error;  // a forcing that cannot be made: why
};

struct ForcingRequest {
  std::vector<Planting> cropsA, cropsB;
  std::optional<double> kcU;    // U land, and A or B land between crops
  std::string recordsTstep;     // "Day" or "Month": what a weather record is
  std::string Tstep;            // the run's steps: "Month", "Week" or "Day"
};

Forcing MakeForcing(const std::vector<WeatherRecord>& records, const Site& site, Et0Method method,
                    const ForcingRequest& request);

}  // namespace korvelin::weather
