// Readers of three radar formats whose header and traces share one file:
// "OSU DZ2" (code 26: a ";"-field text header, 8-bit samples in 16-bit
// words from byte 1024), "DECOD" (code 51: a 1536-byte binary header, an
// odometer count in every trace header, interleaved channels) and "SARA DRM"
// (code 52: key=value lines in the first 50000 bytes, 32-bit samples, one
// receiver position per trace). Every trace starts from a zeroed buffer, and
// a trace the file does not hold whole ends the line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kSaraMaxPositions = 128;
inline constexpr std::int64_t kSaraHeaderBytes = 50000;

struct TOsuDecodSaraState {
  // OSU DZ2: the factor applied to the 8-bit samples.
  float OsuSampleFactor = 16;
  // DECOD: the position of the scan being read and the receiver path.
  double DecodScanPosition = 0;
  // SARA DRM: receiver x of traces 1..128 and the shot x ([1] used).
  std::array<float, kSaraMaxPositions + 1> ChannelOffsetInline{};
  std::array<float, kSaraMaxPositions + 1> ChannelOffsetCross{};
  std::int32_t SaraPositionCount = 0;
};
inline TOsuDecodSaraState OsuDecodSaraReader;

// The OSU DZ2 volt value v and time value w of header field 13 as text
// (only the characters of a number kept); empty when the field lacks them.
void SplitOsuVoltAndTime(const std::string& field13, std::string& volt, std::string& time);
// Sample factor of a volt value: 1 / (0.256 / (v * 10)); 16 when that is
// not positive.
float OsuSampleFactorOf(double volt);

// One SARA DRM header line (blanks removed, lower case) applied to the
// header globals and the position table.
void ApplySaraHeaderLine(const std::string& preparedLine, bool readCoordinates);

void RegisterOsuDecodSaraImportReaders();
