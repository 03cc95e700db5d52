// Readers of two seismograph formats of a fixed binary header followed by
// traces without trace headers: "CSP" (import format code 3), a 512-byte
// header (time increment in seconds, sample count, start sample) and
// 32-bit integer samples, and "NWF" (code 11), a 16-byte header (trace and
// sample counts, sampling frequency, start time) and 16-bit samples.
#pragma once
#include <cstdint>
#include <string>

inline constexpr std::int64_t kCspHeaderBytes = 512;
inline constexpr std::int64_t kNwfHeaderBytes = 16;

// The header globals of the header bytes (kCspHeaderBytes / kNwfHeaderBytes).
void DecodeCspHeader(const unsigned char* header);
void DecodeNwfHeader(const unsigned char* header);

void ReadCspHeaders(const std::string& inputFileName, bool& failed);
void ReadNwfHeaders(const std::string& inputFileName, bool& failed);

void RegisterCspNwfImportReaders();
