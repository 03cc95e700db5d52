// Readers of the BGR radar formats "BGREMR" (code 7), "BGREMRNEW" (12),
// "BGREMRHELI" (15), "DMTKR" (17) and "BGRBHRU" (18): every trace carries a
// 1024-byte text header of fixed-width fields (BGREMRHELI also a 16-byte
// time block before its samples); the sample rules align the start times
// of several files, apply the calibration or the gain table of the header
// and remove the mean of the offset windows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kBgrHeaderSize = 1024;
inline constexpr int kBgrTimeBlockSize = 16;

struct TBgrGainEntry {
  double Start = 0, End = 0;
  double Gain = 0; // a + b - c in dB
};

// What one header gives besides the header globals and the trace header.
struct TBgrHeader {
  double Distance = 0, SRDistance = 0;
  bool ReceiverXRead = false, ShotXRead = false;
  double ReceiverX = 0, ReceiverY = 0, Elevation = 0, ShotX = 0, ShotY = 0, CmpX = 0;
  std::int32_t FieldRecord = 0;
  std::int32_t Stacks = 0;
  double TimeRange = 0, TimeIncrement = 0, StartTime = 0;
  std::int32_t Samples = 0;
  std::int32_t Marker = 0;
  bool FloatSamples = false;
  double G1 = 0, G2 = 0;
  double R = 0, Q = 0, P = 0, R2 = 0, Q2 = 0, P2 = 0;
  std::vector<TBgrGainEntry> GainTable;
  bool GainTableMode = false;
  std::int32_t FileLength = 0;
};

// A numeric field as the formats convert it: the longest number at its
// start after leading blanks (zero bytes count as blanks); false when none.
bool BgrFieldValue(const unsigned char* header, int offset, int width, double& value);

// The fields of one 1024-byte header of the format with that code.
TBgrHeader ParseBgrHeader(const unsigned char* header, std::int32_t formatCode);

// The BGREMRHELI time block: time of collection, hundredths of the day and n.
struct TBgrTimeBlock {
  double Seconds = 0;
  std::int32_t Centiseconds = 0;
  std::int32_t N = -1;
};
TBgrTimeBlock ParseBgrHeliTimeBlock(const unsigned char* block);

// The sample rules on TraceIo.TraceSamples[1..Header.SamplesPerTrace]
// (raw values already there) for a header h with the earliest start time s0.
void ApplyBgrSampleRules(std::int32_t formatCode, const TBgrHeader& h, double s0, std::int32_t n,
                         bool sixteenBit);

struct TBgrReaderState {
  double EarliestStartTime = 0; // S0 of the run
  TBgrHeader Current;
  std::int32_t TimeBlockN = -1;
  // The first file's headers for <output>.BGE.
  bool CopyHeaders = false;
  std::string HeaderCopy;
  std::string HeaderCopyFileName;
};
inline TBgrReaderState BgrReader;

void RegisterBgrImportReaders();
