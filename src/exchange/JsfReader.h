// Reader of JSF sonar message files for the import format "JSF" (code 28):
// a sequence of messages, each a 16-byte message header with its type and
// size; messages of type 80 carry a sonar trace (a 240-byte header in the
// manner of a SEG-Y trace header and 16-bit samples, or pairs of 16-bit
// values of which the first is kept), every other message is passed over.
// The header phase reads the whole file once to find the longest trace.
#pragma once
#include "exchange/ImportConversion.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

inline constexpr int kJsfMessageHeaderBytes = 16;
inline constexpr std::int32_t kJsfSonarMessage = 80;
// A trace of value pairs keeps this many samples (the 16-bit sample area of
// 65000 values holds 32500 pairs); the rest of the trace is read and dropped.
inline constexpr std::int32_t kJsfMaxPairSamples = 32500;

struct TJsfMessageHeader {
  std::int32_t Type = 0;
  std::int32_t Size = 0;
};

// One message header at the current position; a message that is no sonar
// trace is passed over by its size. False when no whole header is left.
bool ReadJsfMessageHeader(platform::TBinaryFile& file, TJsfMessageHeader& message);

// The next sonar trace of the file (mode has no effect). With headerOnly only
// the header-level values are set. Read, End when no further sonar message
// is in the file, Truncated when the file ends inside one.
TImportTraceResult ReadJsfTrace(platform::TBinaryFile& file, int mode, bool headerOnly);

// The header phase on ConversionRun.InputFile: every trace read once for the
// sample count, the file left at byte 0. failed (message shown) when the file
// holds no whole trace.
void ReadJsfHeaders(const std::string& inputFileName, bool& failed);

void RegisterJsfImportReader();
