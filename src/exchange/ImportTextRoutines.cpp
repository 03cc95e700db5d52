/*
 * Turns the text and packed bytes of instrument headers into lines, keys and numbers, and fills
 * the channel offset table. A header file is loaded whole and cut into lines; a line is then split
 * at its first colon and its value converted. The converting functions report success by their
 * result and change the caller's value on success alone, so a default set beforehand survives a
 * bad entry. Apart from the shared OffsetTable no state is kept between calls.
 */
#include "exchange/ImportTextRoutines.h"

#include "datafile/OffsetTable.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

} // namespace

// Empty lines are kept, so line positions stay those of the file: "a", CR LF, LF, "b" gives "a",
// "" and "b". A line end at the very end adds no further empty line.
std::vector<std::string> SplitInstrumentTextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool ReadInstrumentTextLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  platform::TBinaryFile file(path);
  if (!file.OpenRead(1)) return false;
  const std::int64_t size = file.SizeBytes();
  // The size is checked before the buffer is allocated; since lines was cleared first, a refused
  // file leaves it empty.
  if (size < 0 || size > kMaxInstrumentTextFileBytes) return false;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const bool whole = file.ReadBytes(bytes.data(), size) == size;
  file.Close();
  if (!whole) return false;
  lines = SplitInstrumentTextLines(bytes);
  return true;
}

bool ParseHeaderReal(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // std::from_chars accepts no leading "+", so it is stepped over; a lone "+" stays and fails to
  // convert.
  if (end - begin > 1 && *begin == '+') ++begin;
  double v = 0;
  const auto r = std::from_chars(begin, end, v);
  // The whole text must be used up: "12.5" passes, "12.5 m" stops at the blank and is refused.
  if (begin == end || r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseHeaderInteger(const std::string& text, std::int32_t& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (end - begin > 1 && *begin == '+') ++begin;
  std::int32_t v = 0;
  const auto r = std::from_chars(begin, end, v);
  if (begin == end || r.ec != std::errc() || r.ptr != end) return false;
  value = v;
  return true;
}

std::string ColonLineValue(const std::string& line, bool keepBlanks) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return "";
  if (keepBlanks) return line.substr(colon + 1);
  const std::size_t first = line.find_first_not_of(" \t", colon + 1);
  if (first == std::string::npos) return "";
  const std::size_t last = line.find_first_of(" \t", first);
  return line.substr(first, last == std::string::npos ? std::string::npos : last - first);
}

std::string ColonLineKey(const std::string& line) {
  const std::size_t colon = line.find(':');
  return colon == std::string::npos ? std::string() : line.substr(0, colon);
}

// The number must follow the keyword directly. With keyword "dt=", "dt=0,4ns" gives 0.4, while
// "dt= 0.4" stops at the blank with an empty number and returns false.
bool ReadNumberAfterKeyword(const std::string& text, const std::string& keyword, double& value) {
  const std::size_t at = text.find(keyword);
  if (at == std::string::npos) return false;
  std::string number;
  for (std::size_t i = at + keyword.size(); i < text.size(); ++i) {
    const char c = text[i] == ',' ? '.' : text[i];
    if (!IsNumberChar(c)) break;
    number += c;
  }
  return ParseHeaderReal(number, value);
}

void TrailingNumberAfterColon(const std::string& text, std::string& number) {
  std::size_t begin = text.size();
  while (begin > 0 && text[begin - 1] != ':' && (text[begin - 1] == ' ' || IsNumberChar(text[begin - 1])))
    --begin;
  number.clear();
  for (std::size_t i = begin; i < text.size(); ++i)
    if (text[i] != ' ') number += text[i];
}

// Month and minute straddle two bytes. For b[3] = 80 and b[2] = 177 the date is 2020-05-17: 80 / 2
// + 1980, 177 / 32 and 177 modulo 32. Seconds are stored halved, so they come out even.
std::string FormatDosDateTime(const unsigned char* b) {
  const int year = (b[3] >> 1) + 1980;
  const int month = (b[3] & 1) * 8 + (b[2] >> 5);
  const int day = b[2] & 31;
  const int hour = b[1] >> 3;
  const int minute = (b[1] & 7) * 8 + (b[0] >> 5);
  const int second = (b[0] & 31) * 2;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

bool WriteArrayOffsetFile(std::int32_t count, std::span<const float> yOffsets,
                          std::span<const float> xOffsets) {
  // The shortest of the three limits wins, so neither span is read past its end: count 40 with 24
  // offsets in both writes 24 channels.
  const std::size_t n = std::min<std::size_t>(
      {static_cast<std::size_t>(std::clamp(count, 0, 32)), yOffsets.size(), xOffsets.size()});
  for (std::size_t c = 0; c < n; ++c) {
    OffsetTable.CorrectOffsetColumn2[c + 1] = yOffsets[c];
    OffsetTable.CorrectOffsetColumn3[c + 1] = xOffsets[c];
  }
  bool failed = false;
  WriteCorrectOffsetFile(failed, static_cast<std::int32_t>(n));
  return !failed;
}
