// What the engine does per input file before its trace loop: the file list
// reduced to one entry per base name for the formats with separate header
// and data files, the channel number taken from the line name, and the
// opening of the instrument file with its header phase.
#pragma once
#include "exchange/ImportConversion.h"

#include <cstdint>
#include <string>
#include <vector>

// Codes whose header and data are two files of one base name.
bool HasSeparateHeaderFile(std::int32_t formatCode);
// The base of a list entry: up to its first "." (a name without "." loses
// its last character).
std::string ImportBaseName(const std::string& entry);
// Keeps the last entry of every base name, in list order.
void ReduceToBaseNames(std::vector<std::string>& list, std::int32_t& count);

// Header.ChannelNumber from the digits of the line name by format.
void ChannelNumberFromLineName(const std::string& lineName, std::int32_t formatCode);

// Formats that keep the dialog's time increment.
bool KeepsDialogTimeIncrement(std::int32_t formatCode);
// Text formats (read through ConversionRun.TextInput).
bool IsTextImportFormat(std::int32_t formatCode);
// Formats with channels (2..32 from their header are separate profiles).
bool IsMultichannelFormat(std::int32_t formatCode);
// Formats whose long files are split at "max.traces/file".
bool IsSplittableFormat(std::int32_t formatCode);

// Opens the input (unless the reader does) and runs the header phase, then
// limits the sample and channel counts. failed: nothing is to be written.
void PrepareInputFile(const TImportFormatReader& reader, std::int32_t formatCode,
                      const std::string& inputFileName, bool& failed);
