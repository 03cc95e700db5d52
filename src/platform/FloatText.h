// Number <-> text in the system's own notation, independent of the C and Qt
// locales: general format (shortest form with a precision, fixed or
// scientific), fixed format with a precision and decimals, and parsing,
// all with the settable decimal separator.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char DecimalSeparator();
void SetDecimalSeparator(char separator);

// General format: the value rounded to `precision` significant digits,
// trailing zeros removed; fixed notation while the integer part has at most
// `precision` digits and the value is not below 0.00001, else scientific
// ("1.5E-6", "2E20"). NaN, INF and -INF for the special values.
std::string FormatGeneral(long double x, int precision = 15);

// Fixed format: at most `precision` significant digits, shown with exactly
// `decimals` digits after the separator; an integer part wider than
// `precision` falls back to the general format.
std::string FormatFixed(long double x, int precision, int decimals);

// The text of a single-precision value as the user interface shows it:
// general format with 7 significant digits.
std::string FloatToText(float x);
std::string FloatToText(double x);

// Parses an optional sign, digits with the decimal separator and an optional
// exponent ("E"/"e", sign, digits). Leading and trailing blanks are accepted
// when allowBlanks. False for anything else; value is then unchanged.
bool ParseFloat(std::string_view text, long double& value, bool allowBlanks = false);
// True for a text that is not a number yet but can still become one by
// typing on: "", a lone sign or separator ("-", "+", ".", "-."), or a mantissa
// whose exponent is still open ("1e", "1.5e-"). An edit that holds such a
// text is one the user is still typing into: it is passed over, not refused.
bool IsUnfinishedFloat(std::string_view text);
// The same for integer syntax: "" or a lone sign.
bool IsUnfinishedInteger(std::string_view text);
// An optional sign and decimal digits within the 32-bit range.
bool ParseInteger(std::string_view text, std::int32_t& value, bool allowBlanks = false);

} // namespace platform
