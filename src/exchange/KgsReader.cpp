/*
 * Reads a file that is nothing but traces, each a header of fixed size followed by 4-byte samples,
 * into the shared trace buffer and trace header. ReadKgsHeaders looks at the first trace header
 * alone, checks that the trace is whole and rewinds, so the import starts again at byte 0 with
 * ReadKgsTrace. Sample count and sample format pass through ConversionRun, and every trace header
 * may change them.
 */
#include "exchange/KgsReader.h"

#include "base/RawValues.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "exchange/SegyReader.h"
#include "exchange/TraceHeaderWords.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace traceheaderwords;

namespace {

const double kLn16 = std::log(16.0);

// A sample read by its format: out of range or not a number is 0, a tiny
// value is 0.
float CleanSample(double v, float scaling) {
  // Written as a negated range test because a NaN fails both comparisons and is caught as well.
  if (!(v > -1e20 && v < 1e20)) return 0.0f;
  if (std::fabs(v) < 1e-20) v = 0.0;
  return static_cast<float>(v * scaling);
}

// Unswapped values are copied bit for bit and only scaled; the range test applies to the converted
// ones. The ibm choice has an effect only on swapped data.
float FloatSample(const unsigned char* p, bool swap, bool ibm, float scaling) {
  if (!swap) {
    float v;
    std::memcpy(&v, p, 4);
    return v * scaling;
  }
  if (ibm) return CleanSample(IbmFloatToDouble(p, kLn16), scaling);
  return CleanSample(ConvertSwappedFloat(p), scaling);
}

// A count of 0 or less keeps the one in force. The increment comes from the first trace, 250
// giving 0.25 times the unit factor, while the start time is renewed by each trace when it is
// asked for.
void ApplyFirstTraceRules(const unsigned char* h, bool firstTrace) {
  TConversionRun& run = ConversionRun;
  const bool sw = run.SwapBytesFlag;
  const double u = SegyTimeUnitFactor();
  const std::int32_t samples = I16(h, 114, sw);
  if (samples > 0) run.SampleCount = samples;
  if (firstTrace) {
    Header.TimeIncrement = static_cast<float>(I16(h, 116, sw) * 0.001 * u);
    Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
  }
  if (run.ReadStartTimeFlag) Header.StartTime = I16(h, 108, sw) * 0.001 * u;
}

void DecodeSamples(const unsigned char* raw, std::int32_t n) {
  const TConversionRun& run = ConversionRun;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  // Limited by the profile's trace length too, so a later trace that is longer than the first is
  // cut and a shorter one ends in zeros.
  const std::int32_t kept = std::min({n, Header.SamplesPerTrace, kMaxSamples});
  const bool swap = run.SwapBytesFlag;
  const float scaling = Header.InputScaling;
  for (std::int32_t i = 0; i < kept; ++i) {
    const unsigned char* p = raw + 4 * i;
    // SampleBits is a format choice here, 1 for floats and 2 for 32-bit integers.
    // Dialog.IEEEBoolean is handed over as the ibm argument, so setting it selects the IBM
    // conversion.
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] =
        run.SampleBits == 1 ? FloatSample(p, swap, run.Dialog.IEEEBoolean, scaling)
                            : CleanSample(I32(p, 0, swap), scaling);
  }
}

void SetTraceHeader(const unsigned char* h) {
  TConversionRun& run = ConversionRun;
  const bool sw = run.SwapBytesFlag;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = run.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
  th.Distance = I16(h, 36, sw);
  th.ShotX = I16(h, 70, sw);
  th.ShotY = I16(h, 72, sw);
  th.ShotZ = I16(h, 74, sw);
  th.ReceiverX = I16(h, 76, sw);
  th.ReceiverY = I16(h, 78, sw);
  th.ReceiverZ = I16(h, 80, sw);
  th.CmpX = (th.ShotX + th.ReceiverX) / 2;
  th.CmpY = (th.ShotY + th.ReceiverY) / 2;
  if (!run.Dialog.ReadMarkerEvent) return;
  const std::int32_t event = I16(h, 148, sw);
  // A marker is set only where the event number changes: 7, 7, 8 marks the first and the third
  // trace. Zeros do not reset the memory, so in 7, 0, 7 the last one stays unmarked.
  if (event == 0 || event == run.LastMarkerValue) return;
  std::string text = std::to_string(event);
  th.Marker =
      static_cast<std::int16_t>(std::clamp<std::int32_t>(LookupImportMarkerCode(text, ""), -32768, 32767));
  run.LastMarkerValue = event;
}

} // namespace

TImportTraceResult ReadKgsTrace(platform::TBinaryFile& file, int, bool headerOnly) {
  TConversionRun& run = ConversionRun;
  // Values that lie beyond the end of the file read as 0.
  unsigned char h[kHeaderBytes] = {};
  const std::int64_t got = file.ReadBytes(h, kHeaderBytes);
  if (got <= 0) return TImportTraceResult::End;
  // Must come before the byte count below, which relies on the sample count this trace may have
  // changed.
  ApplyFirstTraceRules(h, run.TraceIndex == 1 || headerOnly);
  run.SampleBits = I16(h, 118, run.SwapBytesFlag) == kKgsFloatMark ? 1 : 2;
  if (headerOnly) return TImportTraceResult::Read;
  const std::int32_t n = std::max(run.SampleCount, 0);
  const std::int64_t bytes = std::int64_t{n} * 4;
  // A header that came in short counts as a cut-off trace, though the header-only call above
  // accepts it with zeros in the gaps.
  if (got < kHeaderBytes || file.SizeBytes() - file.PositionBytes() < bytes) {
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  run.RawTrace.resize(static_cast<std::size_t>(bytes));
  if (file.ReadBytes(run.RawTrace.data(), bytes) != bytes) return TImportTraceResult::Truncated;
  DecodeSamples(run.RawTrace.data(), n);
  SetTraceHeader(h);
  return TImportTraceResult::Read;
}

void ReadKgsHeaders(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  file.SeekBytes(0);
  run.SampleBits = 1;
  // The result is not needed: for an empty file the size test below fails, since even a trace
  // without samples takes a full header.
  ReadKgsTrace(file, 1, true);
  file.SeekBytes(0);
  // For 1000 samples this is the header plus 4000 bytes.
  const std::int64_t firstTrace = kHeaderBytes + std::int64_t{std::max(run.SampleCount, 0)} * 4;
  if (run.SampleCount < 1 || file.SizeBytes() < firstTrace) {
    platform::ShowError("no complete trace in " + inputFileName);
    failed = true;
    return;
  }
  // run.SampleCount stays uncapped because it tells ReadKgsTrace how many bytes to consume.
  Header.SamplesPerTrace = std::min(run.SampleCount, kMaxSamples);
}

void RegisterKgsImportReader() {
  TImportFormatReader reader;
  reader.ReadHeader = ReadKgsHeaders;
  reader.ReadTrace = [] { return ReadKgsTrace(ConversionRun.InputFile, 1, false); };
  RegisterImportFormatReader(27, std::move(reader));
}
