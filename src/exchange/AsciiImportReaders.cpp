/*
 * Reads text formats into the conversion's trace buffer. Registration ties a format code to a
 * header reader, which fills the global Header from the opened text, and a trace reader, which
 * then delivers one trace per call into TraceIo. They share the text input and trace counter in
 * ConversionRun and the format-specific values in AsciiImport. A header reader that has to look
 * into the data rewinds the input and leaves it where the trace reader expects to start. Trace
 * readers first preset the trace header, which also clears the samples, and then store values.
 */
#include "exchange/AsciiImportReaders.h"

#include "base/NumberText.h"
#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

namespace {

// The terminating zero ends the loop, so a '\0' in the text never counts as a member of the set.
bool IsOneOf(char c, const char* set) {
  for (; *set; ++set)
    if (c == *set) return true;
  return false;
}

// Skips leading separators, so a run of them counts as one, and leaves position behind the field
// for the next call. An empty result means the line is used up. A field ending in a point gets a
// zero: "5." becomes "5.0".
std::string NextField(const std::string& line, std::size_t& position, const char* separators) {
  while (position < line.size() && IsOneOf(line[position], separators))
    ++position;
  const std::size_t start = position;
  while (position < line.size() && !IsOneOf(line[position], separators))
    ++position;
  std::string field = line.substr(start, position - start);
  if (!field.empty() && field.back() == '.') field += '0';
  return field;
}

// Tests single characters only; a run such as "-" or "1-2" passes here and is turned down later by
// PlainNumber.
bool IsNumberCharacter(char c) { return (c >= '0' && c <= '9') || IsOneOf(c, "+-.Ee"); }

// Removes blanks, tabs and zero characters inside the text as well as at its ends: "1 234" becomes
// "1234".
std::string Trimmed(const std::string& text) {
  std::string t;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\0') t += c;
  return t;
}

// The first character goes whatever it is, so "#100" and "5100" both give "100".
std::string WithoutFirstCharacter(const std::string& line) {
  return Trimmed(line.empty() ? line : line.substr(1));
}

void ShowReadError() {
  platform::ShowError("error during reading ASCII-file " + ConversionRun.ImportFileName);
}

// A value in the settings' notation; a text that is no number ends the
// import with the conversion's message.
bool SettingsNumber(const std::string& text, double& value) {
  // TextToDouble reports a bad text by throwing; the exception is turned into a message and false
  // here, so readers need only pass the result on.
  try {
    TextToDouble(text, value);
    return true;
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return false;
  }
}

// The engine opened the text input; a reader that has looked ahead reads
// the file again from its start.
bool RewindTextInput() {
  TConversionRun& run = ConversionRun;
  run.TextInput.Close();
  if (run.TextInput.Open(run.ImportFileName)) return true;
  ShowReadError();
  return false;
}

// A count of zero or less reads nothing, and the end of the input stops the skipping early without
// an error.
void SkipLines(std::int32_t count) {
  for (std::int32_t k = 0; k < count && !ConversionRun.TextInput.Eof(); ++k)
    ConversionRun.TextInput.ReadLine();
}

float Scaled(double value) { return static_cast<float>(Header.InputScaling * value); }

// Samples count from 1. Positions outside the buffer are dropped, so callers may go on counting
// through an overlong line.
void SetSample(std::int64_t k, float value) {
  if (k >= 1 && k <= kMaxSamples) TraceIo.TraceSamples[static_cast<std::size_t>(k)] = value;
}

// The range is kept in two places; setting both here keeps them in step.
void SetProfileRange(double start, double end) {
  ProfileRange.ProfileStart = start;
  ProfileRange.ProfileEnd = end;
  SetProfileCoordinateRange(start, end);
}

// --- ASCII-MATRIX (30) ---

void ReadMatrixHeader(const std::string&, bool& failed) {
  // The first data line decides the sample count, so it is read once here for counting and again
  // later as trace 1. A negative setting counts as no comment lines.
  const std::int32_t comments = std::max(Settings.FreeFileHeaderSize, 0);
  SkipLines(comments);
  if (!ReadAsciiMatrixTrace(true)) {
    ShowReadError();
    failed = true;
    return;
  }
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace) * Header.TimeIncrement;
  if (!RewindTextInput()) {
    failed = true;
    return;
  }
  // The rewind went back before the comment lines; without this second skip they would be taken
  // for traces.
  SkipLines(comments);
}

// Sample count and increments must already stand in Header, as the line is read without changing
// the count. A line without any number is an error, not the end.
TImportTraceResult ReadMatrixTrace() {
  if (ConversionRun.TextInput.Eof()) return TImportTraceResult::End;
  if (ReadAsciiMatrixTrace(false)) return TImportTraceResult::Read;
  ShowReadError();
  return TImportTraceResult::Failed;
}

// --- ASCII-1COLUM (31) and ASCII-1COLUM-ALPS (32) ---

// The samples of one trace, one value per line; an empty line repeats the
// value before it. False after a message.
bool ReadColumnValues(bool& anyValue) {
  platform::TTextReader& in = ConversionRun.TextInput;
  double previous = 0;
  anyValue = false;
  for (std::int32_t i = 1; i <= Header.SamplesPerTrace && !in.Eof(); ++i) {
    const std::string text = Trimmed(in.ReadLine());
    // Holds the last value unscaled, so scaling is applied once to a repeated value too: lines
    // "5", "", "7" give 5, 5, 7 times InputScaling. A blank first line gives 0.
    double value = previous;
    if (!text.empty() && !SettingsNumber(text, value)) return false;
    SetSample(i, Scaled(value));
    previous = value;
    anyValue = true;
  }
  return true;
}

// Line 2 (the time range) and line 3 (the sample count) of the first ALPS
// trace, each without its first character.
bool ReadAlpsHeaderLines() {
  platform::TTextReader& in = ConversionRun.TextInput;
  in.ReadLine();
  const std::string range = WithoutFirstCharacter(in.ReadLine());
  const std::string samples = WithoutFirstCharacter(in.ReadLine());
  double value = 0;
  // An empty line leaves the value already in Header standing.
  if (!range.empty()) {
    if (!SettingsNumber(range, value)) return false;
    Header.TimeRange = static_cast<float>(value);
  }
  if (!samples.empty()) {
    if (!SettingsNumber(samples, value)) return false;
    // Written as a negated range so that a NaN fails as well; the check comes before rounding,
    // which then stays within 1 to kMaxSamples.
    if (!(value >= 1 && value <= kMaxSamples)) {
      ShowReadError();
      return false;
    }
    Header.SamplesPerTrace = platform::Round32(value);
  }
  return true;
}

void ReadAlpsHeader(const std::string&, bool& failed) {
  // The rewind is needed because ReadColumnTrace skips the three header lines of every trace
  // itself, those of the first included.
  failed = !ReadAlpsHeaderLines() || !RewindTextInput();
  // Guards the division; a range of 100 with 500 samples gives an increment of 0.2.
  if (!failed && Header.SamplesPerTrace != 0)
    Header.TimeIncrement = Header.TimeRange / Header.SamplesPerTrace;
}

// In the ALPS form a trace is three header lines, its values and one closing line. A trace cut
// short by the end of the input is accepted if it has at least one value line; the rest keeps the
// zeros of the preset.
TImportTraceResult ReadColumnTrace(bool alps) {
  platform::TTextReader& in = ConversionRun.TextInput;
  if (in.Eof()) return TImportTraceResult::End;
  PresetImportTraceHeader();
  if (alps) SkipLines(3);
  bool anyValue = false;
  if (!ReadColumnValues(anyValue)) return TImportTraceResult::Failed;
  if (alps) SkipLines(1);
  if (anyValue) return TImportTraceResult::Read;
  ShowReadError();
  return TImportTraceResult::Failed;
}

// --- ASCII-3COLUMS (37) ---

struct TColumnLine {
  double Position = 0, Time = 0, Value = 0;
};

// Position, time and value of a line; false after a message.
bool ReadColumnLine(const std::string& line, TColumnLine& c) {
  // Fields after the third are ignored. The numbers follow the settings' notation, unlike those of
  // the title test, which uses PlainNumber.
  std::size_t p = 0;
  const std::string a = NextColumnField(line, p), b = NextColumnField(line, p), v = NextColumnField(line, p);
  if (a.empty() || b.empty() || v.empty()) {
    ShowReadError();
    return false;
  }
  return SettingsNumber(a, c.Position) && SettingsNumber(b, c.Time) && SettingsNumber(v, c.Value);
}

// The first line is a title line, but the export's own column files start
// with their first sample: a first line of three numbers is read as data.
bool SkipThreeColumnTitle() {
  platform::TTextReader& in = ConversionRun.TextInput;
  const std::string first = in.ReadLine();
  std::size_t p = 0;
  const std::string a = NextColumnField(first, p), b = NextColumnField(first, p),
                    v = NextColumnField(first, p);
  double x = 0;
  // PlainNumber fails silently, which suits a test where a text that is no number is expected.
  if (!PlainNumber(a, x) || !PlainNumber(b, x) || !PlainNumber(v, x)) return true;
  return RewindTextInput();
}

// Samples per trace: the lines of the first trace, which ends where the
// time falls.
void ReadThreeColumnHeader(const std::string&, bool& failed) {
  platform::TTextReader& in = ConversionRun.TextInput;
  // Set first, so that each early return below counts as a failure; only the final rewind can
  // clear it.
  failed = true;
  if (!SkipThreeColumnTitle()) return;
  std::int32_t count = 0;
  TColumnLine first, previous, line;
  // Times 0, 1, 2, 0 stop at the fourth line: 3 samples, increment 1, time range 2. Equal times do
  // not end a trace, and a file with a single trace simply runs to its end.
  while (!in.Eof()) {
    if (!ReadColumnLine(in.ReadLine(), line)) return;
    if (count >= 1 && line.Time < previous.Time) break;
    ++count;
    if (count == 1) first = line;
    if (count == 2) Header.TimeIncrement = static_cast<float>(line.Time - first.Time);
    // Assigned only after the test for a new trace, so it ends up as the position in the last line
    // of trace 1, never that of trace 2. TakeTraceIncrement measures from it.
    ProfileRange.ProfileStart = line.Position;
    previous = line;
  }
  if (count < 1 || count > kMaxSamples) {
    ShowReadError();
    return;
  }
  Header.SamplesPerTrace = count;
  ConversionRun.SampleCount = count;
  // The range here spans first to last sample, so it is one increment shorter than count times
  // increment; a single sample gives 0.
  Header.TimeRange = static_cast<float>(count - 1) * Header.TimeIncrement;
  failed = !RewindTextInput();
}

// Needs ProfileStart from the header pass. Positions 10 and 10.5 give an increment of 0.5 and a
// preliminary range of 10 to 10.5; equal positions mark the increment as missing and leave the
// range alone.
void TakeTraceIncrement(double position) {
  TConversionRun& run = ConversionRun;
  Header.TraceIncrement = static_cast<float>(position - ProfileRange.ProfileStart);
  run.TraceIncrementMissing = Header.TraceIncrement == 0;
  run.ReadTraceIncFlag = !run.TraceIncrementMissing;
  if (!run.TraceIncrementMissing)
    SetProfileRange(ProfileRange.ProfileStart, ProfileRange.ProfileStart + Header.TraceIncrement);
}

TImportTraceResult ReadThreeColumnTrace() {
  platform::TTextReader& in = ConversionRun.TextInput;
  // Only the first call may look for a title, since a data line there leads to a rewind, which
  // would restart the file for later traces.
  if (ConversionRun.TraceCounter == 1 && !SkipThreeColumnTitle()) return TImportTraceResult::Failed;
  if (in.Eof()) return TImportTraceResult::End;
  PresetImportTraceHeader();
  TColumnLine line;
  std::int32_t k = 0;
  // Traces are cut by the sample count of the first one; times are no longer looked at. If the
  // input ends early, the remaining samples stay 0.
  for (; k < Header.SamplesPerTrace && !in.Eof(); ++k) {
    if (!ReadColumnLine(in.ReadLine(), line)) return TImportTraceResult::Failed;
    SetSample(k + 1, Scaled(line.Value));
  }
  TTraceHeaderRecord& h = TraceIo.TraceHeader();
  // Replaces the preset coordinates with the position in the last line read, the same choice the
  // header pass makes for ProfileStart.
  h.ShotX = h.ReceiverX = line.Position;
  h.Distance = 0;
  if (ConversionRun.TraceCounter == 2) TakeTraceIncrement(line.Position);
  return TImportTraceResult::Read;
}

// --- ASCII-GEOTOMCG (39) ---

void ReadGeotomcgHeader(const std::string&, bool& failed) {
  platform::TTextReader& in = ConversionRun.TextInput;
  ConversionRun.TraceIncrementMissing = false;
  Header.DataTypeName = "const.offset";
  Header.DataType = 0;
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.YStart = Header.YEnd = Header.ZStart = Header.ZEnd = 0;
  Header.DistanceDimension = "METER";
  SkipLines(6);
  // The seventh line carries the counts, samples in its fourth field and traces in its seventh.
  // After one more skipped line the input stands at the first sample, so no rewind follows.
  const std::string counts = in.ReadLine();
  SkipLines(1);
  std::size_t p = 0;
  std::string fields[7];
  for (std::string& f : fields)
    f = NextBlankSeparatedField(counts, p);
  double samples = 0, traces = 0;
  // A missing field comes back empty and fails PlainNumber, so a short line is rejected along with
  // fractions and counts below 1.
  failed = !PlainNumber(fields[3], samples) || !PlainNumber(fields[6], traces) || samples < 1 ||
           samples > kMaxSamples || traces < 1 || samples != std::floor(samples) ||
           traces != std::floor(traces);
  if (failed) {
    ShowReadError();
    return;
  }
  Header.SamplesPerTrace = static_cast<std::int32_t>(samples);
  Header.TraceCount = static_cast<std::int32_t>(traces);
}

// Depth, position and value of a line in free format.
bool ReadGeotomcgLine(double& depth, double& position, double& value) {
  // Fails without a message; the caller shows it. The && keeps the fields in order, since each
  // call moves p on.
  const std::string line = ConversionRun.TextInput.ReadLine();
  std::size_t p = 0;
  return PlainNumber(NextBlankSeparatedField(line, p), depth) &&
         PlainNumber(NextBlankSeparatedField(line, p), position) &&
         PlainNumber(NextBlankSeparatedField(line, p), value);
}

// Called after a trace is complete, with its first and last depth. Trace 1 sets the time axis and
// the start that trace 2 needs for the trace increment.
void TakeGeotomcgGeometry(double firstDepth, double lastDepth, double position) {
  const std::int32_t t = ConversionRun.TraceCounter;
  const std::int32_t n = Header.SamplesPerTrace;
  if (t == 1) {
    ProfileRange.ProfileStart = position;
    Header.StartTime = firstDepth;
    // Depths 0 to 10 over 11 samples give 10 / 10 = 1; a single sample would divide by zero and
    // keeps the existing increment.
    if (n > 1) Header.TimeIncrement = static_cast<float>(std::fabs(firstDepth - lastDepth) / (n - 1));
    Header.TimeRange = static_cast<float>(n) * Header.TimeIncrement;
  } else if (t == 2) {
    Header.TraceIncrement = static_cast<float>(std::fabs(ProfileRange.ProfileStart - position));
    SetProfileRange(ProfileRange.ProfileStart,
                    ProfileRange.ProfileStart +
                        (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement));
  }
  if (t == Header.TraceCount && t >= 2)
    SetProfileRange(-position,
                    -position + (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement));
}

TImportTraceResult ReadGeotomcgTrace() {
  platform::TTextReader& in = ConversionRun.TextInput;
  // The trace count from the header also ends the import, so text after the last trace is not
  // read.
  if (in.Eof() || ConversionRun.TraceCounter > Header.TraceCount) return TImportTraceResult::End;
  PresetImportTraceHeader();
  double depth = 0, position = 0, value = 0, firstDepth = 0;
  for (std::int32_t i = 1; i <= Header.SamplesPerTrace; ++i) {
    // Unlike the column formats, a trace that the input cuts short is reported as truncated and
    // not filled up with zeros.
    if (in.Eof()) return TImportTraceResult::Truncated;
    if (!ReadGeotomcgLine(depth, position, value)) {
      ShowReadError();
      return TImportTraceResult::Failed;
    }
    if (i == 1) firstDepth = depth;
    SetSample(i, static_cast<float>(value));
  }
  TakeGeotomcgGeometry(firstDepth, depth, position);
  return TImportTraceResult::Read;
}

// --- ASCII-3D-QUARVEN (34) ---

constexpr int kQuarvenHeaderLines = 24;

void ReadQuarvenHeader(const std::string&, bool& failed) {
  platform::TTextReader& in = ConversionRun.TextInput;
  // The traces are read by ReadMatrixTrace, which skips this many lines before each trace; here
  // the data lines follow one another directly.
  Settings.FreeTraceHeaderSize = 0;
  // One element longer than the header, so that the index equals the line number counted from 1. A
  // missing line or one without a number leaves 0.
  double v[kQuarvenHeaderLines + 1] = {};
  for (int line = 1; line <= kQuarvenHeaderLines && !in.Eof(); ++line)
    PlainNumber(TextAfterLastColon(in.ReadLine()), v[line]);
  Header.XStart = v[10];
  Header.XEnd = v[11];
  Header.TraceIncrement = static_cast<float>(v[12]);
  // At least one trace per line, even when the header gives none.
  AsciiImport.TracesPerLine = std::max(platform::Round32(v[13]), 1);
  Header.YStart = v[14];
  Header.YEnd = v[15];
  Header.LineIncrement = static_cast<float>(v[16]);
  Header.TimeIncrement = static_cast<float>(v[22]);
  ConversionRun.TraceIncrementMissing = false;
  Header.DataTypeName = "3D-const.offset";
  Header.DataType = 3;
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.ZStart = Header.ZEnd = 0;
  Header.DistanceDimension = "MM";
  // The negated comparisons reject a zero or missing value. The input now stands behind the
  // header, at the first trace.
  failed = !(v[23] >= 1 && v[23] <= kMaxSamples) || !(Header.TimeIncrement > 0);
  if (failed) {
    ShowReadError();
    return;
  }
  Header.SamplesPerTrace = platform::Round32(v[23]);
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace) * Header.TimeIncrement;
}

// --- FD-total wavefield (35) ---

constexpr std::int32_t kMaxImportTraces = 1048576;
constexpr std::size_t kWavefieldFieldWidth = 10;
constexpr std::int32_t kWavefieldFieldsPerLine = 8;

// The numbers of a free-format line.
std::vector<double> LineNumbers(const std::string& line) {
  // A field that is no number becomes 0 but keeps its place, so later fields do not move up.
  // Padding to seven values lets the header reader use indexes 0 to 6 without checking the length.
  std::vector<double> values;
  std::size_t p = 0;
  for (std::string f = NextBlankSeparatedField(line, p); !f.empty(); f = NextBlankSeparatedField(line, p)) {
    double v = 0;
    PlainNumber(f, v);
    values.push_back(v);
  }
  values.resize(std::max<std::size_t>(values.size(), 7), 0.0);
  return values;
}

// Takes its values from the first three lines and leaves the input at the fourth, where trace 1
// starts. Traces per snapshot times snapshots gives the trace count: 200 and 50 make 10000.
void ReadFdWavefieldHeader(const std::string&, bool& failed) {
  platform::TTextReader& in = ConversionRun.TextInput;
  const std::vector<double> counts = LineNumbers(in.ReadLine());
  const std::vector<double> r = LineNumbers(in.ReadLine());
  const std::vector<double> snapshots = LineNumbers(in.ReadLine());
  const std::int64_t perSnapshot = std::max<std::int64_t>(platform::Round(counts[0]), 1);
  const double samples = counts[1];
  // Counts beyond what an import can hold are an impossible header.
  failed = !(samples >= 1 && samples <= kMaxSamples) || !(snapshots[0] >= 1) ||
           !(snapshots[0] <= kMaxImportTraces) || perSnapshot > kMaxImportTraces;
  if (failed) {
    ShowReadError();
    return;
  }
  AsciiImport.TracesPerLine =
      static_cast<std::int32_t>(std::min<std::int64_t>(perSnapshot, kMaxImportTraces));
  Header.StartTime = r[2];
  // One number serves as both time and trace increment.
  Header.TimeIncrement = Header.TraceIncrement = static_cast<float>(r[6]);
  Header.LineIncrement = static_cast<float>(snapshots[3]);
  Header.DataTypeName = "FD-Snapshots";
  // Multiplied in 64 bits before capping: both factors may reach 1048576, and their product of 2
  // to the power 40 does not fit 32 bits.
  Header.TraceCount = static_cast<std::int32_t>(
      std::min<std::int64_t>(platform::Round(snapshots[0]) * perSnapshot, kMaxImportTraces));
  ConversionRun.TraceIncrementMissing = !(Header.TraceIncrement > 0);
  Header.SamplesPerTrace = platform::Round32(samples);
  ConversionRun.SampleCount = Header.SamplesPerTrace;
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace) * Header.TimeIncrement;
  // The coordinates and the distance unit are set for this caller only; otherwise those already in
  // Header remain.
  if (StartupState.ImportCaller == 2) {
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Header.XStart = Header.XEnd = r[0];
    Header.YStart = snapshots[1];
    Header.YEnd = Header.ZStart = Header.ZEnd = 0;
    Header.DistanceDimension = "METER";
  }
}

// The values in fixed fields of 10 characters, eight to a line.
TImportTraceResult ReadFdWavefieldTrace() {
  // A trace starts on a new line: 20 samples take lines of 8, 8 and 4 values, and fields left over
  // in the last line are ignored.
  platform::TTextReader& in = ConversionRun.TextInput;
  if (in.Eof()) return TImportTraceResult::End;
  PresetImportTraceHeader();
  const std::int32_t n = Header.SamplesPerTrace;
  std::int32_t k = 0;
  while (k < n) {
    if (in.Eof()) return TImportTraceResult::Truncated;
    const std::string line = in.ReadLine();
    for (std::int32_t f = 0; f < kWavefieldFieldsPerLine && k < n; ++f) {
      // Fields are cut by position, not by blanks, so values that touch are still told apart;
      // field 2 starts at character 20. A field beyond the end of a short line reads as 0.
      const std::size_t at = static_cast<std::size_t>(f) * kWavefieldFieldWidth;
      double v = 0;
      PlainNumber(Trimmed(at < line.size() ? line.substr(at, kWavefieldFieldWidth) : std::string()), v);
      SetSample(std::min(++k, kMaxSamples), static_cast<float>(v));
    }
  }
  return TImportTraceResult::Read;
}

// --- ASCII-MATRIX-FREQ (49) ---

// The frequencies of line 1 (the line reader scaled them by InputScaling)
// and the grid of the trace transform. False after a message.
bool ReadFrequencyLine() {
  TAsciiImportGlobals& a = AsciiImport;
  // The frequencies are read like a matrix trace, so their number arrives in
  // Header.SamplesPerTrace.
  if (!ReadAsciiMatrixTrace(true)) return false;
  a.FrequencyCount = Header.SamplesPerTrace;
  const double scale = Header.InputScaling != 0 ? Header.InputScaling : 1.0;
  const double f0 = TraceIo.TraceSamples[1] / scale / 1000;
  const double f1 = TraceIo.TraceSamples[static_cast<std::size_t>(a.FrequencyCount)] / scale / 1000;
  // At least two frequencies with a positive last one above the first are needed; this keeps the
  // divisions by the count less one, by the step and by f1 away from zero.
  if (a.FrequencyCount < 2 || !(f1 > 0) || !(f1 > f0)) return false;
  a.FirstFrequency = f0;
  a.FrequencyStep = (f1 - f0) / (a.FrequencyCount - 1);
  // The trace transform must fit the sample buffer of a trace.
  const std::int64_t bins =
      2 * (static_cast<std::int64_t>(a.FrequencyCount) + platform::Trunc(f0 / a.FrequencyStep));
  if (bins > kMaxSamples) return false;
  // For 51 frequencies from 0 to 0.5 the step is 0.01, 102 bins are needed and the length becomes
  // 128; the time increment is then 0.5 / 0.5 * 51 / 128, about 0.398.
  a.TransformLength = NextPowerOfTwo(static_cast<std::int32_t>(bins));
  Header.TimeIncrement = static_cast<float>(0.5 / f1 * a.FrequencyCount / a.TransformLength);
  Header.TimeRange = static_cast<float>(a.FrequencyCount) * Header.TimeIncrement;
  return true;
}

// The two matrices: one line per frequency, one value per trace.
bool ReadFrequencyMatrices() {
  TAsciiImportGlobals& a = AsciiImport;
  platform::TTextReader& in = ConversionRun.TextInput;
  // Emptied first so that nothing from an earlier import remains if no row follows.
  a.FrequencyMatrix.clear();
  a.FrequencyMatrixTraceCount = 0;
  for (std::int32_t row = 0; row < 2 * a.FrequencyCount && !in.Eof(); ++row) {
    if (!ReadAsciiMatrixTrace(true)) return false;
    // The first row fixes the number of traces and thereby the layout; it must be known before any
    // value is stored.
    if (row == 0) {
      a.FrequencyMatrixTraceCount = Header.SamplesPerTrace;
      a.FrequencyMatrix.assign(static_cast<std::size_t>(a.FrequencyCount) * a.FrequencyMatrixTraceCount * 2,
                               0.0f);
    }
    // With 51 frequencies, row 53 is frequency index 2 of the second matrix (part 1). The two
    // parts of a value lie side by side in the array.
    const std::int32_t i = row % a.FrequencyCount, part = row / a.FrequencyCount;
    // Longer rows are cut to the width of the first, shorter ones leave zeros.
    const std::int32_t n = std::min(Header.SamplesPerTrace, a.FrequencyMatrixTraceCount);
    for (std::int32_t j = 0; j < n; ++j)
      a.FrequencyMatrix[(static_cast<std::size_t>(i) * a.FrequencyMatrixTraceCount + j) * 2 + part] =
          TraceIo.TraceSamples[static_cast<std::size_t>(j + 1)];
  }
  return a.FrequencyMatrixTraceCount > 0;
}

void ReadMatrixFreqHeader(const std::string&, bool& failed) {
  // Must precede the two calls below, which would otherwise skip lines between the matrix rows.
  Settings.FreeTraceHeaderSize = 0;
  // The frequency line has to come first, as its count tells how many rows belong to each matrix.
  failed = !ReadFrequencyLine() || !ReadFrequencyMatrices();
  if (failed) {
    AsciiImport.FrequencyMatrix.clear();
    ShowReadError();
    return;
  }
  failed = !RewindTextInput();
  if (failed) return;
  ConversionRun.TextInput.ReadLine();
  // Set last, because reading each matrix row overwrote it with the row's own length. From here on
  // a trace has the length of the transform.
  Header.SamplesPerTrace = AsciiImport.TransformLength;
}

// Builds trace t from column t of the stored matrices and transforms it to samples; the text input
// is not touched.
TImportTraceResult ReadMatrixFreqTrace() {
  const TAsciiImportGlobals& a = AsciiImport;
  const std::int32_t t = ConversionRun.TraceCounter;
  if (t < 1 || t > a.FrequencyMatrixTraceCount) return TImportTraceResult::End;
  PresetImportTraceHeader();
  const std::int32_t n = a.TransformLength;
  // Counts from 1 like the trace buffer. Bins without a frequency in the file stay 0.
  std::vector<float> spectrum(static_cast<std::size_t>(n) + 1, 0.0f);
  // Shifts the frequencies to their bins: with a start of five steps c is 5, so the first
  // frequency goes to bin 6, elements 11 and 12.
  const std::int64_t c = platform::Trunc(a.FirstFrequency / a.FrequencyStep);
  for (std::int32_t i = 1; i <= a.FrequencyCount; ++i) {
    const std::int64_t k = i + c;
    // Bin k fills elements 2k - 1 and 2k, and n is the last element; bins only rise, so the loop
    // can stop.
    if (2 * k > n) break;
    // Frequencies below the first bin (a negative start) have no place in
    // the spectrum.
    if (k < 1) continue;
    const std::size_t at = (static_cast<std::size_t>(i - 1) * a.FrequencyMatrixTraceCount + (t - 1)) * 2;
    if (at + 1 >= a.FrequencyMatrix.size()) break;
    spectrum[static_cast<std::size_t>(2 * k - 1)] = a.FrequencyMatrix[at + 1];
    spectrum[static_cast<std::size_t>(2 * k)] = a.FrequencyMatrix[at];
  }
  RealFFT(std::span<float>(spectrum), n, -1);
  const double scale = Header.InputScaling / std::sqrt(static_cast<double>(n));
  for (std::int32_t i = 1; i <= std::min(n, kMaxSamples); ++i)
    SetSample(i, static_cast<float>(spectrum[static_cast<std::size_t>(i)] * scale));
  return TImportTraceResult::Read;
}

// A header or end test that is not given leaves its member an empty function.
void RegisterText(std::int32_t code, std::function<void(const std::string&, bool&)> header,
                  std::function<TImportTraceResult()> trace, std::function<bool()> atEnd = nullptr) {
  TImportFormatReader reader;
  reader.ReadHeader = std::move(header);
  reader.ReadTrace = std::move(trace);
  reader.AtEnd = std::move(atEnd);
  RegisterImportFormatReader(code, std::move(reader));
}

} // namespace

std::string NextBlankSeparatedField(const std::string& line, std::size_t& position) {
  return NextField(line, position, " \t");
}

// Takes the semicolon as a separator too, as the three-column files may use it.
std::string NextColumnField(const std::string& line, std::size_t& position) {
  return NextField(line, position, " ;\t");
}

// Without a colon the whole line is taken; "a: b: 1 000" gives "1000", since inner blanks are
// removed as well.
std::string TextAfterLastColon(const std::string& line) {
  const std::size_t colon = line.find_last_of(':');
  return Trimmed(colon == std::string::npos ? line : line.substr(colon + 1));
}

// The decimal sign is the point whatever the settings or locale say, and the whole text must be
// used up: "1.5x" fails. from_chars takes no leading plus, so one is removed first; it does accept
// "inf" and "nan", which isfinite then turns down.
bool PlainNumber(const std::string& text, double& value) {
  // On failure the value is 0, and several callers rely on this by ignoring the result.
  value = 0;
  std::string t = text;
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Must run before samples or positions are stored, because it clears the sample buffer and
// overwrites the coordinates with those in AsciiImport.
void PresetImportTraceHeader() {
  const TAsciiImportGlobals& a = AsciiImport;
  TTraceHeaderRecord& h = TraceIo.TraceHeader();
  h.TraceNumber = ConversionRun.TraceIndex;
  // The clamp also bounds the fill of the 16-bit samples below.
  h.SampleCount = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  h.FieldRecordNumber = 0;
  h.EnsembleNumber = a.EnsembleNumber;
  h.TimeDelay = a.TimeDelay;
  h.Marker = a.Marker;
  h.ShotX = a.ShotX;
  h.ReceiverX = a.ReceiverX;
  h.ShotY = h.ShotZ = h.ReceiverY = h.ReceiverZ = h.CmpX = h.CmpY = 0;
  const double dx = h.ShotX - h.ReceiverX, dy = h.ShotY - h.ReceiverY;
  const double d = std::sqrt(dx * dx + dy * dy);
  // The sign tells the side of the receiver: shot at 10 and receiver at 7 give -3.
  h.Distance = (h.ReceiverX - h.ShotX) + (h.ReceiverY - h.ShotY) < 0 ? -d : d;
  std::fill(TraceIo.TraceSamples16(), TraceIo.TraceSamples16() + h.SampleCount + 1, std::int16_t{0});
  // Clears the whole buffer, not just the sample count, so a short line or trace ends in zeros and
  // not in values of the trace before.
  std::fill(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.end(), 0.0f);
}

// Anything that cannot be part of a number separates values, the comma included: "1.5;2,3e2" gives
// 1.5, 2 and 300. With setCount the line's own count, capped at kMaxSamples, replaces
// Header.SamplesPerTrace; false means the line held no value.
bool ReadAsciiMatrixTrace(bool setCount) {
  platform::TTextReader& in = ConversionRun.TextInput;
  SkipLines(std::max(Settings.FreeTraceHeaderSize, 0));
  PresetImportTraceHeader();
  const std::string line = in.ReadLine();
  std::int64_t count = 0;
  for (std::size_t p = 0; p < line.size();) {
    if (!IsNumberCharacter(line[p])) {
      ++p;
      continue;
    }
    const std::size_t start = p;
    while (p < line.size() && IsNumberCharacter(line[p]))
      ++p;
    double value = 0;
    // A run that is no valid number still counts and is stored as 0, so the columns after it keep
    // their places.
    PlainNumber(line.substr(start, p - start), value);
    ++count;
    SetSample(count, Scaled(value));
  }
  if (setCount)
    Header.SamplesPerTrace = static_cast<std::int32_t>(std::min<std::int64_t>(count, kMaxSamples));
  return count > 0;
}

// Codes 30 and 34 share a trace reader and differ only in their headers. Code 31 has no header
// reader, so its sample count must already be in Header.
void RegisterAsciiImportReaders() {
  RegisterText(30, ReadMatrixHeader, ReadMatrixTrace);
  RegisterText(31, nullptr, [] { return ReadColumnTrace(false); });
  RegisterText(32, ReadAlpsHeader, [] { return ReadColumnTrace(true); });
  RegisterText(34, ReadQuarvenHeader, ReadMatrixTrace);
  RegisterText(35, ReadFdWavefieldHeader, ReadFdWavefieldTrace);
  RegisterText(37, ReadThreeColumnHeader, ReadThreeColumnTrace);
  // The spectrum ends with its last trace, whatever text follows.
  RegisterText(49, ReadMatrixFreqHeader, ReadMatrixFreqTrace,
               [] { return ConversionRun.TraceCounter >= AsciiImport.FrequencyMatrixTraceCount; });
  RegisterText(39, ReadGeotomcgHeader, ReadGeotomcgTrace, [] {
    return ConversionRun.TextInput.Eof() || ConversionRun.TraceCounter >= Header.TraceCount;
  });
}
