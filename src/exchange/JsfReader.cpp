/*
 * Walks a chain of messages, passes over those that are not sonar traces and decodes the rest into
 * the shared trace buffer and trace header. ReadJsfHeaders runs first: it sends the whole file
 * through ReadJsfTrace to find the longest trace, then rewinds for the import, which calls the
 * same function once per trace. ReadJsfTrace depends on ConversionRun.TraceIndex, because the
 * trace with index 1 also sets time increment and start time. Sample count and sample format stay
 * in ConversionRun from one trace to the next.
 */
#include "exchange/JsfReader.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "base/ValueAndTimeRoutines.h"
#include "exchange/ImportReaderState.h"
#include "exchange/SegyReader.h"
#include "exchange/TraceHeaderWords.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>

using namespace traceheaderwords;

namespace {

std::int64_t BytesLeft(platform::TBinaryFile& file) { return file.SizeBytes() - file.PositionBytes(); }

// Moving to the end makes a further call return End instead of reading the remains as a message.
TImportTraceResult CutShort(platform::TBinaryFile& file) {
  file.SeekBytes(file.SizeBytes());
  return TImportTraceResult::Truncated;
}

// With ReadTraceHeader on, each trace brings its own sample count, 0 included; otherwise the first
// trace supplies it, and only when none is set yet. A negative count is ignored in both cases.
void ApplyFirstTraceRules(const unsigned char* h, bool firstTrace) {
  TConversionRun& run = ConversionRun;
  const bool sw = run.SwapBytesFlag;
  const std::int32_t samples = I16(h, 114, sw);
  const bool readTraceHeader = run.Dialog.ReadTraceHeader;
  if (firstTrace && run.SampleCount <= 0 && samples > 0) run.SampleCount = samples;
  if (readTraceHeader && samples >= 0) run.SampleCount = samples;
  if (!firstTrace) return;
  const double u = SegyTimeUnitFactor();
  const std::int32_t interval = I32(h, 116, sw);
  // An increment that is already set wins over the file. An interval of 20 becomes 0.00002 times
  // the unit factor.
  if (Header.TimeIncrement <= 0 && interval > 0) {
    Header.TimeIncrement = static_cast<float>(interval * 0.000001 * u);
    Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
  }
  if (run.ReadStartTimeFlag) {
    double start = I16(h, 108, sw);
    // A start beyond half the time range is taken to be in a unit 1000 times finer: with a range
    // of 100, a value of 80 becomes 0.08 while 40 stays 40.
    if (std::fabs(start) > 0.5 * Header.TimeRange) start *= 0.001;
    Header.StartTime = start * u;
  }
}

// Pairs of 16-bit values or single values into TraceSamples, scaled by the
// weighting exponent. raw holds the whole trace.
void DecodeSamples(const unsigned char* raw, std::int32_t n, bool pairs, double scale) {
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  const std::int32_t kept =
      pairs ? std::min(n, kJsfMaxPairSamples) : std::min({n, Header.SamplesPerTrace, kMaxSamples});
  // A pair takes 4 bytes and only its first value is read, so sample 3 counted from 0 starts at
  // byte 12.
  const int step = pairs ? 4 : 2;
  for (std::int32_t i = 0; i < kept; ++i) {
    // Samples are read with the swap argument off, whatever SwapBytesFlag says; the flag applies
    // to the header words.
    const std::int16_t v = I16(raw, i * step, false);
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = static_cast<float>(v * scale);
  }
}

void SetCoordinates(const unsigned char* h, TTraceHeaderRecord& th) {
  const bool sw = ConversionRun.SwapBytesFlag;
  const double bigX = I32(h, 80, sw), bigY = I32(h, 84, sw);
  double x = 0, y = 0;
  switch (I16(h, 88, sw)) {
  case 1:
    x = bigX * 0.001;
    y = bigY * 0.001;
    break;
  case 2:
    // The value counts ten-thousandths of a minute and is turned into seconds: 6000000 is 600
    // minutes or 36000 seconds, and 10 once degrees are asked for. The words at 72 and 76 step in
    // when those at 80 and 84 are 0.
    x = (bigX == 0 ? I32(h, 72, sw) : bigX) / 10000.0 * 60.0;
    y = (bigY == 0 ? I32(h, 76, sw) : bigY) / 10000.0 * 60.0;
    if (ConversionRun.Dialog.CoordSecInDegree) {
      x /= 3600.0;
      y /= 3600.0;
    }
    break;
  default:
    x = bigX * 0.1;
    y = bigY * 0.1;
    break;
  }
  th.ShotX = th.ReceiverX = x;
  th.ShotY = th.ReceiverY = y;
  th.CmpX = (th.ShotX + th.ReceiverX) / 2;
  th.CmpY = (th.ShotY + th.ReceiverY) / 2;
}

void SetTraceHeader(const unsigned char* h) {
  TConversionRun& run = ConversionRun;
  const bool sw = run.SwapBytesFlag;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = run.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
  th.Marker = 0;
  const std::int32_t event = I16(h, 184, sw);
  if (event != 0) {
    std::string text = std::to_string(event);
    // The looked-up code is clamped because Marker holds 16 bits and a larger code would wrap.
    th.Marker =
        static_cast<std::int16_t>(std::clamp<std::int32_t>(LookupImportMarkerCode(text, ""), -32768, 32767));
  }
  const std::int32_t record = I32(h, 8, sw);
  // A record number of 32000 or more in magnitude is not taken over; the field then keeps what it
  // held.
  if (std::abs(record) < 32000) th.FieldRecordNumber = record;
  th.FieldTraceNumber = I32(h, 12, sw);
  // The word at 4 counts samples, so the delay is that count times the increment: 100 samples at
  // 0.02 give 2.
  th.TimeDelay = static_cast<float>(I32(h, 4, sw) * static_cast<double>(Header.TimeIncrement));
  const std::int32_t day = DayField(I16(h, 158, sw));
  const std::int32_t hour = ClockField(I16(h, 160, sw)), minute = ClockField(I16(h, 162, sw)),
                     second = ClockField(I16(h, 164, sw));
  std::int32_t centiseconds = 0;
  JoinCentiseconds(centiseconds, day, hour, minute, second, 0);
  th.TimeOfDayCentiseconds = centiseconds;
  // Seconds since midnight without the day: 01:02:03 gives 3723.
  th.TimeCollect = 3600.0 * hour + 60.0 * minute + second;
  SetCoordinates(h, th);
}

} // namespace

bool ReadJsfMessageHeader(platform::TBinaryFile& file, TJsfMessageHeader& message) {
  unsigned char m[kJsfMessageHeaderBytes];
  if (file.ReadBytes(m, kJsfMessageHeaderBytes) != kJsfMessageHeaderBytes) return false;
  message.Type = U16(m, 4, false);
  message.Size = I32(m, 12, false);
  // A sonar message is left unskipped, with the position at its trace header for the caller. The
  // jump is capped at the file's end; a size of 0 or less causes no jump, so the next header is
  // read right behind this one.
  if (message.Type != kJsfSonarMessage && message.Size > 0)
    file.SeekBytes(std::min(file.PositionBytes() + message.Size, file.SizeBytes()));
  return true;
}

TImportTraceResult ReadJsfTrace(platform::TBinaryFile& file, int, bool headerOnly) {
  TConversionRun& run = ConversionRun;
  TJsfMessageHeader message;
  while (message.Type != kJsfSonarMessage) {
    if (BytesLeft(file) <= 0) return TImportTraceResult::End;
    if (!ReadJsfMessageHeader(file, message)) return CutShort(file);
  }
  // Has to be worked out here, while the position is still at the start of the message body.
  const std::int64_t messageEnd = file.PositionBytes() + std::max(message.Size, 0);
  unsigned char h[kHeaderBytes];
  if (file.ReadBytes(h, kHeaderBytes) != kHeaderBytes) return CutShort(file);
  ApplyFirstTraceRules(h, run.TraceIndex == 1 || headerOnly);
  // The position is then just behind the trace header and not at a message, so a caller must seek
  // before reading on.
  if (headerOnly) return TImportTraceResult::Read;
  // The word at 168 is a negative power of two: 3 scales the samples by 1/8.
  const double scale = std::ldexp(1.0, -I16(h, 168, run.SwapBytesFlag)) * Header.InputScaling;
  run.SampleBits = I16(h, 34, run.SwapBytesFlag);
  const std::int32_t n = std::max(run.SampleCount, 0);
  const bool pairs = run.SampleBits == 1 && n <= kMaxSamples && !run.SwapBytesFlag;
  const std::int64_t bytes = std::int64_t{n} * (pairs ? 4 : 2);
  // Checked before the buffer is resized, so that a wrong count in a damaged header does not
  // allocate memory for data the file cannot hold.
  if (BytesLeft(file) < bytes) return CutShort(file);
  run.RawTrace.resize(static_cast<std::size_t>(bytes));
  if (file.ReadBytes(run.RawTrace.data(), bytes) != bytes) return CutShort(file);
  DecodeSamples(run.RawTrace.data(), n, pairs, scale);
  SetTraceHeader(h);
  // The message's own size says where the next one starts, also when the
  // trace header announced fewer samples than the message holds.
  if (messageEnd > file.PositionBytes() && messageEnd <= file.SizeBytes()) file.SeekBytes(messageEnd);
  return TImportTraceResult::Read;
}

void ReadJsfHeaders(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  file.SeekBytes(0);
  run.SampleBits = 1;
  std::int32_t longest = 0, traces = 0;
  const std::int32_t saved = run.TraceIndex;
  // The run's own index is the loop counter since ReadJsfTrace takes index 1 for the first trace.
  // A cut-off last trace merely ends the loop; the whole ones before it still count.
  for (run.TraceIndex = 1;; ++run.TraceIndex) {
    if (ReadJsfTrace(file, 1, false) != TImportTraceResult::Read) break;
    longest = traces++ == 0 ? run.SampleCount : std::max(longest, run.SampleCount);
  }
  run.TraceIndex = saved;
  file.SeekBytes(0);
  if (traces == 0 || longest < 1) {
    platform::ShowError("no complete trace in " + inputFileName);
    failed = true;
    return;
  }
  // Set to the longest trace so that none is shortened except by kMaxSamples; a shorter one ends
  // in zeros.
  Header.SamplesPerTrace = std::min(longest, kMaxSamples);
  run.TraceIndex = 0;
}

void RegisterJsfImportReader() {
  TImportFormatReader reader;
  reader.ReadHeader = ReadJsfHeaders;
  reader.ReadTrace = [] { return ReadJsfTrace(ConversionRun.InputFile, 1, false); };
  RegisterImportFormatReader(28, std::move(reader));
}
