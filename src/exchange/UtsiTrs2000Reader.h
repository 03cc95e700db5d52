// Readers of the two radar formats whose header is a file of its own beside
// the data file `<name>.DAT`: "UTSI" (code 14, a `.HDR` of length-prefixed
// text items) and "TRS2000" (code 6, a text header `.IXC`). A header that
// cannot be opened ends the import with the system's message; header values
// are checked against the sample limit and the data file's size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The header and data file of a chosen UTSI or TRS2000 file.
void UtsiFileNames(const std::string& chosenFile, std::string& headerFileName, std::string& dataFileName);
// autoMode: TRS2000 "auto mode", the header is the first *.IXC of the
// import directory (name order).
void Trs2000FileNames(const std::string& chosenFile, bool autoMode, std::string& headerFileName,
                      std::string& dataFileName);

// Reads the UTSI header bytes into the header globals (BitsPerSample,
// TimeRange, SamplesPerTrace, TimeIncrement, SRDistance, TraceIncrement,
// StartTime, the comment); samples receives the file's samples per scan.
void ReadUtsiHeaderBytes(const std::vector<unsigned char>& bytes, std::int32_t& samples);
// One length-prefixed item at position (advanced), blanks, tabs and zero
// bytes removed; false at the end of the bytes.
bool ReadUtsiItem(const std::vector<unsigned char>& bytes, std::size_t& position, std::string& item);

// The TRS2000 field scanner: the field from the 1-based position up to the
// delimiter or the end of the line; position is left after the delimiter.
void ReadTrs2000Field(const std::string& line, std::string& field, std::int32_t& position, char delimiter,
                      std::int32_t& end);
// Reads the .IXC lines into the header globals; sampleCount is the file's
// samples per trace (kept when no parameter line gives it).
void ReadTrs2000Lines(const std::vector<std::string>& lines, std::int32_t& sampleCount);

// The header phases and trace readers of codes 14 and 6 on the data file
// opened as ConversionRun.InputFile.
void ReadUtsiHeaders(const std::string& chosenFile, bool& failed);
void ReadTrs2000Headers(const std::string& chosenFile, bool& failed);
bool ReadUtsiTrace();
bool ReadTrs2000Trace();

void RegisterUtsiTrs2000ImportReaders();
