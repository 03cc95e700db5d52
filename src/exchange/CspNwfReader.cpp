/*
 * Decodes two binary seismograph headers into the global Header and reads the integer samples that
 * follow as floats. Reading the header leaves the input file at the first trace, and from there
 * each trace call reads on from the current position, so the header has to come first. The file's
 * own sample count is kept in ConversionRun.SampleCount, because it sets the length of a trace in
 * the file even when Header.SamplesPerTrace is smaller. Both formats share the trace routine and
 * differ there only in sample width.
 */
#include "exchange/CspNwfReader.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

platform::TBinaryFile& Input() { return ConversionRun.InputFile; }

// Puts the bytes together low byte first, whatever the byte order of the machine or the alignment
// of p: 34 12 gives 0x1234.
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int32_t I32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                   std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}
float F32(const unsigned char* p) {
  // Copies the bit pattern instead of converting the number, since the four bytes already are a
  // float.
  const std::uint32_t u = static_cast<std::uint32_t>(I32(p));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Reads the header bytes and checks that one whole trace of bytesPerSample
// wide samples follows. False (message shown) otherwise.
bool ReadHeaderBytes(const std::string& inputFileName, std::int64_t headerBytes,
                     std::vector<unsigned char>& h) {
  platform::TBinaryFile& file = Input();
  h.assign(static_cast<std::size_t>(headerBytes), 0);
  file.SeekBytes(0);
  if (file.SizeBytes() >= headerBytes && file.ReadBytes(h.data(), headerBytes) == headerBytes) return true;
  platform::ShowError("no complete trace in " + inputFileName);
  return false;
}

// Measures from the current position, so it has to run right after the header was read. A header
// with no samples is refused too, as traceBytes is then 0. failed is only ever set here, never
// cleared.
bool OneTraceFits(const std::string& inputFileName, std::int64_t traceBytes, bool& failed) {
  platform::TBinaryFile& file = Input();
  if (traceBytes > 0 && file.SizeBytes() - file.PositionBytes() >= traceBytes) return true;
  platform::ShowError("no complete trace in " + inputFileName);
  failed = true;
  return false;
}

// One trace of count samples of width bytes; samples beyond
// SamplesPerTrace are read and dropped. A trace cut short ends the line.
TImportTraceResult ReadIntegerTrace(std::int32_t count, int width) {
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = Input();
  const std::int64_t left = file.SizeBytes() - file.PositionBytes();
  if (left <= 0) return TImportTraceResult::End;
  const std::int64_t bytes = std::int64_t{count} * width;
  // Clears the whole buffer, so that places beyond the kept samples do not show the previous
  // trace.
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  run.RawTrace.resize(static_cast<std::size_t>(bytes));
  if (left < bytes || file.ReadBytes(run.RawTrace.data(), bytes) != bytes) {
    // Moves to the end of the file, so that a further call finds nothing left and returns End.
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  const std::int32_t kept = std::min(count, Header.SamplesPerTrace);
  const unsigned char* raw = run.RawTrace.data();
  for (std::int32_t i = 1; i <= kept; ++i) {
    const unsigned char* p = raw + std::int64_t{i - 1} * width;
    // Samples are stored from index 1. The 16-bit value has to pass through int16_t to keep its
    // sign: FF FF is 65535 unsigned but -1 as a sample.
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
        width == 4 ? static_cast<float>(I32(p)) : static_cast<float>(static_cast<std::int16_t>(U16(p)));
  }
  return TImportTraceResult::Read;
}

} // namespace

void DecodeCspHeader(const unsigned char* header) {
  THeaderGlobals& h = Header;
  // Seconds become milliseconds, 0.00025 to 0.25. This has to precede the start time, which
  // multiplies a signed start sample by it: -40 gives -10.
  h.TimeIncrement = F32(header + 14) * 1000.0f;
  h.SamplesPerTrace = U16(header + 26);
  h.StartTime = static_cast<std::int16_t>(U16(header + 28)) * static_cast<double>(h.TimeIncrement);
}

void DecodeNwfHeader(const unsigned char* header) {
  THeaderGlobals& h = Header;
  h.TraceCount = I32(header);
  h.SamplesPerTrace = U16(header + 4);
  const std::int32_t frequency = I32(header + 8);
  // A frequency of 4000 gives 0.25. With 0 the increment already in Header stays, which avoids a
  // division by zero.
  if (frequency != 0) h.TimeIncrement = static_cast<float>(1000.0 / frequency);
  h.StartTime = I32(header + 12);
}

void ReadCspHeaders(const std::string& inputFileName, bool& failed) {
  failed = false;
  std::vector<unsigned char> h;
  if (!ReadHeaderBytes(inputFileName, kCspHeaderBytes, h)) {
    failed = true;
    return;
  }
  DecodeCspHeader(h.data());
  ConversionRun.SampleCount = Header.SamplesPerTrace;
  OneTraceFits(inputFileName, 4 * std::int64_t{Header.SamplesPerTrace}, failed);
}

void ReadNwfHeaders(const std::string& inputFileName, bool& failed) {
  failed = false;
  std::vector<unsigned char> h;
  if (!ReadHeaderBytes(inputFileName, kNwfHeaderBytes, h)) {
    failed = true;
    return;
  }
  DecodeNwfHeader(h.data());
  ConversionRun.SampleCount = Header.SamplesPerTrace;
  OneTraceFits(inputFileName, 2 * std::int64_t{Header.SamplesPerTrace}, failed);
}

// The trace readers look up SampleCount when they are called, not when they are registered, so
// registering needs no open file.
void RegisterCspNwfImportReaders() {
  TImportFormatReader csp;
  csp.ReadHeader = ReadCspHeaders;
  csp.ReadTrace = [] { return ReadIntegerTrace(ConversionRun.SampleCount, 4); };
  RegisterImportFormatReader(3, std::move(csp));
  TImportFormatReader nwf;
  nwf.ReadHeader = ReadNwfHeaders;
  nwf.ReadTrace = [] { return ReadIntegerTrace(ConversionRun.SampleCount, 2); };
  RegisterImportFormatReader(11, std::move(nwf));
}
