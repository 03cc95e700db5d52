/*
 * Supplies the built-in format readers and the table they are looked up in by format code. A
 * reader's header function has to run before its trace function, which relies on the input
 * position and the run values in ConversionRun. The trace functions share one way of telling a
 * clean end from a cut trace: the bytes left before the read. SEG-Y also has a raw route that
 * leaves decoding to a later call. RADAN loads GPS times from a side file in its header phase and
 * applies them to the trace headers after successful reads.
 */
#include "exchange/ImportTraceDecoding.h"

#include "base/NumericRoutines.h"
#include "base/RawValues.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReport.h"
#include "exchange/PulseEkkoReader.h"
#include "exchange/RadanReader.h"
#include "exchange/SegyReader.h"
#include "exchange/SpecialImportReaders.h"
#include "model/Settings.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Natural logarithm of 16, the base of IBM float exponents.
constexpr double kLn16 = 2.772588722239781;

std::int64_t BytesLeft() {
  platform::TBinaryFile& file = ConversionRun.InputFile;
  return file.SizeBytes() - file.PositionBytes();
}

// A reader of the existing kind that returns false both at the end and for
// a trace cut short: which of the two it was follows from the bytes left
// before the call.
TImportTraceResult ByBytesLeft(std::int64_t before, bool read) {
  if (read) return TImportTraceResult::Read;
  return before > 0 ? TImportTraceResult::Truncated : TImportTraceResult::End;
}

// Built byte by byte, so the result does not depend on the machine's byte order; widening before
// the shift keeps a high top byte out of the sign bit of an int.
std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// --- RADAN (code 1) ---------------------------------------------------------

void ReadRadanHeaderPhase(const std::string& inputFileName, bool& failed) {
  TConversionRun& run = ConversionRun;
  if (run.Dialog.UseDZXMarkers && ImportEngineHooks.ReadDzxMarkers)
    ImportEngineHooks.ReadDzxMarkers(inputFileName);
  std::vector<std::string> notes;
  // Runs for every input, since it also clears the GPS times of the file before.
  ReadRadanGpsFile(inputFileName, run.Dialog.ReadTraceHeader, notes);
  for (const std::string& line : notes)
    WriteImportReportLine(line);
  ReadRadanHeaders(failed);
}

TImportTraceResult ReadRadanTrace() {
  const std::int64_t before = BytesLeft();
  if (before <= 0) return TImportTraceResult::End;
  const TImportTraceResult result = ByBytesLeft(before, ReadRadanScan());
  if (result != TImportTraceResult::Read || !RadanGpsTimes.Present) return result;
  TConversionRun& run = ConversionRun;
  const std::int64_t bytes = run.BitsPerSample <= 8 ? 1 : run.BitsPerSample <= 16 ? 2 : 4;
  // The position is tested after a trace was read, so the limit lies one scan less one channel
  // before the end. With 2 channels of 512 samples at 2 bytes it is 1024 bytes before the end: the
  // first channel of the last scan reaches it exactly, the second passes it, and both count as the
  // last scan.
  const std::int64_t lastScanStart =
      run.InputFile.SizeBytes() - std::int64_t{run.ChannelCount - 1} * bytes * Header.SamplesPerTrace;
  std::vector<std::string> notes;
  // TraceIndex decides whether this is the first scan, TraceCounter gives the scan number looked
  // up in the GPS pairs.
  ApplyRadanGpsTimes(run.TraceIndex, run.TraceCounter, run.InputFile.PositionBytes() >= lastScanStart, notes);
  for (const std::string& line : notes)
    WriteImportReportLine(line);
  return result;
}

// --- PULSEEKKO (code 5) -----------------------------------------------------

void ReadPulseEkkoHeaderPhase(const std::string& inputFileName, bool& failed) {
  ReadPulseEkkoHeaders(inputFileName, failed);
}

TImportTraceResult ReadPulseEkkoTracePhase() {
  const std::int64_t before = BytesLeft();
  if (before <= 0) return TImportTraceResult::End;
  bool failed = false;
  ReadPulseEkkoTrace(false, failed);
  return ByBytesLeft(before, !failed);
}

// --- SEGY and SEGY-PRISM (codes 20, 47) --------------------------------------

void ReadSegyHeaderPhase(bool prism, const std::string& inputFileName, bool& failed) {
  TConversionRun& run = ConversionRun;
  ReadSegyFileHeaders(prism, failed);
  if (failed) return;
  if (!run.Dialog.ReadFileHeader || !run.ReadTraceIncFlag) return;
  // A hook that is set takes the place of the built-in sidecar reader; one of the two runs, after
  // the file headers were read without failure.
  if (ImportEngineHooks.ReadCsvSidecarSettings)
    ImportEngineHooks.ReadCsvSidecarSettings(inputFileName);
  else
    ReadCsvSidecarSettings(inputFileName);
}

TImportTraceResult ReadSegyTracePhase(bool prism, TRawTraceSamples* raw) {
  const std::int64_t before = BytesLeft();
  if (before <= 0) return TImportTraceResult::End;
  platform::TBinaryFile& file = ConversionRun.InputFile;
  // With raw given, the sample bytes are kept for DecodeRawSamples; without it the trace is
  // decoded at once. Both routes report end and truncation alike.
  if (raw) return ByBytesLeft(before, ReadSegyTraceRaw(file, prism, *raw));
  return ByBytesLeft(before, prism ? ReadSegyPrismTrace(file, 0, false) : ReadSegyTrace(file, 0, false));
}

// --- Free binary formats (codes 2, 23, 25, 41, 42) -------------------------

void ReadFreeBinaryHeader(const std::string&, bool&) {
  TConversionRun& run = ConversionRun;
  const std::int32_t skip = Settings.FreeFileHeaderSize;
  // A size outside 1 to 200000 is ignored, and reading starts where the file stands.
  if (skip >= 1 && skip <= 200000) run.InputFile.SeekBytes(skip);
}

TImportTraceResult ReadFreeBinaryTrace(std::int32_t code) {
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  if (BytesLeft() <= 0) return TImportTraceResult::End;
  const std::int32_t skip = std::max(Settings.FreeTraceHeaderSize, 0);
  // A trace is its header plus the samples: 240 bytes and 512 samples of 2 bytes make 1264. The
  // sum is taken in 64 bits so that large settings do not overflow.
  const std::int64_t size =
      std::int64_t{skip} + std::int64_t{std::max(run.SampleCount, 0)} * FreeBinarySampleBytes(code);
  // A trace of no bytes would not advance the file, and the end would not be reached.
  if (size <= 0) return TImportTraceResult::End;
  run.RawTrace.resize(static_cast<std::size_t>(size));
  if (file.ReadBytes(run.RawTrace.data(), size) < size) {
    // Moves to the end so that a further call finds nothing left and returns End instead of
    // decoding the remainder as a trace.
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  // Decoding writes just the samples the profile keeps; without the clearing, values of the
  // previous trace could remain behind them.
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  DecodeFreeBinarySamples(code, run.RawTrace.data() + skip, run.SampleCount);
  return TImportTraceResult::Read;
}

void RegisterFreeBinary(std::int32_t code) {
  TImportFormatReader reader;
  reader.ReadHeader = ReadFreeBinaryHeader;
  reader.ReadTrace = [code] { return ReadFreeBinaryTrace(code); };
  RegisterImportFormatReader(code, std::move(reader));
}

} // namespace

// Replaces a reader already entered under the code, unlike the emplace calls of
// RegisterEngineImportReaders, which leave an existing entry alone.
void RegisterImportFormatReader(std::int32_t formatCode, TImportFormatReader reader) {
  ImportReaderTable.Readers[formatCode] = std::move(reader);
}

const TImportFormatReader* FindImportFormatReader(std::int32_t formatCode) {
  // Registering before the lookup means callers need no set-up call of their own. An unknown code
  // gives nullptr.
  RegisterBuiltInImportReaders();
  auto it = ImportReaderTable.Readers.find(formatCode);
  return it == ImportReaderTable.Readers.end() ? nullptr : &it->second;
}

// Can be called repeatedly: a code that already has a reader keeps it, so one registered earlier
// takes precedence over the built-in one.
void RegisterEngineImportReaders() {
  TImportFormatReader radan;
  radan.ReadHeader = ReadRadanHeaderPhase;
  radan.ReadTrace = ReadRadanTrace;
  ImportReaderTable.Readers.emplace(1, std::move(radan));

  TImportFormatReader ekko;
  // The header phase has to leave ConversionRun.InputFile open, because the trace phase measures
  // the bytes left on it.
  ekko.EngineOpensInput = false;
  ekko.ReadHeader = ReadPulseEkkoHeaderPhase;
  ekko.ReadTrace = ReadPulseEkkoTracePhase;
  ImportReaderTable.Readers.emplace(5, std::move(ekko));

  // One pass each for code 20 and code 47. The lambdas capture prism by value, as they outlive the
  // loop.
  for (bool prism : {false, true}) {
    TImportFormatReader segy;
    segy.ReadHeader = [prism](const std::string& name, bool& failed) {
      ReadSegyHeaderPhase(prism, name, failed);
    };
    segy.ReadTrace = [prism] { return ReadSegyTracePhase(prism, nullptr); };
    segy.ReadTraceRaw = [prism](TRawTraceSamples& raw) { return ReadSegyTracePhase(prism, &raw); };
    // Bytes, count and decoding come from raw and not from the run's state, so a trace can be
    // decoded after the reader has moved on.
    segy.DecodeRawSamples = [](const TRawTraceSamples& raw, float* out) {
      DecodeSegySamples(raw.Bytes.data(), raw.Count, raw.Decoding, out);
    };
    segy.DecodesAtCopySpeed = [prism] { return SegySamplesDecodeAtCopySpeed(prism); };
    ImportReaderTable.Readers.emplace(prism ? 47 : 20, std::move(segy));
  }
  // The count test is needed here because RegisterFreeBinary would overwrite an existing entry.
  for (std::int32_t code : {2, 23, 25, 41, 42})
    if (!ImportReaderTable.Readers.count(code)) RegisterFreeBinary(code);
}

// Clears what the previous trace left in the shared header record, so that a reader needs to set
// just the fields its format has. Fields not named here, TimeCollect among them, keep their value.
void ResetReaderTraceHeader(std::int32_t traceNumber) {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = traceNumber;
  th.SampleCount = Header.SamplesPerTrace;
  th.FieldRecordNumber = 0;
  th.EnsembleNumber = 1;
  for (std::size_t k = 0; k < std::size(th.CmpSortNumbers); ++k)
    th.CmpSortNumbers[k] = 0;
  th.Marker = 0;
  th.TimeDelay = 0;
  th.ShotX = th.ShotY = th.ShotZ = th.ReceiverX = th.ReceiverY = th.ReceiverZ = 0;
  th.CmpX = th.CmpY = th.Distance = 0;
}

// Zero marks a code that is no free binary format; IsFreeBinaryFormat rests on this, so a new
// format needs its size here as well as a case in DecodeFreeBinarySamples.
int FreeBinarySampleBytes(std::int32_t formatCode) {
  switch (formatCode) {
  case 2:
    return 1;
  case 23:
    return 2;
  case 25:
    return 4;
  case 42:
    return 4;
  case 41:
    return 8;
  default:
    return 0;
  }
}

bool IsFreeBinaryFormat(std::int32_t formatCode) { return FreeBinarySampleBytes(formatCode) > 0; }

void DecodeFreeBinarySamples(std::int32_t formatCode, const unsigned char* raw, int count) {
  const TConversionRun& run = ConversionRun;
  // Samples beyond the profile's length are dropped: 600 in the file with SamplesPerTrace 512
  // keeps 512. Output starts at element 1, input at byte 0.
  const int kept = std::min(count, std::clamp(Header.SamplesPerTrace, 0, kMaxSamples));
  float* out = TraceIo.TraceSamples.data();
  for (int k = 1; k <= kept; ++k) {
    const unsigned char* p = raw + static_cast<std::ptrdiff_t>(k - 1) * FreeBinarySampleBytes(formatCode);
    switch (formatCode) {
    case 2:
      // Centres the unsigned byte and spreads it: 0 becomes -2048, 128 becomes 0 and 255 becomes
      // 2032.
      out[k] = static_cast<float>(int{p[0]} * 16 - 2048);
      break;
    case 23: {
      // Bytes 1 and 2 give 258 when swapped and 513 otherwise. The later cast to int16 restores
      // the sign, so two bytes of 255 become -1.
      const std::uint16_t w = run.Dialog.SwapBytesBoolean ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                                                          : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
      out[k] = static_cast<float>(static_cast<std::int16_t>(w));
      break;
    }
    case 25: {
      std::uint32_t u = Le32(p);
      if (run.SwapBytesFlag) u = SwapBytes32(u);
      out[k] = static_cast<float>(static_cast<std::int32_t>(u));
      break;
    }
    case 42: {
      // IEEEBoolean matters for swapped data alone, where it selects IbmFloatToDouble. Unswapped
      // bytes are copied as a float in the machine's own order.
      if (run.SwapBytesFlag) {
        out[k] =
            run.Dialog.IEEEBoolean ? static_cast<float>(IbmFloatToDouble(p, kLn16)) : ConvertSwappedFloat(p);
      } else {
        std::memcpy(&out[k], p, 4);
      }
      break;
    }
    case 41: {
      double d;
      // Copied rather than read through a pointer, since a trace header of arbitrary size can
      // leave p unaligned for a double.
      std::memcpy(&d, p, 8);
      out[k] = static_cast<float>(d);
      break;
    }
    default:
      break;
    }
  }
}

// --- RADAN GPS side file ------------------------------------------------------

namespace {

// Bytes 4 to 7 of a block hold the tick and bytes 8 to 39 four doubles: three coordinates and the
// time. The first four bytes are not used.
constexpr int kTmfBlockSize = 40;

struct TTmfBlock {
  std::int32_t Tick = 0;
  double Coordinates[3]{};
  double Time = 0;
};

// The first two coordinates are converted to degrees and the time to seconds; the third coordinate
// is taken over unchanged.
TTmfBlock DecodeTmfBlock(const unsigned char* p) {
  TTmfBlock b;
  b.Tick = static_cast<std::int32_t>(Le32(p + 4));
  double raw[4];
  std::memcpy(raw, p + 8, sizeof raw);
  DegMinToDegrees(b.Coordinates[0], raw[0]);
  DegMinToDegrees(b.Coordinates[1], raw[1]);
  b.Coordinates[2] = raw[2];
  HhMmSsToSeconds(b.Time, raw[3]);
  return b;
}

} // namespace

void ReadRadanGpsFile(const std::string& dztFileName, bool readTraceHeader,
                      std::vector<std::string>& reportLines) {
  // Reset before the file is tried: on an early return Present stays false, and ApplyRadanGpsTimes
  // then does nothing.
  RadanGpsTimes = TRadanGpsTimes{};
  platform::TBinaryFile tmf(platform::ChangeFileExt(dztFileName, ".TMF"));
  if (!tmf.OpenRead(1)) return;
  const std::int64_t size = tmf.SizeBytes();
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  const bool whole = size >= 2 * kTmfBlockSize && tmf.ReadBytes(bytes.data(), size) == size;
  tmf.Close();
  if (!whole) return;
  TRadanGpsTimes& g = RadanGpsTimes;
  g.Present = true;
  const TTmfBlock start = DecodeTmfBlock(bytes.data());
  // Pairs of 8 bytes fill the space between the start and the end block. A file of 104 bytes has
  // (104 - 80) / 8 = 3 pairs, and its end block begins at byte 40 + 24 = 64.
  const std::int64_t pairs = (size - 2 * kTmfBlockSize) / 8;
  for (std::int64_t k = 0; k < pairs; ++k) {
    const unsigned char* p = bytes.data() + kTmfBlockSize + 8 * k;
    g.PairScans.push_back(static_cast<std::int32_t>(Le32(p)));
    g.PairTicks.push_back(static_cast<std::int32_t>(Le32(p + 4)));
  }
  const TTmfBlock end = DecodeTmfBlock(bytes.data() + kTmfBlockSize + 8 * pairs);
  std::copy(std::begin(start.Coordinates), std::end(start.Coordinates), g.StartCoordinates);
  std::copy(std::begin(end.Coordinates), std::end(end.Coordinates), g.EndCoordinates);
  g.StartTick = start.Tick;
  g.EndTick = end.Tick;
  g.StartTime = start.Time;
  g.EndTime = end.Time;
  if (g.EndTime == 0 && (pairs < 2 || !readTraceHeader) && g.StartTime > 0) {
    reportLines.push_back("gps-end time not available - has been created automatically");
    // Ticks count milliseconds. A start time of 36000 with ticks 1000 and 61000 gives an end time
    // of 36060. If the ticks do not increase, EndTime stays 0 and ApplyRadanGpsTimes may still
    // derive it from the scan rate.
    if (g.StartTick < g.EndTick) g.EndTime = (g.EndTick - g.StartTick) * 0.001 + g.StartTime;
  }
  reportLines.push_back("gps-start time " + FixedNumberText(g.StartTime, 10, 2) + " gps-end time " +
                        FixedNumberText(g.EndTime, 10, 2));
  if (pairs >= 1) {
    reportLines.push_back("first scan " + IntegerText(g.PairScans.front(), 10) + " at time " +
                          IntegerText(g.PairTicks.front(), 10));
    reportLines.push_back("last scan " + IntegerText(g.PairScans.back(), 10) + " at time " +
                          IntegerText(g.PairTicks.back(), 10));
  }
}

void ApplyRadanGpsTimes(std::int32_t t, std::int32_t totalTraces, bool atLastScan,
                        std::vector<std::string>& reportLines) {
  TRadanGpsTimes& g = RadanGpsTimes;
  if (!g.Present) return;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  const std::int32_t channels = std::max(ConversionRun.ChannelCount, 1);
  // Without usable pairs, the first and the last scan alone receive coordinates and time; with
  // them, the scans named in the pairs receive a time and coordinates are left alone.
  if (!ConversionRun.Dialog.ReadTraceHeader || g.PairScans.size() < 2) {
    // t counts from 1 across the channels, so with 2 channels traces 1 and 2 both belong to the
    // first scan.
    if ((t - 1) / channels == 0) {
      th.ReceiverX = g.StartCoordinates[0];
      th.ReceiverY = g.StartCoordinates[1];
      th.ReceiverZ = g.StartCoordinates[2];
      th.TimeCollect = g.StartTime;
    } else if (atLastScan) {
      // Once EndTime is set the condition fails, so the other channels of the last scan reuse the
      // value and the report line is not repeated.
      if (g.EndTime == 0 && g.StartTime > 0 && Header.ScansPerSecond > 0) {
        g.EndTime = t / Header.ScansPerSecond + g.StartTime;
        reportLines.push_back("calculated from no of scans - gps-start time " +
                              FixedNumberText(g.StartTime, 10, 2) + " gps-end time " +
                              FixedNumberText(g.EndTime, 10, 2));
      }
      th.ReceiverX = g.EndCoordinates[0];
      th.ReceiverY = g.EndCoordinates[1];
      th.ReceiverZ = g.EndCoordinates[2];
      th.TimeCollect = g.EndTime;
    }
    return;
  }
  // Scans count from 0, as they are compared with PairScans: trace 5 of a 2-channel file is in
  // scan 2.
  const std::int32_t scan = (totalTraces - 1) / channels;
  for (std::size_t k = 0; k < g.PairScans.size(); ++k)
    if (g.PairScans[k] == scan) {
      // With StartTick 1000, a pair tick of 3500 and a start time of 36000 the trace gets 36002.5.
      // The first matching pair wins; a scan without one leaves TimeCollect as it was.
      th.TimeCollect = (g.PairTicks[k] - g.StartTick) * 0.001 + g.StartTime;
      break;
    }
}
