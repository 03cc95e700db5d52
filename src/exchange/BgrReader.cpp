/*
 * Turns files with 1024-byte text headers into traces for five format codes, each registered with
 * the import engine as a header function and a trace function. The header phase runs first for a
 * file: it parses the header into BgrReader.Current, sets the global Header and checks that one
 * complete trace follows. The trace phase then decodes the samples into TraceIo.TraceSamples from
 * index 1, applies the sample rules and fills the trace header. BgrReader carries the parsed
 * header, the earliest start time of the run and the collected raw headers from call to call. The
 * start time is found at the first file and reused for the later ones, so files have to be handled
 * in order.
 */
#include "exchange/BgrReader.h"

#include "base/NumericRoutines.h"
#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportSequences.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Marks that no start time was found; EarliestStartTimeOfRun turns it into 0.
constexpr double kNoStartTime = 1e20;
// Distance from one table entry to the next; the fields read cover its first 16 bytes. Fourteen
// entries from offset 326 end at 592, before the field at 594, and sixteen end at 630.
constexpr int kGainEntryLength = 19;

platform::TBinaryFile& Input() { return ConversionRun.InputFile; }

// A blank or unreadable field cannot be told from a real 0 here. Where the difference matters, as
// for ReceiverX and ShotX, BgrFieldValue is called directly.
double FieldOr(const unsigned char* h, int offset, int width, double fallback = 0) {
  double v = 0;
  return BgrFieldValue(h, offset, width, v) ? v : fallback;
}

std::vector<TBgrGainEntry> ParseGainTable(const unsigned char* h, int offset, int entries) {
  std::vector<TBgrGainEntry> table;
  for (int k = 0; k < entries; ++k) {
    const int at = offset + k * kGainEntryLength;
    TBgrGainEntry e;
    e.Start = FieldOr(h, at, 5);
    e.End = FieldOr(h, at + 5, 5);
    // Two parts are added and the third is taken off: 10, 20 and 6 give 24 dB.
    e.Gain = FieldOr(h, at + 10, 2) + FieldOr(h, at + 12, 2) - FieldOr(h, at + 14, 2);
    table.push_back(e);
  }
  return table;
}

bool IsNewLayout(std::int32_t code) { return code == 12 || code == 15 || code == 17; }

// G of the first gain-table entry whose window holds t (1 when none does).
double TableGain(const TBgrHeader& h, double t, int entries) {
  // Both window ends are inclusive and the first match wins, so a time on the border of two
  // adjoining windows takes the gain of the earlier entry.
  const int n = std::min(entries, static_cast<int>(h.GainTable.size()));
  for (int k = 0; k < n; ++k)
    if (h.GainTable[static_cast<std::size_t>(k)].Start <= t &&
        t <= h.GainTable[static_cast<std::size_t>(k)].End)
      return DecibelToAmplitude(static_cast<float>(h.GainTable[static_cast<std::size_t>(k)].Gain));
  return 1.0;
}

// Uses the time windows of the gain table a second time, now as ranges whose mean is removed.
// Windows are handled in table order and in place, so where two overlap the later one works on
// samples already changed. At most fourteen entries count, even when the table holds sixteen.
void SubtractOffsetWindows(const TBgrHeader& h) {
  const double ti = Header.TimeIncrement;
  if (ti <= 0) return;
  const int n = Header.SamplesPerTrace;
  auto& s = TraceIo.TraceSamples;
  for (int k = 0; k < std::min<int>(14, static_cast<int>(h.GainTable.size())); ++k) {
    const TBgrGainEntry& e = h.GainTable[static_cast<std::size_t>(k)];
    const int from = std::max(platform::Trunc32Plus(e.Start / ti, 1), 1);
    // The window end is cut to a sample index and limited to the trace: an end of 20 at an
    // increment of 0.5 gives sample 40. A window that is empty after the limits is skipped, which
    // also keeps the divisor of the mean at 1 or more.
    const int to = std::min(platform::Trunc32(e.End / ti), n);
    if (to < from) continue;
    double sum = 0;
    for (int i = from; i <= to; ++i)
      sum += s[static_cast<std::size_t>(i)];
    const float mean = static_cast<float>(sum / (to - from + 1));
    for (int i = from; i <= to; ++i)
      s[static_cast<std::size_t>(i)] -= mean;
  }
}

// An InputScaling of zero or below counts as 1, since a factor of 0 would wipe out the trace.
float Scaling() { return Header.InputScaling > 0 ? Header.InputScaling : 1.0f; }

// Code 18 takes two bytes per sample regardless of the float flag: 1000 samples are 2000 bytes, or
// 4000 as floats in the other formats.
std::int64_t SampleBytes(std::int32_t code, const TBgrHeader& h) {
  return std::int64_t{Header.SamplesPerTrace} * (code != 18 && h.FloatSamples ? 4 : 2);
}

bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

void ApplyHeaderToGlobals(std::int32_t code, const TBgrHeader& h) {
  Header.SRDistance = static_cast<float>(h.SRDistance);
  Header.TimeRange = static_cast<float>(h.TimeRange);
  Header.TimeIncrement = static_cast<float>(h.TimeIncrement);
  // A negative count becomes 0, which ReadBgrHeaderPhase then refuses. ConversionRun.SampleCount
  // has to follow the same value.
  Header.SamplesPerTrace = std::clamp(h.Samples, 0, kImportMaxSamples);
  ConversionRun.SampleCount = Header.SamplesPerTrace;
  (void)code;
}

void FillTraceHeader(std::int32_t code, const TBgrHeader& h) {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = ConversionRun.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
  // The running trace number is also what ExportBgrEmr later takes as the number of the companion
  // block.
  th.EnsembleNumber = ConversionRun.TraceIndex;
  if (code == 12 || code == 17 || code == 18) {
    th.FieldRecordNumber = h.FieldRecord + 1;
    th.CmpX = h.CmpX;
  }
  th.Distance = h.Distance;
  // Without a coordinate of their own, receiver and shot lie half the shot-receiver distance to
  // either side of Distance: 100 with a distance of 2 gives the receiver 101 and the shot 99.
  th.ReceiverX = h.ReceiverXRead ? h.ReceiverX : h.Distance + h.SRDistance / 2;
  th.ShotX = h.ShotXRead ? h.ShotX : h.Distance - h.SRDistance / 2;
  th.ReceiverY = h.ReceiverY;
  th.ShotY = h.ShotY;
  th.ShotZ = th.ReceiverZ = h.Elevation;
  th.TimeDelay = static_cast<float>(h.StartTime);
  th.Marker = static_cast<std::int16_t>(code == 7 ? h.Marker : 0);
}

// The first file's headers of a BGREMR or BGREMRNEW run are kept beside the
// profile in <output>.BGE, written whole once the file's headers are read.
void StartHeaderCopy(std::int32_t code) {
  TBgrReaderState& s = BgrReader;
  // Anything left from an earlier run is dropped before the conditions are checked, so an early
  // return leaves copying switched off.
  s.CopyHeaders = false;
  s.HeaderCopy.clear();
  const std::string& output = ProjectTree.ImportDataFileName;
  if (ConversionRun.ImportFileIndex > 1 || (code != 7 && code != 12) || !ImportEngine.WriteOutput ||
      output.size() < 3)
    return;
  s.CopyHeaders = true;
  s.HeaderCopyFileName = output.substr(0, output.size() - 3) + "BGE";
}

void FinishHeaderCopy() {
  TBgrReaderState& s = BgrReader;
  if (!s.CopyHeaders) return;
  // Cleared before writing, because ReadBgrTrace can come here after the last trace and again at
  // the end of the file. The copy is written, or its error shown, once.
  s.CopyHeaders = false;
  if (!platform::WriteFileSafely(s.HeaderCopyFileName, s.HeaderCopy))
    platform::ShowError("error during writing file " + s.HeaderCopyFileName);
  s.HeaderCopy.clear();
}

// Reads the header at the current position into BgrReader.Current.
bool ReadHeaderAtPosition(std::int32_t code) {
  unsigned char h[kBgrHeaderSize];
  if (Input().ReadBytes(h, kBgrHeaderSize) != kBgrHeaderSize) return false;
  // The raw bytes are appended unparsed, so the n-th header read is the n-th 1024-byte block of
  // the copy. An incomplete header returns before this and adds nothing.
  if (BgrReader.CopyHeaders) BgrReader.HeaderCopy.append(reinterpret_cast<const char*>(h), kBgrHeaderSize);
  BgrReader.Current = ParseBgrHeader(h, code);
  ApplyHeaderToGlobals(code, BgrReader.Current);
  return true;
}

// S0: the earliest start time of all chosen files (BGREMR layout).
double EarliestStartTimeOfRun() {
  double s0 = kNoStartTime;
  const std::int32_t n = std::min<std::int32_t>(
      ImportSettings.MultiFileCount, static_cast<std::int32_t>(ImportSettings.MultiFileList.size()));
  for (std::int32_t f = 0; f < n; ++f) {
    // Only the first header of a file counts, and a file that cannot be opened or is too short is
    // passed over.
    platform::TBinaryFile file(platform::JoinPath(Settings.ImportDirectory, ImportSettings.MultiFileList[f]));
    unsigned char h[kBgrHeaderSize];
    if (!file.OpenRead(1) || file.ReadBytes(h, kBgrHeaderSize) != kBgrHeaderSize) continue;
    // Parsing as code 7 also serves code 12, since both layouts keep the start time at offset 631.
    s0 = std::min(s0, ParseBgrHeader(h, 7).StartTime);
  }
  return s0 == kNoStartTime ? 0 : s0;
}

void ReadBgrHeaderPhase(std::int32_t code, const std::string& inputFileName, bool& failed) {
  failed = false;
  // Determined at the first file and kept for the rest of the run, so that files of codes 7 and 12
  // are aligned to one common start. The other codes use 0.
  if (ConversionRun.ImportFileIndex <= 1)
    BgrReader.EarliestStartTime = code == 7 || code == 12 ? EarliestStartTimeOfRun() : 0;
  // Has to come before the header is read, or the first block would be missing from the copy.
  StartHeaderCopy(code);
  if (!ReadHeaderAtPosition(code)) {
    BgrReader.CopyHeaders = false;
    Refuse("no complete header in " + inputFileName, failed);
    return;
  }
  if (Header.SamplesPerTrace < 1) {
    Refuse("no samples per trace within the header of " + inputFileName, failed);
    return;
  }
  // The smallest rest that still holds a trace: for code 15 with 1000 float samples, 16 + 4000 =
  // 4016 bytes.
  const std::int64_t trace = (code == 15 ? kBgrTimeBlockSize : 0) + SampleBytes(code, BgrReader.Current);
  if (Input().SizeBytes() - Input().PositionBytes() < trace) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  // The profile starts at the common time, not at the start time of this file; ApplyBgrSampleRules
  // shifts 16-bit samples to match.
  Header.StartTime = BgrReader.EarliestStartTime;
}

bool ReadSamples(std::int32_t code, const TBgrHeader& h) {
  const std::int64_t bytes = SampleBytes(code, h);
  platform::TBinaryFile& file = Input();
  if (file.SizeBytes() - file.PositionBytes() < bytes) {
    // Moving to the end of the file keeps the leftover bytes from being taken for another trace.
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  auto& raw = ConversionRun.RawTrace;
  raw.resize(static_cast<std::size_t>(bytes));
  if (file.ReadBytes(raw.data(), bytes) != bytes) return false;
  // The whole buffer is cleared, not just the part in use, so nothing of a longer earlier trace
  // stays behind the last sample.
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  const bool swap = ConversionRun.SwapBytesFlag;
  for (int i = 0; i < Header.SamplesPerTrace; ++i) {
    float v = 0;
    if (code == 18) {
      const unsigned char* p = raw.data() + 2 * i;
      // Code 18 stores the high byte first with an offset of 32768, whatever the swap flag says. A
      // stored 0 becomes -32768, 32768 becomes 0 and 65535 becomes 32767.
      v = static_cast<float>(
          static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8 | p[1]) + 32768)));
    } else if (h.FloatSamples) {
      unsigned char b[4];
      std::memcpy(b, raw.data() + 4 * i, 4);
      if (swap) std::reverse(b, b + 4);
      std::memcpy(&v, b, 4);
      // An infinite or NaN sample would otherwise spoil the mean of its whole window in
      // SubtractOffsetWindows.
      if (!std::isfinite(v)) v = 0;
    } else {
      const unsigned char* p = raw.data() + 2 * i;
      // Low byte first unless swapping is on: the bytes 34 12 give 4660.
      v = static_cast<float>(static_cast<std::int16_t>(swap ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0])));
    }
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = v;
  }
  return true;
}

// After the first trace: BGREMR "multitrace" reads the next header, the
// helicopter format the next time block; the others hold one trace.
TImportTraceResult ReadBgrTraceOfFile(std::int32_t code) {
  platform::TBinaryFile& file = Input();
  const std::int64_t before = file.SizeBytes() - file.PositionBytes();
  if (before <= 0) return TImportTraceResult::End;
  // The header phase has already read the header of the first trace, so that trace starts directly
  // with its time block or samples.
  const bool first = ConversionRun.TraceCounter <= 1;
  if (!first) {
    const bool more = (code == 7 && ConversionRun.Dialog.ReadFileHeader) || code == 15;
    if (!more) {
      file.SeekBytes(file.SizeBytes());
      return TImportTraceResult::End;
    }
    if (code == 7) {
      // ReadHeaderAtPosition overwrites the global sample count, so the old one is kept for the
      // comparison and put back when the two differ.
      const std::int32_t samples = Header.SamplesPerTrace;
      if (!ReadHeaderAtPosition(code)) return TImportTraceResult::Truncated;
      // The traces of one profile share their record length.
      if (Header.SamplesPerTrace != samples) {
        Header.SamplesPerTrace = ConversionRun.SampleCount = samples;
        platform::ShowError("number of samples must be equal for all original files");
        return TImportTraceResult::Failed;
      }
    }
  }
  // The time block stands between header and samples, and again before each later trace; its n is
  // needed by the sample rules below.
  if (code == 15) {
    unsigned char block[kBgrTimeBlockSize];
    if (file.ReadBytes(block, kBgrTimeBlockSize) != kBgrTimeBlockSize) return TImportTraceResult::Truncated;
    const TBgrTimeBlock t = ParseBgrHeliTimeBlock(block);
    TraceIo.TraceHeader().TimeCollect = t.Seconds;
    TraceIo.TraceHeader().TimeOfDayCentiseconds = t.Centiseconds;
    BgrReader.TimeBlockN = t.N;
  }
  const TBgrHeader& h = BgrReader.Current;
  if (!ReadSamples(code, h)) return TImportTraceResult::Truncated;
  // Needs the raw samples in place. The last argument is true for 16-bit data, which is the kind
  // that gets shifted to the common start.
  ApplyBgrSampleRules(code, h, BgrReader.EarliestStartTime, BgrReader.TimeBlockN,
                      code == 18 || !h.FloatSamples);
  FillTraceHeader(code, h);
  Header.StartTime = BgrReader.EarliestStartTime;
  // One trace a file unless more follow: the rest is not traces.
  const bool more = (code == 7 && ConversionRun.Dialog.ReadFileHeader) || code == 15;
  // With the position at the end of the file, ReadBgrTrace finishes the header copy right after
  // this trace.
  if (!more) file.SeekBytes(file.SizeBytes());
  return TImportTraceResult::Read;
}

TImportTraceResult ReadBgrTrace(std::int32_t code) {
  const TImportTraceResult r = ReadBgrTraceOfFile(code);
  // Any result other than a read trace ends the collecting of headers, and so does a trace that
  // used up the file.
  if (r != TImportTraceResult::Read || Input().PositionBytes() >= Input().SizeBytes()) FinishHeaderCopy();
  return r;
}

} // namespace

// The number ends at the first character that does not fit, so "12.5 m" gives 12.5. On false,
// value is left untouched and the caller keeps its default.
bool BgrFieldValue(const unsigned char* header, int offset, int width, double& value) {
  std::string text(reinterpret_cast<const char*>(header + offset), static_cast<std::size_t>(width));
  std::replace(text.begin(), text.end(), '\0', ' ');
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const char* begin = text.data() + first;
  const char* end = text.data() + text.size();
  // std::from_chars does not accept a leading plus sign, so it is stepped over first.
  if (*begin == '+') ++begin;
  double v = 0;
  const auto r = std::from_chars(begin, end, v);
  if (r.ec != std::errc() || r.ptr == begin || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Offsets count from 0 and the caller must supply all 1024 bytes. Fields a format does not have
// keep the defaults of TBgrHeader, which later steps rely on: G1 and G2 stay 0 for code 17 and add
// no correction.
TBgrHeader ParseBgrHeader(const unsigned char* h, std::int32_t code) {
  TBgrHeader b;
  const bool bhru = code == 18;
  b.FieldRecord = platform::Round32(FieldOr(h, 120, 1));
  b.Distance = FieldOr(h, 126, 7);
  b.SRDistance = FieldOr(h, 140, 5);
  b.ReceiverXRead = BgrFieldValue(h, 146, 7, b.ReceiverX);
  b.ReceiverY = FieldOr(h, 154, 7);
  b.Elevation = FieldOr(h, 162, 7);
  b.ShotXRead = BgrFieldValue(h, 170, 7, b.ShotX);
  b.ShotY = FieldOr(h, 178, 7);
  // Stored in tenths: 125 means 12.5.
  b.CmpX = FieldOr(h, 196, 4) * 0.1;
  b.Stacks = platform::Round32(FieldOr(h, 201, 3));
  // The factors bring range and increment to the same unit. Code 18 scales the range, 2 becoming
  // 2000, while the others scale the increment, 800 becoming 0.8.
  b.TimeRange = bhru ? FieldOr(h, 205, 4) * 1000 : FieldOr(h, 205, 5);
  b.TimeIncrement = bhru ? FieldOr(h, 210, 3) : FieldOr(h, 211, 4) * 0.001;
  if (code == 7) {
    b.Marker = platform::Round32(FieldOr(h, 297, 2)) == 1 ? 1 : 0;
    b.StartTime = FieldOr(h, 631, 6);
    b.Samples = platform::Round32(FieldOr(h, 638, 6));
  } else if (IsNewLayout(code)) {
    b.FloatSamples = h[275] == 'F' || h[275] == 'f';
    if (code != 17) {
      b.G1 = FieldOr(h, 297, 2);
      b.G2 = FieldOr(h, 317, 2);
      b.R = FieldOr(h, 594, 14);
      b.Q = FieldOr(h, 609, 6);
      b.P = FieldOr(h, 616, 14);
    }
    b.GainTable = ParseGainTable(h, 326, 14);
    b.StartTime = FieldOr(h, 631, 6);
    b.Samples = platform::Round32(FieldOr(h, 638, 6));
    if (code == 15) {
      b.R2 = FieldOr(h, 840, 14);
      b.Q2 = FieldOr(h, 855, 6);
      b.P2 = FieldOr(h, 862, 14);
    }
    // A code 12 header with R, Q and P all 0 has no calibration, and the formula would turn every
    // sample into 0; the gain table is used instead.
    b.GainTableMode = code == 17 || (code == 12 && b.R == 0 && b.Q == 0 && b.P == 0);
  } else if (bhru) {
    b.G1 = FieldOr(h, 297, 2);
    b.G2 = FieldOr(h, 317, 2);
    b.GainTable = ParseGainTable(h, 326, 16);
    b.FileLength = platform::Round32(FieldOr(h, 680, 7));
    b.GainTableMode = true;
    // Code 18 has no sample count field, so the smaller of two estimates is used. A range of 2000
    // at increment 4 gives 500 samples, a file length of 1624 gives (1624 - 1024) / 2 = 300, and
    // 300 is taken. An increment of 0 leads to 0 samples and the file is refused.
    const std::int64_t byRange =
        b.TimeIncrement > 0 ? platform::Round(b.TimeRange / b.TimeIncrement) : std::int64_t{0};
    const std::int64_t byLength = (std::int64_t{b.FileLength} - kBgrHeaderSize) / 2;
    b.Samples = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::min(byRange, byLength), 0, kImportMaxSamples));
  }
  return b;
}

TBgrTimeBlock ParseBgrHeliTimeBlock(const unsigned char* block) {
  auto two = [block](int at) {
    double v = 0;
    return BgrFieldValue(block, at, 2, v) ? platform::Round32(v) : 0;
  };
  TBgrTimeBlock t;
  // Two digits each at 0, 3, 6 and 9; the characters between them are ignored. "12:30:15.50" gives
  // 45015.5 seconds.
  const std::int32_t h = two(0), m = two(3), s = two(6), cs = two(9);
  t.Seconds = h * 3600.0 + m * 60.0 + s + cs / 100.0;
  JoinCentiseconds(t.Centiseconds, 0, h, m, s, cs);
  // The five characters after the time lose their leading zeros and then their blanks, and at
  // least two must remain: "00250" gives 250, while "00007" and "00000" give -1.
  std::string n(reinterpret_cast<const char*>(block + 11), 5);
  n.erase(0, std::min(n.find_first_not_of('0'), n.size()));
  n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
  double v = 0;
  t.N = n.size() >= 2 && BgrFieldValue(reinterpret_cast<const unsigned char*>(n.data()), 0,
                                       static_cast<int>(n.size()), v)
            ? platform::Round32(v)
            : -1;
  return t;
}

// The order matters: the shift comes first, since the gain windows and the change-over at sample n
// refer to shifted positions, and the offset windows come last, so that their means are taken from
// corrected samples.
void ApplyBgrSampleRules(std::int32_t code, const TBgrHeader& h, double s0, std::int32_t n, bool sixteenBit) {
  auto& s = TraceIo.TraceSamples;
  const int count = Header.SamplesPerTrace;
  const double ti = Header.TimeIncrement;
  const float scaling = Scaling();
  if (sixteenBit && ti > 0 && h.StartTime > s0) {
    // A start time of 50 against 40 at increment 0.5 gives m = 20: samples 1 to 20 become 0 and
    // sample 21 takes the old sample 1. What moves past the end of the trace is lost.
    const int m = std::clamp(platform::Round32((h.StartTime - s0) / ti), 0, count);
    // Running from the end downwards reads each source sample before it is overwritten.
    for (int i = count; i >= 1; --i)
      s[static_cast<std::size_t>(i)] = i > m ? s[static_cast<std::size_t>(i - m)] : 0.0f;
  }
  const bool correctGain = ConversionRun.Dialog.ReadFileHeader && code != 7;
  // The negative signs take the two header gains back out: 20 and 10 give a correction of -30 dB.
  const double both = DecibelToAmplitude(static_cast<float>(-h.G1 - h.G2));
  for (int i = 1; i <= count && correctGain; ++i) {
    double v = s[static_cast<std::size_t>(i)];
    const double t = i * ti;
    // Codes 17 and 18 always use the table, code 12 either the table or its calibration. Code 15
    // has two calibrations: with n = 250 samples 1 to 249 use the first and the rest the second,
    // while n = -1 means the first throughout and n = -2 the second.
    if (code == 12 && h.GainTableMode)
      v = TableGain(h, t, 14) * both * v * scaling;
    else if (code == 12)
      v = ((v - h.Q) * h.R + h.P) * both * scaling;
    else if (code == 15)
      v = (n == -2 || (i >= n && n != -1))
              ? ((v - h.Q2) * h.R2 + h.P2) * DecibelToAmplitude(static_cast<float>(-h.G2)) * scaling
              : ((v - h.Q) * h.R + h.P) * scaling;
    else
      v = TableGain(h, t, code == 18 ? 16 : 14) * both * v * scaling;
    s[static_cast<std::size_t>(i)] = static_cast<float>(v);
  }
  // Scales to a reference of 16 stacks, so 64 stacks divide the samples by 4. The limit of 1 also
  // prevents a division by zero. For this code the SwapBytesBoolean option switches the step on.
  if (code == 7 && h.Stacks >= 1 && ConversionRun.Dialog.SwapBytesBoolean)
    for (int i = 1; i <= count; ++i)
      s[static_cast<std::size_t>(i)] = s[static_cast<std::size_t>(i)] * 16.0f / static_cast<float>(h.Stacks);
  if (ConversionRun.Dialog.ReadTraceHeader && code != 7) SubtractOffsetWindows(h);
}

void RegisterBgrImportReaders() {
  // The lambdas capture code by value, because the engine calls them long after the loop variable
  // is gone.
  for (std::int32_t code : {7, 12, 15, 17, 18}) {
    TImportFormatReader reader;
    reader.ReadHeader = [code](const std::string& name, bool& failed) {
      ReadBgrHeaderPhase(code, name, failed);
    };
    reader.ReadTrace = [code] { return ReadBgrTrace(code); };
    RegisterImportFormatReader(code, std::move(reader));
  }
}
