/*
 * Imports RADAN radar files, whose channel headers are followed by scans with the channels
 * interleaved, into the Header, ConversionRun and TraceIo globals. ReadRadanHeaders runs first: it
 * reads the channel headers through ReadRadanHeader, keeps bits and samples per channel and leaves
 * the file at the first scan. ReadRadanScan then reads one channel's scan per call, finds the mark
 * in its second sample, converts the samples and blanks the mark. Scans have to be read in file
 * order with ConversionRun.TraceIndex counting from 1, because the marker window in Settings, a
 * pending stripe and the first channel's mark carry over between calls.
 */
#include "exchange/RadanReader.h"

#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportTextRoutines.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

constexpr int kMaxGainPoints = 8;
constexpr int kCommentPartLength = 20;
constexpr int kRadanCommentParts = 10;
constexpr std::uint16_t kLargeHeaderOffset = 1024;

// The fixed part of a channel header (offsets from its first byte).
struct TRadanFixedHeader {
  std::uint16_t DataOffset = 0;
  std::uint16_t Samples = 0;
  std::uint16_t Bits = 0;
  float ScansPerSecond = 0;
  float ScansPerMetre = 0;
  float MetresPerMark = 0;
  float Position = 0;
  float Range = 0;
  unsigned char Created[4]{};
  // Block offsets count from the first byte of the header, as DataOffset does, so the walk can
  // compare them with its position.
  std::uint16_t RangeGainOffset = 0, RangeGainSize = 0;
  std::uint16_t TextOffset = 0, TextSize = 0;
  std::uint16_t HistoryOffset = 0, HistorySize = 0;
  std::uint16_t Channels = 0;
};

std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Reinterprets the same 16 bits as signed: 0xFFFF becomes -1.
std::int16_t I16(const unsigned char* p) { return static_cast<std::int16_t>(U16(p)); }
std::uint32_t U32(const unsigned char* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
float F32(const unsigned char* p) {
  const std::uint32_t u = U32(p);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

// Needs 54 readable bytes at b. The caller passes a zeroed 128-byte buffer, so fields beyond a
// short read decode as 0.
TRadanFixedHeader DecodeFixedHeader(const unsigned char* b) {
  TRadanFixedHeader h;
  h.DataOffset = U16(b + 2);
  h.Samples = U16(b + 4);
  h.Bits = U16(b + 6);
  h.ScansPerSecond = F32(b + 10);
  h.ScansPerMetre = F32(b + 14);
  h.MetresPerMark = F32(b + 18);
  h.Position = F32(b + 22);
  h.Range = F32(b + 26);
  std::memcpy(h.Created, b + 32, 4);
  h.RangeGainOffset = U16(b + 40);
  h.RangeGainSize = U16(b + 42);
  h.TextOffset = U16(b + 44);
  h.TextSize = U16(b + 46);
  h.HistoryOffset = U16(b + 48);
  h.HistorySize = U16(b + 50);
  h.Channels = U16(b + 52);
  return h;
}

void ApplyScansPerMetre(float scansPerMetre) {
  // 50 scans per metre give 0.02 m, then converted to the program's distance unit. Zero, negative,
  // NaN and infinite values, or a cleared flag, lead to the placeholder 1 with the increment
  // marked as missing.
  if (scansPerMetre > 0 && std::isfinite(scansPerMetre) && ConversionRun.ReadTraceIncFlag) {
    Header.TraceIncrement = 1.0f / scansPerMetre;
    ConversionRun.TraceIncrementMissing = false;
    Header.TraceIncrement *= GetDistanceUnitsPerMeter();
  } else {
    Header.TraceIncrement = 1.0f;
    ConversionRun.TraceIncrementMissing = true;
  }
}

void AddGainValue(float value) {
  // The count goes on past the eight stored values, so readers of the array have to limit their
  // index themselves, as SpreadGainPointTimes does.
  ++Header.GainPointCount;
  if (Header.GainPointCount <= kMaxGainPoints)
    Header.GainPointValues[static_cast<std::size_t>(Header.GainPointCount - 1)] = value;
}

// The variable area between byte 128 and the data offset, walked as the
// header's blocks lie in it. area holds its bytes from offset 128 on, padded
// so that a value read across the data offset stays inside.
class TVariableArea {
public:
  TVariableArea(const std::vector<unsigned char>& area, const TRadanFixedHeader& h, int dataOffset)
      : area_(area), h_(h), end_(dataOffset) {}

  // Returns the position reached (at or a few bytes beyond the data offset).
  int Walk() {
    // A block is read when the position meets its offset exactly, so one that begins inside a
    // block already consumed is passed over. The order of the tests lets range gain, history and
    // text that adjoin in this order be read in one pass of the loop.
    while (pos_ < end_) {
      if (pos_ == h_.RangeGainOffset) ReadRangeGain();
      if (pos_ == h_.HistoryOffset) ReadHistoryGain();
      if (pos_ == h_.TextOffset) ReadText();
      if (pos_ < end_) ++pos_;
    }
    return pos_;
  }

private:
  // Positions count from the header start but area_ begins at byte 128, so position 128 is its
  // element 0.
  const unsigned char* At(int pos) const { return area_.data() + (pos - kRadanFixedHeaderSize); }
  bool Inside(int blockEnd) const { return pos_ < end_ && pos_ < blockEnd; }

  void ReadGains(int blockEnd, int limit) {
    // A negative limit means reading to the end of the block. Otherwise reading stops at limit
    // values, and a limit of 20 or more reads none.
    while (Inside(blockEnd) && (limit < 0 || (Header.GainPointCount < limit && limit < 20))) {
      AddGainValue(F32(At(pos_)));
      pos_ += 4;
    }
  }
  void ReadRangeGain() {
    // The two leading bytes are skipped and the size tells the number of gains: a block of 22
    // bytes holds (22 - 2) / 4 = 5 values.
    pos_ += 2;
    ReadGains(h_.RangeGainOffset + h_.RangeGainSize, -1);
  }
  void ReadHistoryGain() {
    const int blockEnd = h_.HistoryOffset + h_.HistorySize;
    // Runs only while no gains are known, so values from the range gain block take precedence. A
    // ";" is followed by a 16-bit count and that many floats; if the count yields no values, the
    // search goes on to the next ";".
    while (Inside(blockEnd) && Header.GainPointCount == 0) {
      const unsigned char b = *At(pos_);
      ++pos_;
      if (b != ';') continue;
      const int count = std::abs(static_cast<int>(I16(At(pos_))));
      pos_ += 2;
      ReadGains(blockEnd, count);
    }
  }
  void ReadText() {
    auto& parts = Header.HeaderCommentLines;
    int part = 0, characters = 0;
    parts[0].clear();
    const int blockEnd = h_.TextOffset + h_.TextSize;
    while (Inside(blockEnd)) {
      const unsigned char b = *At(pos_);
      ++pos_;
      // Control characters, blanks and "!" (codes up to 33) become blanks.
      parts[static_cast<std::size_t>(part)] += b <= 33 ? ' ' : static_cast<char>(b);
      if (++characters % kCommentPartLength != 0) continue;
      // Moves on after 20 characters; the limit keeps the index inside the ten parts, the last of
      // which starts afresh if the text goes on.
      part = std::min(part + 1, kRadanCommentParts - 1);
      parts[static_cast<std::size_t>(part)].clear();
    }
  }

  // Held by reference, so both objects must outlive the walker; ReadRadanHeader uses it as a
  // temporary within one statement.
  const std::vector<unsigned char>& area_;
  const TRadanFixedHeader& h_;
  const int end_;
  int pos_ = kRadanFixedHeaderSize;
};

void SpreadGainPointTimes() {
  const int count = Header.GainPointCount;
  if (count <= 1) return;
  // Points are spread evenly from start to end: five points over a range of 100 with start time 0
  // lie at 0, 25, 50, 75 and 100. A single point would divide by zero, hence the return above.
  const double step = Header.TimeRange / static_cast<double>(count - 1);
  for (int i = 1; i <= std::min(count, kMaxGainPoints); ++i)
    Header.GainPointTimes[static_cast<std::size_t>(i - 1)] =
        static_cast<float>((i - 1) * step + Header.StartTime);
}

// Settings holds the limits as signed 16-bit numbers; the cast restores the upper half, so 57471,
// stored as -8065, compares correctly.
std::uint16_t MinMarker() { return static_cast<std::uint16_t>(Settings.MinMarkerValue); }
std::uint16_t MaxMarker() { return static_cast<std::uint16_t>(Settings.MaxMarkerValue); }
void SetMarkerWindow(std::uint16_t low, std::uint16_t high) {
  Settings.MinMarkerValue = static_cast<std::int16_t>(low);
  Settings.MaxMarkerValue = static_cast<std::int16_t>(high);
}
bool InMarkerWindow(std::uint32_t m) { return m >= MinMarker() && m <= MaxMarker(); }

// The marker window as the sample width needs it.
void NormaliseMarkerWindow(int bits) {
  // The window persists in Settings from file to file, so one meant for the other sample width is
  // replaced by its counterpart: 90 to 127 becomes 20000 to 30000 for wider samples, and the
  // reverse for 8 bits. Other lower limits stay as set.
  const std::uint16_t low = MinMarker();
  if (bits <= 8) {
    if (low > 10000 && low < 32768)
      SetMarkerWindow(90, 127);
    else if (low >= 32768)
      SetMarkerWindow(220, 239);
  } else if (low < 128) {
    SetMarkerWindow(20000, 30000);
  } else if (low <= 256) {
    SetMarkerWindow(57471, 61184);
  }
}

// Fields of the fixed header, applied as they come.
void ApplyFixedHeader(const TRadanFixedHeader& h, bool first) {
  ConversionRun.BitsPerSample = h.Bits;
  Header.ScansPerSecond = h.ScansPerSecond;
  // Later channels bring their own trace increment only when the dialog's ReadFileHeader is off;
  // otherwise the first header's value stands.
  if (first || !ConversionRun.Dialog.ReadFileHeader) ApplyScansPerMetre(h.ScansPerMetre);
  Header.DistancePerTick = h.MetresPerMark;
  if (ConversionRun.ReadStartTimeFlag) Header.StartTime = static_cast<double>(h.Position);
  Header.TimeRange = h.Range;
  // Relies on ReadRadanHeader having stored SamplesPerTrace beforehand: a range of 100 over 500
  // samples gives 0.2.
  if (Header.SamplesPerTrace > 0)
    Header.TimeIncrement = Header.TimeRange / static_cast<float>(Header.SamplesPerTrace);
  Header.AcquisitionDate = FormatDosDateTime(h.Created);
  if (first) ConversionRun.ChannelCount = h.Channels;
}

int BytesPerSample(int bits) { return bits <= 8 ? 1 : bits <= 16 ? 2 : 4; }

void DrawMarker(int width, std::int32_t sign) {
  if (width <= 8)
    DrawRadanMarker8(sign);
  else
    DrawRadanMarker16(sign);
}

// Marker detection of 8- and 16-bit scans: a mark inside the window (or the
// system's own up mark) draws upwards, the down marks downwards, and the
// scans after a mark are drawn on until the stripe is closed.
void DetectNarrowMarker(int width, std::uint32_t m, std::uint32_t upMark, std::uint32_t downMark1,
                        std::uint32_t downMark2) {
  TConversionRun& run = ConversionRun;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // The window is tested before the down marks and wins: with a window of 220 to 239 the value 229
  // draws upwards, while 217 lies outside and still draws downwards.
  if (InMarkerWindow(m) || m == upMark) {
    DrawMarker(width, +1);
    th.Marker = 1;
    run.RadanMarkerPending = true;
    run.RadanMarkerSign = +1;
  } else if (m == downMark1 || m == downMark2) {
    DrawMarker(width, -1);
    th.Marker = 2;
    run.RadanMarkerPending = true;
    run.RadanMarkerSign = -1;
  } else if (run.RadanMarkerPending) {
    DrawMarker(width, run.RadanMarkerSign);
    // A 16-bit stripe closes after one further scan. An 8-bit stripe runs to the last channel:
    // with two channels, a mark at trace 3 is drawn on in trace 4 and closed there.
    if (width > 8 || run.TraceIndex % run.ChannelCount == 0) run.RadanMarkerPending = false;
  }
}

void Decode8BitScan(int ns) {
  TConversionRun& run = ConversionRun;
  const std::uint32_t m = ns >= 2 ? run.RawTrace[1] : 0;
  // The first trace chooses the window: no mark selects 90 to 127, a value inside the present
  // window keeps it, and another value selects 220 to 239.
  if (run.TraceIndex == 1 && run.Dialog.ReadMarkerEvent) {
    if (m == 0)
      SetMarkerWindow(90, 127);
    else if (!InMarkerWindow(m))
      SetMarkerWindow(220, 239);
  }
  // Has to precede the conversion, because the stripe is drawn into RawTrace.
  DetectNarrowMarker(8, m, 225, 217, 229);
  const float scaling = Header.InputScaling;
  // Unsigned bytes are centred on 128 and multiplied by 16, so 200 becomes 72 * 16 = 1152 before
  // scaling.
  for (int i = 1; i <= ns; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
        (run.RawTrace[static_cast<std::size_t>(i - 1)] - 128) * 16.0f * scaling;
}

void Decode16BitScan(int ns) {
  TConversionRun& run = ConversionRun;
  const std::uint32_t m = ns >= 2 ? U16(run.RawTrace.data() + 2) : 0;
  if (run.TraceIndex == 1 && run.Dialog.ReadMarkerEvent) {
    if (m == 0 || m == 32767 || (m >= 20000 && m <= 30000))
      SetMarkerWindow(20000, 30000);
    else if (!InMarkerWindow(m))
      SetMarkerWindow(57471, 61184);
  }
  DetectNarrowMarker(16, m, 0xE100, 0xE500, 0xD900);
  // Unsigned words are centred on 32768, so 40000 becomes 7232.
  for (int i = 1; i <= ns; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
        static_cast<float>(U16(run.RawTrace.data() + 2 * (i - 1))) - 32768.0f;
}

bool IsWheelMarker(std::uint32_t m) { return m == 0xE4000000u || m == 0xE2000000u || m == 0xE6000000u; }

void Decode32BitScan(int ns) {
  TConversionRun& run = ConversionRun;
  const std::uint32_t m = ns >= 2 ? U32(run.RawTrace.data() + 4) : 0;
  if (run.TraceIndex == 1 && run.Dialog.ReadMarkerEvent) {
    if (m == 0)
      SetMarkerWindow(20000, 30000);
    else if (!InMarkerWindow(m))
      SetMarkerWindow(57471, 61184);
  }
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // A marker list replaces the mark in the samples altogether; no stripe is drawn in 32-bit scans.
  if (run.DzxMarkerCount > 0) {
    const std::int32_t scan = (run.TraceIndex + 1) / run.ChannelCount;
    // Limited by the size of the list, so a larger stated count does not index past its end.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(run.DzxMarkerCount), run.DzxMarkerScans.size());
    for (std::size_t k = 0; k < count; ++k)
      if (run.DzxMarkerScans[k] == scan) th.Marker = 2;
  } else if (m != 0 && m != 37377 && !(run.Dialog.Ignore32BitWheelMarker && IsWheelMarker(m))) {
    th.Marker = 2;
  }
  const float scaling = Header.InputScaling;
  // The words are signed here, so no centre value is subtracted.
  for (int i = 1; i <= ns; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
        static_cast<float>(static_cast<std::int32_t>(U32(run.RawTrace.data() + 4 * (i - 1)))) * scaling;
}

// Without .DZX markers all channels of a scan carry the first channel's mark.
void ShareFirstChannelMarker() {
  TConversionRun& run = ConversionRun;
  if (run.DzxMarkerCount > 0) return;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // With two channels, trace 1 stores its mark and trace 2 takes it over, even when its own second
  // sample says otherwise.
  if ((run.TraceIndex - 1) % run.ChannelCount == 0)
    run.RadanChannelOneMarker = th.Marker;
  else
    th.Marker = run.RadanChannelOneMarker;
}

// The two mark samples are no data.
void ReplaceMarkSamples(int width, int ns) {
  auto& s = TraceIo.TraceSamples;
  // 32-bit scans take over the third sample, which avoids a jump at the start of the trace;
  // narrower scans get 0, the centre of their range.
  const float fill = width > 16 ? (ns >= 3 ? s[3] : 0.0f) : 0.0f;
  for (int i = 1; i <= std::min(ns, 2); ++i)
    s[static_cast<std::size_t>(i)] = fill;
}

void CheckSingleHeaderPlausible(int ns) {
  TConversionRun& run = ConversionRun;
  // In this format SwapBytesBoolean means one header for all channels. The check is limited to
  // trace 1, so the message appears at most once per run through the traces.
  if (!run.Dialog.SwapBytesBoolean || run.ChannelCount < 2 || run.TraceIndex != 1) return;
  // One element more than ns, because the samples begin at index 1.
  std::span<const float> values(TraceIo.TraceSamples.data(), static_cast<std::size_t>(ns) + 1);
  if (IsErraticTrace(values, ns)) platform::ShowWarning(kRadanSingleHeaderMessage);
}

bool FailHeader(const char* message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

bool ValidBits(int bits) { return bits == 8 || bits == 16 || bits == 32; }

// Reads the header of channel c (0-based) and keeps its layout.
bool ReadChannelHeader(int channel, bool& failed) {
  TConversionRun& run = ConversionRun;
  // ReadRadanHeader closes the file when the sample count is out of range and leaves it open when
  // the header is cut short; IsOpen therefore selects the message.
  if (!ReadRadanHeader(channel == 0))
    return FailHeader(run.InputFile.IsOpen() ? kRadanTooShortMessage : kRadanSamplesMessage, failed);
  if (!ValidBits(run.BitsPerSample)) return FailHeader(kRadanBitsMessage, failed);
  // An implausible channel count is treated as one channel, which also keeps the index into the
  // channel arrays in range.
  if (channel == 0 && (run.ChannelCount < 1 || run.ChannelCount > kMaxImportChannels)) run.ChannelCount = 1;
  run.ChannelBits[static_cast<std::size_t>(channel)] = static_cast<std::int16_t>(run.BitsPerSample);
  run.ChannelSamples[static_cast<std::size_t>(channel)] = Header.SamplesPerTrace;
  return true;
}

} // namespace

bool ReadRadanHeader(bool first) {
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  const bool singleHeader = !first && run.Dialog.SwapBytesBoolean;
  Header.NominalFrequency = 0;
  // With a single header for all channels, the values of the first header must survive the calls
  // for the others.
  if (!singleHeader) {
    Header.StartTime = 0;
    Header.ShotPosition = 0;
    Header.SRDistance = 0;
    Header.DistancePerTick = 0;
    Header.GainPointCount = 0;
  }
  const std::int64_t start = file.PositionBytes();
  unsigned char fixed[kRadanFixedHeaderSize] = {};
  const std::int64_t got = file.ReadBytes(fixed, kRadanFixedHeaderSize);
  if (singleHeader) {
    // Nothing was consumed for this channel: the data follow directly after the first header.
    file.SeekBytes(start);
    return true;
  }
  // Six bytes reach to the end of the sample count, which is judged before the full header length
  // so that the two errors stay apart.
  if (got < 6) return false;
  const TRadanFixedHeader h = DecodeFixedHeader(fixed);
  Header.SamplesPerTrace = h.Samples;
  if (h.Samples == 0 || h.Samples > kMaxSamples) {
    file.Close();
    return false;
  }
  if (got < kRadanFixedHeaderSize) return false;
  ApplyFixedHeader(h, first);
  Header.HeaderCommentLines[0].clear();
  Header.HeaderCommentLines[1].clear();
  std::uint16_t dataOffset = h.DataOffset;
  // A 32-bit file with an offset below 1024 has its variable area walked up to 1024;
  // ReadRadanHeaders later seeks to the fixed data start.
  run.RadanLargeHeader = h.Bits == 32 && dataOffset < kLargeHeaderOffset;
  if (run.RadanLargeHeader) dataOffset = kLargeHeaderOffset;
  run.RadanDataOffset = dataOffset;
  const int areaSize = std::max(0, dataOffset - kRadanFixedHeaderSize);
  // The zero padding covers a 4-byte gain that begins just before the data offset and extends up
  // to three bytes past it.
  std::vector<unsigned char> area(static_cast<std::size_t>(areaSize) + 8, 0);
  const std::int64_t areaGot = areaSize > 0 ? file.ReadBytes(area.data(), areaSize) : 0;
  const int end = TVariableArea(area, h, dataOffset).Walk();
  // The walk may end slightly beyond the data offset, and that position is where the next
  // channel's header or the data are read.
  file.SeekBytes(start + end);
  // Needs the gain count from the walk and the time range and start time from ApplyFixedHeader, so
  // it comes after both.
  SpreadGainPointTimes();
  NormaliseMarkerWindow(h.Bits);
  return areaGot == areaSize;
}

void DrawRadanMarker8(std::int32_t sign) {
  if (Header.MarkerFlag == 1) return;
  auto& raw = ConversionRun.RawTrace;
  // The stripe covers the first tenth of the trace, 51 of 512 samples, and does not pass the end
  // of the buffer.
  const int count = std::min<int>(Header.SamplesPerTrace / 10, static_cast<int>(raw.size()));
  for (int i = 1; i <= count; ++i) {
    // The sign flips at samples 10, 20 and so on, giving an alternating pattern. Adding or
    // subtracting half the range and clamping turns 200 into 255 or 72.
    if (i % 10 == 0) sign = -sign;
    const int v = raw[static_cast<std::size_t>(i - 1)] + sign * 128;
    raw[static_cast<std::size_t>(i - 1)] = static_cast<unsigned char>(std::clamp(v, 0, 255));
  }
}

void DrawRadanMarker16(std::int32_t sign) {
  if (Header.MarkerFlag == 1) return;
  auto& raw = ConversionRun.RawTrace;
  const int count = std::min<int>(Header.SamplesPerTrace / 10, static_cast<int>(raw.size() / 2));
  for (int i = 1; i <= count; ++i) {
    if (i % 10 == 0) sign = -sign;
    unsigned char* p = raw.data() + 2 * (i - 1);
    // Same pattern with half the 16-bit range: 40000 becomes 65535 or 7232.
    const int v = std::clamp(U16(p) + sign * 32768, 0, 65535);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
  }
}

void ReadRadanHeaders(bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  if (file.SizeBytes() < kRadanFixedHeaderSize) {
    FailHeader(kRadanTooShortMessage, failed);
    return;
  }
  if (!ReadChannelHeader(0, failed)) return;
  if (run.BitsPerSample == 32) Header.DataFormatCode = 3;
  Header.PlotScale = run.BitsPerSample >= 16 ? 0.0625f : 1.0f;
  // Every call continues where the one before left the file, so the headers have to be read in
  // channel order.
  for (int c = 1; c < run.ChannelCount; ++c)
    if (!ReadChannelHeader(c, failed)) return;
  if (run.RadanLargeHeader) file.SeekBytes(kRadanLargeHeaderDataStart);
  const std::int64_t left = file.SizeBytes() - file.PositionBytes();
  // At least the first channel's scan must be present for the import to go on.
  const std::int64_t firstScan = std::int64_t{Header.SamplesPerTrace} * BytesPerSample(run.ChannelBits[0]);
  if (left < firstScan) {
    FailHeader(kRadanNoScansMessage, failed);
    return;
  }
  const std::int64_t scanBytes =
      std::int64_t{Header.SamplesPerTrace} * run.ChannelCount * BytesPerSample(run.BitsPerSample);
  // With two channels of 512 samples at 16 bits a scan takes 2048 bytes, so 204800 bytes left give
  // 100 scans.
  if (run.TraceIncrementMissing && scanBytes >= 1)
    run.ScanCount = static_cast<std::int32_t>(left / scanBytes);
  // Reset so that a stripe or mark from an earlier file does not run into this one.
  run.RadanMarkerPending = false;
  run.RadanMarkerSign = 1;
  run.RadanChannelOneMarker = 0;
}

bool ReadRadanScan() {
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  if (run.ChannelCount < 1) run.ChannelCount = 1;
  // Traces count from 1 across the channels: with two channels, traces 1, 2, 3, 4 belong to
  // channels 0, 1, 0, 1.
  const int channel = (run.TraceIndex - 1) % run.ChannelCount;
  const int channelBits = run.ChannelBits[static_cast<std::size_t>(std::max(channel, 0))];
  const int width = channelBits > 0 ? channelBits : run.BitsPerSample;
  run.BitsPerSample = width;
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  const std::int64_t size = std::int64_t{ns} * BytesPerSample(width);
  run.RawTrace.resize(static_cast<std::size_t>(size));
  const std::int64_t got = file.ReadBytes(run.RawTrace.data(), size);
  // The plain end of the file ends the import without a warning, unlike a partly read scan.
  if (got == 0 && size > 0) return false;
  if (got < size) {
    platform::ShowWarning("RADAN-file ends within scan " + std::to_string(run.TraceIndex) +
                          " - the incomplete scan is not imported");
    // Moves to the end so that the next call finds no data and returns false quietly.
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  // The decoders set Marker only when they find a mark, so an old value would otherwise stay.
  TraceIo.TraceHeader().Marker = 0;
  if (width <= 8)
    Decode8BitScan(ns);
  else if (width <= 16)
    Decode16BitScan(ns);
  else
    Decode32BitScan(ns);
  ShareFirstChannelMarker();
  ReplaceMarkSamples(width, ns);
  // Follows the replacement so that the mark values do not make a sound trace look erratic.
  CheckSingleHeaderPlausible(ns);
  return true;
}
