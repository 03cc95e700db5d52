// Trace records of profile data files: the four sample formats, the trace
// header, and the one reader and writer through which every unit reads and
// writes traces. The buffers are globals of one instance, `TraceIo`.
#pragma once
#include "platform/BinaryFile.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kMaxSamples = 65000;

// Packed on the type as well, so that the compiler refuses a reference bound
// to a field: the fields of these byte images are not aligned.
#pragma pack(push, 1)
struct __attribute__((packed)) TTraceHeaderRecord {
  std::int32_t TraceNumber;
  std::int32_t SampleCount;
  std::int32_t FieldRecordNumber;
  std::int32_t EnsembleNumber;
  std::int32_t CmpSortNumbers[3]; // [1..3] at [0..2]
  std::int16_t Marker;
  std::int32_t TimeOfDayCentiseconds;
  float TimeDelay;
  double ShotZ;
  double Distance;
  double ShotX;
  double ShotY;
  double ReceiverX;
  double ReceiverY;
  double CmpX;
  double CmpY;
  double ReceiverZ;
  float Gain;
  double TimeCollect;
  std::int32_t FieldTraceNumber;
  std::int32_t ScanDirection;
  unsigned char Spare[24];
};

struct __attribute__((packed)) TLegacyTraceHeaderRecord {
  std::uint16_t TraceNumber;
  std::uint16_t SampleCount;
  std::uint16_t FieldRecordNumber;
  std::uint16_t EnsembleNumber;
  std::uint16_t CmpSortNumbers[3];
  std::int16_t Marker;
  std::int32_t TimeOfDayCentiseconds;
  float TimeDelay;
  float ShotZ;
  float Distance;
  float ShotX;
  float ShotY;
  float ReceiverX;
  float ReceiverY;
  float CmpX;
  float CmpY;
  float ReceiverZ;
};

// A complete code-2 record: the header followed by its int16 sample area
// (element 0 unused).
struct __attribute__((packed)) TTraceRecord16 {
  TTraceHeaderRecord Header;
  std::int16_t Samples[kMaxSamples + 1];
};
struct __attribute__((packed)) TTraceRecordFloat {
  TTraceHeaderRecord Header;
  float Samples[kMaxSamples + 1];
};
struct __attribute__((packed)) TLegacyTraceRecordFloat {
  TLegacyTraceHeaderRecord Header;
  float Samples[kMaxSamples + 1];
};
struct __attribute__((packed)) TLegacyTraceRecord16 {
  TLegacyTraceHeaderRecord Header;
  std::int16_t Samples[kMaxSamples + 1];
};
#pragma pack(pop)
static_assert(sizeof(TTraceHeaderRecord) == 154, "trace header is 154 bytes");
static_assert(sizeof(TLegacyTraceHeaderRecord) == 60, "legacy trace header is 60 bytes");

// Sample arrays indexed 1..65000 (element 0 unused).
using TSampleArray = std::array<float, kMaxSamples + 1>;

struct TTraceIoGlobals {
  // The current trace header with its int16 sample area (`TraceSamples16`).
  TTraceRecord16 TraceHeaderRecord{};
  TSampleArray TraceSamples{};
  TTraceRecordFloat TraceRecordBufferFloat{};
  TLegacyTraceRecordFloat LegacyTraceRecordBufferFloat{};
  TLegacyTraceRecord16 LegacyTraceRecordBuffer16{};
  // A whole code-2 record: code-2 traces are read into it first so that a
  // record cut short by the end of the file leaves `TraceHeader` untouched,
  // and the writer converts into it so that the caller's record is not changed.
  TTraceRecord16 TraceRecordBuffer16{};
  bool TraceWriteFailed = false;
  // Set by ReadTraceRecord when the record could not be read whole (the end
  // of the file was reached); the buffers then keep their previous content.
  bool TraceReadShort = false;
  std::string OutputDataFileName;

  TTraceHeaderRecord& TraceHeader() { return TraceHeaderRecord.Header; }
  std::int16_t* TraceSamples16() { return TraceHeaderRecord.Samples; }
};

// Large buffers: allocated once, reset field by field by ResetTraceIoGlobals.
extern TTraceIoGlobals& TraceIo;
void ResetTraceIoGlobals();

int TraceRecordLength();
void ReadTraceRecord(platform::TBinaryFile& file, float* samples, int sampleCount);
void WriteTraceRecord(platform::TBinaryFile& file, const float* samples, const TTraceRecord16& header,
                      int sampleCount, const std::string& fileName, int recordLength, bool& failed);
// The TraceRecordLength() bytes WriteTraceRecord would write for these
// samples and this header (sample0: the first 16-bit sample of the header
// record, which a code-2 record carries), built in record without writing
// the shared record buffers, so that several threads can build records
// while no trace is read or written. Bytes that neither gives come from
// those buffers as WriteTraceRecord leaves them.
void BuildTraceRecord(const float* samples, const TTraceHeaderRecord& header, std::int16_t sample0,
                      int sampleCount, unsigned char* record);
// Writes a record of BuildTraceRecord as WriteTraceRecord writes its own.
void WriteBuiltTraceRecord(platform::TBinaryFile& file, const unsigned char* record, const std::string& fileName,
                           int recordLength, bool& failed);
void WarnIfFileExceeds2GB(const std::string& fileName);
