// Readers of three radar formats of fixed-layout little-endian headers
// followed by the traces: "RADSYS" (code 24, 256-byte header, 16-bit
// traces), "GEOSCANNERS_GSF" (code 45, files beginning with "gpr" or
// "gsfm", records of a 40-byte trace header and 16-bit samples, several
// channels) and "VIY" (code 46, 32-bit traces from the header's data start).
// Header fields are checked against the file size before they are used.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr std::int32_t kGsfDefaultRecordCount = 1048576;

struct TGsfReaderState {
  bool OldVariant = false;
  bool Coordinates = false; // every trace header carries x and y
  std::int32_t RecordCount = kGsfDefaultRecordCount;
  std::int64_t DataStart = 0;
  std::array<float, 32> ChannelTimeIncrement{};
  std::array<double, 32> ChannelStartTime{};
  std::array<float, 32> ChannelTimeRange{};
};
inline TGsfReaderState GsfReader;

// The header phases on ConversionRun.InputFile; failed (message shown) for
// a header cut short, no samples or a data start beyond the file.
void ReadRadsysHeader(const std::string& inputFileName, bool& failed);
void ReadGsfHeader(const std::string& inputFileName, bool& failed);
void ReadViyHeader(const std::string& inputFileName, bool& failed);

enum class TRecordRead { Read, End, Truncated };
TRecordRead ReadRadsysTrace();
TRecordRead ReadGsfTrace();
TRecordRead ReadViyTrace();

void RegisterRadsysGsfViyImportReaders();
