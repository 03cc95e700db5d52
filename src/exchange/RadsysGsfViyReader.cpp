/*
 * Imports Radsys, GSF (two header layouts) and VIY files. A header reader must run first: it takes
 * fixed or shifted byte offsets, fills Header and ConversionRun, for GSF also GsfReader, and
 * reports a refusal through failed. The trace reader of the same format then delivers one trace
 * per call into TraceIo. Radsys and VIY traces are read on from the current file position, whereas
 * GSF records are located from the trace index. The registration at the end ties the pairs to
 * their format numbers.
 */
#include "exchange/RadsysGsfViyReader.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportReport.h"
#include "exchange/PulseEkkoReader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t kRadsysHeaderSize = 256;
constexpr std::int64_t kGsfOldDataStart = 1451;
constexpr std::int64_t kGsfTraceHeaderSize = 40;
constexpr std::int64_t kGsfChannelBlock = 57;

platform::TBinaryFile& Input() { return ConversionRun.InputFile; }

// The first bytes of the file, as many as it has up to n.
std::vector<unsigned char> HeaderBytes(std::int64_t n) {
  std::vector<unsigned char> b(
      static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(n, Input().SizeBytes()))));
  Input().SeekBytes(0);
  const std::int64_t got = Input().ReadBytes(b.data(), static_cast<std::int64_t>(b.size()));
  b.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  return b;
}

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
std::int16_t I16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }
// Floating-point fields: what is not a finite number is 0.
float F32(const unsigned char* p) {
  const std::uint32_t u = U32(p);
  float v;
  std::memcpy(&v, &u, 4);
  return std::isfinite(v) ? v : 0.0f;
}
double F64(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i)
    u = u << 8 | p[i];
  double v;
  std::memcpy(&v, &u, 8);
  return std::isfinite(v) ? v : 0.0;
}

bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

float Scaling() { return Header.InputScaling > 0 ? Header.InputScaling : 1.0f; }

// count samples of width bytes at the current position into TraceSamples;
// the file's rest of a longer trace (fileCount) is passed over.
TRecordRead ReadSamples(std::int32_t fileCount, int width, bool scaled) {
  platform::TBinaryFile& file = Input();
  const std::int64_t left = file.SizeBytes() - file.PositionBytes();
  if (left <= 0) return TRecordRead::End;
  const std::int64_t bytes = std::int64_t{fileCount} * width;
  // A trace that the file cannot fill, or a sample count below 1, is Truncated; the jump to the
  // file end makes a further call return End.
  if (bytes <= 0 || left < bytes) {
    file.SeekBytes(file.SizeBytes());
    return TRecordRead::Truncated;
  }
  // Header.SamplesPerTrace limits what is kept. With 1000 samples of 2 bytes and 800 kept, 1600
  // bytes are read and 400 skipped, so the position still ends behind the whole trace.
  const std::int32_t kept = std::min(Header.SamplesPerTrace, fileCount);
  auto& raw = ConversionRun.RawTrace;
  raw.resize(static_cast<std::size_t>(std::int64_t{kept} * width));
  file.ReadBytes(raw.data(), std::int64_t{kept} * width);
  file.SeekBytes(file.PositionBytes() + bytes - std::int64_t{kept} * width);
  // Cleared first, since a shorter trace would otherwise leave the tail of the one before. The
  // first sample goes to element 1.
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  const float scaling = scaled ? Scaling() : 1.0f;
  for (std::int32_t i = 0; i < kept; ++i) {
    const unsigned char* p = raw.data() + static_cast<std::ptrdiff_t>(i) * width;
    const float v = width == 4 ? static_cast<float>(I32(p)) : static_cast<float>(I16(p));
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = v * scaling;
  }
  return TRecordRead::Read;
}

std::string FirstBytes(const std::vector<unsigned char>& b, std::size_t n) {
  return std::string(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size())));
}

void ReadGsfOldHeader(const std::vector<unsigned char>& b, std::int32_t& s, float& z) {
  TConversionRun& run = ConversionRun;
  GsfReader.OldVariant = true;
  run.SampleCount = I16(&b[30]);
  s = I16(&b[32]);
  Header.TimeRange = F32(&b[36]);
  z = F32(&b[40]);
  run.ChannelCount = 1;
  Header.SamplesPerTrace = std::clamp(run.SampleCount, 0, kImportMaxSamples);
  run.ChannelSamples[0] = Header.SamplesPerTrace;
  // Chosen so that DataStart - 1 + 2 * SampleCount, the first record's place in ReadGsfHeader,
  // comes to 1451: 512 samples give DataStart 428, and 427 + 1024 = 1451.
  GsfReader.DataStart = kGsfOldDataStart + 1 - 2 * std::int64_t{run.SampleCount};
}

bool ReadGsfVariantHeader(const std::vector<unsigned char>& b, std::int32_t& s, float& z) {
  TConversionRun& run = ConversionRun;
  GsfReader.OldVariant = false;
  const std::int32_t channels = I16(&b[24]);
  run.ChannelCount = channels >= 1 && channels <= kMaxImportChannels ? channels : 1;
  s = I16(&b[55]);
  GsfReader.Coordinates = b[83] == 1;
  run.SampleCount = I16(&b[84]);
  const std::int32_t n = I32(&b[344]);
  GsfReader.RecordCount = n <= 0 ? kGsfDefaultRecordCount : n;
  GsfReader.DataStart = I32(&b[352]);
  // The end of the last channel's sample count: 2 channels need 414 + 57 + 2 = 473 bytes. This has
  // to be checked before the loop, which indexes without testing.
  const std::int64_t last = 414 + kGsfChannelBlock * (run.ChannelCount - 1) + 2;
  if (static_cast<std::int64_t>(b.size()) < last) return false;
  for (std::int32_t c = 0; c < run.ChannelCount; ++c) {
    const std::size_t at = static_cast<std::size_t>(kGsfChannelBlock * c);
    GsfReader.ChannelTimeRange[static_cast<std::size_t>(c)] = F32(&b[363 + at]);
    z = F32(&b[367 + at]);
    GsfReader.ChannelTimeIncrement[static_cast<std::size_t>(c)] = F32(&b[406 + at]);
    run.ChannelSamples[static_cast<std::size_t>(c)] =
        std::clamp<std::int32_t>(I16(&b[414 + at]), 0, kImportMaxSamples);
    GsfReader.ChannelStartTime[static_cast<std::size_t>(c)] = Header.StartTime;
  }
  Header.TimeRange = GsfReader.ChannelTimeRange[0];
  Header.SamplesPerTrace = run.ChannelSamples[0];
  Header.TimeIncrement = GsfReader.ChannelTimeIncrement[0];
  return true;
}

// The record stride follows SampleCount, not the count of a single channel: 512 samples give 1024
// + 40 = 1064 bytes.
std::int64_t GsfRecordBytes() { return 2 * std::int64_t{ConversionRun.SampleCount} + kGsfTraceHeaderSize; }

void ReadGsfTraceHeader(std::int64_t at) {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.ReceiverZ = th.ShotZ = 0;
  th.ShotX = th.ShotY = th.ReceiverX = th.ReceiverY = 0;
  // The position is negative when record 0 is wanted and DataStart is below 41, so that no header
  // fits before the samples.
  if (GsfReader.OldVariant || at < 0) {
    th.Marker = 0;
    return;
  }
  // The y coordinate ends two bytes beyond the 40 of the header.
  unsigned char h[kGsfTraceHeaderSize + 2] = {};
  Input().SeekBytes(at);
  // The two extra bytes overlap the record's first sample. The buffer is zeroed beforehand, so
  // bytes that a short read does not deliver count as 0.
  Input().ReadBytes(h, kGsfTraceHeaderSize + 2);
  th.Marker = I16(h);
  if (!GsfReader.Coordinates) return;
  auto limited = [](double v) { return std::fabs(v) > 1e20 ? 0.0 : v; };
  th.ShotX = th.ReceiverX = limited(F64(h + 16));
  th.ShotY = th.ReceiverY = limited(F64(h + 34));
}

} // namespace

void ReadRadsysHeader(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  const auto b = HeaderBytes(kRadsysHeaderSize);
  if (static_cast<std::int64_t>(b.size()) < kRadsysHeaderSize) {
    Refuse("no complete header in " + inputFileName, failed);
    return;
  }
  double start = 0, end = 0;
  GetProfileCoordinateRange(start, end);
  run.SampleCount = I16(&b[160]);
  Header.SamplesPerTrace = std::clamp(run.SampleCount, 0, kImportMaxSamples);
  const double length = F32(&b[198]);
  Header.TimeRange = F32(&b[202]);
  const std::int32_t z = I16(&b[209]);
  // This test has to stay ahead of the division by SamplesPerTrace below.
  if (run.SampleCount < 1) {
    Refuse("no samples per trace within the header of " + inputFileName, failed);
    return;
  }
  // The header gives a profile length rather than a trace increment: the end is placed at the
  // present start plus that length, and the increment is set to 0.
  if (Settings.ImportReadCoordinates) SetImportProfileCoordinates(start, start + length);
  Header.TraceIncrement = 0;
  Header.TimeIncrement = Header.TimeRange / static_cast<float>(Header.SamplesPerTrace);
  // z counts from 1: z = 1 gives start time 0, z = 21 with an increment of 0.5 gives -10.
  if (run.ReadStartTimeFlag) Header.StartTime = (1 - z) * static_cast<double>(Header.TimeIncrement);
  Input().SeekBytes(kRadsysHeaderSize);
}

void ReadGsfHeader(const std::string& inputFileName, bool& failed) {
  failed = false;
  GsfReader = TGsfReaderState{};
  TConversionRun& run = ConversionRun;
  const auto b = HeaderBytes(414 + kGsfChannelBlock * kMaxImportChannels);
  std::int32_t s = 0;
  float z = 0;
  // These three letters select the old layout, whose last field used ends at byte 44. The other
  // layout needs 416 bytes, up to the sample count of its first channel.
  if (FirstBytes(b, 3) == "gpr") {
    if (b.size() < 44) {
      Refuse("no complete header in " + inputFileName, failed);
      return;
    }
    ReadGsfOldHeader(b, s, z);
  } else if (b.size() < 416 || !ReadGsfVariantHeader(b, s, z)) {
    Refuse("no complete header in " + inputFileName, failed);
    return;
  }
  // Offset of the header of record 1, the same place ReadGsfTrace computes for k = 1. The file
  // must hold this record completely, header and samples, or it is refused.
  const std::int64_t first = GsfReader.DataStart - 1 + 2 * std::int64_t{run.SampleCount};
  if (run.SampleCount < 1) {
    Refuse("no samples per trace within the header of " + inputFileName, failed);
    return;
  }
  if (GsfReader.DataStart < 1 ||
      first + kGsfTraceHeaderSize + 2 * std::int64_t{run.SampleCount} > Input().SizeBytes()) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  if (s > 0 && run.ReadTraceIncFlag) {
    // s is the number of traces per distance unit: 50 gives an increment of 0.02.
    Header.TraceIncrement = 1.0f / static_cast<float>(s);
    run.TraceIncrementMissing = false;
  }
  if (Header.TimeIncrement == 0 && Header.SamplesPerTrace > 0)
    Header.TimeIncrement = Header.TimeRange / static_cast<float>(Header.SamplesPerTrace);
  if (run.ReadStartTimeFlag) Header.StartTime = -z;
  // The old layout has no channel blocks; its one channel takes the values just settled in Header,
  // so that the loop below serves both layouts.
  if (GsfReader.OldVariant) {
    GsfReader.ChannelTimeIncrement[0] = Header.TimeIncrement;
    GsfReader.ChannelTimeRange[0] = Header.TimeRange;
  }
  // A channel block without a sample count or increment takes the record's
  // count and its own time range over it.
  for (std::int32_t c = 0; c < run.ChannelCount; ++c) {
    const std::size_t ch = static_cast<std::size_t>(c);
    // The count is settled before the increment, which divides by it. SampleCount is at least 1
    // here, so the divisor cannot be 0.
    if (run.ChannelSamples[ch] < 1) run.ChannelSamples[ch] = std::min(run.SampleCount, kImportMaxSamples);
    if (GsfReader.ChannelTimeIncrement[ch] <= 0 || !std::isfinite(GsfReader.ChannelTimeIncrement[ch]))
      GsfReader.ChannelTimeIncrement[ch] =
          GsfReader.ChannelTimeRange[ch] / static_cast<float>(run.ChannelSamples[ch]);
    // Set again because the start time from z was not yet known when the channel blocks were read.
    GsfReader.ChannelStartTime[ch] = Header.StartTime;
  }
  Header.SamplesPerTrace = run.ChannelSamples[0];
  Header.TimeIncrement = GsfReader.ChannelTimeIncrement[0];
  Input().SeekBytes(first);
}

TRecordRead ReadGsfTrace() {
  TConversionRun& run = ConversionRun;
  const std::int32_t t = run.TraceIndex;
  // Traces count from 1 and the last one is RecordCount - 2: a count of 102 gives traces 1 to 100.
  if (t >= GsfReader.RecordCount - 1) {
    Input().SeekBytes(Input().SizeBytes());
    return TRecordRead::End;
  }
  // The channels alternate record by record: with 2 channels, traces 1, 2, 3 belong to channels 0,
  // 1, 0.
  const std::int32_t c = (t - 1) % std::max(run.ChannelCount, 1);
  // With marker reading on, trace 1 of the newer layout is record 0; otherwise record 0 is passed
  // over and trace 1 is record 1.
  const std::int64_t k = run.Dialog.ReadMarkerEvent && !GsfReader.OldVariant ? t - 1 : t;
  const std::int64_t headerAt = GsfReader.DataStart - 41 + k * GsfRecordBytes();
  const std::int64_t samplesAt = GsfReader.DataStart - 1 + k * GsfRecordBytes();
  // The record count of the header may promise more records than the file
  // holds: the import stops at the last whole record and says so.
  if (samplesAt < 0 || samplesAt + 2 * std::int64_t{run.SampleCount} > Input().SizeBytes()) {
    // A record whose header begins inside the file is cut off; one that would begin at the file
    // end or later is a plain end.
    const bool cut = headerAt < Input().SizeBytes();
    WriteImportReportLine("  GSF-file ends after trace " + std::to_string(t - 1) + " of " +
                          std::to_string(GsfReader.RecordCount - 2) + " traces of the header");
    Input().SeekBytes(Input().SizeBytes());
    return cut ? TRecordRead::Truncated : TRecordRead::End;
  }
  ReadGsfTraceHeader(headerAt);
  const std::size_t ch = static_cast<std::size_t>(c);
  // Header takes on this trace's channel before ReadSamples runs, because the kept sample count
  // depends on it.
  Header.SamplesPerTrace = std::clamp(run.ChannelSamples[ch], 0, kImportMaxSamples);
  Header.TimeIncrement = GsfReader.ChannelTimeIncrement[ch];
  Header.StartTime = GsfReader.ChannelStartTime[ch];
  Input().SeekBytes(samplesAt);
  const TRecordRead r = ReadSamples(run.SampleCount, 2, true);
  if (r != TRecordRead::Read) return r;
  // The last three samples of a record are no data.
  for (std::int32_t i = std::max(Header.SamplesPerTrace - 2, 1); i <= Header.SamplesPerTrace; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 0.0f;
  for (std::int32_t i = run.SampleCount + 1; i <= Header.SamplesPerTrace; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 0.0f;
  return TRecordRead::Read;
}

void ReadViyHeader(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  const auto b = HeaderBytes(1024);
  if (b.size() < 15) {
    Refuse("no complete header in " + inputFileName, failed);
    return;
  }
  // Byte 14 gives the length of a variable part in two-byte units, and the later fields shift by
  // it. At its largest, 510, the header needs 562 bytes, within the 1024 asked for.
  const std::size_t n2 = 2 * static_cast<std::size_t>(b[14]);
  if (b.size() < 52 + n2) {
    Refuse("no complete header in " + inputFileName, failed);
    return;
  }
  const std::int64_t dataStart = I32(&b[8]);
  Header.TimeRange = static_cast<float>(F64(&b[20 + n2]));
  run.SampleCount = static_cast<std::int32_t>(U32(&b[28 + n2]) & 0xFFFF);
  Header.SamplesPerTrace = run.SampleCount;
  const double d = F64(&b[37 + n2]);
  const std::uint16_t m = static_cast<std::uint16_t>(b[45 + n2] | b[46 + n2] << 8);
  const std::int32_t z = I32(&b[48 + n2]);
  if (run.SampleCount < 1) {
    Refuse("no samples per trace within the header of " + inputFileName, failed);
    return;
  }
  if (dataStart < 0 || dataStart + 4 * std::int64_t{run.SampleCount} > Input().SizeBytes()) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  Header.TimeIncrement = Header.TimeRange / static_cast<float>(Header.SamplesPerTrace);
  // z is a number of samples before time zero: 20 with an increment of 0.5 gives -10.
  if (run.ReadStartTimeFlag) Header.StartTime = -static_cast<double>(z) * Header.TimeIncrement;
  // m multiplies d unless it is 0. The product is taken in thousandths of a metre: m = 10 and d =
  // 2 give 0.02 m, then converted to the distance unit.
  const double c = m != 0 ? m * d : d;
  if (c != 0 && run.ReadTraceIncFlag) {
    Header.TraceIncrement = static_cast<float>(c * 0.001 * GetDistanceUnitsPerMeter());
    run.TraceIncrementMissing = false;
  }
  Input().SeekBytes(dataStart);
}

// The marker is cleared so that no earlier value stays in the trace header. Samples are taken
// unscaled, unlike those of GSF and VIY.
TRecordRead ReadRadsysTrace() {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.Marker = 0;
  return ReadSamples(ConversionRun.SampleCount, 2, false);
}

TRecordRead ReadViyTrace() { return ReadSamples(ConversionRun.SampleCount, 4, true); }

void RegisterRadsysGsfViyImportReaders() {
  auto reader = [](void (*header)(const std::string&, bool&), TRecordRead (*trace)()) {
    TImportFormatReader r;
    r.ReadHeader = header;
    // The wrapper is called after this lambda has returned, so the function pointer is captured by
    // value.
    r.ReadTrace = [trace] {
      switch (trace()) {
      case TRecordRead::Read:
        return TImportTraceResult::Read;
      case TRecordRead::Truncated:
        return TImportTraceResult::Truncated;
      default:
        return TImportTraceResult::End;
      }
    };
    return r;
  };
  // Both functions of a pair must belong to one format, since the trace reader relies on what its
  // header reader left in the globals.
  RegisterImportFormatReader(24, reader(ReadRadsysHeader, ReadRadsysTrace));
  RegisterImportFormatReader(45, reader(ReadGsfHeader, ReadGsfTrace));
  RegisterImportFormatReader(46, reader(ReadViyHeader, ReadViyTrace));
}
