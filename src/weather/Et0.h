#pragma once
// Reference evapotranspiration of the grass reference surface by the FAO
// Penman-Monteith method (Allen, Pereira, Raes and Smith 1998, FAO
// Irrigation and Drainage Paper 56, chapters 2 to 4), every term of its
// chapter 3 as a function of its own, and Hargreaves' temperature method
// for records that hold temperatures only. Units are the paper's: degrees
// Celsius, kPa, MJ per m2 per day, m/s, hours, mm per day.
//
// No Qt and nothing of the model: the weather folder builds on the
// platform's CSV and dates only.
namespace korvelin::weather {

// Eq. 7: atmospheric pressure (kPa) at elevation z (m).
double AtmosphericPressure(double z);
// Eq. 8: psychrometric constant (kPa/degC) at pressure P (kPa).
double PsychrometricConstant(double P);
// Eq. 11: saturation vapour pressure e0(T) (kPa).
double SaturationVapourPressure(double T);
// Eq. 12: mean saturation vapour pressure es from the pressures at Tmax and
// Tmin (not at their mean).
double MeanSaturationVapourPressure(double tmax, double tmin);
// Eq. 13: slope of the saturation vapour pressure curve (kPa/degC) at T.
double SaturationSlope(double T);
// Actual vapour pressure ea (kPa): Eq. 14 from the dew point, Eq. 17 from
// RHmax and RHmin, Eq. 18 from RHmax alone, Eq. 19 from RHmean (percent).
double VapourPressureFromDewPoint(double tdew);
double VapourPressureFromRhMaxMin(double tmax, double tmin, double rhMax, double rhMin);
double VapourPressureFromRhMax(double tmin, double rhMax);
double VapourPressureFromRhMean(double tmax, double tmin, double rhMean);

// Eq. 23: inverse relative distance Earth-Sun on day of the year J.
double InverseRelativeDistance(int J);
// Eq. 24: solar declination (rad).
double SolarDeclination(int J);
// Eq. 25: sunset hour angle (rad) at latitude phi (rad); 0 in polar night
// and pi in polar day.
double SunsetHourAngle(double phi, double delta);
// Eq. 21: extraterrestrial radiation Ra (MJ/m2/day) at latitude (degrees,
// south negative) on day J.
double ExtraterrestrialRadiation(double latitudeDeg, int J);
// Eq. 34: daylight hours N.
double DaylightHours(double latitudeDeg, int J);
// The day of the year in the middle of month M (1..12), the day on which a
// month's mean radiation is computed: J = INT(30.4 M - 15) (Eq. 22's
// note).
int MidMonthDay(int month);

// Eq. 35 (Angstrom, as = 0.25, bs = 0.50): solar radiation Rs from the
// sunshine hours n and the daylight hours N.
double SolarRadiationFromSunshine(double n, double N, double Ra);
// Eq. 37: clear-sky solar radiation Rso at elevation z.
double ClearSkyRadiation(double Ra, double z);
// Eq. 38: net shortwave radiation with the reference albedo 0.23.
double NetShortwaveRadiation(double Rs);
// Eq. 39: net longwave radiation; Rs/Rso is taken as at most 1.
double NetLongwaveRadiation(double tmax, double tmin, double ea, double Rs, double Rso);
// Eq. 50 (Hargreaves' radiation formula): Rs from the temperature range,
// kRs 0.16 for interior and 0.19 for coastal locations.
double SolarRadiationFromTemperature(double tmax, double tmin, double Ra, double kRs);
// Eq. 47: wind speed at 2 m from a speed measured at height z (m).
double WindAt2m(double uz, double z);
// Eq. 43: soil heat flux of a month from the mean temperatures of the
// months before and after; Eq. 44 from the month before and the month
// itself. MJ/m2/day.
double MonthlySoilHeatFlux(double tPrevious, double tNext);
double MonthlySoilHeatFluxFromPrevious(double tPrevious, double tMonth);

// Eq. 6: the FAO Penman-Monteith reference evapotranspiration (mm/day)
// from the mean temperature T = (Tmax + Tmin)/2, the slope Delta, the
// psychrometric constant, the net radiation and soil heat flux, u2, es and
// ea.
double PenmanMonteith(double T, double Delta, double gamma, double Rn, double G, double u2, double es, double ea);
// Eq. 52: Hargreaves' reference evapotranspiration (mm/day), Ra converted
// to its evaporation equivalent by 0.408 mm per MJ/m2 (Eq. 20).
double Hargreaves(double tmax, double tmin, double Ra);

}  // namespace korvelin::weather
