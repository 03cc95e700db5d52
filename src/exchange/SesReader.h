// Reader of SES seismograph files (import format code 36): a 128-byte file
// header, then one record per shot position of a 256-byte record header
// (coordinates as text, channel count, delay and window counts, divisor)
// and, per channel, 2 skipped bytes and 480 unsigned 16-bit samples. A
// record of two channels gives a trace to each of the two output profiles:
// channel 1 is delivered first, channel 2 on the next call without a read.
#pragma once
#include <cstdint>
#include <string>

inline constexpr std::int64_t kSesFileHeaderBytes = 128;
inline constexpr std::int64_t kSesRecordHeaderBytes = 256;
inline constexpr std::int32_t kSesSamples = 480;

// The bytes of one record of channels channels.
std::int64_t SesRecordBytes(std::int32_t channels);

// The values of one record header.
struct TSesRecordHeader {
  double X = 0;
  double Y = 0;
  std::int32_t Channels = 1;
  std::int32_t Delay = 0;
  std::int32_t Window = 0;
  std::uint16_t Divisor = 0;
};
// Decodes the 256 bytes of a record header; a channel byte other than 2
// reads as one channel, a text field that is no number as 0.
TSesRecordHeader DecodeSesRecordHeader(const unsigned char* bytes);
// The header globals of a record: 480 samples, start time, time range and
// time increment (a divisor of 0 counts as 2).
void ApplySesTimes(const TSesRecordHeader& record);

// The header phase on ConversionRun.InputFile, left at the first record;
// failed (message shown) when the file holds no whole record.
void ReadSesHeaders(const std::string& inputFileName, bool& failed);

void RegisterSesImportReader();
