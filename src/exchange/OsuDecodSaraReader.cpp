/*
 * Reads three radar formats, each through a pair of functions registered under its format code.
 * The header function fills Header and ConversionRun with sizes and scales and leaves the file at
 * the first trace. The trace function then fetches one raw block, converts it into TraceSamples
 * from index 1 and fills the trace header. Header functions must run first, because block length,
 * sample factor and positions come from them, partly through the shared OsuDecodSaraReader state.
 */
#include "exchange/OsuDecodSaraReader.h"

#include "base/TextLineReaders.h"
#include "base/TextRoutines.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportTextRoutines.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr std::int64_t kOsuDataStart = 1024;
constexpr int kOsuHeaderFields = 13;
constexpr int kOsuTraceHeaderBytes = 24;
constexpr int kOsuSamples = 500;
constexpr std::int64_t kDecodHeaderBytes = 1536;
constexpr int kDecodTraceHeaderBytes = 8;

platform::TBinaryFile& Input() { return ConversionRun.InputFile; }

// Assembled byte by byte as little-endian, so the result does not depend on the host's byte order.
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Combined as unsigned values, so that shifting the top byte into the sign bit is well defined.
std::int32_t I32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                   std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}
// Copied with memcpy because p need not be aligned for a float. NaN and infinity become 0, so they
// cannot spread into the derived distances.
float F32(const unsigned char* p) {
  float f;
  std::memcpy(&f, p, 4);
  return std::isfinite(f) ? f : 0.0f;
}

// Only reports and sets the flag; the caller still has to return.
void Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
}

// A number text as the header gives it; 0 when it does not convert.
double NumberOf(const std::string& text) {
  double v = 0;
  return ParseHeaderReal(text, v) ? v : 0;
}

// A shorter trace then has zeros after its last sample instead of the previous trace's values.
void ClearTraceBuffer() { std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f); }

// Reads bytes raw bytes of one trace into ConversionRun.RawTrace. A trace
// the file holds only in part leaves the file at its end.
TImportTraceResult ReadRaw(std::int64_t bytes) {
  platform::TBinaryFile& file = Input();
  // Nothing left is the normal end of the line; a partial block is reported as truncated, and the
  // seek to the end makes the next call return End.
  const std::int64_t left = file.SizeBytes() - file.PositionBytes();
  if (left <= 0) return TImportTraceResult::End;
  ClearTraceBuffer();
  if (left < bytes) {
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  std::vector<unsigned char>& raw = ConversionRun.RawTrace;
  raw.resize(static_cast<std::size_t>(bytes));
  // A short read is handled like a truncated trace even though the size check passed.
  if (file.ReadBytes(raw.data(), bytes) != bytes) {
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  return TImportTraceResult::Read;
}

void SetTraceNumbers() {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = ConversionRun.TraceIndex;
  // The number of samples kept for output, which can be smaller than run.SampleCount.
  th.SampleCount = Header.SamplesPerTrace;
}

// --- OSU DZ2 (code 26) ------------------------------------------------------

void ReadOsuHeader(const std::string&, bool&) {
  TConversionRun& run = ConversionRun;
  TOsuDecodSaraState& s = OsuDecodSaraReader;
  // Stays at 16 unless a volt value is found and SwapBytesFlag is set.
  s.OsuSampleFactor = 16;
  Header.TimeIncrement = 1;
  // The fields are read up to the 13th ";" or the end of the file.
  std::string field13;
  int fields = 0;
  unsigned char c = 0;
  platform::TBinaryFile& file = Input();
  while (fields < kOsuHeaderFields && file.ReadBytes(&c, 1) == 1) {
    // fields counts the semicolons passed, so 12 means the 13th field is being read. Its closing
    // semicolon is appended too and falls away when only number characters are kept.
    if (fields == kOsuHeaderFields - 1) field13 += static_cast<char>(c);
    if (c == ';') ++fields;
  }
  std::string volt, time;
  SplitOsuVoltAndTime(field13, volt, time);
  if (!volt.empty() && run.SwapBytesFlag) s.OsuSampleFactor = OsuSampleFactorOf(NumberOf(volt));
  // A time value of 5e-9 gives a range of 100 and, over 500 samples, an increment of 0.2. Without
  // a time value the range already in Header is divided.
  if (!time.empty()) Header.TimeRange = static_cast<float>(NumberOf(time) * 20 * 1e9);
  Header.SamplesPerTrace = kOsuSamples;
  run.SampleCount = kOsuSamples;
  Header.TimeIncrement = Header.TimeRange / kOsuSamples;
  // Traces start at a fixed offset, wherever the text fields ended.
  file.SeekBytes(kOsuDataStart);
}

TImportTraceResult ReadOsuTrace() {
  // Each block is 24 + 2 * 500 = 1024 bytes, of which the first 24 are skipped.
  const TImportTraceResult r = ReadRaw(kOsuTraceHeaderBytes + 2 * kOsuSamples);
  if (r != TImportTraceResult::Read) return r;
  const unsigned char* words = ConversionRun.RawTrace.data() + kOsuTraceHeaderBytes;
  const float factor = OsuDecodSaraReader.OsuSampleFactor;
  // Only the first byte of each two-byte word is used. 128 is the zero level: a byte of 130 with
  // factor 16 becomes 32.
  for (int i = 0; i < kOsuSamples; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] =
        static_cast<float>(int{words[2 * i]} - 128) * factor;
  SetTraceNumbers();
  return TImportTraceResult::Read;
}

// --- DECOD (code 51) --------------------------------------------------------

// Word k (1-based) of the header's word table.
std::uint16_t DecodWord(const std::vector<unsigned char>& b, int k) {
  // Word 13, for example, starts at byte 24.
  return U16(&b[static_cast<std::size_t>(2 * (k - 1))]);
}

void ReadDecodHeader(const std::string& inputFileName, bool& failed) {
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = Input();
  std::vector<unsigned char> b(static_cast<std::size_t>(kDecodHeaderBytes), 0);
  if (file.ReadBytes(b.data(), kDecodHeaderBytes) != kDecodHeaderBytes) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  const std::uint16_t a = DecodWord(b, 13);
  const std::uint16_t d = DecodWord(b, 22);
  std::int32_t channels = DecodWord(b, 61);
  const std::uint16_t f = DecodWord(b, 62);
  const std::int32_t g = DecodWord(b, 66);
  const float h = F32(&b[1472]);
  // More channels than an output can be opened for are read as one, as
  // the engine does for every multichannel format.
  if (channels == 0 || channels > kMaxImportChannels) channels = 1;
  const float u = GetDistanceUnitsPerMeter();
  Header.LineIncrement = static_cast<float>(u * 0.001 * d);
  // The circumference of a circle with radius h, scaled by 0.001 and the distance unit, divided by
  // a ticks. If a is 0, the distance per tick is 0 and no division takes place.
  Header.DistancePerTick = a > 0 ? static_cast<float>(u * 0.001 * 2 * std::numbers::pi * h / a) : 0.0f;
  // With the flag set, the increment is left to TrackDecodPath, which derives it from the path;
  // otherwise 1 stands in and is marked as missing.
  if (run.ReadTraceIncFlag) {
    run.TraceIncrementMissing = false;
  } else {
    Header.TraceIncrement = 1;
    run.TraceIncrementMissing = true;
  }
  Header.TimeIncrement = static_cast<float>(f * 5 * 0.001);
  // g counts the words of a whole trace including its 8-byte header, which is four words. With g =
  // 516 there are 512 samples and 8 + 1024 = 1032 bytes per trace.
  run.SampleCount = g - 4;
  const std::int64_t traceBytes = kDecodTraceHeaderBytes + 2 * std::int64_t{run.SampleCount};
  // Refuses a g below 5 and a file too short for one full trace after the header.
  if (run.SampleCount < 1 || file.SizeBytes() - kDecodHeaderBytes < traceBytes) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  // Only the output count is capped. run.SampleCount keeps the file's own count, since
  // ReadDecodTrace needs it to step over whole traces.
  Header.SamplesPerTrace = std::min(run.SampleCount, kMaxSamples);
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace) * Header.TimeIncrement;
  run.ChannelCount = channels;
  for (std::int32_t c = 0; c < kMaxImportChannels; ++c)
    run.ChannelSamples[static_cast<std::size_t>(c)] = c < channels ? Header.SamplesPerTrace : 0;
  run.PathLength = 0;
  file.SeekBytes(kDecodHeaderBytes);
}

// t is the 1-based trace number over all channels and c the channel count, at least 1 because it
// is a divisor. The channels of one scan share one position.
void TrackDecodPath(std::int32_t t, std::int32_t c) {
  TConversionRun& run = ConversionRun;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  const double position = OsuDecodSaraReader.DecodScanPosition;
  // Only the first letter counts, in either case; anything other than X puts the position on the y
  // axis.
  const bool alongX = UpperCaseAnsi(Header.ProfileDirection.substr(0, 1)) == "X";
  th.ReceiverX = th.ShotX = alongX ? position : 0;
  th.ReceiverY = th.ShotY = alongX ? 0 : position;
  // With two channels, traces 1 and 2 belong to scan 1, traces 3 and 4 to scan 2.
  const std::int32_t scan = (t - 1) / c + 1;
  if (scan == 1) {
    run.PreviousReceiverX = th.ReceiverX;
    run.PreviousReceiverY = th.ReceiverY;
    run.PathLength = 0;
    th.Distance = 0;
    return;
  }
  // Further channels of the same scan add nothing, because the previous position already equals
  // theirs.
  run.PathLength += std::hypot(th.ReceiverX - run.PreviousReceiverX, th.ReceiverY - run.PreviousReceiverY);
  run.PreviousReceiverX = th.ReceiverX;
  run.PreviousReceiverY = th.ReceiverY;
  if (run.PathLength > 0 && run.ReadTraceIncFlag) {
    // Mean spacing so far, refreshed with each trace: a path of 2.0 at scan 5 gives 2.0 / 4 = 0.5.
    Header.TraceIncrement = static_cast<float>(run.PathLength / (scan - 1));
    run.TraceIncrementMissing = false;
  }
  th.Distance = run.PathLength;
}

TImportTraceResult ReadDecodTrace() {
  TConversionRun& run = ConversionRun;
  const TImportTraceResult r = ReadRaw(kDecodTraceHeaderBytes + 2 * std::int64_t{run.SampleCount});
  if (r != TImportTraceResult::Read) return r;
  const unsigned char* p = run.RawTrace.data();
  const std::int32_t t = std::max(run.TraceIndex, 1);
  const std::int32_t c = std::max(run.ChannelCount, 1);
  // The count is taken from the scan's first channel only, and the other channels reuse that
  // position.
  if ((t - 1) % c == 0) {
    // The low word is at byte 4 and the high word at byte 6: high 1 and low 10 give 65546.
    const double count = static_cast<double>(U16(p + 6)) * 65536 + U16(p + 4);
    OsuDecodSaraReader.DecodScanPosition = count * Header.DistancePerTick;
  }
  // Samples are unsigned with 32768 as zero level, so 32768 becomes 0 and 0 becomes -32768.
  for (std::int32_t i = 0; i < Header.SamplesPerTrace; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] =
        static_cast<float>(int{U16(p + kDecodTraceHeaderBytes + 2 * i)} - 32768);
  TrackDecodPath(t, c);
  SetTraceNumbers();
  return TImportTraceResult::Read;
}

// --- SARA DRM (code 52) -----------------------------------------------------

void ReadSaraHeader(const std::string& inputFileName, bool& failed) {
  TConversionRun& run = ConversionRun;
  TOsuDecodSaraState& s = OsuDecodSaraReader;
  // Header lines fill only what they mention, so values from the previous file would otherwise
  // remain.
  s.ChannelOffsetInline.fill(0);
  s.ChannelOffsetCross.fill(0);
  s.SaraPositionCount = 0;
  platform::TBinaryFile& file = Input();
  std::int32_t bytesRead = 0;
  std::string line;
  while (bytesRead < kSaraHeaderBytes) {
    ReadLineFromUntypedFile(file, line, bytesRead);
    // Keywords are matched without blanks and in lower case, so "Numero Campioni = 512" is
    // recognised as "numerocampioni=512".
    RemoveBlanks(line);
    std::transform(line.begin(), line.end(), line.begin(),
                   [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; });
    ApplySaraHeaderLine(line, run.Dialog.ReadCoordinates);
  }
  // A file that ends inside the header, or a sample count no trace of the
  // file can hold, gives no trace: refused before anything is written.
  const std::int64_t room = file.SizeBytes() - kSaraHeaderBytes;
  if (Header.SamplesPerTrace < 1 || room < 4 * std::int64_t{Header.SamplesPerTrace}) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  // Saved before the cap below, because ReadSaraTrace needs the file's own count to find the next
  // trace.
  run.SampleCount = Header.SamplesPerTrace;
  Header.SamplesPerTrace = std::min(Header.SamplesPerTrace, kMaxSamples);
  // The last line read may reach past the header's end, so the position is set explicitly.
  file.SeekBytes(kSaraHeaderBytes);
}

TImportTraceResult ReadSaraTrace() {
  TConversionRun& run = ConversionRun;
  const TImportTraceResult r = ReadRaw(4 * std::int64_t{run.SampleCount});
  if (r != TImportTraceResult::Read) return r;
  const unsigned char* p = run.RawTrace.data();
  for (std::int32_t i = 0; i < Header.SamplesPerTrace; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = static_cast<float>(I32(p + 4 * i));
  const TOsuDecodSaraState& s = OsuDecodSaraReader;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // The same shot x applies to each trace; the receiver x below comes from the position table.
  th.ShotX = s.ChannelOffsetCross[1];
  // Traces beyond the stored positions keep the receiver position 0 the
  // engine gave them.
  const std::int32_t n = run.TraceCounter;
  if (n >= 1 && n <= kSaraMaxPositions) th.ReceiverX = s.ChannelOffsetInline[static_cast<std::size_t>(n)];
  SetTraceNumbers();
  return TImportTraceResult::Read;
}

} // namespace

void SplitOsuVoltAndTime(const std::string& field13, std::string& volt, std::string& time) {
  volt.clear();
  time.clear();
  // Starts with one empty token, so a field without commas is a single token. Volt is the third
  // and time the fourth: "1,2,0.5,4;" gives "0.5" and "4".
  std::vector<std::string> tokens(1);
  for (char c : field13) {
    if (c == ',')
      tokens.emplace_back();
    else
      tokens.back() += c;
  }
  if (tokens.size() >= 3) KeepFloatChars(tokens[2], volt);
  if (tokens.size() >= 4) KeepFloatChars(tokens[3], time);
}

float OsuSampleFactorOf(double volt) {
  // Handled first to avoid dividing by zero. A volt value of 0.5 gives b = 0.0512 and a factor of
  // about 19.53.
  if (volt == 0) return 16;
  const double b = 0.256 / (volt * 10);
  return b > 0 && std::isfinite(b) ? static_cast<float>(1 / b) : 16.0f;
}

void ApplySaraHeaderLine(const std::string& line, bool readCoordinates) {
  TOsuDecodSaraState& s = OsuDecodSaraReader;
  double v = 0;
  // A rate of 500 gives an increment of 2; a rate of 0 is ignored because it would divide by zero.
  if (ReadNumberAfterKeyword(line, "sps=", v) && v != 0) Header.TimeIncrement = static_cast<float>(1000 / v);
  // Clamped before the cast, since converting an out-of-range double to an integer is undefined.
  // Negative counts end as -1 or 0, which ReadSaraHeader refuses.
  if (ReadNumberAfterKeyword(line, "numerocampioni=", v))
    Header.SamplesPerTrace = static_cast<std::int32_t>(std::clamp(std::nearbyint(v), -1.0, 2147483647.0));
  if (ReadNumberAfterKeyword(line, "coordinatax=", v) && s.SaraPositionCount < kSaraMaxPositions) {
    // Positions are stored from index 1 to match the trace counter; those after the 128th are
    // ignored.
    const std::int32_t k = ++s.SaraPositionCount;
    s.ChannelOffsetInline[static_cast<std::size_t>(k)] = static_cast<float>(v);
    // The first position becomes the start, and each later one overwrites the end, so the last
    // stored one remains.
    if (readCoordinates) (k == 1 ? Header.XStart : Header.XEnd) = v;
  }
  if (ReadNumberAfterKeyword(line, "shotx=", v)) {
    s.ChannelOffsetCross[1] = static_cast<float>(v);
    if (readCoordinates) {
      Header.ShotPosition = static_cast<float>(v);
      Header.ZStart = v;
      Header.ZEnd = 0;
    }
  }
}

// Header and trace functions are registered in pairs because each trace function relies on what
// its own header function set up.
void RegisterOsuDecodSaraImportReaders() {
  TImportFormatReader osu;
  osu.ReadHeader = ReadOsuHeader;
  osu.ReadTrace = ReadOsuTrace;
  RegisterImportFormatReader(26, std::move(osu));
  TImportFormatReader decod;
  decod.ReadHeader = ReadDecodHeader;
  decod.ReadTrace = ReadDecodTrace;
  RegisterImportFormatReader(51, std::move(decod));
  TImportFormatReader sara;
  sara.ReadHeader = ReadSaraHeader;
  sara.ReadTrace = ReadSaraTrace;
  RegisterImportFormatReader(52, std::move(sara));
}
