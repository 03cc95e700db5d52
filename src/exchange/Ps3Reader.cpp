/*
 * Reads traces that each consist of a binary header followed by two-byte samples with their own
 * gain bits. The header pass decodes the first usable trace with the same routine as the import
 * itself, which settles sample count, time increment and start time, and then rewinds the file.
 * The registered trace reader afterwards delivers one trace per call and can skip those with zero
 * delay. Ps3Reader.KeptStartTime carries the start time between calls, so that skipped traces do
 * not change it.
 */
#include "exchange/Ps3Reader.h"

#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "exchange/SegyReader.h"
#include "exchange/TraceHeaderWords.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "model/StartupGlobals.h"

#include <algorithm>
#include <cmath>

using namespace traceheaderwords;

namespace {

// The header is little-endian whatever "swap header" says.
constexpr bool kBig = false;

// The stored value divided by 0.75 and rounded: 30 gives 40. The marker event in SetTraceHeader is
// read from the same two bytes.
std::int64_t DelayUnits(const unsigned char* h) { return platform::Round(I16(h, 192, kBig) / 0.75L); }

void ApplyFirstTraceRules(const unsigned char* h, bool firstTrace) {
  TConversionRun& run = ConversionRun;
  const std::int32_t samples = I16(h, 114, kBig);
  // A count that is already set wins here, but with ReadTraceHeader the next line lets each trace
  // bring its own, including 0.
  if (firstTrace && run.SampleCount <= 0 && samples > 0) run.SampleCount = samples;
  if (run.Dialog.ReadTraceHeader && samples >= 0) run.SampleCount = samples;
  if (!firstTrace) return;
  const double u = SegyTimeUnitFactor();
  const std::int32_t interval = I16(h, 116, kBig);
  // Only fills in a missing increment; one that is already positive is kept.
  if (Header.TimeIncrement <= 0 && interval > 0) {
    Header.TimeIncrement = static_cast<float>(interval * 0.001 * u);
    Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
  }
  if (run.ReadStartTimeFlag) Header.StartTime = static_cast<double>(DelayUnits(h)) * u;
}

void SetTimeOfCollection(const unsigned char* h, TTraceHeaderRecord& th) {
  const std::int32_t day = DayField(I16(h, 158, kBig));
  const std::int32_t hour = ClockField(I16(h, 160, kBig)), minute = ClockField(I16(h, 162, kBig)),
                     second = ClockField(I16(h, 164, kBig));
  std::int32_t micro = I32(h, 209, kBig);
  // A value that is no fraction of a second is dropped, which keeps the centiseconds passed below
  // within 0 to 99.
  if (micro < 0 || micro > 999999) micro = 0;
  std::int32_t centiseconds = 0;
  JoinCentiseconds(centiseconds, day, hour, minute, second, micro / 10000);
  th.TimeOfDayCentiseconds = centiseconds;
  // Seconds since midnight without the day: 01:02:03.5 gives 3723.5.
  th.TimeCollect = 3600.0 * hour + 60.0 * minute + second + micro / 1000000.0;
}

void SetCoordinates(const unsigned char* h, TTraceHeaderRecord& th) {
  const TImportDialogControls& d = ConversionRun.Dialog;
  double cf = ScalarFactor(I16(h, 70, kBig));
  double ef = ScalarFactor(I16(h, 68, kBig));
  if (d.CoordSecInDegree) cf /= 3600.0;
  // Comes after the division by 3600 and so cancels that as well: raw values are used unchanged.
  if (d.IgnoreCoordinateScaler) cf = ef = 1.0;
  th.Distance = I32(h, 36, kBig) * cf;
  th.ReceiverZ = I32(h, 52, kBig) * ef;
  th.ShotZ = I32(h, 56, kBig) * ef;
  if (th.ReceiverZ == 0 && th.ShotZ != 0) th.ReceiverZ = th.ShotZ;
  const std::int32_t sx = I32(h, 72, kBig), sy = I32(h, 76, kBig);
  const std::int32_t rx = I32(h, 80, kBig), ry = I32(h, 84, kBig);
  th.ShotX = sx * cf;
  th.ShotY = sy * cf;
  // The source position stands in only if both receiver coordinates are 0 and both source
  // coordinates are not; the midpoint below then equals the shot position.
  const bool fromSource = rx == 0 && ry == 0 && sx != 0 && sy != 0;
  th.ReceiverX = (fromSource ? sx : rx) * cf;
  th.ReceiverY = (fromSource ? sy : ry) * cf;
  th.CmpX = (th.ShotX + th.ReceiverX) / 2;
  th.CmpY = (th.ShotY + th.ReceiverY) / 2;
}

void SetTraceHeader(const unsigned char* h) {
  TConversionRun& run = ConversionRun;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = run.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
  const std::int32_t record = I32(h, 8, kBig);
  // A number of 32000 or more in size is not taken over, and the header keeps its earlier value.
  if (std::abs(record) < 32000) th.FieldRecordNumber = record;
  const std::int32_t ensemble = I32(h, 184, kBig);
  if (std::abs(ensemble) < 32000) th.EnsembleNumber = ensemble;
  th.FieldTraceNumber = I32(h, 12, kBig);
  SetTimeOfCollection(h, th);
  th.TimeDelay = static_cast<float>(static_cast<double>(DelayUnits(h)) * SegyTimeUnitFactor());
  // Lowers the start time to the smallest delay met so far.
  if (run.ReadStartTimeFlag && Header.StartTime > th.TimeDelay) Header.StartTime = th.TimeDelay;
  SetCoordinates(h, th);
  if (!run.Dialog.ReadMarkerEvent) return;
  const std::int32_t event = I16(h, 192, kBig);
  // Consecutive traces with the same event give one marker. Zeros do not reset the memory, so 5,
  // 0, 5 is marked once.
  if (event == 0 || event == run.LastMarkerValue) return;
  std::string text = std::to_string(event);
  th.Marker =
      static_cast<std::int16_t>(std::clamp<std::int32_t>(LookupImportMarkerCode(text, ""), -32768, 32767));
  run.LastMarkerValue = event;
}

bool CombinedLaterFile() {
  return StartupState.ConversionSequence == kSequenceCombine && ConversionRun.ImportFileIndex > 1;
}

// One trace and, with "ignore 0-delay traces", the traces after it up to one
// with a delay; the start time is the kept one before each further read.
TImportTraceResult ReadTraceWithDelay(platform::TBinaryFile& file) {
  TImportTraceResult result = ReadPs3Trace(file, 1, false);
  while (ConversionRun.Dialog.ReadMarkerEvent && result == TImportTraceResult::Read &&
         TraceIo.TraceHeader().TimeDelay == 0) {
    // SetTraceHeader may have lowered the start time to the skipped trace's zero delay, so it is
    // put back. TraceIndex does not change here, and the trace finally kept gets the number of the
    // skipped ones.
    Header.StartTime = Ps3Reader.KeptStartTime;
    result = ReadPs3Trace(file, 1, false);
  }
  return result;
}

} // namespace

// The low four bits of b0 and all of b1 form a 12-bit magnitude, bit 4 is the sign, and bits 5 and
// 6 select the divisor. For 0x31, 0x00 the magnitude is 256 and the divisor 32, so the result is
// -2.5 * 256 / 32 = -20.
double DecodePs3SampleWord(unsigned char b0, unsigned char b1) {
  static constexpr double kDivisors[4] = {256, 32, 4, 1};
  const int magnitude = (b0 & 0x0F) * 256 + b1;
  const int gain = (b0 >> 5 & 1) + 2 * (b0 >> 6 & 1);
  const double v = 2.5 * magnitude / kDivisors[gain];
  return b0 & 0x10 ? -v : v;
}

TImportTraceResult ReadPs3Trace(platform::TBinaryFile& file, int, bool headerOnly) {
  TConversionRun& run = ConversionRun;
  run.SwapHeaderFlag = false;
  unsigned char h[kHeaderBytes];
  const std::int64_t got = file.ReadBytes(h, kHeaderBytes);
  if (got <= 0) return TImportTraceResult::End;
  if (got < kHeaderBytes) {
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  // Must come before the size calculation, because it can set run.SampleCount.
  ApplyFirstTraceRules(h, run.TraceIndex == 1 || headerOnly);
  // Leaves the file just after the trace header, with samples and trace header record untouched.
  if (headerOnly) return TImportTraceResult::Read;
  const std::int32_t n = std::max(run.SampleCount, 0);
  const std::int64_t bytes = std::int64_t{n} * 2;
  if (file.SizeBytes() - file.PositionBytes() < bytes) {
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  run.RawTrace.resize(static_cast<std::size_t>(bytes));
  if (file.ReadBytes(run.RawTrace.data(), bytes) != bytes) return TImportTraceResult::Truncated;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  // All n samples are read so that the file stands at the next trace, but no more than kMaxSamples
  // are decoded.
  const std::int32_t kept = std::min(n, kMaxSamples);
  for (std::int32_t i = 0; i < kept; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] =
        static_cast<float>(DecodePs3SampleWord(run.RawTrace[2 * i], run.RawTrace[2 * i + 1]));
  SetTraceHeader(h);
  return TImportTraceResult::Read;
}

void ReadPs3Headers(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  file.SeekBytes(0);
  run.SampleBits = 3;
  const bool combined = CombinedLaterFile();
  // Later files of a combined run continue with the start time kept from the files before.
  if (combined) Header.StartTime = Ps3Reader.KeptStartTime;
  const std::int32_t saved = run.TraceIndex;
  // Makes ReadPs3Trace apply the first-trace rules; the caller's index is restored after the loop.
  run.TraceIndex = 1;
  TImportTraceResult result = ReadPs3Trace(file, 1, false);
  if (!combined) Ps3Reader.KeptStartTime = Header.StartTime;
  while (run.Dialog.ReadMarkerEvent && result == TImportTraceResult::Read &&
         TraceIo.TraceHeader().TimeDelay == 0) {
    Header.StartTime = Ps3Reader.KeptStartTime;
    result = ReadPs3Trace(file, 1, false);
  }
  run.TraceIndex = saved;
  // The import reads from the beginning again, so the traces decoded here are not lost.
  file.SeekBytes(0);
  if (result != TImportTraceResult::Read || run.SampleCount < 1) {
    platform::ShowError("no complete trace in " + inputFileName);
    failed = true;
    return;
  }
  Header.SamplesPerTrace = std::min(run.SampleCount, kMaxSamples);
}

void RegisterPs3ImportReader() {
  TImportFormatReader reader;
  reader.ReadHeader = ReadPs3Headers;
  reader.ReadTrace = [] {
    const TImportTraceResult result = ReadTraceWithDelay(ConversionRun.InputFile);
    // Kept after each delivered trace, so that skipping in the next call can return to this start
    // time.
    Ps3Reader.KeptStartTime = Header.StartTime;
    return result;
  };
  RegisterImportFormatReader(29, std::move(reader));
}
