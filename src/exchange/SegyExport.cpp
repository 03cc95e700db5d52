/*
 * Writes one profile as a SEG-Y file, trace by trace. ExportSegy settles the byte order and the
 * picosecond rule first, because the binary header and the trace writer both take their values
 * from those options. Each pass of its loop reads a record into the global TraceIo, fills the
 * writer's one buffer with a 240-byte header and the encoded samples, and writes that buffer out.
 * The header is built from the record or copied from an original SEG-Y file. Sample count, data
 * format, increment and unit come from the global Header, which must be filled beforehand. Output
 * goes to a scratch file that takes the final name only after everything succeeded.
 */
#include "exchange/SegyExport.h"

#include "base/RawValues.h"
#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "platform/Ansi.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

bool IsNanoseconds(const std::string& unit) { return unit == "ns" || unit == "NSEK" || unit == "NSEC"; }
// Decides between 2-byte and 4-byte samples. The buffer size, the sample encoding and the format
// code all ask here, so they cannot disagree about the trace length.
bool Is16BitData() { return Header.DataFormatCode == 0 || Header.DataFormatCode == 2; }

// Big-endian when swap, else little-endian; pos is 1-based as the standard counts.
void Put16(Bytes& b, int pos, std::int32_t v, bool swap) {
  // Going through unsigned keeps the low 16 bits, so an interval above 32767, such as 40000, is
  // stored intact as an unsigned word and -1 becomes FF FF. With swap, 1000 (0x03E8) at pos 21
  // puts 03 in b[20] and E8 in b[21].
  const auto u = static_cast<std::uint16_t>(v);
  b[pos - 1] = static_cast<unsigned char>(swap ? u >> 8 : u);
  b[pos] = static_cast<unsigned char>(swap ? u : u >> 8);
}
void Put32(Bytes& b, int pos, std::int64_t v, bool swap) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k)
    b[pos - 1 + k] = static_cast<unsigned char>(u >> (8 * (swap ? 3 - k : k)));
}

// A value that does not fit its field gets the nearest one that does; the
// export says so once in its log.
struct TFieldFit {
  // Set by any misfit and never reset, so one flag covers all traces and ExportSegy reports it
  // once at the end.
  bool Clipped = false;
  std::int64_t Fit(long double v, std::int64_t lo, std::int64_t hi) {
    // Infinity and NaN have no nearest integer and must be caught before rounding; the field then
    // gets 0.
    if (!std::isfinite(static_cast<double>(v))) {
      Clipped = true;
      return 0;
    }
    const std::int64_t r = platform::Round(v);
    // The comparison needs the unclamped value. Fit16(40000) sets the flag here and returns 32767.
    if (r < lo || r > hi) Clipped = true;
    return std::clamp(r, lo, hi);
  }
  std::int32_t Fit32(long double v) {
    return static_cast<std::int32_t>(
        Fit(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }
  std::int32_t Fit16(long double v) { return static_cast<std::int32_t>(Fit(v, -32768, 32767)); }
};

// EBCDIC letters lie in three separate runs, A-I, J-R and S-Z, the last starting at 0xE2 rather
// than 0xE1, so a single offset would not do. Lower case and punctuation become the EBCDIC blank
// 0x40; TextHeader uses only capitals, digits and blanks.
unsigned char AsciiToEbcdic(char c) {
  if (c >= 'A' && c <= 'I') return static_cast<unsigned char>(0xC1 + (c - 'A'));
  if (c >= 'J' && c <= 'R') return static_cast<unsigned char>(0xD1 + (c - 'J'));
  if (c >= 'S' && c <= 'Z') return static_cast<unsigned char>(0xE2 + (c - 'S'));
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(0xF0 + (c - '0'));
  return 0x40;
}

// Builds 40 lines of 80 characters without line ends, exactly the 3200 bytes that ExportSegy
// writes. Numbers below 10 get a blank in front, as in "C 1" and "C10", so the text always starts
// in the same column.
Bytes TextHeader() {
  Bytes b;
  b.reserve(3200);
  for (int i = 1; i <= 40; ++i) {
    std::string line = "C" + std::string(i < 10 ? " " : "") + std::to_string(i);
    if (i == 40) line += " END EBCDIC";
    line.resize(80, ' ');
    for (char c : line)
      b.push_back(AsciiToEbcdic(c));
  }
  return b;
}

// Every position not set here stays 0. A position p is byte 3200 + p of the file, so the sample
// count at 21 is the word that the reader takes from byte 3221.
Bytes BinaryHeader(const TSegyExportOptions& o, std::int32_t interval) {
  Bytes b(400, 0);
  const bool shot = Header.DataType == 1 || Header.DataType == 5 || Header.DataType == 6;
  // Positions relative to byte 3200 of the file.
  Put16(b, 13, shot ? Header.TraceCount : 1, o.SwapBytes);
  Put16(b, 17, interval, o.SwapBytes);
  Put16(b, 21, Header.SamplesPerTrace, o.SwapBytes);
  Put16(b, 25, SegyFormatCode(o), o.SwapBytes);
  Put16(b, 27, 1, o.SwapBytes);
  Put16(b, 55, 1, o.SwapBytes);
  return b;
}

// Strips whole hours, minutes and seconds and returns only the fraction of a second: 3661.25 s
// leaves 1.25 s after one hour and one minute, which gives 250000. The whole parts reach the trace
// header separately, at bytes 161 to 166.
std::int32_t MicrosecondsOfTimeCollect(double s) {
  const double h = std::trunc(s / 3600);
  const double m = std::trunc((s - 3600 * h) / 60);
  const double r = s - 3600 * h - 60 * m;
  return static_cast<std::int32_t>(platform::Round((r - std::trunc(r)) * 1000000));
}

// Gives the word as unsigned, 0 to 65535, so counts above 32767 do not turn negative.
std::int32_t Get16(const Bytes& b, int pos, bool swap) {
  return swap ? (b[pos - 1] << 8 | b[pos]) : (b[pos] << 8 | b[pos - 1]);
}

// The sample count and format code of an original's binary header are
// plausible in that byte order.
bool PlausibleBinaryHeader(const Bytes& binary, bool swap) {
  const std::int32_t samples = Get16(binary, 21, swap), format = Get16(binary, 25, swap);
  // In practice the format code tells the byte orders apart. A count of 1000 read the wrong way is
  // 59395 and still passes, but format 5 becomes 1280 and fails.
  return samples >= 1 && samples <= 160000 && format >= 0 && format <= 100;
}

// The file whose headers are reused. After OpenOriginal it stands at byte 3600, the first trace
// header, and from there OriginalHeaderOf moves it on by one trace per exported trace.
struct TOriginal {
  platform::TBinaryFile File;
  Bytes Text, Binary;
  // Bytes of samples in one trace of the original, not of one sample; the initial 4 is replaced in
  // OpenOriginal.
  std::int32_t SampleBytes = 4;
  // Once set it stays set, so all later traces get built headers.
  bool Exhausted = false;
  explicit TOriginal(const std::string& name) : File(name) {}
};

// Holds what lasts from trace to trace: the ensemble counter, the clipping flag and the shared
// buffer. Options is only a reference, so the options must outlive the writer. The caller must
// size Buffer before the first header is made.
struct TTraceWriter {
  const TSegyExportOptions& Options;
  std::map<std::int32_t, double> Picks;
  std::int32_t TraceInterval = 0;
  std::int16_t Scalar = 1;
  std::int32_t EnsembleIndex = 0;
  std::int32_t LastEnsemble = 0;
  TFieldFit Fields;
  Bytes Buffer;

  explicit TTraceWriter(const TSegyExportOptions& o) : Options(o) {
    for (const auto& [trace, time] : o.Picks)
      Picks[trace] = time; // the last pick of a trace wins
    // Both values are fixed here for the whole export, so the options must be final before the
    // writer is constructed.
    TraceInterval = SegyTraceSampleInterval(o.TimeIncrementInPs);
    Scalar = SegyCoordinateScalar(o.CoordinateScaling);
  }

  void HeaderOf(std::int32_t t, const TTraceHeaderRecord& h) {
    const bool sw = Options.SwapBytes;
    const long double s = Options.CoordinateScaling;
    // The index restarts whenever the ensemble number changes from the previous trace: ensembles
    // 7, 7, 8 give 1, 2, 1. The test on t covers a first ensemble whose number equals the initial
    // LastEnsemble.
    if (t == 1 || h.EnsembleNumber != LastEnsemble) {
      EnsembleIndex = 0;
      LastEnsemble = h.EnsembleNumber;
    }
    ++EnsembleIndex;
    // The buffer still holds the previous trace's header or a partly read original one; clearing
    // it keeps those bytes out of the fields not set below.
    std::fill(Buffer.begin(), Buffer.begin() + 240, 0);
    Put32(Buffer, 1, t, sw);
    Put32(Buffer, 5, t, sw);
    Put32(Buffer, 9, h.FieldRecordNumber, sw);
    Put32(Buffer, 13, h.FieldTraceNumber, sw);
    Put32(Buffer, 17, h.FieldRecordNumber, sw);
    Put32(Buffer, 21, EnsembleIndex, sw);
    Put16(Buffer, 29, 1, sw);
    // The offset goes out unscaled: readers apply the coordinate scalar to
    // bytes 73-88 only.
    Put32(Buffer, 37, Fields.Fit32(h.Distance), sw);
    Put32(Buffer, 41, Fields.Fit32(s * h.ReceiverZ), sw);
    Put32(Buffer, 45, Fields.Fit32(s * h.ShotZ), sw);
    Put32(Buffer, 53, Fields.Fit32(s * h.ReceiverZ), sw);
    Put32(Buffer, 57, Fields.Fit32(s * h.ShotZ), sw);
    // The scalar undoes the factor s applied to the elevations and coordinates: with s = 100,
    // 123.45 is stored as 12345 and the scalar -100 tells readers to divide by 100.
    Put16(Buffer, 69, Scalar, sw);
    Put16(Buffer, 71, Scalar, sw);
    Put32(Buffer, 73, Fields.Fit32(s * h.ShotX), sw);
    Put32(Buffer, 77, Fields.Fit32(s * h.ShotY), sw);
    Put32(Buffer, 81, Fields.Fit32(s * h.ReceiverX), sw);
    Put32(Buffer, 85, Fields.Fit32(s * h.ReceiverY), sw);
    Put16(Buffer, 109, Fields.Fit16(h.TimeDelay), sw);
    Put16(Buffer, 115, Header.SamplesPerTrace, sw);
    Put16(Buffer, 117, TraceInterval, sw);
    std::int32_t days = 0, hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    // The hundredths are not written; the fraction of the second comes from TimeCollect at byte
    // 214 instead.
    SplitCentiseconds(h.TimeOfDayCentiseconds, days, hours, minutes, seconds, hundredths);
    Put16(Buffer, 159, days, sw);
    Put16(Buffer, 161, hours, sw);
    Put16(Buffer, 163, minutes, sw);
    Put16(Buffer, 165, seconds, sw);
    Put32(Buffer, 181, Fields.Fit32(s * h.CmpX), sw);
    Put32(Buffer, 185, Fields.Fit32(s * h.CmpY), sw);
    Put32(Buffer, 189, h.EnsembleNumber, sw);
    Put32(Buffer, 193, EnsembleIndex, sw);
    // Bytes 214-217 and 237-240 sit off the 4-byte grid of the other fields.
    Put32(Buffer, 214, MicrosecondsOfTimeCollect(h.TimeCollect), sw);
    // Picks are keyed by the 1-based trace number; a trace without one gets 0, otherwise the pick
    // time times 1000.
    const auto pick = Picks.find(t);
    Put32(Buffer, 237, pick == Picks.end() ? 0 : Fields.Fit32(1000.0L * pick->second), sw);
  }

  // The header of the original's next trace; false once it has none.
  bool OriginalHeaderOf(TOriginal& o) {
    if (o.Exhausted || o.File.ReadBytes(Buffer.data(), 240) != 240) {
      o.Exhausted = true;
      return false;
    }
    // The samples that follow come from the profile, so their count replaces the original's; the
    // other header bytes stay as they were read.
    Put16(Buffer, 115, Header.SamplesPerTrace, Options.SwapBytes);
    // Skips the original's samples, using the one length that its binary header gives for all
    // traces.
    o.File.SeekBytes(o.File.PositionBytes() + o.SampleBytes);
    return true;
  }

  // Encodes behind the 240 header bytes. The samples are counted from 1, so samples[0] is not
  // used.
  void SamplesOf(const float* samples) {
    const bool sw = Options.SwapBytes;
    const int ns = Header.SamplesPerTrace;
    unsigned char* p = Buffer.data() + 240;
    if (Is16BitData()) {
      for (int i = 1; i <= ns; ++i, p += 2) {
        const float x = samples[i];
        const std::int32_t v =
            std::fabs(x) > 32000 ? (x < 0 ? -32000 : 32000) : static_cast<std::int32_t>(platform::Round(x));
        const auto u = static_cast<std::uint16_t>(v);
        p[0] = static_cast<unsigned char>(sw ? u >> 8 : u);
        p[1] = static_cast<unsigned char>(sw ? u : u >> 8);
      }
      return;
    }
    // IBM floats are written only in big-endian order, the same condition under which
    // SegyFormatCode gives 1; the two must change together.
    const bool ibm = sw && Options.IbmFormat;
    for (int i = 1; i <= ns; ++i, p += 4) {
      if (ibm) {
        EncodeIbmFloat(p, samples[i]);
        continue;
      }
      std::uint32_t u;
      // Copies the bit pattern, so that the shifts below can order the IEEE bytes independently of
      // the machine.
      std::memcpy(&u, &samples[i], 4);
      for (int k = 0; k < 4; ++k)
        p[k] = static_cast<unsigned char>(u >> (8 * (sw ? 3 - k : k)));
    }
  }
};

void Report(const TSegyExportHooks& hooks, const std::string& line, bool progress) {
  const auto& hook = progress ? hooks.Progress : hooks.Log;
  // A hook may be left empty, and calling an empty std::function would throw.
  if (hook) hook(line);
}

} // namespace

std::int32_t SegySampleInterval(bool timeIncrementInPs, const char*& warning) {
  warning = nullptr;
  const double ti = Header.TimeIncrement;
  const std::string& unit = Header.TimeDimension;
  std::int32_t v;
  // With the picosecond option, a nanosecond unit falls through to the last branch and is
  // multiplied by 1000: 0.09375 ns becomes 94. Without it the same increment rounds to 0 and sets
  // the warning.
  if (IsNanoseconds(unit) && !timeIncrementInPs) {
    v = platform::Round32(ti * 0.001);
    if (v == 0) warning = kSegyIntervalZeroMicroseconds;
  } else if (unit == platform::kMicroSecondsText) {
    v = platform::Round32(ti);
    if (v == 0) warning = kSegyIntervalZeroInteger;
  } else if (unit == "ps") {
    v = platform::Round32(ti);
  } else {
    v = platform::Round32(ti * 1000);
  }
  // The field is an unsigned 16-bit word: the nearest value it can hold.
  return std::clamp<std::int32_t>(v, 0, 65535);
}

// Uses the same conversion as SegySampleInterval but without a warning, so the binary header and
// the trace headers carry the same interval.
std::int32_t SegyTraceSampleInterval(bool timeIncrementInPs) {
  const double ti = Header.TimeIncrement;
  const std::string& unit = Header.TimeDimension;
  std::int32_t v;
  if (IsNanoseconds(unit) && !timeIncrementInPs)
    v = platform::Round32(ti * 0.001);
  else if (unit == platform::kMicroSecondsText || unit == "ps")
    v = platform::Round32(ti);
  else
    v = platform::Round32(ti * 1000);
  return std::clamp<std::int32_t>(v, 0, 65535);
}

bool SegyIntervalNeedsPicoseconds(bool timeIncrementInPs) {
  if (timeIncrementInPs || !IsNanoseconds(Header.TimeDimension)) return false;
  const double microseconds = Header.TimeIncrement * 0.001;
  // Written as a negation so that NaN is turned away along with zero and negative increments.
  if (!(microseconds > 0)) return false;
  const std::int32_t whole = platform::Round32(microseconds);
  // 2000 ns is exactly 2 microseconds and stays. 0.09375 ns rounds to 0 and goes on to the range
  // test, where its 94 ps fit.
  if (whole != 0 && std::abs(whole - microseconds) <= 0.01 * microseconds) return false;
  // Picoseconds only help where the 16-bit field holds them.
  return platform::Round32(Header.TimeIncrement * 1000.0) <= 65535;
}

std::string SegyPicosecondIntervalReport() {
  return "sample interval " + platform::FloatToText(Header.TimeIncrement) +
         " ns is no whole number of \xB5s: written in ps (rule of \"ps/ns timeincr.\")";
}

std::int16_t SegyCoordinateScalar(double s) {
  // SEG-Y readers divide by a negative scalar and multiply by a positive one, so the sign is the
  // reverse of the scaling: 100 gives -100, 0.01 gives 100. Zero or a negative scaling gives the
  // neutral 1.
  if (s > 1) return static_cast<std::int16_t>(-platform::Round(s));
  if (s > 0) return static_cast<std::int16_t>(platform::Round(1 / s));
  return 1;
}

std::int16_t SegyFormatCode(const TSegyExportOptions& o) {
  if (Is16BitData()) return 3;
  // IEEE samples are labelled as such (code 5) so that other readers do not
  // take them for IBM floats.
  return o.SwapBytes && o.IbmFormat ? 1 : 5;
}

namespace {

// Opens and probes the original: its byte order is taken over (options'
// SwapBytes flips when the headers only make sense the other way).
std::unique_ptr<TOriginal> OpenOriginal(TSegyExportOptions& options) {
  auto o = std::make_unique<TOriginal>(options.OriginalFile);
  o->Text.assign(3200, 0);
  o->Binary.assign(400, 0);
  // An empty name ends here too, which is how an original that was asked for but not chosen stops
  // the export with a message.
  if (options.OriginalFile.empty() || !o->File.OpenRead(1) ||
      o->File.ReadBytes(o->Text.data(), 3200) != 3200 || o->File.ReadBytes(o->Binary.data(), 400) != 400) {
    platform::ShowErrorOk(kSegyOriginalReadMessage);
    return nullptr;
  }
  // The given order is tried first and flipped only if it fails; the second test then rejects a
  // file that makes sense in neither order.
  if (!PlausibleBinaryHeader(o->Binary, options.SwapBytes)) options.SwapBytes = !options.SwapBytes;
  if (!PlausibleBinaryHeader(o->Binary, options.SwapBytes)) {
    platform::ShowError(kSegyOriginalCheckMessage);
    return nullptr;
  }
  const std::int32_t samples = Get16(o->Binary, 21, options.SwapBytes);
  o->SampleBytes = samples * (Get16(o->Binary, 25, options.SwapBytes) == 3 ? 2 : 4);
  return o;
}

} // namespace

bool ExportSegy(const std::string& input, const std::string& output, const TSegyExportOptions& given,
                const TSegyExportHooks& hooks) {
  // A working copy, because opening the original may flip the byte order and the increment may
  // force picoseconds; the caller's options stay untouched.
  TSegyExportOptions options = given;
  std::unique_ptr<TOriginal> original;
  if (!options.OriginalFile.empty() || options.OriginalRequired) {
    original = OpenOriginal(options);
    if (!original) return false;
  }
  platform::TBinaryFile in(input);
  if (!in.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during opening inputfile " + input);
    return false;
  }
  const std::string scratch = platform::UniqueScratchName(output);
  platform::TBinaryFile out(scratch);
  if (!out.Create(1)) {
    platform::ShowError("error during opening outputfile " + output);
    return false;
  }
  // Closes the scratch file before removing it, since some systems refuse to delete an open file.
  // The error code overload keeps a failed removal from throwing, and the returned false lets
  // callers leave in one statement.
  const auto abandon = [&](const std::string& message) {
    out.Close();
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    platform::ShowError(message);
    return false;
  };

  // Readers take an interval of 0 or a rounded one for the line's own: a
  // radar increment goes out in picoseconds then, and the report says so.
  if (SegyIntervalNeedsPicoseconds(options.TimeIncrementInPs)) {
    options.TimeIncrementInPs = true;
    Report(hooks, SegyPicosecondIntervalReport(), false);
  }
  const char* warning = nullptr;
  const std::int32_t interval = SegySampleInterval(options.TimeIncrementInPs, warning);
  // An interval of 0 is only a warning; the export goes on.
  if (warning) platform::ShowWarning(warning);
  const Bytes text = original ? original->Text : TextHeader();
  Bytes binary = BinaryHeader(options, interval);
  if (original) {
    // The original's header is kept, its interval included, except for the sample count and format
    // code, which must describe the samples written here.
    binary = original->Binary;
    Put16(binary, 21, Header.SamplesPerTrace, options.SwapBytes);
    Put16(binary, 25, SegyFormatCode(options), options.SwapBytes);
  }
  if (!out.WriteBytes(text.data(), 3200) || !out.WriteBytes(binary.data(), 400))
    return abandon(kExportWriteErrorMessage);

  const int ns = Header.SamplesPerTrace;
  const int n = Header.TraceCount;
  TTraceWriter writer(options);
  // One buffer serves every trace: 512 float samples need 240 + 2048 = 2288 bytes.
  writer.Buffer.assign(240 + static_cast<std::size_t>(ns) * (Is16BitData() ? 2 : 4), 0);
  Report(hooks, "export trace no 0 from " + std::to_string(n), false);
  bool shortNoted = false;
  for (int t = 1; t <= n; ++t) {
    if (t % 10 == 0)
      Report(hooks, "export trace no " + std::to_string(t) + " from " + std::to_string(n), true);
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), ns);
    // Must be checked before the samples are used, as they sit in the shared TraceIo.
    if (TraceIo.TraceReadShort)
      return abandon("error during reading inputfile " + input + " - trace " + std::to_string(t));
    // The original is read in step with the profile, one header per trace; when it runs out, the
    // header is built from the record instead.
    if (!original || !writer.OriginalHeaderOf(*original)) {
      if (original && !shortNoted) {
        Report(hooks, kSegyOriginalShortMessage, false);
        shortNoted = true;
      }
      writer.HeaderOf(t, TraceIo.TraceHeader());
    }
    writer.SamplesOf(TraceIo.TraceSamples.data());
    if (!out.WriteBytes(writer.Buffer.data(), static_cast<std::int64_t>(writer.Buffer.size())))
      return abandon(kExportWriteErrorMessage);
  }
  in.Close();
  out.Close();
  // IOResult is asked after Close so that an error showing up only then still keeps the scratch
  // file from replacing the output.
  if (out.IOResult() != 0 || !platform::CommitScratchFile(scratch, output)) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    platform::ShowError(kExportWriteErrorMessage);
    return false;
  }
  if (writer.Fields.Clipped)
    Report(hooks, "values beyond the range of their trace-header fields were written as the nearest possible",
           false);
  return true;
}
