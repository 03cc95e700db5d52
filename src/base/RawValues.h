// Raw binary values of instrument and exchange files: 16- and 32-bit integers
// in either byte order, the 32-bit IBM System/360 floating-point format of
// SEG-Y style files, and the byte-reversed, doubled IEEE single of one import
// format.
//
// The swap flag belongs to the caller's import or export option: true means
// the file is big-endian (most significant byte first), false that it is in
// the machine's little-endian order.
//
// The file routines work on untyped files opened with record size 1 and check
// nothing themselves: a short read or a failed write leaves the file's pending
// I/O result set for the caller to test, like every file primitive. A short
// read leaves the value as it was.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>

// Pending I/O result of a read past the end of the file.
inline constexpr int kReadPastEndIOResult = 100;

// Byte order reversal of 16-, 32- and 64-bit values (for values read in one
// block and exchanged afterwards).
std::uint16_t SwapBytes16(std::uint16_t v);
std::uint32_t SwapBytes32(std::uint32_t v);
std::uint64_t SwapBytes64(std::uint64_t v);

void ReadLongSwapped(std::int32_t& value, platform::TBinaryFile& file, bool swap);
void ReadLongSwappedDirect(std::int32_t& value, platform::TBinaryFile& file, bool swap);
void ReadWordSwapped(std::int16_t& value, platform::TBinaryFile& file, bool swap);
void ReadWordSwappedDirect(std::uint16_t& value, platform::TBinaryFile& file, bool swap);
void WriteLongSwapped(std::int32_t value, platform::TBinaryFile& file, bool swap);
void WriteWordSwapped(std::int16_t value, platform::TBinaryFile& file, bool swap);

// value := (the 4 bytes in file order taken as a big-endian IEEE single) / 2.
void ConvertSwappedFloat(float& value, const unsigned char* bytes);
float ConvertSwappedFloat(const unsigned char* bytes);
// bytes := the IEEE single of 2 * x, most significant byte first.
void EncodeSwappedFloat(unsigned char* bytes, float x);

// IBM System/360 single (4 bytes in file order) to double. The power of 16 is
// formed as exp(exponent * ln16) with the caller's ln16 (ln 16), so results
// carry the rounding of the exponential.
void IbmFloatToDouble(double& result, const unsigned char* bytes, double ln16);
double IbmFloatToDouble(const unsigned char* bytes, double ln16);
// The 4 IBM bytes WriteIbmFloat writes for x.
void EncodeIbmFloat(unsigned char* bytes, double x);
// Writes x as 4 IBM System/360 bytes.
void WriteIbmFloat(platform::TBinaryFile& file, double x);
