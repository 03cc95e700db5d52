// The readers the engine knows itself: RADAN, PULSEEKKO, SEG-Y and the free
// binary formats, wrapped for the reader table of ImportConversion.h, and the
// engine's own decoding of the free binary samples and of RADAN GPS times.
#pragma once
#include "exchange/ImportConversion.h"

#include <cstdint>
#include <string>
#include <vector>

// Registers the engine's own readers (RADAN, PULSEEKKO, SEG-Y, SEG-Y PRISM
// and the free binary formats); RegisterBuiltInImportReaders
// (ImportReaderList.cpp) calls it first, then every other reader.
void RegisterEngineImportReaders();

// Free binary formats: sample width in bytes of codes 2, 23, 25, 41, 42
// (0 for any other code).
int FreeBinarySampleBytes(std::int32_t formatCode);
bool IsFreeBinaryFormat(std::int32_t formatCode);

// The current trace header of a reader without header values of its own:
// the trace number and SamplesPerTrace, every position, marker and delay 0.
void ResetReaderTraceHeader(std::int32_t traceNumber);

// Decodes count raw samples of a free binary format into
// TraceIo.TraceSamples[1..] (samples beyond SamplesPerTrace are dropped).
void DecodeFreeBinarySamples(std::int32_t formatCode, const unsigned char* raw, int count);

// RADAN GPS side file <base>.TMF: start and end of the line and the ticks
// of the scans between them.
struct TRadanGpsTimes {
  bool Present = false;
  double StartCoordinates[3]{};
  double EndCoordinates[3]{};
  double StartTime = 0;
  double EndTime = 0;
  std::int32_t StartTick = 0;
  std::int32_t EndTick = 0;
  std::vector<std::int32_t> PairScans;
  std::vector<std::int32_t> PairTicks;
};

inline TRadanGpsTimes RadanGpsTimes;

// Reads <base>.TMF beside the .DZT (when it exists) into RadanGpsTimes and
// appends its notes to reportLines (an end time of 0 is derived from the
// ticks when it can be).
void ReadRadanGpsFile(const std::string& dztFileName, bool readTraceHeader,
                      std::vector<std::string>& reportLines);
// Receiver coordinates and time of collection of trace t of a RADAN file
// from RadanGpsTimes (nothing when no .TMF was read). atLastScan: the file
// position has reached the last scan; totalTraces counts from the file start.
void ApplyRadanGpsTimes(std::int32_t t, std::int32_t totalTraces, bool atLastScan,
                        std::vector<std::string>& reportLines);
