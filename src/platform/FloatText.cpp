/*
 * Turns floating-point numbers into text and checks and parses typed numbers, with one decimal
 * separator shared by both directions. The formatters leave the rounding to snprintf: Decompose
 * splits its scientific output into digits and an exponent, and FormatGeneral lays these out as
 * fixed or scientific text. ParseFloat checks the syntax itself before strtold sees a copy. The
 * IsUnfinished tests walk the same syntax but look for texts that stop too early.
 */
#include "platform/FloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

char gSeparator = '.';

// Decimal digits of |x| rounded to `precision` significant digits, and the
// exponent E such that |x| = 0.d1d2d3... * 10^E.
void Decompose(long double x, int precision, std::string& digits, int& exponent) {
  char buf[128];
  if (precision < 1) precision = 1;
  if (precision > 30) precision = 30;
  // For 1234.5 and precision 7 the buffer holds 1.234500e+03, which gives digits 12345 and
  // exponent 4. The clamp to 30 digits keeps the text well within the buffer.
  std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, std::fabs(x));
  std::string s(buf);
  auto e = s.find('e');
  std::string mant = s.substr(0, e);
  exponent = std::atoi(s.c_str() + e + 1) + 1;
  digits.clear();
  for (char c : mant)
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
}

std::string Special(long double x) {
  if (std::isnan(x)) return "NAN";
  return x > 0 ? "INF" : "-INF";
}

// Narrows the caller's view at both ends; only the space is a blank, so a tab stays and fails the
// parse.
bool SkipBlanks(std::string_view& t, bool allow) {
  if (!allow) return true;
  while (!t.empty() && t.front() == ' ')
    t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ')
    t.remove_suffix(1);
  return true;
}

} // namespace

char DecimalSeparator() { return gSeparator; }
void SetDecimalSeparator(char separator) { gSeparator = separator ? separator : '.'; }

std::string FormatGeneral(long double x, int precision) {
  if (!std::isfinite(x)) return Special(x);
  if (x == 0) return "0";
  std::string digits;
  int e;
  Decompose(x, precision, digits, e);
  std::string out = x < 0 ? "-" : "";
  // 0.00001 has e = -4 and is still fixed; 0.0000015 has e = -5 and becomes 1.5E-6. The printed
  // exponent is e - 1 because Decompose puts the point before the first digit.
  if (e > precision || e < -4) {
    out += digits[0];
    if (digits.size() > 1) out += gSeparator + digits.substr(1);
    out += "E" + std::to_string(e - 1);
    return out;
  }
  if (e <= 0) {
    out += "0";
    out += gSeparator;
    out += std::string(static_cast<std::size_t>(-e), '0') + digits;
    return out;
  }
  if (static_cast<int>(digits.size()) <= e) {
    out += digits + std::string(static_cast<std::size_t>(e) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(e)) + gSeparator +
           digits.substr(static_cast<std::size_t>(e));
  }
  return out;
}

std::string FormatFixed(long double x, int precision, int decimals) {
  if (!std::isfinite(x)) return Special(x);
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  long double ax = std::fabs(x);
  if (ax != 0) {
    std::string digits;
    int e;
    Decompose(x, precision, digits, e);
    if (e > precision) return FormatGeneral(x, precision);
    // First the significant digits, then the decimals that are shown.
    char buf[160];
    // 1234.567 with precision 5 and 3 decimals first becomes 1234.6 and then prints as 1234.600.
    std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, ax);
    ax = std::strtold(buf, nullptr);
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.*Lf", decimals, ax);
  std::string s(buf);
  // -0.004 with 2 decimals prints as 0.00, since a value that shows only zeros gets no minus sign.
  bool allZero = s.find_first_not_of("0.") == std::string::npos;
  for (char& c : s)
    if (c == '.') c = gSeparator;
  return (x < 0 && !allZero ? "-" : "") + s;
}

std::string FloatToText(float x) { return FormatGeneral(x, 7); }
std::string FloatToText(double x) { return FormatGeneral(x, 7); }

bool ParseFloat(std::string_view text, long double& value, bool allowBlanks) {
  SkipBlanks(text, allowBlanks);
  // c collects the accepted characters with '.' for the separator. Since only signs, digits, a
  // point and an exponent get in, words such as inf or hex forms never reach strtold.
  std::string c;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) c += text[i++];
  std::size_t mantDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    c += text[i++], ++mantDigits;
  if (i < text.size() && text[i] == gSeparator) {
    c += '.';
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      c += text[i++], ++mantDigits;
  }
  if (mantDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) c += text[i++];
    std::size_t expDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      c += text[i++], ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != text.size()) return false;
  value = std::strtold(c.c_str(), nullptr);
  return true;
}

bool IsUnfinishedFloat(std::string_view text) {
  // A lone comma or point is passed over whichever of them separates.
  if (text == "," || text == ".") return true;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    ++i, ++mantDigits;
  if (i < text.size() && text[i] == gSeparator) {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i, ++mantDigits;
  }
  if (i == text.size()) return mantDigits == 0;
  if (mantDigits == 0 || (text[i] != 'e' && text[i] != 'E')) return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // 1e+ ends here and is unfinished; 1e5 has a digit left and 1ex a stray letter, so both give
  // false.
  return i == text.size();
}

bool IsUnfinishedInteger(std::string_view text) {
  return text.empty() || ((text[0] == '+' || text[0] == '-') && text.size() == 1);
}

bool ParseInteger(std::string_view text, std::int32_t& value, bool allowBlanks) {
  SkipBlanks(text, allowBlanks);
  std::size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // 2147483648 passes here because -2147483648 is valid; the check after the sign refuses the
    // positive one. Stopping at once also keeps v far from overflowing, however long the text.
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

} // namespace platform
