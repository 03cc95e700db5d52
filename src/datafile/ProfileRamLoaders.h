// Loading a whole profile into memory so that the display and the steps can
// address any trace directly: as one block per trace (a complete code-2 or
// code-3 trace record), as a float matrix, or as a zero-based float array.
#pragma once
#include "datafile/TraceRecord.h"
#include "model/ProcessingStatus.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// At most this many traces are loaded into blocks.
inline constexpr int kMaxTracesInRam = 262144;
inline constexpr int kTraceBlockHeaderSize = static_cast<int>(sizeof(TTraceHeaderRecord));

// One trace in memory: the 154-byte trace header followed by samples 0..ns'
// (ns' = min(SamplesPerTrace, 65000)), int16 (code-2 layout, 2 ns' + 156
// bytes) or float (code-3 layout, 4 ns' + 158 bytes). The samples are not
// aligned to their size, so they are read and written through the accessors.
using TTraceBlock = std::unique_ptr<unsigned char[]>;
// Blocks of traces 1..TraceCount at [0..TraceCount-1]; the caller owns them.
using TTraceBlockTable = std::vector<TTraceBlock>;

// Byte length of a block of samples 0..ns.
inline int TraceBlockLength(bool floatBlock, int ns) {
  return floatBlock ? 4 * ns + 4 + kTraceBlockHeaderSize : 2 * ns + 2 + kTraceBlockHeaderSize;
}
inline TTraceHeaderRecord TraceBlockHeader(const unsigned char* block) {
  TTraceHeaderRecord h;
  std::memcpy(&h, block, sizeof h);
  return h;
}
inline float TraceBlockFloatSample(const unsigned char* block, int i) {
  float x;
  std::memcpy(&x, block + kTraceBlockHeaderSize + 4 * i, sizeof x);
  return x;
}
inline std::int16_t TraceBlockInt16Sample(const unsigned char* block, int i) {
  std::int16_t x;
  std::memcpy(&x, block + kTraceBlockHeaderSize + 2 * i, sizeof x);
  return x;
}

// Reads dataFile (its parameter file first) into one block per trace: float
// blocks into floatBlocks when `DataFormatCode` is 1 or 3, int16 blocks into
// int16Blocks otherwise (the other table is emptied). loaded stays false,
// with nothing allocated, when the profile has more than 262144 traces (the
// caller reports it), when the file cannot be read whole (with a message),
// or when memory runs out ("out of memory"). With showProgress, line
// progressLine of memo shows the count every 500 traces.
void ReadProfileIntoRam(const std::string& dataFile, bool& loaded, TTraceBlockTable& int16Blocks,
                        TTraceBlockTable& floatBlocks, std::int32_t& blockLength, TStatusMemo* memo,
                        std::int32_t progressLine, bool showProgress);
// The same, always into float blocks.
void ReadProfileIntoRamAsFloat(const std::string& dataFile, bool& loaded, TTraceBlockTable& floatBlocks,
                               std::int32_t& blockLength, TStatusMemo* memo, std::int32_t progressLine,
                               bool showProgress);

// One trace back from its block (the float block when `DataFormatCode` is 1
// or 3, else the int16 one): every header field except `Spare`, with
// `SampleCount` := `SamplesPerTrace`, and samples 0..ns' into samples.
void CopyTraceFromRam(const unsigned char* int16Block, const unsigned char* floatBlock,
                      TTraceHeaderRecord& header, float* samples);

// [trace][sample], both counted from 1; row and column 0 are unused.
using TFloatMatrix = std::vector<std::vector<float>>;
// Fills matrix[1..TraceCount][1..SamplesPerTrace] from dataFile with the
// current header (no parameter file is read); elements outside the matrix
// are not stored. False when the file cannot be read whole.
bool ReadProfileIntoFloatMatrix(const std::string& dataFile, TFloatMatrix& matrix);

// A two-dimensional float array [0..Traces-1, 0..Samples-1], as the contour
// lines take it.
struct TVariantFloatArray {
  std::int32_t Traces = 0;
  std::int32_t Samples = 0;
  std::vector<float> Values;
  float& At(int trace, int sample) {
    return Values[static_cast<std::size_t>(trace) * static_cast<std::size_t>(Samples) +
                  static_cast<std::size_t>(sample)];
  }
  float At(int trace, int sample) const {
    return Values[static_cast<std::size_t>(trace) * static_cast<std::size_t>(Samples) +
                  static_cast<std::size_t>(sample)];
  }
};
// Element [k - 1, i - 1] := sample i of trace k. When the array cannot be
// created (beyond 80 % of physical memory, or the allocation fails),
// `CancelRequested` is set and the array is left empty; so too (after its
// message) when the file ends before its last trace.
void ReadProfileIntoVariantArray(const std::string& dataFile, TVariantFloatArray& array);
