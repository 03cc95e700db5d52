// The per-channel offset table of multichannel arrays and its project file
// ASCII/CorrectOffset.txt: one line per channel, "<channel> <value2:12:6>
// <value3:12:6>". The import reads the file back into the table and the
// coordinate operation "correct for offset in profile direction" takes each
// channel's offsets from it. The file is written from the table or converted
// from an instrument's own offset file.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kMaxOffsetChannel = 128;

struct TOffsetTableGlobals {
  // Second and third column of each channel's line, channels 0..128.
  std::array<float, kMaxOffsetChannel + 1> CorrectOffsetColumn2{};
  std::array<float, kMaxOffsetChannel + 1> CorrectOffsetColumn3{};
};

inline TOffsetTableGlobals OffsetTable;

// <ProjectDirectory>/ASCII/CorrectOffset.txt (existing spellings kept).
std::string CorrectOffsetFileName();

// Writes the lines of channels 1..count (at most 128) from the table.
// failed := the file could not be written (message shown).
void WriteCorrectOffsetFile(bool& failed, std::int32_t count);

// Writes CorrectOffset.txt from an instrument offset file.
// Text form (".cfb"): one channel per line, channels numbered from 0 in line
// order, fields 3 and 4 the two values (decimal separator of the settings).
// Numeric form (".ord"): channel, first value, second value, an ignored
// integer. Each channel gives the line: channel + 1, -second, first.
// failed := the file could not be opened or written (message shown), or a
// line is not of the form (no message: the import reports it in its own
// words); CorrectOffset.txt is then left as it was.
void ConvertOffsetFileToCorrectOffset(const std::string& instrumentFile, bool textForm, bool& failed);

// The next field of line from the 1-based position: separators, blanks and
// tabs are skipped, then the field runs to the next of them; position is left
// on the character that ended it. A line whose characters 7..10 are ",,,,"
// gives an empty field and leaves position.
void ExtractNextCsvField(const std::string& line, std::string& field, std::int32_t& position, char separator);
