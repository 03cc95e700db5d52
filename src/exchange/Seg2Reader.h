// Reader of SEG-2 files for the import formats "SEG2" and "SEG2-RADAR"
// (code 21): a file descriptor block (trace pointers and free-format
// strings), then per trace a descriptor block with its own strings and the
// trace's data block. The trace pointers are not followed: the descriptors
// are found by scanning for their block identifier, so files whose pointer
// table is wrong still read. Header counts are checked against the block
// limits and the bytes the file holds before they drive a loop or a buffer.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

inline constexpr const char* kSeg2SwapBytesMessage =
    "error during checking fileheader values - please check format or set change option swap bytes";
inline constexpr const char* kSeg2HeaderCheckMessage =
    "error during checking fileheader values - please check format";
inline constexpr const char* kSeg2TraceHeaderReadMessage = "error during reading traceheader";

// What the descriptors of the file in hand give; the terminator length
// stays from one file to the next, as the instruments write it once.
struct TSeg2ReaderState {
  std::int32_t TerminatorLength = 1;
  unsigned char Terminator1 = 0;
  unsigned char Terminator2 = 0;
  std::int32_t FileTraceCount = 0;
  // Of the current trace descriptor.
  std::int32_t DescriptorSize = 0;
  std::int32_t DataBlockSize = 0;
  std::int32_t SampleCount = 0;
  std::int32_t SampleFormat = 0;
  std::int64_t TraceBytesRead = 0;
  double SourceX = 0, SourceY = 0, SourceZ = 0;
  double ReceiverX = 0, ReceiverY = 0, ReceiverZ = 0;
  double MidpointX = 0;
  double TraceDelay = 0; // ms
  double StackCount = 1;
  double DescalingFactor = 1;
  std::int32_t LineId = 0;
  std::int32_t ChannelNumber = 0;
  std::int32_t FileNumber = 0;
  std::int32_t MarkerCode = 0;
  double FirstFileStartTime = 0;
  // Traces of the current file read so far.
  std::int32_t TracesRead = 0;
};
inline TSeg2ReaderState Seg2Reader;

// Reads the file descriptor at the start of file and its strings (header
// globals) and leaves file just after the identifier of the first trace
// descriptor. failed with the message shown.
void ReadSeg2FileDescriptor(platform::TBinaryFile& file, bool swapBytes, bool& failed);
// One trace descriptor, file positioned after its identifier. lengthOnly:
// only the block, data and sample sizes. failed with the message shown.
void ReadSeg2TraceDescriptor(platform::TBinaryFile& file, bool lengthOnly, bool swapBytes, bool& failed);
// The data block of the current trace into TraceIo.TraceSamples[1..] and
// the trace header, then on to just after the next descriptor identifier.
// False when the file ends inside the data block (the trace is not kept).
bool ReadSeg2TraceData(platform::TBinaryFile& file);

// The header phase of code 21 on ConversionRun.InputFile (fileName: its
// path, whose digits give the field record number).
void ReadSeg2Headers(const std::string& fileName, bool& failed);

// Registers code 21 in the engine's reader table.
void RegisterSeg2ImportReader();
