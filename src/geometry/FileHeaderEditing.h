// What the file-header editor does to a profile's parameter file beyond
// showing it: the check before saving, the comment split into the file's
// twenty-character parts, the relocation of the line by a marker, and the
// rewrite of the data file in another sample format.
#pragma once
#include <cstdint>
#include <string>

// The data-type names of the editor's list, index = DataType (0..7).
const char* DataTypeName(std::int32_t type);
// The data type of a list text; 0 when it names none of types 1..7.
std::int32_t DataTypeOfName(const std::string& text);

// The sample formats of the editor's list and their format codes.
std::int32_t DataFormatCodeOfName(const std::string& text);
const char* DataFormatName(std::int32_t code);

// False with the message shown when the header may not be saved.
bool CheckFileHeaderValues();

// HeaderComment1/2 and the twelve parts of the parameter file.
void SetHeaderComment(const std::string& line1, const std::string& line2);

// Moves the profile so that its n-th marker lies at position; false (and
// nothing changed) when the profile has no marker. n above the count takes
// the last marker.
bool RelocateByMarker(const std::string& dataFile, double position, std::int32_t n, bool commentMarkers);

// The start and end coordinates, shot position and trace increment of a
// shot profile from its trace headers (receivers along x, or along y for
// the borehole types 5 and 6), written to FourthParameterFileName; false
// with the message shown when the profile cannot be read or written.
bool UpdateFileHeaderFromTraceHeaders(const std::string& dataFile);

// Every trace of the loaded header's data file in the target format; the
// data file and its parameter file are replaced together only when the
// whole rewrite succeeded, otherwise both stay as they were (the failure is
// reported, false).
bool ChangeDataFileFormat(const std::string& dataFile, std::int32_t targetFormat);
