/*
 * Converts typed text to numbers and numbers to short fixed-point text. The float conversions
 * first pass over the texts that count as no number, then share one parser, which gets the largest
 * finite value of the target type as its limit. A failure throws before the target is assigned, so
 * the caller's variable keeps its old value.
 */
#include "base/NumberText.h"

#include "platform/FloatText.h"

#include <cfloat>
#include <cmath>

namespace {

[[noreturn]] void ThrowNotFloat(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid floating point value");
}

// The parsed value of a text that is a number; throws for anything else.
long double ParseOrThrow(const std::string& text, long double limit) {
  long double v = 0;
  // NaN needs the finite test, because its comparison with the limit is false.
  if (!platform::ParseFloat(text, v, false) || !std::isfinite(v) || std::fabs(v) > limit) ThrowNotFloat(text);
  return v;
}

} // namespace

bool IsNoNumberText(const std::string& text) {
  return text.empty() || text == "-" || text == "." || text == ",";
}

long double TextToExtended(const std::string& text) {
  if (IsNoNumberText(text)) return 0;
  return ParseOrThrow(text, LDBL_MAX);
}

void TextToSingle(const std::string& text, float& value) {
  if (IsNoNumberText(text)) return;
  // For example, 1e39 exceeds FLT_MAX (about 3.4e38) and throws before the narrowing cast.
  value = static_cast<float>(ParseOrThrow(text, FLT_MAX));
}

void TextToDouble(const std::string& text, double& value) {
  if (IsNoNumberText(text)) return;
  value = static_cast<double>(ParseOrThrow(text, DBL_MAX));
}

void TextToInteger(const std::string& text, std::int32_t& value) {
  if (IsNoNumberText(text)) return;
  std::int32_t v = 0;
  if (!platform::ParseInteger(text, v, false))
    throw EConvertError("'" + text + "' is not a valid integer value");
  value = v;
}

// Large values keep one decimal and more significant digits, smaller ones
// show more decimals; every bound is strict.
void FormatFloatByMagnitude(std::string& text, float x) {
  float m = std::fabs(x);
  // Exactly 1000 gets two decimals, 1000.5 one; NaN fails every comparison and reaches the last
  // branch.
  if (m > 100000)
    text = platform::FormatFixed(x, 10, 1);
  else if (m > 1000)
    text = platform::FormatFixed(x, 7, 1);
  else if (m > 100)
    text = platform::FormatFixed(x, 7, 2);
  else if (m > 10)
    text = platform::FormatFixed(x, 7, 3);
  else
    text = platform::FormatFixed(x, 7, 5);
}

void FormatFloatShort(std::string& text, float x) {
  float m = std::fabs(x);
  // Without a bound at 100, 500 keeps three decimals here but two in FormatFloatByMagnitude.
  if (m > 1000)
    text = platform::FormatFixed(x, 7, 1);
  else if (m > 10)
    text = platform::FormatFixed(x, 7, 3);
  else
    text = platform::FormatFixed(x, 7, 5);
}
