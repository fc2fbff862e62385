#pragma once
// Number texts of the files and fields. Everything here formats with '.' and
// then puts the separator in force in its place; nothing uses the C locale,
// which follows the user's desktop inside a Qt program.
#include <optional>
#include <string>
#include <string_view>

namespace korvelin {

// The decimal separator in force: one process-wide character ('.' or ','),
// the system's at start-up. The run control switches it back to the
// start-up separator before each run.
char DecimalSeparator();
void SetDecimalSeparator(char separator);
// The other one of '.' and ',': ',' becomes '.', anything else becomes ','.
char OtherSeparator(char separator);

// Pascal Str(X:W:D): '.' always, correctly rounded to D decimals from the
// binary value (D = 0: a whole number, no point), right-aligned in W,
// widened when it does not fit. Negative zero is written as zero.
std::string FormatFixed(double x, int width, int decimals);
// The input file's field: Str(X:W:D) where those decimals give x back;
// otherwise the decimals x needs (the shortest fixed text that reads back
// as x), right-aligned in W or wider. A value is kept as it was given, and
// a value that fits its field's decimals is written as Str(X:W:D) alone.
std::string FormatFixedKept(double x, int width, int decimals);
// Pascal Str(N:W) for integers; width 0 gives the number as it stands.
std::string FormatInt(long long n, int width = 0);

// The 10-character value field of the result and frequency files:
// d.ddE+ddd (at least three exponent digits), right-aligned, with the
// separator in force (or the one given).
std::string SciField(double x);
std::string SciField(double x, char separator);
// SciField(x, separator) appended to `out`, without a string of its own
// (the result file writes some forty a block).
void AppendSciField(std::string& out, double x, char separator);
// The field of a value that does not apply.
inline constexpr std::string_view kNotApplicableField = "     -    ";

// The general number form: the shortest text of at most 15 significant
// digits, fixed notation for 0.00001 <= |x| < 1e15, otherwise "1.23E-6"
// (capital E, no plus sign, no leading zeros), separator in force.
std::string GeneralText(double x);
std::string GeneralText(double x, char separator);
// The general form with the digits that give x back: GeneralText where its
// 15 digits do, else 16 or 17. A field shows a value so, and the value it
// holds is the value shown.
std::string KeptText(double x);
std::string KeptText(double x, char separator);

// Strict number grammar: blanks trimmed, optional sign, digits with at most
// one `separator`, optional exponent (E or e, optional sign, digits).
// Refuses empty texts, nan, inf, hexadecimal floats and overflow to
// infinity; an underflow gives zero.
std::optional<double> ParseNumber(std::string_view text, char separator);
// Optional sign and digits only, within 32-bit range.
std::optional<int> ParseInteger(std::string_view text);

// Text to real with the separator in force, then with the other one; the
// separator in force is the same afterwards. Empty when both fail.
std::optional<double> StringToFloat(std::string_view text);
// The result-file reader's conversion: the separator in force first, then
// the other one, the separator in force restored either way.
std::optional<double> ValueTextToReal(std::string_view text);

// Round to the nearest integer, a half going to the even neighbour.
long long Round(double x);

}  // namespace korvelin
