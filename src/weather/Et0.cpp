#include "weather/Et0.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvelin::weather {

namespace {
constexpr double kPi = std::numbers::pi;
// Solar constant (MJ/m2/min) and Stefan-Boltzmann constant (MJ/K4/m2/day)
// as chapter 3 gives them.
constexpr double kSolarConstant = 0.0820;
constexpr double kStefanBoltzmann = 4.903e-9;
double Kelvin4(double t) {
  const double k = t + 273.16;
  return k * k * k * k;
}
}  // namespace

double AtmosphericPressure(double z) { return 101.3 * std::pow((293.0 - 0.0065 * z) / 293.0, 5.26); }

double PsychrometricConstant(double P) { return 0.665e-3 * P; }

double SaturationVapourPressure(double T) { return 0.6108 * std::exp(17.27 * T / (T + 237.3)); }

double MeanSaturationVapourPressure(double tmax, double tmin) {
  return (SaturationVapourPressure(tmax) + SaturationVapourPressure(tmin)) / 2.0;
}

double SaturationSlope(double T) { return 4098.0 * SaturationVapourPressure(T) / ((T + 237.3) * (T + 237.3)); }

double VapourPressureFromDewPoint(double tdew) { return SaturationVapourPressure(tdew); }

double VapourPressureFromRhMaxMin(double tmax, double tmin, double rhMax, double rhMin) {
  return (SaturationVapourPressure(tmin) * rhMax / 100.0 + SaturationVapourPressure(tmax) * rhMin / 100.0) / 2.0;
}

double VapourPressureFromRhMax(double tmin, double rhMax) { return SaturationVapourPressure(tmin) * rhMax / 100.0; }

double VapourPressureFromRhMean(double tmax, double tmin, double rhMean) {
  return rhMean / 100.0 * MeanSaturationVapourPressure(tmax, tmin);
}

double InverseRelativeDistance(int J) { return 1.0 + 0.033 * std::cos(2.0 * kPi / 365.0 * J); }

double SolarDeclination(int J) { return 0.409 * std::sin(2.0 * kPi / 365.0 * J - 1.39); }

double SunsetHourAngle(double phi, double delta) {
  // Beyond the polar circles the sun does not set (or rise) on some days:
  // the argument leaves [-1, 1] there.
  const double x = std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0);
  return std::acos(x);
}

double ExtraterrestrialRadiation(double latitudeDeg, int J) {
  const double phi = latitudeDeg * kPi / 180.0, delta = SolarDeclination(J);
  const double ws = SunsetHourAngle(phi, delta);
  return 24.0 * 60.0 / kPi * kSolarConstant * InverseRelativeDistance(J) *
         (ws * std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::sin(ws));
}

double DaylightHours(double latitudeDeg, int J) {
  return 24.0 / kPi * SunsetHourAngle(latitudeDeg * kPi / 180.0, SolarDeclination(J));
}

int MidMonthDay(int month) { return static_cast<int>(30.4 * month - 15.0); }

double SolarRadiationFromSunshine(double n, double N, double Ra) {
  return N > 0 ? (0.25 + 0.50 * n / N) * Ra : 0.25 * Ra;
}

double ClearSkyRadiation(double Ra, double z) { return (0.75 + 2e-5 * z) * Ra; }

double NetShortwaveRadiation(double Rs) { return (1.0 - 0.23) * Rs; }

double NetLongwaveRadiation(double tmax, double tmin, double ea, double Rs, double Rso) {
  // Relative shortwave radiation: at most 1 (the paper's limit); under a
  // sky without sun (Rso 0, polar night) the cloudiness term of a clear
  // sky.
  const double relative = Rso > 0 ? std::min(Rs / Rso, 1.0) : 1.0;
  return kStefanBoltzmann * (Kelvin4(tmax) + Kelvin4(tmin)) / 2.0 * (0.34 - 0.14 * std::sqrt(ea)) *
         (1.35 * relative - 0.35);
}

double SolarRadiationFromTemperature(double tmax, double tmin, double Ra, double kRs) {
  return kRs * std::sqrt(std::max(tmax - tmin, 0.0)) * Ra;
}

double WindAt2m(double uz, double z) { return uz * 4.87 / std::log(67.8 * z - 5.42); }

double MonthlySoilHeatFlux(double tPrevious, double tNext) { return 0.07 * (tNext - tPrevious); }

double MonthlySoilHeatFluxFromPrevious(double tPrevious, double tMonth) { return 0.14 * (tMonth - tPrevious); }

double PenmanMonteith(double T, double Delta, double gamma, double Rn, double G, double u2, double es, double ea) {
  return (0.408 * Delta * (Rn - G) + gamma * 900.0 / (T + 273.0) * u2 * (es - ea)) /
         (Delta + gamma * (1.0 + 0.34 * u2));
}

double Hargreaves(double tmax, double tmin, double Ra) {
  const double tmean = (tmax + tmin) / 2.0;
  return 0.0023 * (tmean + 17.8) * std::sqrt(std::max(tmax - tmin, 0.0)) * 0.408 * Ra;
}

}  // namespace korvelin::weather
