/*
 * Imports profiles made of an 88-byte header, a block with one four-byte value per sample and then
 * traces of float samples, each led by a time stamp and positions. The header reader fills Header
 * and ConversionRun and leaves the file at the first trace; the trace reader depends on these
 * values and on that position. Lengths are stored in millimetres and converted to the program's
 * distance unit, and file times are broken down into local date and clock parts. Reading ends at
 * the header's trace count or, if that is not positive, where the data runs out.
 */
#include "exchange/Geoscan32Reader.h"

#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Ends with the eight-byte file time at offset 80.
constexpr std::int64_t kHeaderBytes = 88;
constexpr int kTraceValues = 7;

platform::TBinaryFile& Input() { return ConversionRun.InputFile; }

std::uint32_t U32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::int32_t I32(const unsigned char* p) {
  const std::uint32_t u = U32(p);
  std::int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}
std::uint64_t U64(const unsigned char* p) { return std::uint64_t{U32(p)} | std::uint64_t{U32(p + 4)} << 32; }

// Turns millimetres into distance units: with one unit per metre, 1500 becomes 1.5.
double MillimetreFactor() { return GetDistanceUnitsPerMeter() / 1000.0; }

// Needs SampleBits and SamplesPerTrace from the header. 512 samples give 36 + 2048 = 2084 bytes
// when SampleBits is 1, otherwise 2092.
std::int64_t TraceBytes() {
  const std::int64_t lead = ConversionRun.SampleBits == 1 ? 36 : 44;
  return lead + 4 * std::int64_t{Header.SamplesPerTrace};
}

bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

} // namespace

TLocalTimeParts LocalTimePartsOfFileTime(std::uint64_t fileTime) {
  TLocalTimeParts p;
  const TDateTime t = FileTimeToLocalDateTime(fileTime);
  // A time that is not finite or lies absurdly far off returns the default parts; the limit also
  // keeps the day number within the range of int.
  if (!std::isfinite(t) || std::fabs(t) > 3e6) return p;
  const double dayPart = std::floor(t);
  using namespace std::chrono;
  // Day 0 of a TDateTime is 30 December 1899.
  const sys_days epoch = sys_days(year(1899) / December / 30);
  const year_month_day date(epoch + days(static_cast<int>(dayPart)));
  p.Year = static_cast<int>(date.year());
  p.Month = static_cast<int>(static_cast<unsigned>(date.month()));
  p.Day = static_cast<int>(static_cast<unsigned>(date.day()));
  // Rounding the last half millisecond of a day would give 86400000 and thus hour 24; the clamp
  // holds it at 23:59:59.999. A day part of 0.5 gives 43200000, which is 12:00.
  const std::int64_t ms = std::clamp<std::int64_t>(platform::Round((t - dayPart) * 86400000.0), 0, 86399999);
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.Millisecond = static_cast<int>(ms % 1000);
  return p;
}

void ReadGeoscan32Header(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  unsigned char h[kHeaderBytes] = {};
  Input().SeekBytes(0);
  if (Input().ReadBytes(h, kHeaderBytes) != kHeaderBytes) {
    Refuse("no complete header in " + inputFileName, failed);
    return;
  }
  const double f = MillimetreFactor();
  run.SampleBits = I32(h + 4);
  Header.TraceCount = I32(h + 24);
  // Only the low 16 bits of this word are taken as the count.
  run.SampleCount = static_cast<std::int32_t>(U32(h + 28) & 0xFFFF);
  Header.SamplesPerTrace = std::min(run.SampleCount, kImportMaxSamples);
  if (Header.SamplesPerTrace < 1) {
    Refuse("no samples per trace within the header of " + inputFileName, failed);
    return;
  }
  const double window = U32(h + 36);
  const std::uint32_t spacing = U32(h + 44);
  std::int64_t start = 0;
  std::memcpy(&start, h + 48, 8);
  // A window of 100 over 500 samples gives an increment of 0.2, and the range below comes back to
  // 100.
  Header.TimeIncrement = static_cast<float>(window / Header.SamplesPerTrace);
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
  if (spacing > 0 && run.ReadTraceIncFlag) {
    Header.TraceIncrement = static_cast<float>(spacing * f);
    run.TraceIncrementMissing = false;
  } else {
    Header.TraceIncrement = 1;
    run.TraceIncrementMissing = true;
  }
  // This dialog switch decides whether the profile range comes from the file. Start 5000 mm and
  // 101 traces at 0.02 give 5 to 7 with one unit per metre, so the increment has to be set first.
  // The max keeps the end at the start when the trace count is 0.
  if (run.Dialog.SwapBytesBoolean) {
    const double first = static_cast<double>(start) * f;
    const double last =
        first + std::max(Header.TraceCount - 1, 0) * static_cast<double>(Header.TraceIncrement);
    ProfileRange.ProfileStart = first;
    ProfileRange.ProfileEnd = last;
    SetProfileCoordinateRange(first, last);
  }
  const TLocalTimeParts t = LocalTimePartsOfFileTime(U64(h + 80));
  Header.AcquisitionDate =
      (FormatDateText(t.Year, t.Month, t.Day) + " " + FormatTimeOfDay(t.Hour, t.Minute, t.Second))
          .substr(0, 20);
  // The traces begin after the block of one four-byte value per sample, which is skipped.
  const std::int64_t first = kGeoscan32BlockStart + 4 * std::int64_t{Header.SamplesPerTrace};
  if (Input().SizeBytes() < first + TraceBytes()) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  Input().SeekBytes(first);
}

bool ReadGeoscan32Trace(bool& truncated) {
  truncated = false;
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = Input();
  // TraceCounter is taken as the number of the trace about to be read, counted from 1. A trace
  // count of 0 or less sets no limit.
  if (Header.TraceCount > 0 && run.TraceCounter > Header.TraceCount) {
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  const std::int64_t bytes = TraceBytes();
  const std::int64_t left = file.SizeBytes() - file.PositionBytes();
  if (left < bytes) {
    // Left-over bytes mean a trace was cut short; none at all is the regular end.
    truncated = left > 0;
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  auto& raw = run.RawTrace;
  raw.resize(static_cast<std::size_t>(bytes));
  if (file.ReadBytes(raw.data(), bytes) != bytes) return false;
  const double f = MillimetreFactor();
  const TLocalTimeParts t = LocalTimePartsOfFileTime(U64(raw.data()));
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // Seconds since midnight: 01:02:03.500 gives 3723.5.
  th.TimeCollect = 3600.0 * t.Hour + 60.0 * t.Minute + t.Second + t.Millisecond / 1000.0;
  // Counted from 1: v[1] lies at byte 8 and v[7] at byte 32, so the values end at 36, where the
  // shorter lead ends. v[5] and v[7] are read but not passed on.
  std::int32_t v[kTraceValues + 1] = {};
  for (int k = 1; k <= kTraceValues; ++k)
    v[k] = I32(raw.data() + 8 + 4 * (k - 1));
  th.Distance = v[1] * f;
  th.ReceiverX = v[2] * f;
  th.ReceiverY = v[3] * f;
  th.ReceiverZ = v[4] * f;
  th.Marker = static_cast<std::int16_t>(static_cast<std::uint16_t>(v[6] & 0xFFFF));
  // Has to match the lead in TraceBytes, or samples would be read from the wrong place.
  const std::int64_t samplesAt = run.SampleBits == 1 ? 36 : 44;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  for (std::int32_t i = 0; i < Header.SamplesPerTrace; ++i) {
    float s;
    const std::uint32_t u = U32(raw.data() + samplesAt + 4 * i);
    std::memcpy(&s, &u, 4);
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = s;
  }
  // The header's trace count ends the file: what follows is not traces.
  if (Header.TraceCount > 0 && run.TraceCounter >= Header.TraceCount) file.SeekBytes(file.SizeBytes());
  return true;
}

void RegisterGeoscan32ImportReader() {
  TImportFormatReader reader;
  reader.ReadHeader = ReadGeoscan32Header;
  // Turns the two flags into one result: a trace that was not read is Truncated if bytes were left
  // over, otherwise End.
  reader.ReadTrace = [] {
    bool truncated = false;
    if (ReadGeoscan32Trace(truncated)) return TImportTraceResult::Read;
    return truncated ? TImportTraceResult::Truncated : TImportTraceResult::End;
  };
  RegisterImportFormatReader(10, std::move(reader));
}
