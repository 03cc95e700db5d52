// Reader of GEOSCAN32 radar files (import format code 10): a header with the
// trace and sample counts, time window, trace spacing, profile start and
// acquisition time, a block up to byte 1536 + 4 x samples, then traces of a
// FILETIME, seven int32 values (8 further bytes unless the header's
// SampleBits is 1) and 32-bit float samples. Counts of the header are
// checked against the file size.
#pragma once
#include <cstdint>
#include <string>

inline constexpr std::int64_t kGeoscan32BlockStart = 1536;

// Local date and time of a FILETIME (100-ns units since 1601, UTC).
struct TLocalTimeParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
TLocalTimeParts LocalTimePartsOfFileTime(std::uint64_t fileTime);

// The header phase on ConversionRun.InputFile, left at the first trace;
// failed (message shown) for a header cut short, no samples or no trace.
void ReadGeoscan32Header(const std::string& inputFileName, bool& failed);
// Trace ConversionRun.TraceCounter; false at the end (the header's trace
// count reached or the file ended).
bool ReadGeoscan32Trace(bool& truncated);

void RegisterGeoscan32ImportReader();
