/*
 * Reads shot records whose geometry and sampling stand only in a leading text header. For both
 * formats the import gets a pair of callbacks: the header callback must run first, because it
 * fills Header, ConversionRun and the format's own values and leaves the input file at the first
 * trace byte. Each later call of the trace callback takes one fixed-size block from the current
 * position, decodes it into TraceIo.TraceSamples and reports Read, Truncated or End. Both trace
 * callbacks recognise the end by the file position, so seeking to the file's end is how the
 * reading is stopped.
 */
#include "exchange/AbemBisonReader.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportTextRoutines.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kAbemHeaderLines = 21;
constexpr int kBisonHeaderLines = 25;
constexpr int kBisonLinesPerTrace = 8;
constexpr unsigned char kEtx = 3;

platform::TBinaryFile& Input() { return ConversionRun.InputFile; }

// The number a header line starts with (0 when it starts with none).
double LeadingNumber(const std::string& line) {
  // Only the first token counts, with blanks or tabs as its bounds: from "24 channels" just "24"
  // goes to the parser.
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  const std::size_t end = line.find_first_of(" \t", first);
  double value = 0;
  return ParseHeaderReal(line.substr(first, end == std::string::npos ? std::string::npos : end - first),
                         value)
             ? value
             : 0;
}
// A count from a header number; out-of-range values read as 0.
std::int32_t LeadingCount(const std::string& line) {
  const double v = LeadingNumber(line);
  // The range is tested before the cast because converting a double outside the int32 range is
  // undefined. A NaN fails the first comparison and gives 0; fractions are cut, so 24.9 gives 24.
  return v >= 0 && v < 2147483647.0 ? static_cast<std::int32_t>(v) : 0;
}

// The returned false is a convenience; the header readers signal refusal through failed and have
// to return on their own after the call.
bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

// Low byte first, whatever the byte order of the machine: 34 12 (hex) gives 1234 (hex).
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int32_t I32(const unsigned char* p) {
  // Assembled unsigned so that the top byte is not shifted into a sign bit; four bytes of FF (hex)
  // give -1 after the cast.
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                   std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}

// Reads count bytes of a trace; false when the file ends first (then the
// file is left at its end, so the line ends with the whole traces).
bool ReadTraceBytes(std::int64_t count) {
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = Input();
  run.RawTrace.resize(static_cast<std::size_t>(count));
  if (file.SizeBytes() - file.PositionBytes() < count ||
      file.ReadBytes(run.RawTrace.data(), count) != count) {
    // The next trace call then finds the position at the file size and returns End instead of
    // decoding the rest as a trace.
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  return true;
}

// --- ABEM --------------------------------------------------------------------

void ApplyAbemCoordinates() {
  // Needs AbemHeader to be filled already. Data types other than those tested below keep the
  // coordinates they have.
  if (!Settings.ImportReadCoordinates) return;
  THeaderGlobals& h = Header;
  const TAbemHeaderValues& a = AbemHeader;
  if (h.DataType == 1) {
    h.ZStart = a.Shot;
    h.XStart = a.FirstReceiver;
    h.XEnd = a.LastReceiver;
  } else if (h.DataType == 5 || h.DataType == 6) {
    h.ZStart = a.Shot;
    h.YStart = a.FirstReceiver;
    h.YEnd = a.LastReceiver;
  }
}

// Each call consumes 2 x (1000 + 24) = 2048 bytes. The 24 spare words are read only to reach the
// next trace and are not stored. The sample buffer is cleared first, so nothing of the previous
// trace remains behind the 1000 samples or after a truncated read.
TImportTraceResult ReadAbemTrace() {
  if (Input().PositionBytes() >= Input().SizeBytes()) return TImportTraceResult::End;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  if (!ReadTraceBytes(2 * std::int64_t{kAbemSamples + kAbemSpareWords})) return TImportTraceResult::Truncated;
  const unsigned char* raw = ConversionRun.RawTrace.data();
  for (std::int32_t i = 1; i <= kAbemSamples; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
        static_cast<float>(static_cast<std::int16_t>(U16(raw + 2 * (i - 1))));
  // The receivers are spaced evenly between the first and last one: with 0 and 46 and 24 channels,
  // trace 3 lies at 0 + 46 x 2 / 23 = 4. The lower bound of 1 for the divisor covers a single
  // channel. CmpX is the midpoint; a shot at 10 and that receiver give 7.
  if (Settings.ImportReadCoordinates) {
    const TAbemHeaderValues& a = AbemHeader;
    TTraceHeaderRecord& th = TraceIo.TraceHeader();
    th.ShotX = a.Shot;
    th.ReceiverX = a.FirstReceiver + (a.LastReceiver - a.FirstReceiver) * (ConversionRun.TraceCounter - 1) /
                                         std::max(a.Channels - 1, 1);
    th.CmpX = th.ShotX + (th.ReceiverX - th.ShotX) * 0.5;
    th.Distance = th.ReceiverX;
  }
  return TImportTraceResult::Read;
}

// --- BISON-2 -----------------------------------------------------------------

struct TBisonState {
  // The count as the file states it. Header.SamplesPerTrace may be capped below it, so the size of
  // a trace in the file must be computed from this value.
  std::int32_t SampleCount = 0;
};
TBisonState Bison;

// One header line: bytes up to LF, or up to CR (whose next byte is the
// LF). etxEnds: two ETX bytes in a row end the header (true returned in
// etx). False at the end of the file with nothing read.
bool ReadBisonLine(std::string& line, bool etxEnds, bool& etx) {
  platform::TBinaryFile& file = Input();
  line.clear();
  etx = false;
  unsigned char c = 0;
  // Tells an empty line from the end of the file, and lets a last line without a line break still
  // be delivered.
  bool any = false;
  while (file.ReadBytes(&c, 1) == 1) {
    any = true;
    if (c == '\n') return true;
    if (c == '\r') {
      // The byte after CR is dropped without a look at it, so CR LF ends one line and not two.
      file.ReadBytes(&c, 1);
      return true;
    }
    if (etxEnds && c == kEtx) {
      unsigned char next = 0;
      // A lone ETX as the last byte of the file is dropped and the line still counts as read.
      if (file.ReadBytes(&next, 1) != 1) return true;
      if (next == kEtx) {
        etx = true;
        return true;
      }
      // A single ETX is ordinary text and stays in the line. The byte read ahead has to pass the
      // same line-end tests as any other, otherwise a line break right after an ETX would be
      // swallowed into the text.
      line.push_back(static_cast<char>(c));
      c = next;
      if (c == '\n') return true;
      if (c == '\r') {
        file.ReadBytes(&c, 1);
        return true;
      }
    }
    line.push_back(static_cast<char>(c));
  }
  return any;
}

// Size of one trace in the file, computed in 64 bits so that large counts do not overflow. Packed
// data comes in groups of four samples in ten bytes, and an incomplete group is not counted: 1000
// and 1002 samples both give 2500 bytes.
std::int64_t BisonTraceBytes() {
  const std::int64_t n = Bison.SampleCount;
  switch (ConversionRun.SampleBits) {
  case 1:
    return 4 * n;
  case 2:
    return n / 4 * 10;
  default:
    return 2 * n;
  }
}

// Relies on ConversionRun.TraceCounter counting from 1. The whole stored trace is read even when
// fewer samples are kept, because the next trace starts behind all of them.
TImportTraceResult ReadBisonTrace() {
  TConversionRun& run = ConversionRun;
  if (Input().PositionBytes() >= Input().SizeBytes()) return TImportTraceResult::End;
  // What follows the header's traces is no trace.
  if (run.TraceCounter > Header.TraceCount) {
    Input().SeekBytes(Input().SizeBytes());
    return TImportTraceResult::End;
  }
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  if (!ReadTraceBytes(BisonTraceBytes())) return TImportTraceResult::Truncated;
  const unsigned char* raw = run.RawTrace.data();
  const std::int32_t kept = Header.SamplesPerTrace;
  const float scaling = Header.InputScaling;
  float* out = TraceIo.TraceSamples.data();
  if (run.SampleBits == 0) {
    for (std::int32_t i = 1; i <= kept; ++i)
      out[i] = static_cast<float>(U16(raw + 2 * (i - 1)));
  } else if (run.SampleBits == 1) {
    for (std::int32_t i = 1; i <= kept; ++i)
      out[i] = static_cast<float>(I32(raw + 4 * (i - 1))) * scaling;
  } else {
    float group[4];
    // Whole groups are decoded, so the test against kept stops values beyond the capped sample
    // count from being stored. Group k = 1, j = 0 goes to out[5], as samples count from 1.
    for (std::int32_t k = 0; k < Bison.SampleCount / 4; ++k) {
      DecodeBisonPackedGroup(raw + 10 * k, scaling, group);
      for (int j = 0; j < 4; ++j)
        if (4 * k + j + 1 <= kept) out[4 * k + j + 1] = group[j];
    }
  }
  // After the last trace the file is put at its end, so that trailing bytes give End on the next
  // call and not a truncated trace.
  if (run.TraceCounter >= Header.TraceCount) Input().SeekBytes(Input().SizeBytes());
  return TImportTraceResult::Read;
}

} // namespace

double AbemWindowOfCode(double code) {
  constexpr double kWindows[] = {25, 50, 100, 200, 500, 1000, 2000, 5000};
  // Only whole codes from 0 to 7 may index the table: 3 gives 200, while 2.5 takes the fallback.
  // An unreadable header line arrives here as code 0 and so gives 25.
  if (code >= 0 && code <= 7 && code == std::floor(code)) return kWindows[static_cast<int>(code)];
  return 200;
}

void ReadAbemHeader(const std::vector<std::string>& lines) {
  THeaderGlobals& h = Header;
  h.StartTime = 0;
  h.ShotPosition = h.SRDistance = h.NominalFrequency = h.DistancePerTick = 0;
  h.TraceCount = 24;
  h.SamplesPerTrace = kAbemSamples;
  // Clears the values of an earlier file and restores the default of 24 channels, which the header
  // lines do not change.
  AbemHeader = TAbemHeaderValues{};
  auto item = [&](int n) -> std::string {
    const std::size_t at = static_cast<std::size_t>(n); // line 1 is skipped: item n is lines[n]
    // A header with too few lines gives empty items, which LeadingNumber turns into 0.
    return at < lines.size() ? lines[at] : std::string();
  };
  AbemHeader.Shot = LeadingNumber(item(4));
  AbemHeader.FirstReceiver = LeadingNumber(item(5));
  AbemHeader.LastReceiver = LeadingNumber(item(6));
  // The window is spread over the samples, so SamplesPerTrace must be set before: code 3 gives 200
  // / 1000 = 0.2.
  h.TimeIncrement = static_cast<float>(AbemWindowOfCode(LeadingNumber(item(10))) / h.SamplesPerTrace);
  h.StartTime = LeadingNumber(item(11));
  // Last, because it copies the positions just parsed.
  ApplyAbemCoordinates();
}

void ReadAbemHeaders(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = Input();
  std::string text(static_cast<std::size_t>(std::min(file.SizeBytes(), kAbemDataStart)), '\0');
  file.SeekBytes(0);
  if (file.ReadBytes(text.data(), static_cast<std::int64_t>(text.size())) !=
      static_cast<std::int64_t>(text.size()))
    text.clear();
  // The text ends at the first zero byte, so padding up to the data start does not become header
  // lines. After a failed read the text is empty and the parsed values fall back to 0.
  std::vector<std::string> lines = SplitInstrumentTextLines(text.substr(0, text.find('\0')));
  if (lines.size() > kAbemHeaderLines) lines.resize(kAbemHeaderLines);
  ReadAbemHeader(lines);
  run.SampleCount = kAbemSamples;
  // The smallest accepted file has 2048 header bytes and one trace of 2048 bytes, 4096 in all.
  if (file.SizeBytes() < kAbemDataStart + 2 * std::int64_t{kAbemSamples + kAbemSpareWords}) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  file.SeekBytes(kAbemDataStart);
}

std::int32_t BisonFormatOfLine(const std::string& line) {
  std::int32_t code = 0;
  for (char c : line) {
    // Letters inside words count too: "Format L" is set to 2 by the F and then to 1 by the L.
    // Without such a letter the result is 0.
    if (c == 'W' || c == 'w') code = 0;
    if (c == 'L' || c == 'l') code = 1;
    if (c == 'F' || c == 'f') code = 2;
  }
  return code;
}

void DecodeBisonPackedGroup(const unsigned char* group, float scaling, float* out) {
  const unsigned char e1 = group[8], e2 = group[9];
  // The exponents are stored in an order of their own: samples 0 and 1 use the high and low half
  // of the last byte, samples 2 and 3 those of the byte before. A larger exponent means a smaller
  // factor: mantissa 3 with exponent 14 gives 3 x 2^2 = 12, times scaling.
  const int nibbles[4] = {e2 >> 4, e2 & 15, e1 >> 4, e1 & 15};
  for (int j = 0; j < 4; ++j)
    out[j] = static_cast<float>(static_cast<std::int16_t>(U16(group + 2 * j)) *
                                std::ldexp(1.0, 16 - nibbles[j]) * scaling);
}

void ReadBisonHeaders(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  THeaderGlobals& h = Header;
  platform::TBinaryFile& file = Input();
  h.StartTime = h.ShotPosition = h.SRDistance = h.DistancePerTick = 0;
  run.SampleBits = 0;
  Bison = TBisonState{};
  h.TraceCount = 0;
  file.SeekBytes(0);
  std::string line;
  bool etx = false;
  // ETX bytes are plain text in these fixed lines. Values whose line is missing keep the zeros set
  // above, and a zero trace or sample count is refused at the end.
  for (int n = 1; n <= kBisonHeaderLines && ReadBisonLine(line, false, etx); ++n) {
    if (n == 8) run.SampleBits = BisonFormatOfLine(line);
    if (n == 15) h.TraceCount = LeadingCount(line);
    if (n == 17) Bison.SampleCount = LeadingCount(line);
    if (n == 18) h.TimeIncrement = static_cast<float>(LeadingNumber(line));
    if (n == 19) h.StartTime = LeadingNumber(line);
  }
  run.SampleCount = Bison.SampleCount;
  h.SamplesPerTrace = std::min(Bison.SampleCount, kImportMaxSamples);
  // One block of lines per trace: the loop ends with the file at the latest.
  const std::int64_t blockLines = std::int64_t{h.TraceCount} * kBisonLinesPerTrace;
  // The lines are read only to get past them. A pair of ETX bytes ends the loop early, with both
  // bytes already consumed.
  for (std::int64_t n = 0; n < blockLines && !etx && ReadBisonLine(line, true, etx); ++n) {
  }
  // Without that pair inside the blocks, the two bytes after the last line are skipped unchecked;
  // the traces start behind them.
  if (!etx) {
    unsigned char skip[2];
    file.ReadBytes(skip, 2);
  }
  const std::int64_t bytes = BisonTraceBytes();
  // Must follow the skipping, since it measures what remains from the first trace on. One complete
  // trace is enough. Packed data with fewer than four samples has a trace size of 0 and is refused
  // as well.
  if (h.TraceCount < 1 || h.SamplesPerTrace < 1 || bytes < 1 ||
      file.SizeBytes() - file.PositionBytes() < bytes) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
}

void RegisterAbemBisonImportReaders() {
  TImportFormatReader abem;
  abem.ReadHeader = ReadAbemHeaders;
  abem.ReadTrace = ReadAbemTrace;
  RegisterImportFormatReader(9, std::move(abem));
  TImportFormatReader bison;
  bison.ReadHeader = ReadBisonHeaders;
  bison.ReadTrace = ReadBisonTrace;
  RegisterImportFormatReader(4, std::move(bison));
}
