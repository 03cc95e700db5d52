// Reader of KGS seismic files for the import format "KGS" (code 27): traces
// of a 240-byte header of 120 16-bit values followed by 32-bit samples,
// IEEE floats when the header's word at bytes 118-119 is 21930 (hexadecimal
// 55AA), 32-bit integers otherwise.
#pragma once
#include "exchange/ImportConversion.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

inline constexpr std::int32_t kKgsFloatMark = 21930;

// One trace at the current position (mode has no effect); with headerOnly
// only the header-level values. Read, End at the end of the file, Truncated
// when the file ends inside the trace.
TImportTraceResult ReadKgsTrace(platform::TBinaryFile& file, int mode, bool headerOnly);

// The header phase on ConversionRun.InputFile: the first trace header, the
// file left at byte 0. failed (message shown) when the file holds no whole
// trace.
void ReadKgsHeaders(const std::string& inputFileName, bool& failed);

void RegisterKgsImportReader();
