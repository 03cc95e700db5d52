/*
 * Turns three instrument formats into traces in the shared trace buffer, with one header function
 * and one trace function per format. The header function has to run first: it refuses a file
 * without a whole trace, fills Header and ConversionRun and leaves the file at the first record.
 * Each trace call then fetches bytes through ReadRaw into ConversionRun.RawTrace and stores
 * samples from index 1 of TraceSamples. Where a file yields two channels, the parity of TraceIndex
 * picks the channel, odd for the first and even for the second. What must survive between calls
 * sits in one global state, so one file is read at a time.
 */
#include "exchange/InfrasenseUwbNicoletReader.h"

#include "base/TextRoutines.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReport.h"
#include "model/HeaderGlobals.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// 762 of the 768 record bytes are samples; the distance count follows directly at offset 762.
constexpr std::int64_t kInfrasenseSampleBytes = 3 * kInfrasenseSamples;
constexpr std::int64_t kUwbRecordHeaderBytes = 36;
// The widths add up to 1084, the size of the header, so cutting the fields one after another ends
// exactly at its last byte. Changing one width shifts every field behind it.
constexpr std::array<int, 21> kNicoletFieldWidths = {8,   12, 126, 12, 12, 24, 24,  24, 11, 24, 24,
                                                     357, 3,  171, 12, 12, 12, 156, 12, 24, 24};

platform::TBinaryFile& Input() { return ConversionRun.InputFile; }
TInfrasenseUwbNicoletState& State() { return InfrasenseUwbNicoletReader; }

// Built byte by byte because the fields lie at odd offsets such as 105, where a direct 32-bit
// access would be misaligned.
std::int32_t I32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                   std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}
float F32(const unsigned char* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// Only shows the message and raises the flag; the caller still has to return by itself.
void Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
}

void ClearTraceBuffer() { std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f); }

// Reads bytes into ConversionRun.RawTrace; a record the file holds only in
// part leaves the file at its end.
TImportTraceResult ReadRaw(std::int64_t bytes) {
  platform::TBinaryFile& file = Input();
  const std::int64_t left = file.SizeBytes() - file.PositionBytes();
  if (left <= 0) return TImportTraceResult::End;
  std::vector<unsigned char>& raw = ConversionRun.RawTrace;
  raw.resize(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)));
  if (left < bytes || file.ReadBytes(raw.data(), bytes) != bytes) {
    // With the position at the end, the next read returns End and the AtEnd checks that look at
    // the position agree.
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  return TImportTraceResult::Read;
}

void SetTraceNumbers() {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = ConversionRun.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
}

// Strips blanks only, not tabs or NUL bytes; a text of nothing but blanks becomes empty.
std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// --- INFRASENSE (code 16) ---------------------------------------------------

void ReadInfrasenseHeader(const std::string& inputFileName, bool& failed) {
  TConversionRun& run = ConversionRun;
  TInfrasenseUwbNicoletState& s = State();
  platform::TBinaryFile& file = Input();
  std::vector<unsigned char> b(static_cast<std::size_t>(kInfrasenseRecordBytes), 0);
  // The file needs the header record and at least one scan, 2 * 768 = 1536 bytes.
  if (file.ReadBytes(b.data(), kInfrasenseRecordBytes) != kInfrasenseRecordBytes ||
      file.SizeBytes() < 2 * kInfrasenseRecordBytes) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  s.StartCount = I32(&b[105]);
  s.CountsPerUnit = F32(&b[109]);
  // Zero serves as "no distance scale": ReadInfrasenseScan then skips the division and leaves the
  // distance alone.
  if (!std::isfinite(s.CountsPerUnit)) s.CountsPerUnit = 0;
  s.TimeRange1 = static_cast<float>(NicoletFieldReal(std::string(b.begin() + 126, b.begin() + 132)));
  s.TimeRange2 = static_cast<float>(NicoletFieldReal(std::string(b.begin() + 168, b.begin() + 174)));
  Header.TimeRange = s.TimeRange1;
  Header.SamplesPerTrace = kInfrasenseSamples;
  Header.TimeIncrement = s.TimeRange1 / kInfrasenseSamples;
  run.SampleCount = kInfrasenseSamples;
  // The dialog's SwapBytesBoolean has nothing to do with byte order here; it decides whether the
  // second channel is imported as well.
  run.ChannelCount = run.Dialog.SwapBytesBoolean ? 2 : 1;
  run.ChannelSamples.fill(0);
  run.ChannelTimeIncrements.fill(0);
  for (std::size_t c = 0; c < 2; ++c) {
    run.ChannelSamples[c] = kInfrasenseSamples;
    run.ChannelTimeIncrements[c] = (c == 0 ? s.TimeRange1 : s.TimeRange2) / kInfrasenseSamples;
  }
  // The scan flags must not carry over from the file before: an old Channel2Pending would hold the
  // end of file back, an old ZeroScan would mark the first scan.
  s.StartFound = s.ZeroScan = s.Channel2Pending = false;
  s.StartDistance = s.EndDistance = 0;
  file.SeekBytes(kInfrasenseRecordBytes);
}

// The line's start and end on the axis of the profile direction.
void SetInfrasenseLineCoordinates() {
  const TInfrasenseUwbNicoletState& s = State();
  const std::string first = UpperCaseAnsi(Header.ProfileDirection.substr(0, 1));
  const std::int32_t type = Header.DataType;
  // The tests run in order, so data type 1 or 2 selects the X axis even when the direction says Y.
  // A line that matches no branch keeps its coordinates.
  if (first == "X" || type == 1 || type == 2) {
    Header.XStart = s.StartDistance;
    Header.XEnd = s.EndDistance;
  } else if (first == "Y" || type == 5 || type == 6) {
    Header.YStart = s.StartDistance;
    Header.YEnd = s.EndDistance;
  } else if (first == "Z") {
    Header.ZStart = s.StartDistance;
    Header.ZEnd = s.EndDistance;
  }
  Header.TraceIncrement = 0;
}

// One scan record; skip: the scan is not written.
TImportTraceResult ReadInfrasenseScan(bool& skip) {
  TInfrasenseUwbNicoletState& s = State();
  const bool readCoordinates = ConversionRun.Dialog.ReadCoordinates;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  const TImportTraceResult r = ReadRaw(kInfrasenseRecordBytes);
  if (r != TImportTraceResult::Read) return r;
  ClearTraceBuffer();
  s.Channel2.fill(0);
  // ZeroScan still describes the previous scan at this point, so the marker goes to the scan that
  // follows an empty one. The flag is then set again and cleared below as soon as this scan shows
  // content.
  if (s.ZeroScan) th.Marker = 1;
  skip = false;
  s.ZeroScan = true;
  const unsigned char* p = ConversionRun.RawTrace.data();
  for (int i = 1; i <= kInfrasenseSamples; ++i) {
    float c1 = 0, c2 = 0;
    DecodeInfrasenseGroup(p + 3 * (i - 1), c1, c2);
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = c1;
    s.Channel2[static_cast<std::size_t>(i)] = c2;
    // The first two samples of channel 1 and all of channel 2 are left out of the test for an
    // empty scan.
    if (c1 != 0 && i > 2) s.ZeroScan = false;
  }
  const std::int32_t d = I32(p + kInfrasenseSampleBytes);
  if (d != 0) s.ZeroScan = false;
  if (s.CountsPerUnit != 0) th.Distance = d / s.CountsPerUnit;
  // With StartCount 500, CountsPerUnit 100 and coordinates wanted, counts of 480, 500 and 520 act
  // like this: 480 is skipped, 500 sets the start to 5, 520 moves the end to 5.2. Without
  // coordinates nothing is skipped while the start is being sought.
  if (d == s.StartCount && !s.StartFound && !s.ZeroScan) {
    s.StartFound = true;
    s.StartDistance = th.Distance;
  } else if (!s.StartFound && readCoordinates) {
    skip = true;
  } else {
    s.EndDistance = th.Distance;
  }
  if (s.ZeroScan && readCoordinates) skip = true;
  // Repeated for every scan, as the last one is not known in advance; the end in Header follows
  // the scans read so far.
  if (readCoordinates) SetInfrasenseLineCoordinates();
  return TImportTraceResult::Read;
}

TImportTraceResult ReadInfrasenseTrace() {
  TConversionRun& run = ConversionRun;
  TInfrasenseUwbNicoletState& s = State();
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // The second channel of a scan: the samples kept with the first, under
  // the same trace header.
  if (run.ChannelCount == 2 && (run.TraceIndex - 1) % 2 == 1) {
    // TraceIndex counts from 1, so traces 1 and 2 come from the first scan, 3 and 4 from the
    // second. No bytes are read for the even ones.
    th = s.ScanHeader;
    s.Channel2Pending = false;
    ClearTraceBuffer();
    // Both arrays leave index 0 unused, which is why they can be copied from begin to begin.
    std::copy(s.Channel2.begin(), s.Channel2.end(), TraceIo.TraceSamples.begin());
    return TImportTraceResult::Read;
  }
  for (;;) {
    bool skip = false;
    const TImportTraceResult r = ReadInfrasenseScan(skip);
    if (r != TImportTraceResult::Read) return r;
    if (!skip) break;
    // A skipped scan is read as the engine reads every scan: from a header
    // without marker and positions.
    th.Marker = 0;
    th.ReceiverX = th.ReceiverY = th.ReceiverZ = 0;
    th.TimeCollect = 0;
  }
  SetTraceNumbers();
  // Saved after the trace numbers are set, since the second channel takes over this header
  // unchanged.
  s.ScanHeader = th;
  s.Channel2Pending = run.ChannelCount == 2;
  return TImportTraceResult::Read;
}

// After the last scan the position is already at the end while its second channel is still to be
// written; the pending flag keeps the line open for that one trace.
bool InfrasenseAtEnd() {
  platform::TBinaryFile& file = Input();
  if (State().Channel2Pending) return false;
  return !file.IsOpen() || file.PositionBytes() >= file.SizeBytes();
}

// --- UWB-MEODAT (code 38) ---------------------------------------------------

// One record: its header and samples; samples, channel of the record.
TImportTraceResult ReadUwbRecord(std::int32_t& samples, std::int32_t& channel) {
  TImportTraceResult r = ReadRaw(kUwbRecordHeaderBytes);
  if (r != TImportTraceResult::Read) return r;
  const unsigned char* p = ConversionRun.RawTrace.data();
  // Both values have to be taken before the second ReadRaw, which overwrites the same buffer with
  // the samples. The count is 16 bits, low byte first: 0x00 0x02 gives 512.
  samples = p[8] | p[9] << 8;
  channel = p[13];
  // A count of 0 describes no trace, so the line ends here instead of going on with the next
  // bytes.
  if (samples < 1) {
    Input().SeekBytes(Input().SizeBytes());
    return TImportTraceResult::Truncated;
  }
  return ReadRaw(4 * std::int64_t{samples});
}

// Expects the sample bytes of the record in RawTrace. Samples beyond kMaxSamples are dropped, and
// the time axis is set from those kept at a fixed step of 0.1: 512 samples give a range of 51.2.
void TakeUwbSamples(std::int32_t samples) {
  ClearTraceBuffer();
  const unsigned char* p = ConversionRun.RawTrace.data();
  const float scale = Header.InputScaling;
  const std::int32_t kept = std::min(samples, kMaxSamples);
  for (std::int32_t i = 0; i < kept; ++i) {
    const float v = F32(p + 4 * i);
    // A NaN or infinite value becomes 0 so that it cannot spread into later arithmetic.
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = std::isfinite(v) ? v * scale : 0.0f;
  }
  Header.SamplesPerTrace = kept;
  Header.TimeIncrement = 0.1f;
  Header.TimeRange = static_cast<float>(kept) * 0.1f;
}

// Reached both from a failed read and from the end check; the flag keeps the lines from being
// written twice. ReadUwbHeader clears it with the counters.
void ReportUwbSkips() {
  TInfrasenseUwbNicoletState& s = State();
  if (s.UwbReported) return;
  s.UwbReported = true;
  if (s.UwbForeignChannel > 0)
    WriteImportReportLine(std::to_string(s.UwbForeignChannel) +
                          " records of a channel index other than 0 or 1 skipped");
  if (s.UwbOutOfOrder > 0)
    WriteImportReportLine(std::to_string(s.UwbOutOfOrder) + " records out of channel order skipped");
  if (s.UwbOtherLength > 0)
    WriteImportReportLine(std::to_string(s.UwbOtherLength) + " records of another sample count than " +
                          std::to_string(s.UwbSamples) + " skipped");
}

void ReadUwbHeader(const std::string& inputFileName, bool& failed) {
  TConversionRun& run = ConversionRun;
  TInfrasenseUwbNicoletState& s = State();
  s.UwbForeignChannel = s.UwbOutOfOrder = s.UwbOtherLength = 0;
  s.UwbReported = false;
  run.ChannelCount = 2;
  std::int32_t samples = 0, channel = 0;
  if (ReadUwbRecord(samples, channel) != TImportTraceResult::Read) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  TakeUwbSamples(samples);
  // The uncapped count is kept, because ReadUwbTrace compares it with the count each record
  // states.
  s.UwbSamples = samples;
  run.SampleCount = samples;
  run.ChannelSamples.fill(0);
  run.ChannelSamples[0] = run.ChannelSamples[1] = Header.SamplesPerTrace;
  // The first record served only to learn the length; it is read again as an ordinary record.
  Input().SeekBytes(0);
  // An upper estimate, since the 36-byte record headers are not deducted: 1000 pairs of 512
  // samples take 4168000 bytes, and division by 4096 gives 1017. The successful read above
  // guarantees a divisor above 0.
  run.ScanCount = static_cast<std::int32_t>(Input().SizeBytes() / (2 * 4 * std::int64_t{samples}));
}

// The records of the two channels are written in turn, channel index 0 to
// the first profile and 1 to the second; a record that does not fit that
// turn has no profile and is counted instead.
TImportTraceResult ReadUwbTrace() {
  TConversionRun& run = ConversionRun;
  TInfrasenseUwbNicoletState& s = State();
  const std::int32_t expected = (run.TraceIndex - 1) % 2;
  for (;;) {
    std::int32_t samples = 0, channel = 0;
    const TImportTraceResult r = ReadUwbRecord(samples, channel);
    if (r != TImportTraceResult::Read) {
      ReportUwbSkips();
      return r;
    }
    // The tests exclude one another, so a skipped record is counted once, under the first reason
    // that applies. Each pass consumes a record, hence the loop ends at the latest with the file.
    if (channel != 0 && channel != 1) {
      ++s.UwbForeignChannel;
    } else if (samples != s.UwbSamples) {
      ++s.UwbOtherLength;
    } else if (channel != expected) {
      ++s.UwbOutOfOrder;
    } else {
      TakeUwbSamples(samples);
      SetTraceNumbers();
      return TImportTraceResult::Read;
    }
  }
}

bool UwbAtEnd() {
  platform::TBinaryFile& file = Input();
  const bool end = !file.IsOpen() || file.PositionBytes() >= file.SizeBytes();
  if (end) ReportUwbSkips();
  return end;
}

// --- NICOLET (code 13) ------------------------------------------------------

void ReadNicoletHeader(const std::string& inputFileName, bool& failed) {
  TConversionRun& run = ConversionRun;
  TInfrasenseUwbNicoletState& s = State();
  platform::TBinaryFile& file = Input();
  // Cleared before the first read so that values already in the global header do not pass into
  // this profile.
  Header.StartTime = 0;
  Header.ShotPosition = Header.SRDistance = Header.DistancePerTick = Header.NominalFrequency = 0;
  std::string bytes(static_cast<std::size_t>(kNicoletHeaderBytes), ' ');
  if (file.ReadBytes(bytes.data(), kNicoletHeaderBytes) != kNicoletHeaderBytes) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  // A NUL in front of a number would end the C string before any digit and turn the field into 0;
  // as a blank it is trimmed.
  std::replace(bytes.begin(), bytes.end(), '\0', ' ');
  // One element more than there are widths, so that the fields are numbered from 1.
  std::array<std::string, kNicoletFieldWidths.size() + 1> field;
  std::size_t at = 0;
  for (std::size_t k = 0; k < kNicoletFieldWidths.size(); ++k) {
    field[k + 1] = bytes.substr(at, static_cast<std::size_t>(kNicoletFieldWidths[k]));
    at += static_cast<std::size_t>(kNicoletFieldWidths[k]);
  }
  const std::int64_t dataStart = NicoletFieldInteger(field[2]);
  s.NicoletZero = static_cast<float>(NicoletFieldReal(field[5]));
  s.NicoletScale = static_cast<float>(NicoletFieldReal(field[6]));
  run.SampleBits = NicoletFieldInteger(field[13]);
  run.SampleCount = NicoletFieldInteger(field[16]);
  const double d = NicoletFieldReal(field[20]);
  // A data start or sample count that leaves no whole trace in the file is
  // refused before anything is written.
  if (dataStart < 0 || run.SampleCount < 1 ||
      file.SizeBytes() - dataStart < 2 * std::int64_t{run.SampleCount}) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  file.SeekBytes(dataStart);
  // Only the stored length is capped. run.SampleCount keeps the file's count, which
  // ReadNicoletTrace needs to step over whole traces.
  Header.SamplesPerTrace = std::min(run.SampleCount, kMaxSamples);
  Header.TimeIncrement = NicoletTimeIncrement(d, Header.TimeDimension, run.Dialog.TimeIncrementInPs);
}

TImportTraceResult ReadNicoletTrace() {
  TConversionRun& run = ConversionRun;
  const TInfrasenseUwbNicoletState& s = State();
  const TImportTraceResult r = ReadRaw(2 * std::int64_t{run.SampleCount});
  if (r != TImportTraceResult::Read) return r;
  ClearTraceBuffer();
  const unsigned char* p = run.RawTrace.data();
  const std::int32_t kept = std::min(run.SampleCount, Header.SamplesPerTrace);
  const float scale = s.NicoletScale * Header.InputScaling;
  for (std::int32_t i = 0; i < kept; ++i) {
    const auto v = static_cast<std::int16_t>(p[2 * i] | p[2 * i + 1] << 8);
    // The zero level is taken off before scaling: a raw 300 with zero level 100, scale 0.5 and
    // input scaling 1 gives 100.
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = (v - s.NicoletZero) * scale;
  }
  SetTraceNumbers();
  return TImportTraceResult::Read;
}

} // namespace

// Channel 1 is a signed 12-bit number from the first byte and the low half of the second; channel
// 2 uses the third byte and the high half of the second as the top 12 bits of a 16-bit value, so
// it moves in steps of 16. The bytes 34 5F 12 (hex) give F34 = 3892, minus 4096 = -204, and 1250 =
// 4688.
void DecodeInfrasenseGroup(const unsigned char* g, float& channel1, float& channel2) {
  int c1 = (g[1] & 0x0F) << 8 | g[0];
  if (c1 >= 2048) c1 -= 4096;
  channel1 = static_cast<float>(c1);
  channel2 = static_cast<float>(static_cast<std::int16_t>(g[2] << 8 | (g[1] & 0xF0)));
}

// "12.5 V" yields 12.5 and "abc" yields 0. Texts that convert to infinity or NaN also yield 0, so
// a caller cannot tell a bad field from a true zero.
double NicoletFieldReal(const std::string& field) {
  const std::string text = Trimmed(field);
  if (text.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end != text.c_str() && std::isfinite(v) ? v : 0;
}

// Conversion stops at the first non-digit, so "12.5" gives 12. A number outside the 32-bit range
// gives 0 rather than a wrapped value.
std::int32_t NicoletFieldInteger(const std::string& field) {
  const std::string text = Trimmed(field);
  if (text.empty()) return 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || v > 2147483647LL || v < -2147483647LL) return 0;
  return static_cast<std::int32_t>(v);
}

// The flag matters for milliseconds and microseconds only, where it makes the factor 1000 times
// smaller: in "ms" an interval of 0.002 becomes 2 without it and stays 0.002 with it. An unknown
// unit takes the factor 1000.
float NicoletTimeIncrement(double d, const std::string& unit, bool psNs) {
  double factor = 1000;
  if (unit == platform::kMicroSecondsText)
    factor = psNs ? 1000 : 1e6;
  else if (unit == "ps")
    factor = 1e6;
  else if (unit == "ns")
    factor = 1e9;
  else if (unit == "ms")
    factor = psNs ? 1 : 1000;
  return static_cast<float>(d * factor);
}

// Two of the readers bring their own end check: INFRASENSE may owe a second channel after the last
// byte, and UWB-MEODAT writes its skip report there.
void RegisterInfrasenseUwbNicoletImportReaders() {
  TImportFormatReader infrasense;
  infrasense.ReadHeader = ReadInfrasenseHeader;
  infrasense.ReadTrace = ReadInfrasenseTrace;
  infrasense.AtEnd = InfrasenseAtEnd;
  RegisterImportFormatReader(16, std::move(infrasense));
  TImportFormatReader uwb;
  uwb.ReadHeader = ReadUwbHeader;
  uwb.ReadTrace = ReadUwbTrace;
  uwb.AtEnd = UwbAtEnd;
  RegisterImportFormatReader(38, std::move(uwb));
  TImportFormatReader nicolet;
  nicolet.ReadHeader = ReadNicoletHeader;
  nicolet.ReadTrace = ReadNicoletTrace;
  RegisterImportFormatReader(13, std::move(nicolet));
}
