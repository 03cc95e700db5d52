/*
 * Filters, edits, searches and formats byte strings held in std::string. The Keep routines build a
 * separate result through KeepIf, while most of the others change their argument in place, so a
 * caller that still needs the original text must copy it first. Character tests compare plain
 * ASCII codes, independent of the locale, and no state is kept between calls.
 */
#include "base/TextRoutines.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <charconv>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Clears result before text is read, so the two must be different strings; passing the same one
// twice would yield an empty result.
template <typename Keep> void KeepIf(const std::string& text, std::string& result, Keep keep) {
  result.clear();
  for (char c : text)
    if (keep(c)) result += c;
}

template <typename Drop> void RemoveIf(std::string& text, Drop drop) {
  text.erase(std::remove_if(text.begin(), text.end(), drop), text.end());
}

} // namespace

void KeepSignedDecimalChars(const std::string& text, std::string& result) {
  KeepIf(text, result, [](char c) { return c == '-' || c == '.' || IsDigit(c); });
}

void KeepFloatChars(const std::string& text, std::string& result) {
  KeepIf(text, result,
         [](char c) { return c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || IsDigit(c); });
}

void KeepDigitChars(const std::string& text, std::string& result) { KeepIf(text, result, IsDigit); }

void KeepDigitsCommaPoint(const std::string& text, std::string& result) {
  KeepIf(text, result, [](char c) { return c == ',' || c == '.' || IsDigit(c); });
}

void RemoveBlanks(std::string& text) {
  RemoveIf(text, [](char c) { return c == ' ' || c == '\t' || c == '\0'; });
}

// Blanks go first, so they don't count towards the 20 characters kept. Unlike RemoveBlanks, tabs
// and NULs stay.
void RemoveBlanksShort(std::string& text) {
  RemoveCharacter(text, ' ');
  if (text.size() > 20) text.resize(20);
}

void RemoveCharacter(std::string& text, char ch) {
  RemoveIf(text, [ch](char c) { return c == ch; });
}

void ReplaceCharacter(std::string& text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
}

void ReplaceSeparatorsByUnderscore(std::string& text) {
  for (char& c : text)
    if (c == ',' || c == '.' || c == '/' || c == ':') c = '_';
}

void CommaToPoint(std::string& text) { ReplaceCharacter(text, ',', '.'); }

// position counts from 1: 'x' after position 1 of "abc" gives "axbc", and the text's length
// appends. Position 0 is ignored, so nothing can be put in front.
void InsertCharacterAfter(std::string& text, char ch, std::int32_t position) {
  if (position < 1 || position > static_cast<std::int32_t>(text.size())) return;
  text.insert(static_cast<std::size_t>(position), 1, ch);
}

void TrimTrailingUnderscores(std::string& text) {
  while (!text.empty() && text.back() == '_')
    text.pop_back();
}

void UpperCaseAnsi(const std::string& text, std::string& result) {
  result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

// tooLong is set but never cleared, so one flag can collect the outcome of many lines; the caller
// initialises it. An overlong line keeps its full length and still gets CR LF.
void PadLineWithCrLf(std::string& line, std::int32_t width, bool& tooLong) {
  const auto n = static_cast<std::int32_t>(line.size());
  if (n > width)
    tooLong = true;
  else
    line.append(static_cast<std::size_t>(width - n), ' ');
  line += "\r\n";
}

// Also changes text: one leading space is removed even when the answer is false, so " a" becomes
// "a". A tab counts as content.
bool IsBlankLine(std::string& text) {
  if (text.empty()) return true;
  if (text.front() == ' ') text.erase(0, 1);
  return text.find_first_not_of(' ') == std::string::npos;
}

bool ContainsBlank(const std::string& text) { return text.find(' ') != std::string::npos; }

bool TextStartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A plain substring search: a partial match that fails is retried from its
// second character, so "aab" is found in "aaab" and keys such as x=" are
// found behind a preceding "x".
bool FindTextEnd(const std::string& text, const std::string& pattern, std::int32_t& endPos) {
  endPos = 0;
  if (pattern.empty() || text.size() < pattern.size()) return false;
  auto at = text.find(pattern);
  if (at == std::string::npos) return false;
  // The 0-based index just behind the match: "aab" in "aaab" is found at 1 and gives 4.
  endPos = static_cast<std::int32_t>(at + pattern.size());
  return true;
}

// Two empty strings do not count as equal.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return !a.empty() && a.size() == b.size() && UpperCaseAnsi(a) == UpperCaseAnsi(b);
}

// The first column holds a minus or a space, so -1.5 gives "-1.50000000000000E+0000".
std::string DefaultRealText(double value) {
  char digits[64];
  const auto r =
      std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::scientific, 14);
  std::string text(digits, r.ptr);
  const auto e = text.find('e');
  // Infinity and NaN have no exponent part and return here without the sign column.
  if (e == std::string::npos) return text;
  const std::string mantissa = text.substr(0, e);
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string exp = std::to_string(std::abs(exponent));
  exp.insert(0, 4 - std::min<std::size_t>(4, exp.size()), '0');
  return (value < 0 ? "-" : " ") + mantissa + "E" + (exponent < 0 ? "-" : "+") + exp;
}
