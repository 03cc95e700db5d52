/*
 * Two readers for the import engine, one for a binary header of length-prefixed items, one for a
 * text header of delimited fields, each with its samples in a separate data file. The header
 * functions find the file pair, fill Header and ConversionRun and leave the data file open at its
 * start. The trace functions then fetch one record of fixed length per call through ReadRecord and
 * put its samples into TraceIo. ConversionRun.SampleCount is the number of samples in the file and
 * sets the record length, while Header.SamplesPerTrace is limited to what the buffers hold, so the
 * two must not be exchanged. RegisterUtsiTrs2000ImportReaders hands both pairs of functions to the
 * engine.
 */
#include "exchange/UtsiTrs2000Reader.h"

#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportTextRoutines.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// Twelve parts of 20 characters: at most 240 characters of comment are kept.
constexpr int kCommentParts = 12;
constexpr std::size_t kCommentPartLength = 20;
constexpr std::int32_t kUtsiDefaultSamples = 256;

std::string UpperExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  // A dot in front of the last slash belongs to a directory: "run.1/line" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return UpperCaseAnsi(name.substr(dot + 1));
}

// The name up to and including its last "." (or with a "." appended).
std::string UpToLastDot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".";
  return name.substr(0, dot + 1);
}

std::string WithLastThree(const std::string& name, const char* replacement) {
  // The last three characters are replaced without a look at the dot, so "line.hdr" becomes
  // "line.DAT". A shorter name is replaced altogether.
  return (name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string()) + replacement;
}

double RealOf(const std::string& text) {
  double v = 0;
  // Text that is no number counts as 0; callers cannot tell it from a real 0.
  return ParseHeaderReal(text, v) ? v : 0.0;
}

std::int32_t IntegerOf(const std::string& text) {
  std::int32_t n = 0;
  if (ParseHeaderInteger(text, n)) return n;
  // Text that does not read as an integer is read as a real and cut: 512.9 gives 512.
  return platform::Trunc32(RealOf(text));
}

bool ReadWholeFile(const std::string& name, std::vector<unsigned char>& bytes) {
  platform::TBinaryFile file(name);
  if (!file.OpenRead(1)) return false;
  const std::int64_t size = file.SizeBytes();
  // The whole file goes into memory, so its size is limited before the buffer is allocated.
  if (size < 0 || size > kMaxInstrumentTextFileBytes) return false;
  bytes.resize(static_cast<std::size_t>(size));
  return file.ReadBytes(bytes.data(), size) == size;
}

bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  // Returns false so that a caller can report and leave in one statement, as OpenData does.
  return false;
}

void SetComment(const std::string& comment) {
  for (auto& line : Header.HeaderCommentLines)
    line.clear();
  // A comment of 45 characters fills two lines of 20 and puts the last 5 into a third. What goes
  // beyond twelve lines is dropped.
  const std::size_t full = std::min<std::size_t>(kCommentParts, comment.size() / kCommentPartLength);
  for (std::size_t k = 0; k < full; ++k)
    Header.HeaderCommentLines[k] = comment.substr(k * kCommentPartLength, kCommentPartLength);
  if (comment.size() % kCommentPartLength != 0 && full < kCommentParts)
    Header.HeaderCommentLines[full] = comment.substr(full * kCommentPartLength);
}

// Items 7 to 20: label and value pairs.
void ReadUtsiValueItems(const std::vector<unsigned char>& bytes, std::size_t& pos, std::int32_t& samples) {
  // The items are told apart by their order alone. Each label is read only to get past it, so no
  // read may be left out or moved.
  std::string label, value;
  if (pos >= bytes.size()) return;
  ReadUtsiItem(bytes, pos, label);
  ReadUtsiItem(bytes, pos, value);
  // An empty value keeps the range that ReadUtsiHeaderBytes has already derived.
  if (!value.empty()) Header.TimeRange = static_cast<float>(RealOf(value));
  // This pair is not used; it is read to reach the next one.
  ReadUtsiItem(bytes, pos, label);
  ReadUtsiItem(bytes, pos, value);
  ReadUtsiItem(bytes, pos, label);
  ReadUtsiItem(bytes, pos, value);
  if (ConversionRun.ReadTraceIncFlag) {
    std::string kept;
    KeepSignedDecimalChars(value, kept);
    // The value is in thousandths of a metre: 50 gives 0.05 when the distance unit is the metre.
    Header.TraceIncrement = static_cast<float>(RealOf(kept) * GetDistanceUnitsPerMeter() / 1000.0);
    // Only a positive increment counts as given; otherwise the trace increment stays marked as
    // missing.
    if (Header.TraceIncrement > 0) ConversionRun.TraceIncrementMissing = false;
  }
  ReadUtsiItem(bytes, pos, label);
  ReadUtsiItem(bytes, pos, value);
  Header.SRDistance = static_cast<float>(RealOf(value));
  ReadUtsiItem(bytes, pos, label);
  ReadUtsiItem(bytes, pos, value);
  // The sign is reversed: 5 in the header gives a start time of -5.
  if (ConversionRun.ReadStartTimeFlag) Header.StartTime = -RealOf(value);
  if (pos >= bytes.size()) return;
  ReadUtsiItem(bytes, pos, label);
  ReadUtsiItem(bytes, pos, value);
  if (!value.empty()) samples = IntegerOf(value);
  // A count of 0, or one that is no number, falls back to the default of 256 samples.
  if (samples == 0) samples = kUtsiDefaultSamples;
  if (pos >= bytes.size()) return;
  ReadUtsiItem(bytes, pos, label);
  ReadUtsiItem(bytes, pos, value);
  // Decides through ScanWidth how many bytes a sample takes. A header that ends earlier keeps the
  // 16 bits set beforehand.
  if (!value.empty()) ConversionRun.BitsPerSample = IntegerOf(value);
}

// Any width other than 32 bits is read as two bytes per sample.
std::int32_t ScanWidth() { return ConversionRun.BitsPerSample == 32 ? 4 : 2; }

// The cast to 16 bits restores the sign: FF FF gives -1, not 65535.
std::int32_t Le16(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }
std::int32_t Le32(const unsigned char* p) {
  const std::uint32_t u =
      std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  std::int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

// Reads `bytes` of the data file into the raw buffer; false (file left at
// its end) when fewer are left.
bool ReadRecord(std::int64_t bytes) {
  platform::TBinaryFile& file = ConversionRun.InputFile;
  // An incomplete record is not used. Moving to the end of the file makes the following call
  // report the end instead of trying the same rest again.
  if (bytes <= 0 || file.SizeBytes() - file.PositionBytes() < bytes) {
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  // Keeps at most the samples a trace can hold at four bytes each, plus one byte. The remainder of
  // a longer record is skipped below, so that the next read starts at the next record.
  const std::int64_t kept = std::min<std::int64_t>(bytes, std::int64_t{kImportMaxSamples} * 4 + 1);
  auto& raw = ConversionRun.RawTrace;
  raw.resize(static_cast<std::size_t>(kept));
  if (file.ReadBytes(raw.data(), kept) != kept) return false;
  if (bytes > kept) file.SeekBytes(file.PositionBytes() + bytes - kept);
  return true;
}

bool OpenData(const std::string& dataName, bool& failed) {
  TConversionRun& run = ConversionRun;
  // The input file is shared by all imports of the run, so a previous one is closed before the new
  // name is assigned.
  run.InputFile.Close();
  run.InputFile.Assign(dataName);
  run.ImportFileName = dataName;
  if (!run.InputFile.OpenRead(1)) return Refuse("error during assigning import file " + dataName, failed);
  return true;
}

void FillUtsiTraceHeader(std::int32_t marker) {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = ConversionRun.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
  th.FieldRecordNumber = 0;
  th.EnsembleNumber = 1;
  for (std::size_t k = 0; k < std::size(th.CmpSortNumbers); ++k)
    th.CmpSortNumbers[k] = 0;
  // The header field has 16 bits; limiting the code first keeps 40000 from turning negative, it
  // becomes 32767.
  th.Marker = static_cast<std::int16_t>(std::clamp(marker, -32768, 32767));
  th.TimeDelay = 0;
  th.ShotX = th.ShotY = th.ShotZ = th.ReceiverX = th.ReceiverY = th.ReceiverZ = 0;
  th.CmpX = th.CmpY = th.Distance = 0;
}

} // namespace

void UtsiFileNames(const std::string& chosenFile, std::string& headerFileName, std::string& dataFileName) {
  // Either file of the pair may be chosen. Anything that is not a HDR file is taken as the data
  // file: LINE1.DAT leads to LINE1.HDR.
  if (UpperExtension(chosenFile) == "HDR") {
    headerFileName = chosenFile;
    dataFileName = WithLastThree(chosenFile, "DAT");
  } else {
    dataFileName = chosenFile;
    headerFileName = UpToLastDot(chosenFile) + "HDR";
  }
}

void Trs2000FileNames(const std::string& chosenFile, bool autoMode, std::string& headerFileName,
                      std::string& dataFileName) {
  const std::string e = UpperExtension(chosenFile);
  // In this mode the header does not depend on the chosen name: it is the first IXC file of the
  // import directory. If there is none the name stays empty, which ReadTrs2000Headers refuses.
  if (autoMode) {
    dataFileName = WithLastThree(chosenFile, "DAT");
    headerFileName.clear();
    std::vector<std::string> found;
    // With the error code a directory that cannot be opened gives an empty listing instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Settings.ImportDirectory, ec))
      if (entry.is_regular_file(ec) && UpperExtension(entry.path().filename().string()) == "IXC")
        found.push_back(entry.path().filename().string());
    // A directory listing has no fixed order; sorting makes the choice the same each time.
    std::sort(found.begin(), found.end());
    if (!found.empty()) headerFileName = platform::JoinPath(Settings.ImportDirectory, found.front());
  } else if (e == "PRO" || e == "FPC") {
    dataFileName = WithLastThree(chosenFile, "DAT");
    headerFileName = WithLastThree(dataFileName, "IXC");
  } else if (e == "IXC") {
    headerFileName = chosenFile;
    dataFileName = WithLastThree(chosenFile, "DAT");
  } else {
    dataFileName = chosenFile;
    headerFileName = UpToLastDot(chosenFile) + "IXC";
  }
}

// An item is a length byte followed by that many characters: 03 41 42 43 gives "ABC" and moves on
// by four. A length beyond the end is cut to what is left. False means that the end had been
// reached before; an empty item returns true.
bool ReadUtsiItem(const std::vector<unsigned char>& bytes, std::size_t& position, std::string& item) {
  item.clear();
  if (position >= bytes.size()) return false;
  const std::size_t n = bytes[position++];
  const std::size_t take = std::min(n, bytes.size() - position);
  item.assign(reinterpret_cast<const char*>(bytes.data() + position), take);
  position += take;
  RemoveBlanks(item);
  return true;
}

void ReadUtsiHeaderBytes(const std::vector<unsigned char>& bytes, std::int32_t& samples) {
  ConversionRun.BitsPerSample = 16;
  std::size_t pos = 0;
  // Element 0 stays unused so that the index equals the item number. Items 4 to 6 form the
  // comment.
  std::string items[7];
  for (int k = 1; k <= 6; ++k)
    ReadUtsiItem(bytes, pos, items[k]);
  SetComment(items[4] + " " + items[5] + " " + items[6]);
  // Five bytes that are no item follow the sixth item. The second of them gives a first time
  // range: 4 makes 20*4+20 = 100. The value items read afterwards may replace it.
  const unsigned b = pos + 1 < bytes.size() ? bytes[pos + 1] : 0;
  pos = std::min(pos + 5, bytes.size());
  Header.TimeRange = static_cast<float>(20 * b + 20);
  samples = kUtsiDefaultSamples;
  Header.SRDistance = 0;
  ReadUtsiValueItems(bytes, pos, samples);
  // Only the header value is limited. The caller gets samples as the file states it, because the
  // record length depends on it.
  Header.SamplesPerTrace = std::clamp(samples, 0, kImportMaxSamples);
  Header.TimeIncrement =
      Header.SamplesPerTrace > 0 ? Header.TimeRange / static_cast<float>(Header.SamplesPerTrace) : 0.0f;
}

// Positions are 1-based. From position 1 of "12:34" with ':' the field is "12", end is 3 and
// position 4. Without a delimiter the field runs to the end of the line and position ends up
// beyond its length, which callers test before reading on.
void ReadTrs2000Field(const std::string& line, std::string& field, std::int32_t& position, char delimiter,
                      std::int32_t& end) {
  end = std::max(position, 1);
  field.clear();
  const std::int32_t length = static_cast<std::int32_t>(line.size());
  while (end <= length && line[static_cast<std::size_t>(end - 1)] != delimiter)
    field += line[static_cast<std::size_t>(end++ - 1)];
  position = end + 1;
}

void ReadTrs2000Lines(const std::vector<std::string>& lines, std::int32_t& sampleCount) {
  THeaderGlobals& h = Header;
  h.StartTime = h.ShotPosition = 0;
  h.SRDistance = h.NominalFrequency = h.DistancePerTick = 0;
  h.TraceCount = 0;
  std::int32_t lastTrace = 0;
  for (const std::string& line : lines) {
    std::string field;
    std::int32_t pos = 2, end = 0;
    const std::int32_t length = static_cast<std::int32_t>(line.size());
    // A line starting with a backslash holds sample count, time increment and start time:
    // \512\0.2\5. Fields missing at the end leave their values as they were.
    if (!line.empty() && line[0] == '\\') {
      ReadTrs2000Field(line, field, pos, '\\', end);
      sampleCount = IntegerOf(field);
      if (pos <= length)
        ReadTrs2000Field(line, field, pos, '\\', end), h.TimeIncrement = static_cast<float>(RealOf(field));
      if (pos <= length) ReadTrs2000Field(line, field, pos, '\\', end), h.StartTime = RealOf(field);
      continue;
    }
    pos = 1;
    // Other lines are cut at these three delimiters in turn and the last field read is the trace
    // number: "a:b#17\" gives 17. The last line with such a field sets the trace count.
    const char delimiters[] = {':', '#', '\\'};
    for (char d : delimiters) {
      if (pos > length) break;
      ReadTrs2000Field(line, field, pos, d, end);
    }
    if (!field.empty()) lastTrace = IntegerOf(field);
  }
  h.TraceCount = lastTrace;
  h.SamplesPerTrace = std::clamp(sampleCount, 0, kImportMaxSamples);
  const std::string& unit = h.TimeDimension;
  // For nanoseconds the time range leads and replaces the increment read above: 100 over 500
  // samples gives 0.2. For other units the range follows from the increment.
  if (unit == "NSEK" || unit == "NSEC" || unit == "ns")
    h.TimeIncrement = h.SamplesPerTrace > 0 ? h.TimeRange / static_cast<float>(h.SamplesPerTrace) : 0.0f;
  else
    h.TimeRange = static_cast<float>(h.SamplesPerTrace * static_cast<double>(h.TimeIncrement));
}

void ReadUtsiHeaders(const std::string& chosenFile, bool& failed) {
  failed = false;
  std::string headerName, dataName;
  UtsiFileNames(chosenFile, headerName, dataName);
  ConversionRun.TraceIncrementMissing = true;
  std::vector<unsigned char> bytes;
  // A header that cannot be read leaves nothing to import by: the user is told.
  if (!ReadWholeFile(headerName, bytes)) {
    Refuse("error during assigning import file " + headerName, failed);
    return;
  }
  std::int32_t samples = 0;
  ReadUtsiHeaderBytes(bytes, samples);
  // The unlimited count is stored here, as ReadUtsiTrace computes the record length from it.
  ConversionRun.SampleCount = samples;
  if (samples < 1) {
    Refuse("no samples per trace within " + headerName, failed);
    return;
  }
  if (!OpenData(dataName, failed)) return;
  // One scan is the samples plus one closing byte: 256 samples of two bytes need 513 bytes.
  if (ConversionRun.InputFile.SizeBytes() < std::int64_t{samples} * ScanWidth() + 1) {
    Refuse("no complete trace in " + dataName, failed);
    // A refused import must not leave the data file open.
    ConversionRun.InputFile.Close();
  }
}

void ReadTrs2000Headers(const std::string& chosenFile, bool& failed) {
  failed = false;
  std::string headerName, dataName;
  // The SwapBytesBoolean setting serves here as the automatic choice of the header file.
  Trs2000FileNames(chosenFile, ConversionRun.Dialog.SwapBytesBoolean, headerName, dataName);
  std::vector<std::string> lines;
  if (headerName.empty() || !ReadInstrumentTextLines(headerName, lines)) {
    Refuse("error during assigning import file " + (headerName.empty() ? chosenFile : headerName), failed);
    return;
  }
  // The count already set for the run is the starting value and remains if no line of the header
  // gives one.
  std::int32_t samples = ConversionRun.SampleCount;
  ReadTrs2000Lines(lines, samples);
  ConversionRun.SampleCount = samples;
  if (samples < 1) {
    Refuse("no samples per trace within " + headerName, failed);
    return;
  }
  if (!OpenData(dataName, failed)) return;
  if (ConversionRun.InputFile.SizeBytes() < std::int64_t{samples} * 2) {
    Refuse("no complete trace in " + dataName, failed);
    ConversionRun.InputFile.Close();
  }
}

bool ReadUtsiTrace() {
  const std::int32_t width = ScanWidth();
  // Each scan ends with one marker byte behind its samples: 512 samples of four bytes make 2049
  // bytes.
  const std::int64_t scan = std::int64_t{ConversionRun.SampleCount} * width + 1;
  if (!ReadRecord(scan)) return false;
  const auto& raw = ConversionRun.RawTrace;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  const std::int32_t n = Header.SamplesPerTrace;
  for (std::int32_t i = 2; i <= n; ++i) {
    // Sample i starts at (i-1)*width. SamplesPerTrace exceeds neither SampleCount nor the buffer
    // limit, so this stays within the bytes ReadRecord has kept.
    const unsigned char* p = raw.data() + static_cast<std::ptrdiff_t>(i - 1) * width;
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(width == 4 ? Le32(p) : Le16(p));
  }
  // The first value of a scan is no sample: the trace starts with its
  // neighbour so that no step appears at time zero.
  if (n >= 2) TraceIo.TraceSamples[1] = TraceIo.TraceSamples[2];
  platform::TBinaryFile& file = ConversionRun.InputFile;
  unsigned char m = 0;
  // If the scan was too long to be kept whole, its marker byte is not in the buffer. The file then
  // stands just behind the scan, so one step back reads the marker and leaves the position at the
  // next scan.
  if (scan <= static_cast<std::int64_t>(raw.size()))
    m = raw[static_cast<std::size_t>(scan - 1)];
  else {
    file.SeekBytes(file.PositionBytes() - 1);
    file.ReadBytes(&m, 1);
  }
  std::int32_t code = 0;
  // A zero byte means no marker; any other is looked up as a text of one character.
  if (m > 0) {
    std::string text(1, static_cast<char>(m));
    code = LookupImportMarkerCode(text, ConversionRun.Dialog.MinMarkerEdit);
  }
  FillUtsiTraceHeader(code);
  return true;
}

bool ReadTrs2000Trace() {
  // These records hold nothing but 16-bit samples, without a marker byte, and the first value is a
  // sample too.
  if (!ReadRecord(std::int64_t{ConversionRun.SampleCount} * 2)) return false;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  const auto& raw = ConversionRun.RawTrace;
  for (std::int32_t i = 1; i <= Header.SamplesPerTrace; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
        static_cast<float>(Le16(raw.data() + static_cast<std::ptrdiff_t>(i - 1) * 2));
  TraceIo.TraceHeader().Marker = 0;
  return true;
}

void RegisterUtsiTrs2000ImportReaders() {
  auto wrap = [](bool (*read)()) {
    return [read] {
      platform::TBinaryFile& file = ConversionRun.InputFile;
      // Nothing left before the read is the regular end of the data. If bytes are left but no full
      // record can be read, the trace counts as truncated.
      const std::int64_t before = file.SizeBytes() - file.PositionBytes();
      if (before <= 0) return TImportTraceResult::End;
      return read() ? TImportTraceResult::Read : TImportTraceResult::Truncated;
    };
  };
  TImportFormatReader utsi;
  // ReadHeader opens the data file itself through OpenData, since the chosen file may be the
  // header.
  utsi.EngineOpensInput = false;
  utsi.ReadHeader = ReadUtsiHeaders;
  utsi.ReadTrace = wrap(ReadUtsiTrace);
  RegisterImportFormatReader(14, std::move(utsi));
  TImportFormatReader trs;
  trs.EngineOpensInput = false;
  trs.ReadHeader = ReadTrs2000Headers;
  trs.ReadTrace = wrap(ReadTrs2000Trace);
  RegisterImportFormatReader(6, std::move(trs));
}
