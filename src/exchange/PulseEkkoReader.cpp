/*
 * Imports a radar profile from a text header file and its binary file of trace records into the
 * Header, ConversionRun and TraceIo globals. ReadPulseEkkoHeaders has to run first: it pairs the
 * file names, takes what the text header gives, opens the data file and lets ReadPulseEkkoTrace
 * complete the values from the first record and rewind. After that, one call of ReadPulseEkkoTrace
 * reads one record at the current file position. ConversionRun.SampleCount keeps the count stored
 * in the file and steers the way through it, while Header.SamplesPerTrace is that count held to
 * kMaxSamples.
 */
#include "exchange/PulseEkkoReader.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Also the length of one comment part in AddCommentLine, so a change moves both the value column
// and the comment split.
constexpr std::size_t kLabelLength = 20;
constexpr int kCommentParts = 12;
// 25 floats of 4 bytes fill bytes 0 to 99, so the comment starts at byte 100 and its 28 bytes
// complete the 128-byte record header.
constexpr int kTraceHeaderValues = 25;
constexpr int kCommentOffset = 100;
constexpr int kCommentLength = 28;

// A line as the instrument wrote it, without the CRs of its line end
// (the files end their lines with CR CR LF).
std::string NextLine(platform::TTextReader& file) {
  std::string line = file.ReadLine();
  while (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

// The first word of the value part of a key line (from character 21 on).
std::string ValueWord(const std::string& line) {
  if (line.size() <= kLabelLength) return "";
  const std::string rest = line.substr(kLabelLength);
  const auto first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // When no blank follows the word, npos - first still exceeds the remaining length and substr
  // takes the rest of the line.
  return rest.substr(first, rest.find_first_of(" \t", first) - first);
}

// Numbers of the header are written with "." whatever the program's setting.
bool ParseReal(const std::string& word, double& value) {
  const char* end = word.data() + word.size();
  // std::from_chars accepts no leading plus sign, so it is stepped over; a lone "+" stays in place
  // and fails to parse.
  const char* begin = word.data() + (word.size() > 1 && word[0] == '+' ? 1 : 0);
  double v = 0;
  const auto r = std::from_chars(begin, end, v);
  // The whole word must be a finite number: "12.5" passes, "12.5m" fails because the parse stops
  // early. On failure value keeps what it held.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  value = v;
  return true;
}
bool ParseInteger(const std::string& word, std::int32_t& value) {
  const char* end = word.data() + word.size();
  const char* begin = word.data() + (word.size() > 1 && word[0] == '+' ? 1 : 0);
  std::int32_t v = 0;
  const auto r = std::from_chars(begin, end, v);
  // "512.0" is refused because the parse stops at the point, and so is a number beyond 32 bits.
  if (r.ec != std::errc() || r.ptr != end) return false;
  value = v;
  return true;
}
// A missing or unreadable value gives 0, which callers cannot tell from a written 0.
double RealOfLine(const std::string& line) {
  double v = 0;
  return ParseReal(ValueWord(line), v) ? v : 0.0;
}

// A line before the key block goes into the comment parts, 20 characters
// each; a shorter part gets one blank appended.
void AddCommentLine(const std::string& line, int& nextPart) {
  // A line of 45 characters takes three parts of 20, 20 and 5 characters, the last with its blank.
  // An empty line takes no part, and text after the twelfth part is dropped.
  for (std::size_t at = 0; at < line.size() && nextPart < kCommentParts; at += kLabelLength) {
    std::string part = line.substr(at, kLabelLength);
    if (part.size() < kLabelLength) part += ' ';
    Header.HeaderCommentLines[static_cast<std::size_t>(nextPart++)] = part;
  }
}

char ProfileLetter() {
  const std::string& d = Header.ProfileDirection;
  return d.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
}

// Goes by the direction letter alone, without the DataType that SetImportProfileCoordinates also
// weighs. Equal coordinates give false, so no warning follows.
bool EnteredEndAboveStart() {
  switch (ProfileLetter()) {
  case 'X':
    return Header.XEnd > Header.XStart;
  case 'Y':
    return Header.YEnd > Header.YStart;
  case 'Z':
    return Header.ZEnd > Header.ZStart;
  default:
    return false;
  }
}

// The key block after the "NUMBER" line: nine entries in a fixed order.
struct TKeyEntries {
  std::int32_t samples = 0;
  // timeZero counts samples, not time: ReadPulseEkkoHdFile multiplies it by the time increment.
  double timeZero = 0, timeWindow = 0, startPosition = 0, finalPosition = 0, stepSize = 0;
  double frequency = 0, antennaSeparation = 0;
};

// Entries are recognised by their order alone, since the labels are not compared; the order of the
// keyLine calls is therefore the file layout. With spaced set, the line before each entry is read
// and dropped.
TKeyEntries ReadKeyEntries(platform::TTextReader& file, bool spaced) {
  TKeyEntries e;
  auto keyLine = [&]() {
    if (spaced) NextLine(file);
    return NextLine(file);
  };
  if (!ParseInteger(ValueWord(keyLine()), e.samples)) e.samples = 0;
  e.timeZero = RealOfLine(keyLine());
  e.timeWindow = RealOfLine(keyLine());
  e.startPosition = RealOfLine(keyLine());
  e.finalPosition = RealOfLine(keyLine());
  e.stepSize = RealOfLine(keyLine());
  // Read to stay in step with the layout; positions and step size are stored without a unit
  // conversion.
  keyLine(); // position units
  e.frequency = RealOfLine(keyLine());
  e.antennaSeparation = RealOfLine(keyLine());
  NextLine(file);
  while (!file.Eof() && NextLine(file).rfind("TRACE NUMBER", 0) != 0) {
  }
  return e;
}

// Coordinates take precedence: with both flags set the increment becomes 0, which
// ReadPulseEkkoHeaders then records as missing.
void ApplyTraceIncrementRules(bool readCoordinates, bool readTraceIncrement, const TKeyEntries& e) {
  if (readCoordinates) {
    SetImportProfileCoordinates(e.startPosition, e.finalPosition);
    Header.TraceIncrement = 0;
  } else if (readTraceIncrement) {
    // A step of -0.25 is stored as 0.25 in either case; the coordinates decide only about the
    // warning.
    if (Header.TraceIncrement < 0) {
      Header.TraceIncrement = -Header.TraceIncrement;
      if (EnteredEndAboveStart()) platform::ShowWarning(kPulseEkkoNegativeIncrementMessage);
    }
  } else {
    Header.TraceIncrement = 0;
  }
}

float LittleEndianFloat(const unsigned char* p) {
  // Building the word byte by byte makes the result independent of the machine's byte order: 00 00
  // 80 3F gives 0x3F800000, which is 1.0.
  const std::uint32_t u = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                          (std::uint32_t{p[3]} << 24);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

// Value k (1-based) of a trace header; absurd values are 0.
double HeaderValue(const unsigned char* h, int k) {
  // Value 3, for example, lies in bytes 8 to 11.
  const double v = LittleEndianFloat(h + 4 * (k - 1));
  const double m = std::fabs(v);
  if (!std::isfinite(v) || m <= 1e-20 || m >= 1e20) return 0.0;
  return v;
}

void WarnIncompleteTrace(platform::TBinaryFile& file) {
  platform::ShowWarning("PulseEkko-file ends within trace " + std::to_string(ConversionRun.TraceIndex) +
                        " - the incomplete trace is not imported");
  // At the end of the file the next read returns 0 bytes, which ReadPulseEkkoTrace treats as the
  // plain end, so the warning is not repeated.
  file.SeekBytes(file.SizeBytes());
}

void CompleteFromFirstRecord(const unsigned char* h) {
  TConversionRun& run = ConversionRun;
  const double points = HeaderValue(h, 3);
  // Used when the text header gave no count; the upper limit keeps garbage from becoming a huge
  // record size.
  if (run.SampleCount <= 0 && points > 0 && points < 100000) run.SampleCount = platform::Round32(points);
  const double window = HeaderValue(h, 7);
  // A value 7 that rounds to the trace index is not accepted as a window; with index 1, a value of
  // 1.2 is passed over and value 9 is tried.
  if (Header.TimeRange == 0 && window > 0 && platform::Round(window) != run.TraceIndex)
    Header.TimeRange = static_cast<float>(window);
  const double window2 = HeaderValue(h, 9);
  if (Header.TimeRange == 0 && window2 > 0) Header.TimeRange = static_cast<float>(window2);
  // A time increment from the .HD file stays: recomputing it from a window
  // already cut to 65000 samples would shrink it.
  if (Header.TimeIncrement <= 0)
    Header.TimeIncrement =
        run.SampleCount > 0 ? Header.TimeRange / static_cast<float>(run.SampleCount) : 0.0f;
  // The clamp follows the increment, which needs the full count. With 80000 samples over a window
  // of 160 the increment is 0.002; 65000 samples are kept and the range becomes 130.
  Header.SamplesPerTrace = std::clamp(run.SampleCount, 0, kMaxSamples);
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
}

void FillTraceHeader(const unsigned char* h, std::int32_t markerCode) {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = ConversionRun.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
  th.FieldRecordNumber = 0;
  th.EnsembleNumber = 1;
  for (std::size_t k = 0; k < std::size(th.CmpSortNumbers); ++k)
    th.CmpSortNumbers[k] = 0;
  // The record field has 16 bits, so a code of 40000 is stored as 32767 instead of wrapping to a
  // negative number.
  th.Marker = static_cast<std::int16_t>(std::clamp(markerCode, -32768, 32767));
  th.TimeDelay = 0;
  th.ShotX = th.ShotY = th.ReceiverX = th.ReceiverY = th.CmpX = th.CmpY = 0;
  th.Distance = HeaderValue(h, 2);
  th.ShotZ = th.ReceiverZ = HeaderValue(h, 4);
  th.TimeCollect = HeaderValue(h, 24);
}

// The samples of the record; a file with more than 65000 per trace has the
// rest read and dropped so that the next record is found.
bool ReadSamples(platform::TBinaryFile& file) {
  // In this format the dialog flag ReadTraceHeader selects 16-bit samples; SampleWidth has to
  // follow the same choice.
  const bool words = ConversionRun.Dialog.ReadTraceHeader;
  const int width = words ? 2 : 4;
  const std::int64_t kept = Header.SamplesPerTrace;
  const std::int64_t inFile = std::max<std::int64_t>(ConversionRun.SampleCount, kept);
  // Tested before reading, so a record cut short leaves the samples at the zeros set by
  // ReadPulseEkkoTrace.
  if (file.SizeBytes() - file.PositionBytes() < inFile * width) return false;
  auto& raw = ConversionRun.RawTrace;
  raw.resize(static_cast<std::size_t>(kept * width));
  if (file.ReadBytes(raw.data(), kept * width) != kept * width) return false;
  // With 70000 samples of 2 bytes, 130000 bytes are read and 10000 skipped.
  if (inFile > kept) file.SeekBytes(file.PositionBytes() + (inFile - kept) * width);
  const float scaling = Header.InputScaling;
  for (std::int64_t i = 0; i < kept; ++i) {
    const unsigned char* p = raw.data() + i * width;
    const float v =
        words ? static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) : LittleEndianFloat(p);
    // Samples are stored from index 1; element 0 keeps its zero.
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = v * scaling;
  }
  return true;
}

int SampleWidth() { return ConversionRun.Dialog.ReadTraceHeader ? 2 : 4; }

bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

} // namespace

void SetImportProfileCoordinates(double start, double end) {
  const char letter = ProfileLetter();
  const int type = Header.DataType;
  // The order of the tests decides mixed cases: direction "Y" with DataType 1 still sets the X
  // pair, and "Z" with DataType 5 sets the Y pair.
  if (letter == 'X' || type == 1 || type == 2) {
    Header.XStart = start;
    Header.XEnd = end;
  } else if (letter == 'Y' || type == 5 || type == 6) {
    Header.YStart = start;
    Header.YEnd = end;
  } else if (letter == 'Z') {
    Header.ZStart = start;
    Header.ZEnd = end;
  }
}

void PulseEkkoFileNames(const std::string& chosenFile, std::string& headerFileName,
                        std::string& dataFileName) {
  const std::size_t dot = chosenFile.rfind('.');
  const std::size_t slash = chosenFile.rfind('/');
  // A dot in a directory name is no extension: "/data.v2/line1" gets the header file
  // "/data.v2/line1.HD".
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  std::string extension = hasDot ? chosenFile.substr(dot + 1) : "";
  for (char& c : extension)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (extension == "HD") {
    headerFileName = chosenFile;
    // The extension is compared without regard to case, but the partner name is built in capitals:
    // "line1.hd" gives "line1.DT1".
    dataFileName = chosenFile.substr(0, chosenFile.size() - 2) + "DT1";
  } else {
    dataFileName = chosenFile;
    headerFileName = (hasDot ? chosenFile.substr(0, dot + 1) : chosenFile + ".") + "HD";
  }
}

void ReadPulseEkkoHdFile(platform::TTextReader& file, std::int32_t& samples, bool readStartTime,
                         bool readCoordinates, bool readTraceIncrement) {
  Header.StartTime = 0;
  Header.ShotPosition = 0;
  Header.SRDistance = 0;
  Header.NominalFrequency = 0;
  Header.DistancePerTick = 0;
  for (int i = 0; i < kCommentParts; ++i)
    Header.HeaderCommentLines[static_cast<std::size_t>(i)].clear();
  int nextPart = 0;
  bool spaced = true, found = false;
  std::string numberLine;
  for (int lineNumber = 1; !file.Eof(); ++lineNumber) {
    const std::string line = NextLine(file);
    if (lineNumber >= 3 && line.rfind("NUMBER", 0) == 0) {
      spaced = lineNumber >= 6;
      numberLine = line;
      found = true;
      break;
    }
    AddCommentLine(line, nextPart);
  }
  std::int32_t traceCount = 0;
  // On this path samples is left untouched, so the 0 set by ReadPulseEkkoHeaders lets the first
  // record supply the count.
  if (!found || !ParseInteger(ValueWord(numberLine), traceCount)) {
    Header.StartTime = 0;
    Header.TraceIncrement = 0;
    if (readStartTime || readCoordinates || readTraceIncrement)
      platform::ShowInformation(kPulseEkkoHeaderReadMessage);
    return;
  }
  Header.TraceCount = traceCount;
  const TKeyEntries e = ReadKeyEntries(file, spaced);
  samples = e.samples;
  Header.SamplesPerTrace = std::clamp(e.samples, 0, kMaxSamples);
  Header.TimeRange = static_cast<float>(e.timeWindow);
  Header.TraceIncrement = static_cast<float>(e.stepSize);
  Header.NominalFrequency = static_cast<float>(e.frequency);
  Header.SRDistance = static_cast<float>(e.antennaSeparation);
  // Divided by the file's own count, not the clamped one, so the spacing stays true when samples
  // are dropped.
  Header.TimeIncrement = samples >= 1 ? Header.TimeRange / static_cast<float>(samples) : 0.0f;
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
  // With time zero at sample 50 and an increment of 0.4 the trace starts at -20.
  Header.StartTime = readStartTime ? -static_cast<double>(Header.TimeIncrement) * e.timeZero : 0.0;
  ApplyTraceIncrementRules(readCoordinates, readTraceIncrement, e);
}

void ReadPulseEkkoTrace(bool headerPhase, bool& failed) {
  failed = false;
  platform::TBinaryFile& file = ConversionRun.InputFile;
  std::memset(&TraceIo.TraceHeader(), 0, sizeof(TTraceHeaderRecord));
  // Cleared first so that a failed read leaves nothing of the trace before.
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  unsigned char h[kPulseEkkoTraceHeaderSize];
  const std::int64_t got = file.ReadBytes(h, kPulseEkkoTraceHeaderSize);
  // The plain end of the file also sets failed, but without a warning because got is then 0.
  if (got < kPulseEkkoTraceHeaderSize) {
    failed = true;
    if (got > 0) WarnIncompleteTrace(file);
    return;
  }
  std::string comment;
  // Zero bytes are left out rather than ending the text, so characters after a zero still count.
  for (int i = 0; i < kCommentLength; ++i)
    if (h[kCommentOffset + i] != 0) comment += static_cast<char>(h[kCommentOffset + i]);
  std::int32_t markerCode = 0;
  // The comment matters only when value 25 is exactly 1; otherwise the marker code stays 0.
  if (HeaderValue(h, kTraceHeaderValues) == 1) markerCode = LookupImportMarkerCode(comment, "");
  if (headerPhase) {
    CompleteFromFirstRecord(h);
    // The trace phase has to start with this same record again.
    file.SeekBytes(0);
    return;
  }
  FillTraceHeader(h, markerCode);
  if (!ReadSamples(file)) {
    failed = true;
    WarnIncompleteTrace(file);
  }
}

void ReadPulseEkkoHeaders(const std::string& chosenFile, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  std::string headerName, dataName;
  PulseEkkoFileNames(chosenFile, headerName, dataName);
  // What neither file gives stays 0 for the first record to fill in.
  run.SampleCount = 0;
  Header.SamplesPerTrace = 0;
  Header.TimeRange = 0;
  Header.TimeIncrement = 0;
  platform::TTextReader text;
  if (!text.Open(headerName)) {
    if (platform::MessageDlg(kPulseEkkoNoHeaderFileMessage, platform::TMsgDlgType::Warning,
                             platform::mbOKCancel) != platform::mrOk) {
      failed = true;
      return;
    }
    run.TraceIncrementMissing = true;
  } else {
    ReadPulseEkkoHdFile(text, run.SampleCount, run.ReadStartTimeFlag, Settings.ImportReadCoordinates,
                        run.ReadTraceIncFlag);
    // Also true after coordinates were read, because ApplyTraceIncrementRules then sets the
    // increment to 0.
    run.TraceIncrementMissing = Header.TraceIncrement == 0;
    text.Close();
  }
  run.InputFile.Close();
  run.InputFile.Assign(dataName);
  run.ImportFileName = dataName;
  if (!run.InputFile.OpenRead(1)) {
    Refuse("error during assigning import file " + dataName, failed);
    return;
  }
  if (run.InputFile.SizeBytes() < kPulseEkkoTraceHeaderSize) {
    Refuse(kPulseEkkoNoTracesMessage, failed);
    return;
  }
  // The size test above covers a file too small for a record header, so the sample count is what
  // gets checked after the call.
  bool readFailed = false;
  ReadPulseEkkoTrace(true, readFailed);
  if (run.SampleCount < 1) {
    Refuse(kPulseEkkoNoSamplesMessage, failed);
    return;
  }
  // One whole record must be present: 512 samples of 16 bits need 128 + 1024 = 1152 bytes. The
  // 64-bit product cannot overflow for large counts.
  if (run.InputFile.SizeBytes() < kPulseEkkoTraceHeaderSize + std::int64_t{run.SampleCount} * SampleWidth())
    Refuse(kPulseEkkoNoTracesMessage, failed);
}
