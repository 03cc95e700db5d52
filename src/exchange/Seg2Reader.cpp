/*
 * Reads SEG-2 files into the import engine's globals. The header phase reads the file descriptor
 * and its strings, looks ahead into the first trace descriptor for sample count, format and start
 * time, and then goes back to it. Each trace call expects the file just after a descriptor
 * identifier, reads the descriptor into Seg2Reader, decodes the data block into TraceIo and scans
 * on past the next identifier, which sets up the following call. Seg2Reader carries the values
 * between these steps, while ConversionRun holds the file and the options.
 */
#include "exchange/Seg2Reader.h"

#include "base/RawValues.h"
#include "base/TextRoutines.h"
#include "base/Tokenizers.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportTextRoutines.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Bounds on what a damaged or foreign file can make the reader do: how far the header phase
// searches for the first trace, how many strings it accepts and how large a trace descriptor may
// be.
constexpr std::int64_t kMaxDescriptorScanBytes = 1000000;
constexpr std::int32_t kMaxFileStrings = 100000;
constexpr std::int32_t kMaxTraceDescriptorBytes = 10000;
constexpr std::int32_t kTraceDescriptorFixedBytes = 32;
constexpr std::size_t kMaxMarkerTextBytes = 1000;
constexpr std::int64_t kScanChunkBytes = 65536;

// Thrown where the file ends inside a trace descriptor's strings; ReadSeg2TraceDescriptor catches
// it and shows the message, so it does not reach the engine.
struct TSeg2Fail {};

bool ReadExact(platform::TBinaryFile& file, void* to, std::int64_t size) {
  return file.ReadBytes(to, size) == size;
}
// The callers pass their swap flag as bigEndian: the bytes 22 44 (hex) give 0x4422 without it and
// 0x2244 with it.
std::uint16_t Word(const unsigned char* p, bool bigEndian) {
  return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                   : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
std::uint32_t Long(const unsigned char* p, bool bigEndian) {
  if (bigEndian)
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
std::uint64_t LongLong(const unsigned char* p, bool bigEndian) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v |= std::uint64_t{p[bigEndian ? 7 - i : i]} << (8 * i);
  return v;
}

// A number of a string value: only the characters of a decimal are kept.
bool NumberOf(const std::string& value, double& number) {
  std::string kept;
  KeepFloatChars(value, kept);
  return ParseHeaderReal(kept, number);
}
// Text that is no number leaves target alone, so the defaults set by ClearTraceValues survive a
// bad string.
void SetNumber(const std::string& value, double& target) {
  double v = 0;
  if (NumberOf(value, v)) target = v;
}
// Fractions are cut towards zero (2.9 gives 2). The range test comes before the cast because
// converting a double outside the integer range is undefined.
void SetInteger(const std::string& value, std::int32_t& target) {
  double v = 0;
  if (NumberOf(value, v) && std::abs(v) < 2147483647.0) target = static_cast<std::int32_t>(v);
}

// Up to three coordinates separated by tabs, blanks, "," or ";"; an empty
// token leaves its coordinate.
void SetLocation(const std::string& value, double& x, double& y, double& z) {
  std::int32_t pos = 1;
  for (double* target : {&x, &y, &z}) {
    std::string token;
    ExtractNextToken(value, pos, token);
    // The first empty token ends the list, so the coordinates after it keep their values too.
    if (token.empty()) break;
    SetNumber(token, *target);
  }
}

std::string AxisWord(const char* english, const char* german) {
  return Settings.AxisLanguage == 0 ? english : german;
}
// Builds the name from Header.TimeDimension, so the unit must be set before the call.
void SetYAxisName(bool depth) {
  Header.YAxisName =
      (depth ? AxisWord("DEPTH [", "TIEFE [") : AxisWord("TIME [", "ZEIT [")) + Header.TimeDimension + "]";
}

// --- File descriptor strings -------------------------------------------------

void ApplyFileString(const std::string& keyword, const std::string& value) {
  // The strings act in the order of the file, and later ones can override what earlier ones set.
  // Values still begin with the blank of their keyword, hence the comparisons with " DEPTH" and "
  // TIMER".
  TConversionRun& run = ConversionRun;
  if (keyword == "SPR_SAMPLES_PER_SCAN ") {
    SetInteger(value, Header.SamplesPerTrace);
  } else if (keyword == "SPR_SAMPLING_INTERVAL ") {
    double interval = 0;
    if (!NumberOf(value, interval)) return;
    Header.TimeIncrement = static_cast<float>(interval);
    const bool time = Header.TimeDimension != Header.DistanceDimension;
    // For time data the value is divided by 1000 and the unit becomes ns: 500 gives 0.5 ns. After
    // a Y_AXIS string with DEPTH the two units are equal, and the interval is taken as it stands.
    if (time) {
      Header.TimeIncrement = static_cast<float>(interval * 0.001);
      Header.TimeDimension = "ns";
    }
    SetYAxisName(!time);
    run.SampleIntervalFromFile = true;
  } else if (keyword == "Y_AXIS ") {
    if (value != " DEPTH") return;
    Header.TimeDimension = Header.DistanceDimension;
    SetYAxisName(true);
  } else if (keyword == "SPR_SHAFT_INTERVAL ") {
    if (!run.ReadTraceIncFlag) return;
    double increment = 0;
    if (!NumberOf(value, increment)) return;
    // The file gives metres; the profile keeps its own distance unit.
    Header.TraceIncrement = static_cast<float>(increment * GetDistanceUnitsPerMeter());
    run.TraceIncrementMissing = false;
  } else if (keyword == "SPR_TRIGGER_MODE ") {
    // With a timer as trigger the spacing of the traces is not known from the file, even if a
    // shaft interval was read before.
    if (value == " TIMER") run.TraceIncrementMissing = true;
  }
}

constexpr const char* kFileKeywords[] = {"SPR_SAMPLES_PER_SCAN ", "SPR_SAMPLING_INTERVAL ", "Y_AXIS ",
                                         "SPR_SHAFT_INTERVAL ", "SPR_TRIGGER_MODE "};
// The closing blank belongs to the keyword: it keeps "STACK " from matching a text that begins
// with "STACK_COUNT ". No entry is the beginning of another, so their order does not matter.
constexpr const char* kTraceKeywords[] = {
    "DELAY ",  "SOURCE_LOCATION ", "SHOT_LOCATION ", "RECEIVER_LOCATION ", "DESCALING_FACTOR ",
    "STACK ",  "SAMPLE_INTERVAL ", "SPR_MARKER ",    "LINE_ID ",           "CHANNEL_NUMBER ",
    "COLOUR ", "STACK_COUNT "};

// The keyword text begins with, and the value: the rest from the keyword's
// blank on (trailing zero bytes of fixed-length strings dropped).
template <std::size_t N>
bool SplitKeyword(const std::string& text, const char* const (&keywords)[N], std::string& keyword,
                  std::string& value) {
  for (const char* k : keywords) {
    const std::size_t n = std::strlen(k);
    if (text.compare(0, n, k) != 0) continue;
    keyword = k;
    // "DELAY 0.5" gives the keyword "DELAY " and the value " 0.5".
    value = text.substr(n - 1);
    while (!value.empty() && value.back() == '\0')
      value.pop_back();
    return true;
  }
  return false;
}

// One string of the file descriptor; false when it is no well-terminated
// string (the strings have ended): the file is then back at its start.
bool ReadFileString(platform::TBinaryFile& file, bool swap) {
  const TSeg2ReaderState& s = Seg2Reader;
  const std::int64_t start = file.PositionBytes();
  // Going back matters because the bytes just tried as a string may already hold the identifier of
  // the first trace, which the caller scans for next.
  auto back = [&] {
    file.SeekBytes(start);
    return false;
  };
  unsigned char b[2];
  if (!ReadExact(file, b, 2)) return back();
  const auto length = static_cast<std::int16_t>(Word(b, swap));
  // The length counts its own two bytes and the terminator: 15 with a one-byte terminator leaves
  // 12 characters of text.
  const std::int32_t textLength = length - 2 - s.TerminatorLength;
  // A zero length closes the list. Lengths too small for the size and terminator end it as well.
  if (length <= 0 || textLength < 0) return back();
  std::string text(static_cast<std::size_t>(textLength), '\0');
  unsigned char terminator[2] = {0, 0};
  if (!ReadExact(file, text.data(), textLength) || !ReadExact(file, terminator, s.TerminatorLength))
    return back();
  const unsigned char expected = s.TerminatorLength == 2 ? s.Terminator2 : s.Terminator1;
  // With a two-byte terminator the second byte alone is compared.
  if (terminator[s.TerminatorLength - 1] != expected) return back();
  std::string keyword, value;
  // A well-formed string with an unknown keyword is passed over and the list goes on.
  if (SplitKeyword(text, kFileKeywords, keyword, value)) ApplyFileString(keyword, value);
  return true;
}

// Scans for the trace-descriptor identifier from the current position;
// stops after limit bytes (negative: none). Each byte scanned is counted.
// True when found (file just after it) or stopped by the limit; false at
// the end of the file.
bool ScanForIdentifier(platform::TBinaryFile& file, bool swap, std::int64_t limit, std::int64_t& counted) {
  // The identifier 0x4422 lies in the file as 22 44, or as 44 22 when the bytes are swapped.
  const unsigned char first = swap ? 0x44 : 0x22;
  const unsigned char second = swap ? 0x22 : 0x44;
  std::vector<unsigned char> chunk(static_cast<std::size_t>(kScanChunkBytes));
  // Kept across chunks, so that an identifier split between two of them is still found; -1 equals
  // no byte.
  int previous = -1;
  std::int64_t scanned = 0;
  for (;;) {
    std::int64_t want = kScanChunkBytes;
    if (limit >= 0) want = std::min(want, limit - scanned);
    // The last chunk was cut to the limit, so the file stands exactly limit bytes after the
    // starting point.
    if (want <= 0) return true;
    const std::int64_t start = file.PositionBytes();
    const std::int64_t got = file.ReadBytes(chunk.data(), want);
    if (got <= 0) return false;
    for (std::int64_t i = 0; i < got; ++i) {
      const unsigned char c = chunk[static_cast<std::size_t>(i)];
      ++scanned;
      ++counted;
      if (previous == first && c == second) {
        // The chunk was read ahead of the match, so the file is set back to the byte after the
        // identifier.
        file.SeekBytes(start + i + 1);
        return true;
      }
      previous = c;
    }
  }
}

// --- Trace descriptor strings ------------------------------------------------

std::int32_t ResamplingFactor() {
  std::int32_t r = 1;
  if (!ParseHeaderInteger(ImportSettings.TimeResamplingEdit, r)) r = 1;
  return std::max(r, 1);
}

double SampleIntervalInTimeUnits(double seconds) {
  double t = seconds;
  // Seconds become milliseconds first and then the profile's unit: 1e-9 s is 1e-6 ms and so 1 ns.
  // Depth data is not converted.
  if (Header.TimeDimension != Header.DistanceDimension) {
    t *= 1000;
    if (Header.TimeDimension == "ns")
      t *= 1e6;
    else if (Header.TimeDimension == "ps")
      t *= 1e9;
    else if (Header.TimeDimension == platform::kMicroSecondsText)
      t *= 1000;
  }
  // Intervals written with three decimals are put back to the exact fractions 1/32 and 1/64; the
  // rounded step would add up to a visible error over a long trace.
  if (std::abs(t - 0.031) < 1e-8) return 0.03125;
  if (std::abs(t - 0.016) < 1e-8) return 0.015625;
  return t;
}

// Applies one trace string; true for "STACK_COUNT " (the rest of the block
// is skipped).
bool ApplyTraceString(const std::string& text) {
  TSeg2ReaderState& s = Seg2Reader;
  std::string keyword, value;
  if (!SplitKeyword(text, kTraceKeywords, keyword, value)) return false;
  if (keyword == "STACK_COUNT ") return true;
  if (keyword == "DELAY ") {
    double seconds = 0;
    if (NumberOf(value, seconds)) s.TraceDelay = seconds * 1000;
  } else if (keyword == "SOURCE_LOCATION " || keyword == "SHOT_LOCATION ") {
    SetLocation(value, s.SourceX, s.SourceY, s.SourceZ);
  } else if (keyword == "RECEIVER_LOCATION ") {
    SetLocation(value, s.ReceiverX, s.ReceiverY, s.ReceiverZ);
  } else if (keyword == "DESCALING_FACTOR ") {
    SetNumber(value, s.DescalingFactor);
  } else if (keyword == "STACK ") {
    SetNumber(value, s.StackCount);
  } else if (keyword == "SAMPLE_INTERVAL ") {
    double seconds = 0;
    // Resampled traces keep every r-th sample.
    if (NumberOf(value, seconds))
      Header.TimeIncrement = static_cast<float>(SampleIntervalInTimeUnits(seconds) * ResamplingFactor());
  } else if (keyword == "SPR_MARKER ") {
    std::int32_t code = 0;
    SetInteger(value, code);
    // Marker codes other than 3, 4 and 5 count as no marker.
    s.MarkerCode = code >= 3 && code <= 5 ? code : 0;
  } else if (keyword == "LINE_ID ") {
    SetInteger(value, s.LineId);
  } else if (keyword == "CHANNEL_NUMBER ") {
    SetInteger(value, s.ChannelNumber);
  } else if (keyword == "COLOUR ") {
    // This replaces the number taken from the file name and stays for later traces until another
    // such string comes.
    SetInteger(value, s.FileNumber);
  }
  return false;
}

// Runs before each descriptor is read, so that a string absent from one trace does not inherit the
// value of the trace before. FileNumber is left out on purpose of its use: it holds for the whole
// file. The two factors start at 1, which leaves the samples unchanged.
void ClearTraceValues() {
  TSeg2ReaderState& s = Seg2Reader;
  s.SampleCount = s.LineId = s.ChannelNumber = s.MarkerCode = 0;
  s.SourceX = s.SourceY = s.SourceZ = s.ReceiverX = s.ReceiverY = s.ReceiverZ = 0;
  s.TraceDelay = 0;
  s.DescalingFactor = s.StackCount = 1;
}

// The strings of a trace descriptor after its fixed part (counter 32).
// Throws TSeg2Fail when the file ends inside the block.
void ReadTraceStrings(platform::TBinaryFile& file, bool swap) {
  const TSeg2ReaderState& s = Seg2Reader;
  const std::int32_t size = s.DescriptorSize;
  // The counter follows the position within the block: 2 bytes of identifier and the 30 bytes the
  // caller has read. Every later read must be added to it, as the loop relies on it to stop
  // exactly at the data block.
  std::int32_t counter = kTraceDescriptorFixedBytes;
  bool skipRest = false;
  auto readByte = [&] {
    unsigned char c = 0;
    if (!ReadExact(file, &c, 1)) throw TSeg2Fail{};
    ++counter;
    return c;
  };
  while (counter < size) {
    // A single byte left over cannot hold a length. It is read on its own, as is the rest after
    // STACK_COUNT, so that the file ends up at the start of the data.
    if (counter > size - 2 || skipRest) {
      readByte();
      continue;
    }
    unsigned char b[2];
    if (!ReadExact(file, b, 2)) throw TSeg2Fail{};
    counter += 2;
    const auto length = static_cast<std::int16_t>(Word(b, swap));
    // Without this option a zero length just uses up its two bytes and the loop tries the next
    // two.
    if (length == 0 && ConversionRun.Dialog.ReadMarkerEvent) {
      // A string written without its length: zero bytes, then its text up
      // to the next zero byte.
      unsigned char c = 0;
      while (counter < size && (c = readByte()) == 0) {
      }
      std::string text;
      while (c != 0) {
        // Longer text is cut, but its bytes are still read and counted.
        if (text.size() < kMaxMarkerTextBytes) text += static_cast<char>(c);
        c = counter < size ? readByte() : 0;
      }
      if (!text.empty()) skipRest = ApplyTraceString(text);
    } else if (length >= 2 && counter + length - 2 <= size) {  // the length counts its own two bytes
      std::string bytes(static_cast<std::size_t>(length - 2), '\0');
      if (!ReadExact(file, bytes.data(), length - 2)) throw TSeg2Fail{};
      counter += length - 2;
      // The terminator is cut off without being compared, unlike in the file descriptor.
      bytes.resize(static_cast<std::size_t>(std::max(length - 2 - s.TerminatorLength, 0)));
      skipRest = ApplyTraceString(bytes);
    }
  }
}

// --- Data block ----------------------------------------------------------------

std::int64_t DataBytes(std::int32_t format, std::int64_t n) {
  switch (format) {
  case 1:
    return 2 * n;
  case 2:
  case 4:
    return 4 * n;
  case 3:
    return 10 * (n / 4);
  case 5:
    return 8 * n;
  default:
    return -1;
  }
}

// Sample i (1-based) of the file into its place of the trace.
class TSampleStore {
public:
  TSampleStore(std::int32_t formatLimit)
      : factor_(ResamplingFactor()), limit_(std::min(formatLimit, kMaxSamples)) {}
  void Put(std::int64_t i, double v) {
    std::int64_t at = i;
    if (factor_ >= 2) {
      // With a factor of 4 the samples 4, 8 and 12 go to places 1, 2 and 3; the others are
      // dropped.
      if (i % factor_ != 0) return;
      at = i / factor_;
    }
    if (at >= 1 && at <= (factor_ >= 2 ? kMaxSamples : limit_))
      TraceIo.TraceSamples[static_cast<std::size_t>(at)] = static_cast<float>(v * Header.InputScaling);
  }

private:
  std::int32_t factor_;
  std::int32_t limit_;
};

void DecodeData(const unsigned char* p, std::int32_t format, std::int64_t n, bool swap) {
  // Integer samples are kept up to the profile's trace length, the other formats up to
  // kMaxSamples. With resampling the store uses kMaxSamples for both.
  const std::int32_t formatLimit = format == 1 || format == 2 ? Header.SamplesPerTrace : kMaxSamples;
  TSampleStore store(formatLimit);
  if (format == 3) {
    for (std::int64_t g = 0; g < n / 4; ++g) {
      const unsigned char* q = p + 10 * g;
      // Each half byte is the exponent of one sample, the low half belonging to the earlier one.
      const int exponents[4] = {q[0] & 0x0F, q[0] >> 4, q[1] & 0x0F, q[1] >> 4};
      for (int k = 0; k < 4; ++k) {
        // The mantissas are one's complement: a set sign bit negates the
        // other fifteen bits inverted.
        const std::uint16_t bits = Word(q + 2 + 2 * k, swap);
        const int mantissa = bits & 0x8000 ? -(~bits & 0x7FFF) : bits;
        // The bits 0xFFFE give the mantissa -1; with an exponent of 3 the sample is -8.
        store.Put(4 * g + k + 1, std::ldexp(static_cast<double>(mantissa), exponents[k]));
      }
    }
    return;
  }
  for (std::int64_t i = 0; i < n; ++i) {
    double v = 0;
    if (format == 1) {
      v = static_cast<std::int16_t>(Word(p + 2 * i, swap));
    } else if (format == 2) {
      v = static_cast<std::int32_t>(Long(p + 4 * i, swap));
    } else if (format == 4) {
      const std::uint32_t u = Long(p + 4 * i, swap);
      float f;
      // Copies the bit pattern, after the byte order is settled, instead of converting the
      // integer's value.
      std::memcpy(&f, &u, 4);
      v = f;
    } else {
      // Format 5 is what remains here, because DataBytes turned unknown codes away before the
      // call.
      const std::uint64_t u = LongLong(p + 8 * i, swap);
      std::memcpy(&v, &u, 8);
    }
    store.Put(i + 1, v);
  }
}

// Uses the values of the descriptor read last, so it must run before the next descriptor is read.
// The receiver's x also serves as the distance, and the midpoint lies on the x axis.
void FillTraceHeader() {
  const TSeg2ReaderState& s = Seg2Reader;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.Marker = static_cast<std::int16_t>(s.MarkerCode);
  th.TraceNumber = ConversionRun.TraceIndex;
  th.SampleCount = std::min(s.SampleCount, kMaxSamples);
  th.FieldRecordNumber = s.FileNumber;
  th.EnsembleNumber = s.LineId;
  th.FieldTraceNumber = s.ChannelNumber;
  th.TimeDelay = static_cast<float>(s.TraceDelay);
  th.ShotX = s.SourceX;
  th.ShotY = s.SourceY;
  th.ShotZ = s.SourceZ;
  th.ReceiverX = s.ReceiverX;
  th.ReceiverY = s.ReceiverY;
  th.ReceiverZ = s.ReceiverZ;
  th.Distance = s.ReceiverX;
  th.CmpX = s.MidpointX;
  th.CmpY = 0;
}

void ApplyDescaling() {
  const TSeg2ReaderState& s = Seg2Reader;
  // A stack count of zero or less cannot be divided by, and a factor of zero would wipe out the
  // trace; in both cases the samples stay as read.
  if (!ConversionRun.Dialog.ReadFileHeader || s.StackCount <= 0 || s.DescalingFactor == 0) return;
  // A descaling factor of 2 with a stack count of 4 halves the samples.
  const double factor = s.DescalingFactor / s.StackCount;
  for (std::size_t i = 1; i < TraceIo.TraceSamples.size(); ++i)
    TraceIo.TraceSamples[i] = static_cast<float>(TraceIo.TraceSamples[i] * factor);
}

// The field record number the name gives: its digits when fewer than 5.
std::int32_t FileNumberOfName(const std::string& fileName) {
  std::string digits;
  KeepDigitChars(std::filesystem::path(fileName).filename().string(), digits);
  // Digits of the extension count too: "a7.sg2" gives 72. The limit of four digits also keeps the
  // conversion within range.
  if (digits.empty() || digits.size() >= 5) return 0;
  return std::stoi(digits);
}

// --- The engine's phases -----------------------------------------------------

TImportTraceResult ReadSeg2Trace() {
  TConversionRun& run = ConversionRun;
  TSeg2ReaderState& s = Seg2Reader;
  platform::TBinaryFile& file = run.InputFile;
  if (file.PositionBytes() >= file.SizeBytes()) return TImportTraceResult::End;
  const bool swap = run.SwapBytesFlag;
  bool failed = false;
  if (s.TracesRead >= s.FileTraceCount) {
    // More traces than announced are read as long as they are alike.
    const std::int64_t at = file.PositionBytes();
    // Saved first, because reading the next descriptor overwrites it.
    const std::int32_t samples = s.SampleCount;
    ReadSeg2TraceDescriptor(file, true, swap, failed);
    if (failed) return TImportTraceResult::Failed;
    if (s.SampleCount != samples) {
      // At the end of the file any further call returns End as well.
      file.SeekBytes(file.SizeBytes());
      return TImportTraceResult::End;
    }
    // The look ahead took just the sizes; the full read below needs the descriptor from its start.
    file.SeekBytes(at);
  }
  ReadSeg2TraceDescriptor(file, false, swap, failed);
  if (failed) return TImportTraceResult::Failed;
  // The profile's start time ends up as the smallest delay of its traces.
  if (run.ReadStartTimeFlag && s.TraceDelay < Header.StartTime) Header.StartTime = s.TraceDelay;
  if (!ReadSeg2TraceData(file)) return TImportTraceResult::Truncated;
  ++s.TracesRead;
  return TImportTraceResult::Read;
}

} // namespace

void ReadSeg2FileDescriptor(platform::TBinaryFile& file, bool swapBytes, bool& failed) {
  TSeg2ReaderState& s = Seg2Reader;
  failed = false;
  // Reset before the strings are read, since one of them may set it.
  ConversionRun.SampleIntervalFromFile = false;
  unsigned char b[32];
  if (!ReadExact(file, b, 32)) {
    platform::ShowError(kSeg2SwapBytesMessage);
    failed = true;
    return;
  }
  const std::uint16_t pointerBytes = Word(b + 4, swapBytes);
  s.FileTraceCount = Word(b + 6, swapBytes);
  // Any size but 2 is treated as 1.
  s.TerminatorLength = b[8] == 2 ? 2 : 1;
  s.Terminator1 = b[9];
  s.Terminator2 = b[10];
  // Skips the 32 fixed bytes and the pointer table; the strings begin there.
  file.SeekBytes(std::int64_t{pointerBytes} + 32);
  // When the format is being checked, the number of strings is held to a much tighter limit that
  // depends on the pointer table.
  const std::int64_t maxStrings =
      ConversionRun.ControlFormatFlag ? std::int64_t{pointerBytes} + 34 : kMaxFileStrings;
  std::int64_t count = 0;
  while (ReadFileString(file, swapBytes)) {
    if (++count > maxStrings) {
      platform::ShowError(kSeg2HeaderCheckMessage);
      failed = true;
      return;
    }
  }
  std::int64_t scanned = 0;
  // One byte more than allowed is scanned, so that the count tells a search stopped by the limit
  // from a real find: both return true.
  const bool found = ScanForIdentifier(file, swapBytes, kMaxDescriptorScanBytes + 1, scanned);
  if (!found || scanned > kMaxDescriptorScanBytes) {
    platform::ShowError(kSeg2SwapBytesMessage);
    failed = true;
    return;
  }
  if (++count > maxStrings) {
    platform::ShowError(kSeg2HeaderCheckMessage);
    failed = true;
  }
}

void ReadSeg2TraceDescriptor(platform::TBinaryFile& file, bool lengthOnly, bool swapBytes, bool& failed) {
  TSeg2ReaderState& s = Seg2Reader;
  failed = false;
  // Also needed for lengthOnly, whose callers must therefore save what they want to keep.
  ClearTraceValues();
  auto fail = [&failed](const char* message) {
    platform::ShowError(message);
    failed = true;
  };
  unsigned char b[30];
  if (!ReadExact(file, b, 10)) return fail(kSeg2TraceHeaderReadMessage);
  // Read as signed, so sizes from 32768 on become negative and fail the lower bound below.
  s.DescriptorSize = static_cast<std::int16_t>(Word(b, swapBytes));
  s.DataBlockSize = static_cast<std::int32_t>(Long(b + 2, swapBytes));
  s.SampleCount = static_cast<std::int32_t>(Long(b + 6, swapBytes));
  if (s.DescriptorSize > kMaxTraceDescriptorBytes || s.DescriptorSize < kTraceDescriptorFixedBytes ||
      s.SampleCount < 0)
    return fail(kSeg2HeaderCheckMessage);
  if (lengthOnly) return;
  if (!ReadExact(file, b + 10, 20)) return fail(kSeg2TraceHeaderReadMessage);
  s.SampleFormat = b[10];
  try {
    ReadTraceStrings(file, swapBytes);
  } catch (const TSeg2Fail&) {
    return fail(kSeg2TraceHeaderReadMessage);
  }
  // Has to follow the strings, which supply both positions.
  s.MidpointX = (s.SourceX + s.ReceiverX) * 0.5;
}

bool ReadSeg2TraceData(platform::TBinaryFile& file) {
  TSeg2ReaderState& s = Seg2Reader;
  TConversionRun& run = ConversionRun;
  FillTraceHeader();
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  std::int16_t* area = TraceIo.TraceSamples16();
  std::fill(area, area + std::clamp(Header.SamplesPerTrace + 1, 0, kMaxSamples), std::int16_t{0});
  const std::int64_t bytes = DataBytes(s.SampleFormat, s.SampleCount);
  // The size is compared with the bytes left before the buffer is made, so a wrong sample count
  // cannot demand a huge one. Moving to the end makes the next trace call report End.
  if (bytes < 0 || bytes > file.SizeBytes() - file.PositionBytes()) {
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  run.RawTrace.resize(static_cast<std::size_t>(bytes));
  if (!ReadExact(file, run.RawTrace.data(), bytes)) {
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  DecodeData(run.RawTrace.data(), s.SampleFormat, s.SampleCount, run.SwapBytesFlag);
  s.TraceBytesRead = bytes;
  // If the block size agrees with the samples, the limit is 2: 512 samples of 16 bits take 1024
  // bytes, and 1024 + 2 - 1024 leaves just the identifier. A larger block lets the scan cross its
  // padding. A negative result means no limit, as does the option.
  const std::int64_t limit = run.Dialog.ReadTraceHeader ? -1 : std::int64_t{s.DataBlockSize} + 2 - bytes;
  // The result is not used: after the last trace there is no identifier, and the scan simply stops
  // at the end of the file.
  ScanForIdentifier(file, run.SwapBytesFlag, limit, s.TraceBytesRead);
  ApplyDescaling();
  return true;
}

void ReadSeg2Headers(const std::string& fileName, bool& failed) {
  TConversionRun& run = ConversionRun;
  TSeg2ReaderState& s = Seg2Reader;
  platform::TBinaryFile& file = run.InputFile;
  const bool swap = run.SwapBytesFlag;
  ReadSeg2FileDescriptor(file, swap, failed);
  if (failed) return;
  // The file stands just after the first identifier; the position is kept for the return at the
  // end.
  const std::int64_t first = file.PositionBytes();
  s.FileNumber = FileNumberOfName(fileName);
  const std::int32_t fileNumber = s.FileNumber;
  ReadSeg2TraceDescriptor(file, false, swap, failed);
  if (failed) return;
  // Refuses unknown formats too, and format 3 with fewer than four samples.
  if (s.SampleCount <= 0 || DataBytes(s.SampleFormat, s.SampleCount) <= 0) {
    platform::ShowError(kSeg2HeaderCheckMessage);
    failed = true;
    return;
  }
  if (run.ReadStartTimeFlag) {
    // Combined shots keep the start time of the first file.
    if (run.ImportFileIndex >= 2 && StartupState.ConversionSequence == kSequenceCombine)
      Header.StartTime = s.FirstFileStartTime;
    else
      Header.StartTime = s.FirstFileStartTime = s.TraceDelay;
  }
  const std::int32_t r = ResamplingFactor();
  run.SampleCount = s.SampleCount;
  // Replaces any count from the file's strings: 2048 samples with a factor of 4 give 512.
  // DecodeData uses this as its bound for integer samples, so it must be set before the first
  // trace is read.
  Header.SamplesPerTrace = std::min(s.SampleCount / r, kMaxSamples);
  // The look ahead may have changed the number through a COLOUR string; reading the trace itself
  // applies that string again.
  s.FileNumber = fileNumber;
  s.TracesRead = 0;
  // The first trace call reads the same descriptor once more, this time with its data.
  file.SeekBytes(first);
}

void RegisterSeg2ImportReader() {
  TImportFormatReader reader;
  reader.ReadHeader = ReadSeg2Headers;
  reader.ReadTrace = ReadSeg2Trace;
  RegisterImportFormatReader(21, std::move(reader));
}
