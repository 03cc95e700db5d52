// Small routines the instrument readers share: the lines of a text header
// file as the instruments end them, numbers of header texts (always written
// with "."), the keyword and trailing-number scans, the packed DOS date and
// time of a header, and the antenna offset table of multichannel arrays.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Header files larger than this are no header of the instruments read here;
// the readers refuse them instead of loading them whole.
inline constexpr std::int64_t kMaxInstrumentTextFileBytes = 16 * 1024 * 1024;

// The lines of a text file: CR and LF each end a line, a CR LF pair counts
// once; the last line needs no end. False when the file cannot be opened or
// is larger than kMaxInstrumentTextFileBytes.
bool ReadInstrumentTextLines(const std::string& path, std::vector<std::string>& lines);
std::vector<std::string> SplitInstrumentTextLines(const std::string& bytes);

// A number of a header text ("." as decimal point, an optional leading "+",
// an exponent); false for anything else, an empty text or a value that is
// not finite.
bool ParseHeaderReal(const std::string& text, double& value);
bool ParseHeaderInteger(const std::string& text, std::int32_t& value);
// The value of a "key:value" line: the text after the first ":", leading
// blanks dropped, up to the first blank after it began (all of the rest
// with keepBlanks). "" when the line has no ":".
std::string ColonLineValue(const std::string& line, bool keepBlanks = false);
// The key of such a line: the text before its first ":" ("" without one).
std::string ColonLineKey(const std::string& line);

// The number that follows the first occurrence of keyword: the characters
// among "+-.0123456789Ee" after it, "," read as "."; true when they are not
// empty and convert completely.
bool ReadNumberAfterKeyword(const std::string& text, const std::string& keyword, double& value);
// The number at the end of text: characters taken backwards while they are
// among " +-.0123456789Ee" and no ":" is met, blanks then removed (the text
// "" when there is none).
void TrailingNumberAfterColon(const std::string& text, std::string& number);

// b[0..3] of a packed DOS date and time (time in b0-b1, date in b2-b3) as
// "yyyy-mm-dd hh:mm:ss".
std::string FormatDosDateTime(const unsigned char* b);

// Rewrites CorrectOffset.txt with one line per channel 1..count (at most
// 32): channel, its y offset and its x offset (offsets[0] is channel 1).
// False (message shown) when the file cannot be written.
bool WriteArrayOffsetFile(std::int32_t count, std::span<const float> yOffsets,
                          std::span<const float> xOffsets);
