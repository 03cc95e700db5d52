// Cutting lines of text into fields and tokens, and number lists such as
// "1,3,7-12" into numbers. Positions are 1-based, as everywhere in the
// system's text handling.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// field := the next run of characters that are not ",", tab or blank,
// starting at pos after skipping such delimiters; pos is left on the
// delimiter behind the field (or one past the end of the line).
void ExtractNextCommaField(const std::string& line, std::string& field, std::int32_t& pos);

// token := the next run of characters that are not tab, blank, "," or ";";
// the separators after it are skipped as well, so pos ends on the first
// character of the following token (or past the end). An empty line or a
// pos beyond the line gives an empty token and leaves pos.
void ExtractNextToken(const std::string& line, std::int32_t& pos, std::string& token);
// The same with the separator set {separator, secondSeparator}.
void ExtractNextTokenBySeparator(const std::string& line, std::int32_t& pos, char separator,
                                 char secondSeparator, std::string& token);

// The characters strictly between the first and the last mark ("" when the
// mark occurs fewer than two times); used for names in quotes.
void ExtractBetweenMarks(const std::string& text, char mark, std::string& result);

inline constexpr int kNumberListCapacity = 5000;
using TNumberList = std::array<std::int32_t, kNumberListCapacity>;

// Trace or file selections: "1,3,7-12" gives 1, 3, 7 .. 12; a range adds
// every step-th value from its start and only when its end is larger than
// its start. Each number is taken modulo 65536. count := number of values
// stored (at most 5000); the other entries are 0.
void ParseNumberList(const std::string& text, std::int32_t& count, TNumberList& values, std::int32_t step);
