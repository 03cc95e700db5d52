/*
 * Turns an IDS radar file into the header values and single traces that the import engine writes
 * out. The header phase resets the shared IdsReader state, reads the tagged area if the dialog
 * options need it, then the data header, and places the line from both. It leaves the input just
 * behind the description text, and each trace call scans on from there, so nothing may move the
 * input in between. A trace's marker comes from its tag word, the marker file or the gps list kept
 * from channel 1, which is why channel 1 has to be converted before the channels that repeat its
 * markers.
 */
#include "exchange/IdsReader.h"

#include "datafile/FileHeader.h"
#include "datafile/OffsetTable.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportTextRoutines.h"
#include "exchange/PulseEkkoReader.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::int64_t kTagSearchLimit = 999999;
constexpr std::size_t kDescriptionLength = 160;
constexpr std::size_t kMaxMarkers = 65000;
constexpr std::uint32_t kDataHeaderWords[] = {0x41548, 0x20202048, 0x303048, 0x48};

platform::TBinaryFile& Input() { return ConversionRun.InputFile; }

std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
// Copies the bit pattern instead of converting the value, so 0xFFFFFFFF becomes -1.
std::int32_t Signed32(std::uint32_t u) {
  std::int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

bool ReadWord(std::uint32_t& word) {
  unsigned char b[4];
  if (Input().ReadBytes(b, 4) != 4) return false;
  word = Le32(b);
  return true;
}

// n characters as a number, blanks dropped (0 when it does not convert).
double ReadIdsNumber(int n) {
  std::string text(static_cast<std::size_t>(n), ' ');
  // A negative count would become a huge size in the resize below, so it is taken as nothing read.
  // A short read keeps just the characters that arrived.
  const std::int64_t got = std::max<std::int64_t>(Input().ReadBytes(text.data(), n), 0);
  text.resize(static_cast<std::size_t>(got));
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  double v = 0;
  return ParseHeaderReal(text, v) ? v : 0.0;
}

// Takes 16 + 16 + 16 + 5 = 53 characters from the input. The order of the four reads is the file
// layout, so they must not be rearranged.
TIdsAntenna ReadAntenna() {
  TIdsAntenna a;
  a.A = ReadIdsNumber(16);
  a.B = ReadIdsNumber(16);
  a.C = ReadIdsNumber(16);
  a.D = ReadIdsNumber(5);
  return a;
}

// An offset outside the file gives false without moving the input. The search steps in groups of
// four counted from this position, so the offset also fixes the alignment at which a tag can be
// found.
bool FindTagFrom(std::int64_t position, const std::string& tag) {
  if (position < 0 || position >= Input().SizeBytes()) return false;
  Input().SeekBytes(position);
  return FindIdsTag(tag);
}

// Antenna numbers come from the file and index arrays of nine whose entry 0 is not used.
bool ValidIndex(std::int32_t i) { return i >= 1 && i <= 8; }

// The tagged area: line start, direction, antenna pair and array positions.
// A block that is missing ends it; what was read so far stays.
void ReadTaggedArea() {
  TIdsReaderState& s = IdsReader;
  unsigned char b[2] = {0, 0};
  Input().SeekBytes(4);
  Input().ReadBytes(b, 2);
  // The signed 16-bit value at byte 4 is the unit of the block offsets: with 512, FI00 and FX00
  // are sought from byte 512 and the antenna pair from 3 x 512 = 1536. A negative value makes
  // these searches fail in FindTagFrom.
  const std::int64_t d = static_cast<std::int16_t>(b[0] | b[1] << 8);
  if (FindTagFrom(d, "FI00")) {
    // The mere presence of the block switches the factor from its default of -1 to 1; the number
    // behind the tag decides the direction separately.
    s.DirectionFactor = 1;
    s.ReverseDirection = ReadIdsNumber(16) > 0;
  }
  if (FindTagFrom(d, "FX00")) s.LineStartX = ReadIdsNumber(16);
  // Each attempt seeks to 3 x d again, so AC20 is still found after the search for AC10 has run on
  // to its limit.
  if (!FindTagFrom(3 * d, "AC10") && !FindTagFrom(3 * d, "AC20")) return;
  std::uint32_t w[4] = {};
  for (auto& v : w)
    if (!ReadWord(v)) return;
  s.TransmitterIndex = Signed32(w[1]);
  s.ReceiverIndex = Signed32(w[3]);
  // Continues behind the four words just read, so only an AM00 block that follows the antenna pair
  // is found.
  if (!FindIdsTag("AM00")) return;
  char orientation = 0;
  Input().ReadBytes(&orientation, 1);
  const double p1 = ReadIdsNumber(16), p2 = ReadIdsNumber(16);
  // The two numbers swap roles with the orientation: for a line in X the first is the position
  // along the line, otherwise the second is. A second number equal to the line start also selects
  // X.
  const bool inX = std::toupper(static_cast<unsigned char>(orientation)) == 'L' || s.LineStartX == p2;
  s.AlongPosition = inX ? p1 : p2;
  s.AcrossPosition = inX ? p2 : p1;
  // A direction that is already set wins. The two letters are set as a pair, so the constant
  // direction stays perpendicular to the profile.
  if (Header.ProfileDirection.empty()) {
    Header.ProfileDirection = inX ? "X" : "Y";
    Header.ProfileConstantDirection = inX ? "Y" : "X";
  }
  if (FindTagFrom(0, "ATX0")) {
    for (int k = 1; k <= 8; ++k)
      s.Transmitters[static_cast<std::size_t>(k)] = ReadAntenna();
    if (!FindTagFrom(0, "ARX0")) return;
    for (int k = 1; k <= 8; ++k)
      s.Receivers[static_cast<std::size_t>(k)] = ReadAntenna();
  } else if (FindTagFrom(0, "ATR0")) {
    s.Transmitters[1] = ReadAntenna();
    s.Receivers[1] = ReadAntenna();
    // A single-antenna file fills just entry 1, so the pair read from the AC block is replaced;
    // otherwise Midpoint could pick empty entries.
    s.TransmitterIndex = s.ReceiverIndex = 1;
  }
}

struct TDataHeader {
  std::int32_t Traces = 0, Samples = 0, TriggerMode = 0, Ticks = 0;
  double TimeRangeSeconds = 0, TraceInterval = 0, DistancePerTick = 0, TraceIncrement = 0;
};

bool IsDataHeaderWord(std::uint32_t w) {
  return std::find(std::begin(kDataHeaderWords), std::end(kDataHeaderWords), w) != std::end(kDataHeaderWords);
}

// Scans the file from the start in 4-byte steps for a header word. words[k] lies 4 x k bytes
// behind the start of that word, which puts the description at 4 + 11 x 4 = 48 bytes. False when
// no such word exists or the file ends within the eleven that follow.
bool ReadDataHeader(TDataHeader& h) {
  Input().SeekBytes(0);
  std::uint32_t w = 0;
  bool found = false;
  while (!found && ReadWord(w))
    found = IsDataHeaderWord(w);
  if (!found) return false;
  std::uint32_t words[12] = {};
  for (int k = 1; k <= 11; ++k)
    if (!ReadWord(words[k])) return false;
  h.Traces = Signed32(words[2]);
  // Only the low 16 bits hold the count: 0x00010200 gives 512 samples.
  h.Samples = static_cast<std::int32_t>(words[3] & 0xFFFF);
  h.TriggerMode = Signed32(words[9]);
  h.Ticks = Signed32(words[10]);
  std::string text(kDescriptionLength, ' ');
  const std::int64_t got = std::max<std::int64_t>(Input().ReadBytes(text.data(), kDescriptionLength), 0);
  text.resize(static_cast<std::size_t>(got));
  double values[11] = {};
  std::size_t pos = 1;
  for (int k = 1; k <= 10; ++k) {
    const std::string token = NextIdsToken(text, pos);
    // A token that is no number still uses up its place, so the later values keep their numbering.
    // A description cut short leaves the remaining values at 0.
    if (!ParseHeaderReal(token, values[k])) values[k] = 0;
  }
  h.TimeRangeSeconds = values[3];
  h.TraceInterval = values[8];
  h.DistancePerTick = values[9];
  h.TraceIncrement = values[10];
  return true;
}

// The member pointer lets one routine serve both the along (B) and across (A) offsets. Positions
// of 0.2 and 0.4 give 0.3; an index outside 1..8 gives 0, which means no shift.
double Midpoint(double TIdsAntenna::*field, std::int32_t t, std::int32_t r) {
  const TIdsReaderState& s = IdsReader;
  if (!ValidIndex(t) || !ValidIndex(r)) return 0;
  return (s.Transmitters[static_cast<std::size_t>(t)].*field +
          s.Receivers[static_cast<std::size_t>(r)].*field) /
         2;
}

void SetConstantCoordinates(double value) {
  if (Header.DataType == 1 || Header.DataType == 2) return;
  const std::string c = Header.ProfileConstantDirection;
  const char letter = c.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])));
  if (letter == 'X') Header.XStart = Header.XEnd = value;
  if (letter == 'Y') Header.YStart = Header.YEnd = value;
  if (letter == 'Z') Header.ZStart = Header.ZEnd = value;
}

// Sets increment, profile range and constant coordinate according to the dialog flags. The
// branches run from the most specific combination to the least, so their order matters. n traces
// span n - 1 steps: 101 traces at 0.05 are 5.0 long.
void PlaceLine(double increment) {
  const TIdsReaderState& s = IdsReader;
  const TImportDialogControls& d = ConversionRun.Dialog;
  const bool coordinates = d.ReadCoordinates, old = d.ReadFileHeader, array = d.SwapBytesBoolean;
  const double length = std::max(s.TraceCount - 1, 0) * increment;
  if (old && array && coordinates) {
    Header.TraceIncrement = static_cast<float>(increment);
    const double start = s.LineStartX + Midpoint(&TIdsAntenna::B, s.TransmitterIndex, s.ReceiverIndex);
    SetImportProfileCoordinates(start, start + length);
    SetConstantCoordinates(s.AcrossPosition + Midpoint(&TIdsAntenna::A, s.TransmitterIndex, s.ReceiverIndex));
  } else if (old && coordinates) {
    Header.TraceIncrement = static_cast<float>(increment);
    SetImportProfileCoordinates(s.LineStartX, s.LineStartX + length);
    SetConstantCoordinates(s.AcrossPosition);
  } else if (coordinates) {
    Header.TraceIncrement = static_cast<float>(increment);
    std::int32_t c = platform::Round32(Header.ChannelNumber);
    // The channel number selects the row of the offset table, so a number outside 1..64 falls back
    // to row 1.
    if (c > 64 || c < 1) c = 1;
    const double mid = (s.Transmitters[1].B + s.Receivers[1].B) / 2;
    double start = 0, end = 0;
    // A reversed line is laid out backwards from its end. With position 10, midpoint 0.3 and
    // length 5, a forward line runs from 10.3 to 15.3 and a reversed one from 4.7 to 9.7; column 3
    // then receives -0.3 or 0.3.
    if (s.ReverseDirection) {
      end = s.AlongPosition - mid;
      start = end - length;
    } else {
      start = s.AlongPosition + mid;
      end = start + length;
    }
    SetImportProfileCoordinates(start, end);
    OffsetTable.CorrectOffsetColumn3[static_cast<std::size_t>(c)] =
        static_cast<float>(-((s.ReverseDirection ? end : start) - s.AlongPosition));
    // The factor gives the across offset its side: A values of 0.2 and 0.4 with factor -1 shift
    // the line by -0.3, and column 2 holds that same shift.
    const double across =
        (s.Transmitters[1].A + s.Receivers[1].A) * s.DirectionFactor * 0.5 + s.AcrossPosition;
    SetConstantCoordinates(across);
    OffsetTable.CorrectOffsetColumn2[static_cast<std::size_t>(c)] =
        static_cast<float>(across - s.AcrossPosition);
  } else if (ConversionRun.ReadTraceIncFlag) {
    Header.TraceIncrement = static_cast<float>(increment);
  }
}

void ReadMarkerFile(const std::string& dataFileName) {
  std::vector<std::string> lines;
  if (!ReadInstrumentTextLines(IdsMarkerFileName(dataFileName), lines)) return;
  Header.MarkerFlag = 1;
  // The first line is skipped, and in the others the second token is the trace number: "3 120"
  // marks trace 120. Lines without a positive number there are dropped.
  for (std::size_t i = 1; i < lines.size() && IdsReader.MarkerTraces.size() < kMaxMarkers; ++i) {
    std::size_t pos = 1;
    NextIdsToken(lines[i], pos);
    std::int32_t t = 0;
    double v = 0;
    if (ParseHeaderReal(NextIdsToken(lines[i], pos), v)) t = platform::Round32(v);
    if (t > 0) IdsReader.MarkerTraces.push_back(t);
  }
  // MarkerOfTag walks this list with a cursor that only moves forward, so an unsorted list would
  // lose markers.
  std::sort(IdsReader.MarkerTraces.begin(), IdsReader.MarkerTraces.end());
}

bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

constexpr std::uint32_t kPlainTags[] = {0x52, 0x60152};
constexpr std::uint32_t kDistanceTags[] = {0x652, 0x852};

// Removes up to two offsets so that variants of a tag compare equal: 0x300652 and 0x303652 both
// become 0x652. The smaller offset is taken off only after the larger one; words up to 0x300000
// stay as they are.
std::uint32_t ReducedTag(std::uint32_t w) {
  if (w > 0x300000) {
    w -= 0x300000;
    if (w > 0x3000) w -= 0x3000;
  }
  return w;
}

bool IsTraceTag(std::uint32_t w) {
  return w == kPlainTags[0] || w == kPlainTags[1] || w == kDistanceTags[0] || w == kDistanceTags[1] ||
         w == 0x952 || w == 0x752;
}

// A marker carried by the tag itself takes precedence over the marker file. 101 and 102 are
// interim codes that ReadIdsTrace exchanges for looked-up ones.
std::int32_t MarkerOfTag(std::uint32_t tag, std::int32_t t) {
  if (tag == kDistanceTags[0] || tag == kDistanceTags[1]) return 1;
  if (tag == 0x952) return 101;
  if (tag == 0x752) return 102;
  if (!ConversionRun.Dialog.ReadMarkerEvent) return 0;
  TIdsReaderState& s = IdsReader;
  // Needs trace numbers that rise from call to call. Duplicates do no harm: with 5, 5, 9 in the
  // list, trace 5 is marked, trace 6 passes both fives, and trace 9 is marked.
  while (s.NextMarker < s.MarkerTraces.size() && s.MarkerTraces[s.NextMarker] < t)
    ++s.NextMarker;
  return s.NextMarker < s.MarkerTraces.size() && s.MarkerTraces[s.NextMarker] == t ? 1 : 0;
}

void FillTraceHeader(std::int32_t marker) {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = ConversionRun.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
  th.FieldRecordNumber =
      StartupState.ConversionSequence == kSequenceCombine && IdsReader.ReverseDirection ? 32000 : 0;
  th.EnsembleNumber = 1;
  for (std::size_t k = 0; k < std::size(th.CmpSortNumbers); ++k)
    th.CmpSortNumbers[k] = 0;
  // The field has 16 bits; clamping keeps a large looked-up code from wrapping to another value.
  th.Marker = static_cast<std::int16_t>(std::clamp(marker, -32768, 32767));
  th.TimeDelay = 0;
  th.ShotX = th.ShotY = th.ShotZ = th.ReceiverX = th.ReceiverY = th.ReceiverZ = 0;
  th.CmpX = th.CmpY = th.Distance = 0;
}

} // namespace

// The returned position is that of the separator behind the token, which the next call skips. "12
// 7" from position 1 gives "12" and position 3, then "7" and position 5, then empty tokens.
std::string NextIdsToken(const std::string& text, std::size_t& position) {
  std::size_t i = std::max<std::size_t>(position, 1) - 1;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\0'))
    ++i;
  std::string token;
  while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\0')
    token += text[i++];
  position = i + 1;
  return token;
}

// On success the input stands directly behind the four tag bytes, where the callers read the
// block's values. A tag that does not start a multiple of four bytes from the starting position is
// not seen.
bool FindIdsTag(const std::string& tag) {
  std::string blankTag = tag;
  std::replace(blankTag.begin(), blankTag.end(), '0', ' ');
  while (Input().PositionBytes() <= kTagSearchLimit) {
    unsigned char b[4];
    if (Input().ReadBytes(b, 4) != 4) return false;
    std::string group(4, ' ');
    for (int i = 0; i < 4; ++i)
      group[static_cast<std::size_t>(i)] =
          b[i] <= 9 ? static_cast<char>('0' + b[i]) : static_cast<char>(b[i]);
    if (group == tag || group == blankTag) return true;
  }
  return false;
}

// "dir/LINE00010002.dt" gives "dir/LINEmark0002.txt". A base of five to seven characters keeps
// only its last four behind "mark", and a shorter one stays unchanged. A dot within the directory
// part is not taken as the start of an extension.
std::string IdsMarkerFileName(const std::string& dataFileName) {
  const std::size_t slash = dataFileName.rfind('/');
  const std::size_t dot = dataFileName.rfind('.');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t baseEnd = dot == std::string::npos || dot < nameStart ? dataFileName.size() : dot;
  std::string base = dataFileName.substr(nameStart, baseEnd - nameStart);
  if (base.size() >= 8)
    base = base.substr(0, base.size() - 8) + "mark" + base.substr(base.size() - 4);
  else if (base.size() > 4)
    base = "mark" + base.substr(base.size() - 4);
  return dataFileName.substr(0, nameStart) + base + ".txt";
}

void ReadIdsHeader(const std::string& inputFileName, bool& failed) {
  failed = false;
  // The "gps" markers of channel 1 serve the files of the other channels.
  std::vector<std::int32_t> gps = std::move(IdsReader.GpsMarkerTraces);
  // Clearing everything also sets both marker cursors back to the start, so every file goes
  // through its lists from the first entry.
  IdsReader = TIdsReaderState{};
  if (Header.ChannelNumber != 1) IdsReader.GpsMarkerTraces = std::move(gps);
  const TImportDialogControls& d = ConversionRun.Dialog;
  if (d.SwapBytesBoolean || d.ReadCoordinates) ReadTaggedArea();
  TDataHeader h;
  if (!ReadDataHeader(h)) {
    Refuse(kIdsNoDataHeaderMessage + inputFileName, failed);
    return;
  }
  const std::int64_t width = d.ReadTraceHeader ? 2 : 4;
  // Room is required for one tag word and one full trace: 512 samples of 2 bytes need 4 + 1024 =
  // 1028 bytes.
  if (h.Samples < 1 || Input().SizeBytes() - Input().PositionBytes() < 4 + h.Samples * width) {
    Refuse("no complete trace in " + inputFileName, failed);
    return;
  }
  IdsReader.TraceCount = h.Traces;
  ConversionRun.SampleCount = h.Samples;
  Header.SamplesPerTrace = h.Samples;
  Header.TimeRange = static_cast<float>(h.TimeRangeSeconds * 1e9);
  Header.TimeIncrement = Header.TimeRange / static_cast<float>(h.Samples);
  // The distance per trace from the trigger ticks comes first, for example 4 ticks x 0.0125 =
  // 0.05, then a positive trace interval; the last value of the description remains as the
  // fallback.
  double increment = h.TraceIncrement;
  if (h.TriggerMode == 1 && h.Ticks > 0)
    increment = h.Ticks * h.DistancePerTick;
  else if (h.TraceInterval > 0)
    increment = h.TraceInterval;
  // PlaceLine sets the increment only under some dialog options. Starting from 0 lets the test
  // after it recognise an increment that is still missing.
  Header.TraceIncrement = 0;
  PlaceLine(increment);
  ConversionRun.TraceIncrementMissing = Header.TraceIncrement == 0;
  if (d.ReadMarkerEvent) ReadMarkerFile(inputFileName);
}

bool ReadIdsTrace() {
  const std::int32_t t = ConversionRun.TraceIndex;
  std::uint32_t tag = 0;
  bool found = false;
  // Words that are no trace tag are passed over, so extra data between traces does not stop the
  // reading.
  while (!found && ReadWord(tag)) {
    tag = ReducedTag(tag);
    found = IsTraceTag(tag);
  }
  if (!found) return false;
  std::int32_t code = MarkerOfTag(tag, t);
  TIdsReaderState& s = IdsReader;
  if (Header.ChannelNumber != 1 && StartupState.ConversionSequence == kSequenceMultichannel && code == 0 &&
      s.GpsMarkerIndex < s.GpsMarkerTraces.size() && s.GpsMarkerTraces[s.GpsMarkerIndex] == t) {
    code = 102;
    ++s.GpsMarkerIndex;
  }
  const std::int64_t width = ConversionRun.Dialog.ReadTraceHeader ? 2 : 4;
  const std::int64_t bytes = std::int64_t{ConversionRun.SampleCount} * width;
  platform::TBinaryFile& file = Input();
  if (file.SizeBytes() - file.PositionBytes() < bytes) {
    // Moving to the end stops the remaining bytes from being searched for further tags, and the
    // flag lets the registered reader report a cut trace instead of a normal end.
    file.SeekBytes(file.SizeBytes());
    s.LastTraceCut = true;
    return false;
  }
  auto& raw = ConversionRun.RawTrace;
  raw.resize(static_cast<std::size_t>(bytes));
  if (file.ReadBytes(raw.data(), bytes) != bytes) return false;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  // The raw buffer holds SampleCount samples, so SamplesPerTrace must not exceed it; ReadIdsHeader
  // sets both to the same number. Samples are stored from index 1 on.
  for (std::int32_t i = 0; i < Header.SamplesPerTrace; ++i) {
    const unsigned char* p = raw.data() + static_cast<std::ptrdiff_t>(i) * width;
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] =
        width == 2 ? static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8))
                   : static_cast<float>(Signed32(Le32(p)));
  }
  if (code == 101 || code == 102) {
    std::string text = code == 101 ? "c" : "gps";
    const std::int32_t lookedUp = LookupImportMarkerCode(text, "");
    // The test needs the interim code 102, so the looked-up code replaces it only afterwards.
    if (code == 102 && Header.ChannelNumber == 1 && s.GpsMarkerTraces.size() < kMaxMarkers)
      s.GpsMarkerTraces.push_back(t);
    code = lookedUp;
  }
  FillTraceHeader(code);
  return true;
}

void RegisterIdsImportReader() {
  TImportFormatReader reader;
  reader.ReadHeader = ReadIdsHeader;
  reader.ReadTrace = [] {
    platform::TBinaryFile& file = ConversionRun.InputFile;
    const std::int64_t before = file.SizeBytes() - file.PositionBytes();
    if (before <= 0) return TImportTraceResult::End;
    // Cleared before each call so that a cut found in an earlier trace cannot turn a normal end
    // into a truncated one.
    IdsReader.LastTraceCut = false;
    if (ReadIdsTrace()) return TImportTraceResult::Read;
    return IdsReader.LastTraceCut ? TImportTraceResult::Truncated : TImportTraceResult::End;
  };
  RegisterImportFormatReader(19, std::move(reader));
}
