/*
 * Scans lines with a 1-based position that the caller keeps between calls, and expands number
 * lists into a fixed array. Both token functions run on one shared scanner and differ only in
 * their separator set. The comma-field function has its own loops, as it stops on the delimiter
 * behind the field.
 */
#include "base/Tokenizers.h"

namespace {

bool IsCommaFieldDelimiter(char c) { return c == ',' || c == '\t' || c == ' '; }
bool IsTokenSeparator(char c) { return c == '\t' || c == ' ' || c == ',' || c == ';'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <typename IsSeparator>
void NextToken(const std::string& line, std::int32_t& pos, std::string& token, IsSeparator isSeparator) {
  token.clear();
  const auto n = static_cast<std::int32_t>(line.size());
  if (n == 0 || pos > n) return;
  if (pos < 1) pos = 1;
  while (pos <= n && isSeparator(line[pos - 1]))
    ++pos;
  while (pos <= n && !isSeparator(line[pos - 1]))
    token += line[pos - 1], ++pos;
  // Skipping here lets the caller see the end early: "a; b" from 1 leaves pos at 4, and a pos past
  // the line means no token is left.
  while (pos <= n && isSeparator(line[pos - 1]))
    ++pos;
}

// Reads the digit run starting at index i (0-based) modulo 65536 and moves i
// behind it; an empty run gives 0.
std::int32_t ReadDigitRun(const std::string& text, std::size_t& i) {
  std::uint32_t v = 0;
  // Masking at each digit keeps long runs from overflowing and still gives the whole number modulo
  // 65536: 65537 becomes 1.
  for (; i < text.size() && IsDigit(text[i]); ++i)
    v = (v * 10 + static_cast<std::uint32_t>(text[i] - '0')) & 0xFFFFu;
  return static_cast<std::int32_t>(v);
}

} // namespace

void ExtractNextCommaField(const std::string& line, std::string& field, std::int32_t& pos) {
  field.clear();
  const auto n = static_cast<std::int32_t>(line.size());
  if (pos < 1) pos = 1;
  while (pos <= n && IsCommaFieldDelimiter(line[pos - 1]))
    ++pos;
  while (pos <= n && !IsCommaFieldDelimiter(line[pos - 1]))
    field += line[pos - 1], ++pos;
}

void ExtractNextToken(const std::string& line, std::int32_t& pos, std::string& token) {
  NextToken(line, pos, token, IsTokenSeparator);
}

void ExtractNextTokenBySeparator(const std::string& line, std::int32_t& pos, char separator,
                                 char secondSeparator, std::string& token) {
  NextToken(line, pos, token, [&](char c) { return c == separator || c == secondSeparator; });
}

void ExtractBetweenMarks(const std::string& text, char mark, std::string& result) {
  result.clear();
  auto first = text.find(mark);
  auto last = text.rfind(mark);
  if (first == std::string::npos || first == last) return;
  result = text.substr(first + 1, last - first - 1);
}

void ParseNumberList(const std::string& text, std::int32_t& count, TNumberList& values, std::int32_t step) {
  // With a step of 0 or less the range loop would never pass its end and would fill the array.
  if (step <= 0) step = 1;
  count = 0;
  values.fill(0);
  auto add = [&](std::int64_t v) {
    if (count >= kNumberListCapacity) return false;
    values[static_cast<std::size_t>(count++)] = static_cast<std::int32_t>(v);
    return true;
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    // With two or more characters behind it, a number counts only before "," or "-": "5;67" stores
    // just 67.
    const std::int32_t start = ReadDigitRun(text, i);
    // A number that ends the text, or has only one character behind it, is
    // taken whatever that character is.
    if (i + 1 >= n) {
      add(start);
    } else if (text[i] == ',') {
      add(start);
    } else if (text[i] == '-') {
      ++i;
      // A missing end reads as 0, so "7-,9" stores only 9.
      const std::int32_t end = ReadDigitRun(text, i);
      // "7-12" with step 2 gives 7, 9, 11. The 64-bit v keeps a huge step from overflowing past
      // the end.
      for (std::int64_t v = start; end > start && v <= end; v += step)
        if (!add(v)) break;
    }
    ++i; // past the delimiter that ended the number or the range
  }
}
