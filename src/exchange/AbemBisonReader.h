// Readers of two seismograph formats with a text header in front of the
// traces and no trace headers: "ABEM" (import format code 9), 21 header
// lines in the first 2048 bytes and traces of 1024 16-bit words of which
// the first 1000 are samples, and "BISON-2" (code 4), 25 header lines and
// one block of 8 lines per trace, then 16-bit, 32-bit or packed 16-bit
// samples with 4-bit exponents. A header number that is no number reads
// as 0; a header whose traces the file cannot hold is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int64_t kAbemDataStart = 2048;
inline constexpr std::int32_t kAbemSamples = 1000;
inline constexpr std::int32_t kAbemSpareWords = 24;

// The sample window of an ABEM window code (200 for an unknown code).
double AbemWindowOfCode(double code);

// The ABEM header lines into the header globals and the ABEM run values.
struct TAbemHeaderValues {
  double Shot = 0;
  double FirstReceiver = 0;
  double LastReceiver = 0;
  std::int32_t Channels = 24;
};
inline TAbemHeaderValues AbemHeader;
void ReadAbemHeader(const std::vector<std::string>& lines);

// BISON-2: the sample format of header line 8 (0 "W", 1 "L", 2 "F"; the
// last such letter of the line counts), and the decoding of one packed
// group of four samples (10 bytes) into out[0..3].
std::int32_t BisonFormatOfLine(const std::string& line);
void DecodeBisonPackedGroup(const unsigned char* group, float scaling, float* out);

void ReadAbemHeaders(const std::string& inputFileName, bool& failed);
void ReadBisonHeaders(const std::string& inputFileName, bool& failed);

void RegisterAbemBisonImportReaders();
