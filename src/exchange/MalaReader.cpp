/*
 * Imports radar data of the format codes 8, 33 and 48: text headers and marker files go into the
 * header globals, binary samples trace by trace into TraceIo. RegisterMalaImportReaders ties
 * ReadMalaHeaders and ReadMalaTrace to each code. The header phase must come first, because it
 * opens the data file and sets the trace length, raw offset and sample counts that trace reading
 * relies on. The two phases share their state through ConversionRun, Header and MalaReader, and
 * the last of these is reset with each header read.
 */
#include "exchange/MalaReader.h"

#include "base/TextRoutines.h"
#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/OffsetTable.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportTextRoutines.h"
#include "exchange/ObmBaseline.h"
#include "exchange/PulseEkkoReader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace {

// Together 12 parts of 20 characters, so a comment is cut after 240.
constexpr int kCommentParts = 12;
constexpr std::size_t kCommentPartLength = 20;
constexpr std::int32_t kRd3Limit = 32000;
constexpr std::size_t kMarkerListEntries = 65000;

// Line n (1-based) of the header, "" beyond its end.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t n) {
  // Static, because a reference to it is returned and has to outlive the call.
  static const std::string empty;
  return n >= 1 && n <= lines.size() ? lines[n - 1] : empty;
}

// Text that cannot be parsed counts as 0, so a missing line and an unreadable one look the same to
// the callers.
double RealValue(const std::string& text) {
  double v = 0;
  return ParseHeaderReal(text, v) ? v : 0.0;
}

// Integers of the headers are sometimes written as reals ("512.0").
std::int32_t IntegerValue(const std::string& text) {
  std::int32_t n = 0;
  if (ParseHeaderInteger(text, n)) return n;
  // The fraction is dropped, not rounded: "512.9" gives 512.
  double v = 0;
  return ParseHeaderReal(text, v) ? platform::Trunc32(v) : 0;
}

// Nanoseconds per sample from a sampling frequency: 500 MHz gives 2. A frequency of 0 gives 0
// instead of a division by zero.
float TimeIncrementOfFrequency(double megahertz) {
  return megahertz != 0 ? static_cast<float>(1000.0 / megahertz) : 0.0f;
}

// Runs before the lines are read, since a layout sets only some of these fields and values of the
// previous file would otherwise stay.
void ClearHeaderValues(TMalaHeaderValues& values) {
  THeaderGlobals& h = Header;
  h.StartTime = 0;
  h.ShotPosition = 0;
  h.SRDistance = 0;
  h.NominalFrequency = 0;
  h.DistancePerTick = 0;
  h.TraceIncrement = 0;
  h.ShotLateralOffset = 0;
  values = TMalaHeaderValues{};
}

// Samples keeps the count of the file, which fixes the distance between traces; Header gets the
// clamped count that is really imported. ReadMalaTrace skips the difference.
void SetSamples(TMalaHeaderValues& values, std::int32_t samples) {
  values.Samples = samples;
  Header.SamplesPerTrace = std::clamp(samples, 0, kImportMaxSamples);
}

// Cuts the text into consecutive parts: 45 characters fill two lines of 20 and one of 5. All parts
// are cleared first, so a shorter comment leaves no rest of a longer one.
void AddComment(const std::string& text) {
  for (int k = 0; k < kCommentParts; ++k)
    Header.HeaderCommentLines[static_cast<std::size_t>(k)].clear();
  for (std::size_t at = 0, k = 0; at < text.size() && k < kCommentParts; at += kCommentPartLength, ++k)
    Header.HeaderCommentLines[k] = text.substr(at, kCommentPartLength);
}

// "CH_X_OFFSETS: 0.0 0.5 1.0": one real per channel, blank separated.
std::int32_t ReadChannelOffsets(const std::string& line, std::array<float, 32>& offsets) {
  // The blanks are kept here because they separate the offsets. Reading ends at the first empty
  // field or after 32 values, the size of the array.
  const std::string rest = ColonLineValue(line, true);
  std::int32_t count = 0;
  std::int32_t pos = 1;
  std::string field;
  while (count < 32) {
    ExtractNextCsvField(rest, field, pos, ' ');
    if (field.empty()) break;
    offsets[static_cast<std::size_t>(count++)] = static_cast<float>(RealValue(field));
  }
  return count;
}

// Runs over all lines, so these keys may stand anywhere in the header. A channel number outside
// 1..32 counts as 1, which keeps it within the offset arrays.
void ReadChannelKeys(const std::string& line, TMalaHeaderValues& values) {
  const std::string key = ColonLineKey(line);
  if (key == "NUMBER_OF_CH") {
    const std::int32_t n = IntegerValue(ColonLineValue(line));
    values.ChannelCount = n >= 1 && n <= 32 ? n : 1;
  } else if (key == "CH_X_OFFSETS") {
    values.XOffsetCount = ReadChannelOffsets(line, values.XOffsets);
  } else if (key == "CH_Y_OFFSETS") {
    ReadChannelOffsets(line, values.YOffsets);
  }
}

// Coordinates win over a trace increment: when they are read, the increment from the header is set
// to 0 even if it was asked for. The header's increment survives only with readCoordinates off and
// readTraceIncrement on.
void ApplyCoordinateRules(double start, double stop, bool readCoordinates, bool readTraceIncrement) {
  if (readCoordinates) {
    SetImportProfileCoordinates(start, stop);
    Header.TraceIncrement = 0;
  } else if (!readTraceIncrement) {
    Header.TraceIncrement = 0;
  }
}

// "512 , 3" gives "512"; a line without a comma is taken whole.
std::string FirstCommaField(const std::string& line) {
  std::string field = line.substr(0, line.find(','));
  RemoveCharacter(field, ' ');
  return field;
}

// This layout gives no trace increment or positions; those keep the zeros set by
// ClearHeaderValues.
void ReadCommaLayout(const std::vector<std::string>& lines, TMalaHeaderValues& values) {
  Header.TimeIncrement = TimeIncrementOfFrequency(RealValue(FirstCommaField(LineAt(lines, 1))));
  SetSamples(values, IntegerValue(FirstCommaField(LineAt(lines, 6))));
  Header.StartTime = RealValue(FirstCommaField(LineAt(lines, 9)));
  values.RawOffset = IntegerValue(FirstCommaField(LineAt(lines, 29)));
}

void ReadColonLayout(const std::vector<std::string>& lines, TMalaHeaderValues& values, double& start,
                     double& stop) {
  SetSamples(values, IntegerValue(ColonLineValue(LineAt(lines, 1))));
  Header.TimeIncrement = TimeIncrementOfFrequency(RealValue(ColonLineValue(LineAt(lines, 2))));
  Header.TraceIncrement = static_cast<float>(RealValue(ColonLineValue(LineAt(lines, 11))));
  Header.NominalFrequency =
      MalaAntennaFrequency(ColonLineValue(LineAt(lines, 15)), ColonLineValue(LineAt(lines, 15), true));
  Header.SRDistance = static_cast<float>(RealValue(ColonLineValue(LineAt(lines, 17))));
  // A header of fewer than 18 lines leaves the comment lines as they are; AddComment with an empty
  // text would clear them.
  if (lines.size() >= 18) AddComment(ColonLineValue(LineAt(lines, 18), true));
  Header.TraceCount = IntegerValue(ColonLineValue(LineAt(lines, 23)));
  stop = RealValue(ColonLineValue(LineAt(lines, 24)));
  start = RealValue(ColonLineValue(LineAt(lines, 26)));
}

// "correct for offset" with the instrument's channel offsets, unless the
// project's own CorrectOffset.txt is to be used.
void WriteChannelOffsets(const TMalaHeaderValues& values) {
  if (!ImportSettings.CorrectForOffset || values.XOffsetCount == 0) return;
  if (DataImportControls.UseCorrectOffsetFile.Checked) return;
  WriteArrayOffsetFile(values.ChannelCount, values.YOffsets, values.XOffsets);
}

// --- companion files -------------------------------------------------------

std::string WithoutExtension(const std::string& path) {
  // A dot before the last slash belongs to a folder: "/data.v1/LINE" stays whole,
  // "/data.v1/LINE.rd3" loses ".rd3".
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// Upper case and without the dot, so "line.rd6" gives "RD6"; empty when the name has no extension.
std::string ExtensionOf(const std::string& path) {
  const std::string base = WithoutExtension(path);
  return base.size() < path.size() ? UpperCaseAnsi(path.substr(base.size() + 1)) : std::string();
}

// Marker list 0 of the work buffer: entries 1..65000.
std::span<float> MarkerList() {
  auto& list = ConversionRun.TraceWorkBuffer[0];
  // The span starts at element 1, so its index 0 is list entry 1, the first one SetTraceMarker
  // looks at.
  if (list.size() < kImportMarkerListSize) list.assign(kImportMarkerListSize, 0.0f);
  return std::span<float>(list.data() + 1, kMarkerListEntries);
}

// first is the 0-based index of the first line used. The list is zeroed before filling, so a
// second call replaces the result of the first and does not add to it.
void ReadMarkerNumbers(const std::vector<std::string>& lines, std::size_t first) {
  std::span<float> list = MarkerList();
  std::fill(list.begin(), list.end(), 0.0f);
  std::size_t n = 0;
  for (std::size_t i = first; i < lines.size() && n < kMarkerListEntries; ++i) {
    std::string word = lines[i];
    RemoveBlanks(word);
    list[n++] = static_cast<float>(IntegerValue(word));
  }
  // A line without a number has given 0, and SetTraceMarker does not advance past a 0 entry: no 0
  // may stand before a marker that is still to be met.
  CompactValueList(list);
}

// ".MKN": nine marker names (from character 10 on), two lines skipped, then
// "trace [name number]" lines.
void ReadNamedMarkers(const std::vector<std::string>& lines) {
  std::array<std::string, 10> names{};
  // names[0] stays unused, so the kind of a marker indexes the array directly.
  for (std::size_t k = 1; k <= 9; ++k) {
    const std::string& line = LineAt(lines, k);
    names[k] = line.size() > 9 ? line.substr(9) : std::string();
  }
  // Index 11 is the twelfth line, after nine names and two skipped lines.
  for (std::size_t i = 11; i < lines.size() && MalaReader.NamedMarkers.size() < kMarkerListEntries; ++i) {
    std::string trace, number, third;
    std::int32_t pos = 1;
    ExtractNextCsvField(lines[i], trace, pos, ' ');
    ExtractNextCsvField(lines[i], number, pos, ' ');
    ExtractNextCsvField(lines[i], third, pos, ' ');
    const std::int32_t t = IntegerValue(trace);
    if (t <= 0) continue;
    // The kind is the number after the trace, or a third number when one follows.
    const std::int32_t k = platform::Round32(RealValue(third.empty() ? number : third));
    // A kind outside 1..9 still gives a marker, with an empty name. The order of the file is kept,
    // and SetTraceMarker relies on it being ascending by trace.
    MalaReader.NamedMarkers.push_back({t, k >= 1 && k <= 9 ? names[static_cast<std::size_t>(k)] : ""});
  }
}

bool ReadHeaderFile(const std::string& name, const char* kind, std::vector<std::string>& lines) {
  if (ReadInstrumentTextLines(name, lines)) return true;
  platform::ShowError(std::string("error during assigning import ") + kind + name);
  return false;
}

// Gives false in every case, so a caller can show the message, set failed and leave in one
// statement.
bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

// For code 48 the width follows ConversionRun.SampleBits, which has to be set from the header
// before this is called. The other codes depend on the chosen format name.
int SampleWidth(std::int32_t formatCode) {
  if (formatCode == 48) return ConversionRun.SampleBits == 32 ? 4 : 2;
  return Settings.ImportFormatName == "MALA RD7" ? 4 : 2;
}

// The data file opened and its layout checked against the header.
bool OpenDataFile(std::int32_t formatCode, const std::string& dataName, bool& failed) {
  TConversionRun& run = ConversionRun;
  run.InputFile.Close();
  run.InputFile.Assign(dataName);
  run.ImportFileName = dataName;
  if (!run.InputFile.OpenRead(1)) return Refuse("error during assigning import file " + dataName, failed);
  // SampleCount is the count of the file, SamplesPerTrace the clamped one; either below 1 would
  // give a trace without samples.
  if (run.SampleCount < 1 || Header.SamplesPerTrace < 1)
    return Refuse("no samples per trace within the header of " + dataName, failed);
  // With code 33 each trace has 4 bytes in front of its samples, and the file has 4 more at its
  // start. For 512 samples of 2 bytes a trace takes 1028 bytes, and the smallest accepted file
  // 1032. The product is formed in 64 bits, so a huge sample count in the header cannot overflow
  // it.
  const std::int64_t lead = formatCode == 33 ? 4 : 0;
  MalaReader.TraceBytes = lead + std::int64_t{run.SampleCount} * SampleWidth(formatCode);
  if (run.InputFile.SizeBytes() < MalaReader.TraceBytes + lead)
    return Refuse("no complete trace in " + dataName, failed);
  return true;
}

// Hands the parsed values to the run. It has to stand between parsing and OpenDataFile, which
// checks SampleCount. TimeRange is count times increment: 512 samples of 0.5 give 256.
void ApplyHeaderValues(const TMalaHeaderValues& values) {
  TConversionRun& run = ConversionRun;
  run.SampleCount = values.Samples;
  run.RawOffset = values.RawOffset;
  run.ChannelCount = values.ChannelCount;
  MalaReader.RawOffset = values.RawOffset;
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
}

// RD6: the base of the chosen grid line without its last two characters
// holds the .RAD and .RHD; its last character the grid direction.
bool ReadRd6Headers(const std::string& chosenFile, bool& failed) {
  if (ExtensionOf(chosenFile) != "RD6") return Refuse(kMalaRd6ChoiceMessage, failed);
  // "survey_01.rd6" gives the base "survey_01" and the grid base "survey_"; the final 1 means
  // direction 1 with profiles along Y. A base shorter than two characters gives an empty grid
  // base.
  const std::string base = WithoutExtension(chosenFile);
  const std::string gridBase = base.size() >= 2 ? base.substr(0, base.size() - 2) : std::string();
  const bool direction1 = !base.empty() && base.back() == '1';
  Header.ProfileDirection = direction1 ? "Y" : "X";
  Header.ProfileConstantDirection = direction1 ? "X" : "Y";
  std::vector<std::string> lines;
  // The comma expression sets failed and then returns false.
  if (!ReadHeaderFile(gridBase + ".RAD", "rad-file ", lines)) return failed = true, false;
  TMalaHeaderValues values;
  ReadMalaRadLines(lines, values, Settings.ImportReadCoordinates, ConversionRun.ReadTraceIncFlag);
  ApplyHeaderValues(values);
  if (!ReadHeaderFile(gridBase + ".RHD", "rhd grid-file ", lines)) return failed = true, false;
  TMalaGridValues grid;
  ReadMalaRhdLines(lines, grid);
  // Set after ReadMalaRadLines, which may have put the trace increment to 0; the value of the grid
  // file is the one that counts.
  Header.TraceIncrement = static_cast<float>(grid.TraceIncrement);
  Header.LineIncrement = static_cast<float>(grid.LineIncrement);
  const std::int32_t perLine = direction1 ? grid.TracesDirection1 : grid.TracesDirection2;
  // At least 1, because SetGridLine divides by it and a missing line in the .RHD reads as 0.
  MalaReader.TracesPer2DLine = std::max(perLine, 1);
  ImportSettings.TracesPer2DLine = MalaReader.TracesPer2DLine;
  ConversionRun.TraceIncrementMissing = false;
  return OpenDataFile(33, chosenFile, failed);
}

// "correct for baseline" (MALA RD3 and RD7 of the full edition): the
// baseline file is asked for once, before the first line. Cancelling it
// unticks the option; a baseline read makes the increments be read.
void StartBaseline(std::int32_t formatCode) {
  // Later files of the same run leave here and go on with the baseline state that the first one
  // set up.
  if (ConversionRun.ImportFileIndex > 1) return;
  ObmBaseline = TObmBaselineState{};
  const std::string& f = Settings.ImportFormatName;
  if (formatCode != 8 || (f != "MALA RD3" && f != "MALA RD7") || !ConversionRun.Dialog.ReadMarkerEvent ||
      Settings.CompactLayout || Settings.CrossholeLayout)
    return;
  if (!ReadObmBaselineFile(f == "MALA RD7" ? ".rd7" : ".rd3")) {
    ObmBaseline.Active = false;
    ConversionRun.Dialog.ReadMarkerEvent = false;
    DataImportControls.ReadMarkerEvent.Checked = false;
    return;
  }
  // The flag is set for this run, in the settings and in the dialog's control, so that the three
  // agree.
  ConversionRun.ReadTraceIncFlag = ImportSettings.ReadTraceIncrement = true;
  DataImportControls.ReadTraceInc.Checked = true;
}

bool ReadLineHeaders(std::int32_t formatCode, const std::string& chosenFile, bool& failed) {
  const std::string base = WithoutExtension(chosenFile);
  const bool impulse = formatCode == 48;
  // Has to precede the header: it may switch ReadTraceIncFlag on, which is passed to
  // ReadMalaRadLines below. Called later, the increment of the first line would already have been
  // cleared.
  StartBaseline(formatCode);
  ReadMalaMarkerFiles(base, impulse);
  std::vector<std::string> lines;
  const std::string headerName = base + (impulse ? ".iprh" : ".RAD");
  if (!ReadHeaderFile(headerName, impulse ? "iprh-file " : "rad-file ", lines)) return failed = true, false;
  TMalaHeaderValues values;
  if (impulse) {
    ReadImpulseRadarLines(lines, values, Settings.ImportReadCoordinates, ConversionRun.ReadTraceIncFlag);
    // Stored before OpenDataFile, whose length check takes the sample width from it.
    ConversionRun.SampleBits = values.SampleBits;
  } else {
    ReadMalaRadLines(lines, values, Settings.ImportReadCoordinates, ConversionRun.ReadTraceIncFlag);
  }
  ApplyHeaderValues(values);
  // Tested after the coordinate rules, so it is also true when coordinates were read and the
  // increment was set to 0 for that reason.
  ConversionRun.TraceIncrementMissing = Header.TraceIncrement == 0;
  if (ObmBaseline.Active && values.ChannelCount == 1)
    PlaceLineByBaseline(ConversionRun.ImportFileIndex, Header.TraceCount, Header.TraceIncrement);
  const char* data = impulse ? ".iprb" : Settings.ImportFormatName == "MALA RD7" ? ".RD7" : ".RD3";
  return OpenDataFile(formatCode, base + data, failed);
}

// The offset is subtracted in 32 bits, so nothing wraps before the limit: raw -32768 with offset
// 100 is -32868 and becomes -32000.
float Limited16(std::int32_t raw) {
  const std::int32_t v = raw - MalaReader.RawOffset;
  return static_cast<float>(std::clamp(v, -kRd3Limit, kRd3Limit));
}

// Putting the bytes together one by one makes the result independent of the byte order of the
// machine; memcpy then takes over the bit pattern with its sign.
std::int32_t Le32(const unsigned char* p) {
  const std::uint32_t u =
      std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  std::int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}
// The cast brings in the sign: bytes FE FF are 65534 as an int and -2 as a 16-bit value.
std::int32_t Le16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// raw must hold SamplesPerTrace samples; they go to indices 1 and up of TraceSamples. Only 4-byte
// samples are multiplied by InputScaling, where 0 or less counts as 1. Of the 2-byte samples,
// those of code 48 are taken as they are, the others go through Limited16.
void DecodeSamples(std::int32_t formatCode, const unsigned char* raw) {
  const int width = SampleWidth(formatCode);
  const float scaling = Header.InputScaling > 0 ? Header.InputScaling : 1.0f;
  for (int i = 0; i < Header.SamplesPerTrace; ++i) {
    const unsigned char* p = raw + static_cast<std::ptrdiff_t>(i) * width;
    float v;
    if (width == 4)
      v = static_cast<float>(Le32(p)) * scaling;
    else if (formatCode == 48)
      v = static_cast<float>(Le16(p));
    else
      v = Limited16(Le16(p));
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = v;
  }
}

void SetTraceMarker() {
  const std::int32_t t = ConversionRun.TraceIndex;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  TMalaReaderState& m = MalaReader;
  bool named = false;
  // The position only moves forward, so entries for traces already passed are skipped. When two
  // entries name the same trace, the first one is used.
  while (m.NextNamedMarker < m.NamedMarkers.size() && m.NamedMarkers[m.NextNamedMarker].Trace < t)
    ++m.NextNamedMarker;
  if (m.NextNamedMarker < m.NamedMarkers.size() && m.NamedMarkers[m.NextNamedMarker].Trace == t) {
    std::string name = m.NamedMarkers[m.NextNamedMarker++].Name;
    th.Marker = static_cast<std::int16_t>(std::clamp(LookupImportMarkerCode(name, ""), -32768, 32767));
    named = true;
  }
  TConversionRun& run = ConversionRun;
  const auto& list = run.TraceWorkBuffer[0];
  // The numbered list is compared at one position, which advances only on a hit. With entries 40
  // and 80, trace 40 gets marker 1 and the position moves on to 80. An entry here overrides the
  // code of a named marker at the same trace.
  const std::size_t next = static_cast<std::size_t>(std::max(run.MarkerListIndex, 1));
  if (next < list.size() && list[next] != 0 && platform::Round32(list[next]) == t) {
    th.Marker = 1;
    ++run.MarkerListIndex;
  } else if (!named) {
    // A trace in neither list gets 0 explicitly, so no marker of an earlier trace can stay in the
    // record.
    th.Marker = 0;
  }
}

// RD6: a new grid line starts every TracesPer2DLine traces.
void SetGridLine() {
  const std::int32_t t = ConversionRun.TraceIndex;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // With 100 traces per line, traces 1, 101 and 201 start a line. Taking 1 modulo the count covers
  // a count of 1, where both sides are 0 and every trace starts a line.
  const bool lineStart =
      t == 1 || (MalaReader.TracesPer2DLine > 0 && t % MalaReader.TracesPer2DLine == 1 % MalaReader.TracesPer2DLine);
  // The number counts on from the value left in the trace header, so nothing may reset that field
  // between two traces.
  if (t == 1)
    th.EnsembleNumber = 1;
  else if (lineStart)
    ++th.EnsembleNumber;
  if (lineStart && MalaScanToolHooks.GridLine)
    MalaScanToolHooks.GridLine(Header.ProfileDirection == "Y" ? 1 : 0, MalaReader.TracesPer2DLine,
                               th.EnsembleNumber, t == 1, Header.LineIncrement);
}

} // namespace

// Tries the text in steps: as it stands, with the comma turned into a point, reduced to digits,
// comma and point, and last the second word of wholeValue. "500MHz" gives 500 in the third step at
// the latest; text without any usable number gives 0.
float MalaAntennaFrequency(const std::string& value, const std::string& wholeValue) {
  double f = 0;
  std::string text = value;
  if (!ParseHeaderReal(text, f)) {
    CommaToPoint(text);
    if (!ParseHeaderReal(text, f)) {
      std::string kept;
      KeepDigitsCommaPoint(value, kept);
      if (kept.empty()) {
        std::string rest = wholeValue;
        const std::size_t first = rest.find_first_not_of(' ');
        const std::size_t gap = first == std::string::npos ? first : rest.find(' ', first);
        const std::size_t second = gap == std::string::npos ? gap : rest.find_first_not_of(' ', gap);
        // For " abc 250 MHz" first is 1, gap 4 and second 5, so "250" is cut out. When no blank
        // follows, the length becomes huge and substr runs to the end of the text.
        kept = second == std::string::npos ? "" : rest.substr(second, rest.find(' ', second) - second);
      }
      CommaToPoint(kept);
      f = RealValue(kept);
    }
  }
  // Small values are taken as gigahertz: 1.6 becomes 1600, while 0 stays 0.
  if (f < 5) f *= 1000;
  return static_cast<float>(f);
}

// A comma in the first line selects the comma layout. The channel offsets are written only after
// the loop, because the channel number may come after the offsets. The coordinate rules go last,
// since the colon layout sets the trace increment they may clear.
void ReadMalaRadLines(const std::vector<std::string>& lines, TMalaHeaderValues& values, bool readCoordinates,
                      bool readTraceIncrement) {
  ClearHeaderValues(values);
  double start = 0, stop = 0;
  if (LineAt(lines, 1).find(',') != std::string::npos)
    ReadCommaLayout(lines, values);
  else
    ReadColonLayout(lines, values, start, stop);
  for (const std::string& line : lines)
    ReadChannelKeys(line, values);
  WriteChannelOffsets(values);
  ApplyCoordinateRules(start, stop, readCoordinates, readTraceIncrement);
}

void ReadImpulseRadarLines(const std::vector<std::string>& lines, TMalaHeaderValues& values,
                           bool readCoordinates, bool readTraceIncrement) {
  ClearHeaderValues(values);
  // The table counts the lines of this header from 0.
  auto value = [&lines](std::size_t n, bool blanks = false) {
    return ColonLineValue(LineAt(lines, n + 1), blanks);
  };
  // Anything but 32 is read as 16 bits, including a missing line.
  values.SampleBits = IntegerValue(value(1)) == 32 ? 32 : 16;
  Header.NominalFrequency = MalaAntennaFrequency(value(5), value(5, true));
  Header.SRDistance = static_cast<float>(RealValue(value(6)));
  SetSamples(values, IntegerValue(value(7)));
  Header.TimeIncrement = TimeIncrementOfFrequency(RealValue(value(13)));
  Header.TraceCount = IntegerValue(value(15));
  Header.TraceIncrement = static_cast<float>(RealValue(value(18)));
  // The start is fixed at 0; only the end position comes from the header.
  ApplyCoordinateRules(0.0, RealValue(value(20)), readCoordinates, readTraceIncrement);
}

void ReadMalaRhdLines(const std::vector<std::string>& lines, TMalaGridValues& grid) {
  auto value = [&lines](std::size_t n) { return ColonLineValue(LineAt(lines, n)); };
  grid.Line2 = IntegerValue(value(2));
  grid.Line3 = RealValue(value(3));
  grid.Line4 = RealValue(value(4));
  grid.TraceIncrement = RealValue(value(5));
  grid.LineIncrement = RealValue(value(6));
  grid.TracesDirection2 = IntegerValue(value(7));
  grid.TracesDirection1 = IntegerValue(value(8));
}

void ReadMalaMarkerFiles(const std::string& base, bool impulseRadar) {
  // Both marker lists and their positions are reset first, so a line without marker files does not
  // take over those of the line before. No marker file is required, and none being there is not an
  // error.
  MalaReader.NamedMarkers.clear();
  MalaReader.NextNamedMarker = 0;
  std::span<float> list = MarkerList();
  std::fill(list.begin(), list.end(), 0.0f);
  ConversionRun.MarkerListIndex = 1;
  Header.MarkerFlag = 0;
  std::vector<std::string> lines;
  if (!impulseRadar && ReadInstrumentTextLines(base + ".MKR", lines)) {
    ReadMarkerNumbers(lines, 0);
    Header.MarkerFlag = 1;
  }
  // A .MRK replaces what a .MKR gave.
  if (ReadInstrumentTextLines(base + ".MRK", lines)) {
    // Reading starts at the second line here, while a .MKR is read from its first.
    ReadMarkerNumbers(lines, 1);
    Header.MarkerFlag = 1;
  }
  // Named markers are kept beside the numbered list and do not replace it.
  if (!impulseRadar && ReadInstrumentTextLines(base + ".MKN", lines)) {
    ReadNamedMarkers(lines);
    Header.MarkerFlag = 1;
  }
}

void ReadMalaHeaders(std::int32_t formatCode, const std::string& chosenFile, bool& failed) {
  failed = false;
  MalaReader = TMalaReaderState{};
  ConversionRun.SampleCount = 0;
  // The results of the two calls are not needed, because failed carries the outcome.
  if (formatCode == 33)
    ReadRd6Headers(chosenFile, failed);
  else
    ReadLineHeaders(formatCode, chosenFile, failed);
  // OpenDataFile may have opened the file before it refused it.
  if (failed) ConversionRun.InputFile.Close();
}

bool ReadMalaTrace(std::int32_t formatCode) {
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  // Steps over the 4 bytes at the start of the file; the 4 bytes before each trace are read with
  // it and left out below.
  if (formatCode == 33 && run.TraceIndex == 1) file.SeekBytes(4);
  const std::int64_t left = file.SizeBytes() - file.PositionBytes();
  // A partial trace is not decoded. Moving to the end makes the next call of the registered reader
  // report End.
  if (MalaReader.TraceBytes <= 0 || left < MalaReader.TraceBytes) {
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  const std::int64_t lead = formatCode == 33 ? 4 : 0;
  const std::int64_t kept = std::int64_t{Header.SamplesPerTrace} * SampleWidth(formatCode);
  run.RawTrace.resize(static_cast<std::size_t>(lead + kept));
  if (file.ReadBytes(run.RawTrace.data(), lead + kept) != lead + kept) return false;
  // Skips the samples beyond SamplesPerTrace, so the file stands at the next trace; the distance
  // is 0 when the count was not clamped.
  file.SeekBytes(file.PositionBytes() + (MalaReader.TraceBytes - lead - kept));
  // Clears the whole buffer, so nothing of a longer earlier trace stays behind the last sample.
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  DecodeSamples(formatCode, run.RawTrace.data() + lead);
  if (formatCode == 33) SetGridLine();
  SetTraceMarker();
  return true;
}

void RegisterMalaImportReaders() {
  // The lambdas capture code by value, because they are called long after the loop has ended.
  for (std::int32_t code : {8, 33, 48}) {
    TImportFormatReader reader;
    // OpenDataFile opens the input itself, once the header has given the name of the data file.
    reader.EngineOpensInput = false;
    reader.ReadHeader = [code](const std::string& name, bool& failed) {
      ReadMalaHeaders(code, name, failed);
    };
    reader.ReadTrace = [code] {
      platform::TBinaryFile& file = ConversionRun.InputFile;
      // Taken before the read, since ReadMalaTrace moves to the end of the file when it fails.
      const std::int64_t before = file.SizeBytes() - file.PositionBytes();
      if (before <= 0) return TImportTraceResult::End;
      if (ReadMalaTrace(code)) return TImportTraceResult::Read;
      // Leftover bytes mean a cut trace. At trace 1 of code 33 the 4 bytes at the start do not
      // count: 4 bytes left give End, 5 give Truncated.
      return before > (code == 33 && ConversionRun.TraceIndex == 1 ? 4 : 0) ? TImportTraceResult::Truncated
                                                                            : TImportTraceResult::End;
    };
    RegisterImportFormatReader(code, std::move(reader));
  }
}
