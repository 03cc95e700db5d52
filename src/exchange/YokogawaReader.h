// Reader of Yokogawa digital-recorder waveforms for the import format
// "YOKOGAWA" (code 22): a text header "<name>.HDR" beside the data file
// "<name>.WVF" of 16-bit traces, with per-trace gains and offsets for the
// first 16 traces and an optional external gain behind the data. The header
// is the only source of the trace count and size, so a line without a
// readable header is refused, and a trace the file does not hold whole
// ends the line instead of repeating the one before.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kYokogawaGainTraces = 16;

struct TYokogawaReaderState {
  std::int32_t SampleCount = 0;
  std::int64_t RawOffset = 0;
  std::int32_t TotalTraceCount = 0;
  float ExtGain = 1;
  std::array<float, kYokogawaGainTraces + 1> ChannelGains{};   // [1..16]
  std::array<float, kYokogawaGainTraces + 1> ChannelOffsets{}; // [1..16]
  bool BigEndian = false;
  bool EndianGiven = false;
  std::int32_t TracesRead = 0;
};
inline TYokogawaReaderState YokogawaReader;

// The header lines into the reader state and the header globals.
void ReadYokogawaHeader(const std::vector<std::string>& lines);

// The header phase of code 22 for the chosen file; leaves the .WVF open as
// ConversionRun.InputFile at its first trace. failed with the message shown.
void ReadYokogawaHeaders(const std::string& chosenFile, bool& failed);

void RegisterYokogawaImportReader();
