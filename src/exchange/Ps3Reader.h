// Reader of PS3 sediment-echosounder files of the research vessel Sonne for
// the import format "PS3-Sonne" (code 29): traces of a little-endian 240-byte
// header in the manner of a SEG-Y trace header followed by gain-ranged
// 16-bit sample words. With "ignore 0-delay traces" the traces whose delay
// count is 0 are passed over.
#pragma once
#include "exchange/ImportConversion.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

struct TPs3ReaderState {
  // The start time kept from the first file of a combined run, and from the
  // trace before.
  double KeptStartTime = 0;
};
inline TPs3ReaderState Ps3Reader;

// One gain-ranged sample word (first byte b0, second byte b1): magnitude in
// bits 0-3 of b0 and b1, sign in bit 4, gain code in bits 5-6.
double DecodePs3SampleWord(unsigned char b0, unsigned char b1);

// One trace at the current position (mode has no effect); with headerOnly
// only the header-level values. Read, End at the end of the file, Truncated
// when the file ends inside the trace.
TImportTraceResult ReadPs3Trace(platform::TBinaryFile& file, int mode, bool headerOnly);

// The header phase on ConversionRun.InputFile: the first trace (with a delay
// when 0-delay traces are passed over), the file left at byte 0. failed
// (message shown) when the file holds no such whole trace.
void ReadPs3Headers(const std::string& inputFileName, bool& failed);

void RegisterPs3ImportReader();
