// Readers of three single-file instrument formats: "INFRASENSE" (code 16: a
// 768-byte header and 768-byte scans of two radar channels of 12-bit samples
// with a distance count), "UWB-MEODAT" (code 38: self-describing records of
// float samples of two channels) and "NICOLET" (code 13: a 1084-byte header
// of fixed-width text fields and 16-bit traces with a zero level and a
// scale). Every trace starts from a zeroed buffer, and a trace the file does
// not hold whole ends the line.
#pragma once
#include "datafile/TraceRecord.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kInfrasenseSamples = 254;
inline constexpr std::int64_t kInfrasenseRecordBytes = 768;
inline constexpr std::int64_t kNicoletHeaderBytes = 1084;

struct TInfrasenseUwbNicoletState {
  // INFRASENSE: start count E, counts per distance unit F, the two time
  // ranges, the line's start and end distance and the scan flags.
  std::int32_t StartCount = 0;
  float CountsPerUnit = 0;
  float TimeRange1 = 0;
  float TimeRange2 = 0;
  double StartDistance = 0;
  double EndDistance = 0;
  bool StartFound = false;
  bool ZeroScan = false;
  // The second channel of the scan read last, written as the next trace.
  std::array<float, kInfrasenseSamples + 1> Channel2{};
  TTraceHeaderRecord ScanHeader{};
  bool Channel2Pending = false;
  // UWB-MEODAT: samples of the file's first record and the records left
  // out (channel index other than 0 or 1, out of channel order, or another
  // sample count), reported once per file.
  std::int32_t UwbSamples = 0;
  std::int32_t UwbForeignChannel = 0;
  std::int32_t UwbOutOfOrder = 0;
  std::int32_t UwbOtherLength = 0;
  bool UwbReported = false;
  // NICOLET: zero level and scale of the samples.
  float NicoletZero = 0;
  float NicoletScale = 1;
};
inline TInfrasenseUwbNicoletState InfrasenseUwbNicoletReader;

// The 12-bit channel-1 and the 16-bit channel-2 sample of one 3-byte group.
void DecodeInfrasenseGroup(const unsigned char* group, float& channel1, float& channel2);

// A number of a fixed-width text field: blanks around it ignored, the
// leading part that converts when the rest does not; 0 when none does.
double NicoletFieldReal(const std::string& field);
std::int32_t NicoletFieldInteger(const std::string& field);
// The Nicolet sample interval d (seconds) in the header's time unit.
float NicoletTimeIncrement(double d, const std::string& timeDimension, bool psNsTimeIncrement);

void RegisterInfrasenseUwbNicoletImportReaders();
