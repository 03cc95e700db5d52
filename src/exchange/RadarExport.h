// The radar and instrument writers of the export: GSSI RADAN (16 or 32 bit
// scans of a power-of-two length), PulseEKKO (".HD" text and ".DT1" data),
// MALA ".RD3" with its ".RAD" text in the RD3 and borehole variants, NWF,
// GEOTEL and the headerless 32-bit float file. All run in the binary frame.
#pragma once
#include "exchange/BinaryExportFrame.h"

#include <string>

// The 16-bit RADAN sample of a word: offset binary.
std::uint16_t RadanWord(std::int16_t word);
// The GEOTEL byte of a word: word / 16 toward zero, + 128, held to 0..255.
std::uint8_t GeotelByte(std::int16_t word);

// The text side files as they are written.
std::string PulseEkkoHeaderText();
std::string MalaRd3HeaderText();
std::string RamacBoreholeHeaderText();

// True for the format names of this unit.
bool IsRadarExportFormat(const std::string& formatName);
// Whether the data scaling of the dialog applies to formatName.
bool RadarFormatScalesData(const std::string& formatName);
// Writes input to output in formatName; secondFile is the ".HD" or ".RAD"
// text of the formats that have one.
bool ExportRadarFormat(const std::string& formatName, const std::string& input, const std::string& output,
                       const std::string& secondFile, float dataScaling, const TExportHooks& hooks);
