/*
 * Turns frequency sweeps into time traces and takes markers, coordinates and spacings from side
 * files next to the import file. For format 40 the header step must run first: it keeps the sweep
 * in SpecialImport, sizes the trace in Header and moves the shared binary input just past a "#A"
 * mark. A trace call starts there, reads one block and moves on past the next mark for the
 * following call. The side-file readers open a text file of their own, find values by tag or key
 * and store them in Header and ConversionRun. Registration hands these routines to the import
 * engine as callbacks.
 */
#include "exchange/SpecialImportReaders.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/AsciiImportReaders.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <vector>

namespace {

constexpr std::int64_t kStartFrequencyAt = 1344;
constexpr std::int64_t kStopFrequencyAt = 1408;
constexpr std::int64_t kPointCountAt = 1600;
constexpr std::int16_t kCommentMarkerCode = 101;
constexpr std::int16_t kDistanceMarkerCode = 1;

// The next count bytes of the binary input as text without blanks.
std::string ReadFixedTextField(platform::TBinaryFile& file, std::int64_t at, std::int64_t count) {
  // A read cut short by the end of the file shortens the text, and a negative result counts as
  // nothing read, so no filler reaches the number conversion.
  std::string text(static_cast<std::size_t>(count), ' ');
  file.SeekBytes(at);
  const std::int64_t got = file.ReadBytes(text.data(), count);
  text.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\0') kept += c;
  return kept;
}

// Skips 2-byte texts up to and including the next "#A"; false at the end.
bool SkipToDataBlock(platform::TBinaryFile& file) {
  // The search advances 2 bytes at a time, so a mark is found only at an even distance from the
  // starting position. On success the file stands at the 2-byte length that ReadHpNetworkTrace
  // reads first.
  char mark[2];
  while (file.ReadBytes(mark, 2) == 2)
    if (mark[0] == '#' && mark[1] == 'A') return true;
  return false;
}

void HpNetworkFailure(bool& failed) {
  // With a step of 0 FirstFrequencyBin returns 0 and does not divide by a step left from an
  // earlier file.
  SpecialImport.FrequencyStep = 0;
  Header.SamplesPerTrace = 0;
  platform::ShowError("error during reading HP-network file " + ConversionRun.ImportFileName +
                      " - frequency range or number of points not valid");
  failed = true;
}

// The number of whole steps below the start frequency: start 1 and step 0.5 give 2. Header and
// trace reader must use the same value, because the trace length is sized with it.
std::int32_t FirstFrequencyBin() {
  const TSpecialImportGlobals& s = SpecialImport;
  return s.FrequencyStep > 0 ? platform::Trunc32(s.StartFrequency / s.FrequencyStep) : 0;
}

// High byte first: 0x01 0x2C gives 300. The sweep samples are signed, so their caller casts the
// result, and 0xFFFE becomes -2.
std::uint16_t BigEndian16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// The side file of an input: its extension (up to 4 characters) replaced.
std::string SideFileName(const std::string& inputFileName, const std::string& extension) {
  return platform::ChangeFileExt(inputFileName, extension);
}

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// The number directly after tag ("+", "-", ".", digits, "E", "e").
bool ReadTagValue(const std::string& line, const std::string& tag, double& value) {
  const std::size_t at = line.find(tag);
  if (at == std::string::npos) return false;
  std::size_t p = at + tag.size();
  const std::size_t start = p;
  // The run ends at the first character that cannot be part of a number, so "<scan>120</scan>"
  // gives 120.
  while (p < line.size() && (std::isdigit(static_cast<unsigned char>(line[p])) ||
                             std::string("+-.Ee").find(line[p]) != std::string::npos))
    ++p;
  return PlainNumber(line.substr(start, p - start), value);
}

void AddDzxMarker(std::int32_t& k, double scan, std::int16_t code) {
  TConversionRun& run = ConversionRun;
  // Slot 0 of the lists stays unused, so k runs from 1 to kImportMarkerListSize - 1; further
  // markers are dropped without a message.
  if (k + 1 >= kImportMarkerListSize) return;
  ++k;
  // Scans count from 0 and traces from 1: scan 119 marks trace 120.
  const std::int32_t trace = platform::Round32(scan + 1);
  run.TraceWorkBuffer[1][static_cast<std::size_t>(k)] = static_cast<float>(trace);
  run.TraceWorkBuffer[2][static_cast<std::size_t>(k)] = code;
  run.DzxMarkerScans.push_back(trace);
  run.DzxMarkerCount = k;
}

// A waypoint block: scan 0 gives the start, any other scan the end
// coordinates and the profile direction.
void ReadDzxWaypoint(platform::TTextReader& in) {
  bool scanSeen = false;
  double scan = 0;
  while (!in.Eof()) {
    const std::string line = in.ReadLine();
    if (Contains(line, "</WayPt>")) return;
    double value = 0;
    if (ReadTagValue(line, "<scan>", value)) scanSeen = true, scan = value;
    double x = 0, y = 0, z = 0;
    // Coordinates count only after a scan number in the same block, since the scan decides which
    // end of the profile they belong to. The third coordinate is read but not used.
    if (!ReadTagNumbers(line, "<localCoords>", x, y, z) || !scanSeen) continue;
    if (scan == 0) {
      Header.XStart = x, Header.YStart = y;
    } else {
      Header.XEnd = x, Header.YEnd = y;
      // The axis with the larger extent wins, X on a tie: from (0, 0) to (3, 4) the direction is
      // "Y" and the constant one "X". The start coordinates must already be set, so the block of
      // scan 0 has to come first.
      const bool alongX = std::fabs(Header.XEnd - Header.XStart) >= std::fabs(Header.YEnd - Header.YStart);
      Header.ProfileDirection = alongX ? "X" : "Y";
      Header.ProfileConstantDirection = alongX ? "Y" : "X";
    }
  }
}

// Keys are searched in the result, so they must be written in lower case and without blanks.
std::string WithoutBlanksLower(const std::string& line) {
  std::string t;
  for (char c : line)
    if (c != ' ' && c != '\t') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// The value right after key in a cleaned line.
bool CsvValue(const std::string& line, const std::string& key, double& value) {
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  std::size_t p = at + key.size(), start = p;
  // Only a small "e" is accepted as exponent sign because the line is already in lower case.
  while (p < line.size() && (std::isdigit(static_cast<unsigned char>(line[p])) || line[p] == '.' ||
                             line[p] == '-' || line[p] == '+' || line[p] == 'e'))
    ++p;
  return PlainNumber(line.substr(start, p - start), value);
}

} // namespace

void ReadHpNetworkHeader(bool& failed) {
  TSpecialImportGlobals& s = SpecialImport;
  platform::TBinaryFile& file = ConversionRun.InputFile;
  failed = false;
  double value = 0;
  // A field that does not convert leaves the value SpecialImport already holds; the range check
  // below then decides on that value.
  if (PlainNumber(ReadFixedTextField(file, kStartFrequencyAt, 8), value)) s.StartFrequency = value;
  if (PlainNumber(ReadFixedTextField(file, kStopFrequencyAt, 8), value)) s.StopFrequency = value;
  if (PlainNumber(ReadFixedTextField(file, kPointCountAt, 4), value)) s.PointCount = platform::Round32(value);
  file.SeekBytes(kHpNetworkDataOffset);
  // The negated comparisons also refuse a NaN, which a plain "<=" test would let through.
  if (s.PointCount < 2 || !(s.StopFrequency > 0) || !(s.StopFrequency > s.StartFrequency)) {
    HpNetworkFailure(failed);
    return;
  }
  // PointCount points span PointCount - 1 steps: 5 points from 1 to 3 give a step of 0.5.
  s.FrequencyStep = (s.StopFrequency - s.StartFrequency) / (s.PointCount - 1);
  // Two values for each bin, counting the empty bins below the start frequency: 5 points with
  // first bin 2 give 2 * (5 + 2) = 14. The 64-bit sum cannot overflow before the limit is tested.
  const std::int64_t d = 2 * (static_cast<std::int64_t>(s.PointCount) + FirstFrequencyBin());
  if (d > kMaxSamples || d < 2) {
    HpNetworkFailure(failed);
    return;
  }
  const std::int32_t n = NextPowerOfTwo(static_cast<std::int32_t>(d));
  // The n samples cover the time of d samples spaced 0.5 / StopFrequency. With d = 14, n = 16 and
  // a stop frequency of 3 the increment is about 0.1458 and the time range about 2.333.
  Header.TimeIncrement = static_cast<float>(0.5 / s.StopFrequency * static_cast<double>(d) / n);
  Header.SamplesPerTrace = n;
  Header.TimeRange = static_cast<float>(n) * Header.TimeIncrement;
  // The result needs no check: without a mark the file is at its end, and the first trace call
  // finds no length and returns false.
  SkipToDataBlock(file);
}

bool ReadHpNetworkTrace() {
  const TSpecialImportGlobals& s = SpecialImport;
  platform::TBinaryFile& file = ConversionRun.InputFile;
  // SamplesPerTrace may be a power of two above kMaxSamples; clamping first and rounding up again
  // gives the same length back.
  const std::int32_t n = NextPowerOfTwo(std::clamp(Header.SamplesPerTrace, 1, kMaxSamples));
  unsigned char count[2];
  if (file.ReadBytes(count, 2) != 2) return false;
  const std::int64_t bytes = BigEndian16(count);
  std::vector<unsigned char> block(static_cast<std::size_t>(bytes));
  if (file.ReadBytes(block.data(), bytes) != bytes) return false;
  // The spectrum needs the whole power of two: the buffer holds 65537 values.
  std::vector<float> spectrum(static_cast<std::size_t>(n) + 1, 0.0f);
  const std::int32_t c = FirstFrequencyBin();
  // A point takes 6 bytes, of which the first four, two signed 16-bit values, are used. Points
  // missing from a short block stay 0 in the spectrum.
  for (std::int64_t r = 1; r <= s.PointCount && 6 * r <= bytes; ++r) {
    const unsigned char* p = block.data() + 6 * (r - 1);
    // Index 0 is unused and bin 0 has the pair 1 and 2. With first bin 2 the first point gets k =
    // 3 and goes to 5 and 6.
    const std::int64_t k = r + c;
    if (2 * k > n) break;
    spectrum[static_cast<std::size_t>(2 * k - 1)] = static_cast<std::int16_t>(BigEndian16(p));
    spectrum[static_cast<std::size_t>(2 * k)] = static_cast<std::int16_t>(BigEndian16(p + 2));
  }
  // The whole block has been read, so the search starts behind its data and cannot take sample
  // bytes for a mark.
  SkipToDataBlock(file);
  RealFFT(std::span<float>(spectrum), n, -1);
  const float scale = static_cast<float>(Header.InputScaling / std::sqrt(static_cast<double>(n)));
  std::fill(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.end(), 0.0f);
  // The transform may be longer than a trace can be; samples beyond kMaxSamples are dropped.
  for (std::int32_t i = 1; i <= std::min(n, kMaxSamples); ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = spectrum[static_cast<std::size_t>(i)] * scale;
  return true;
}

bool ReadTagNumbers(const std::string& line, const std::string& tag, double& a, double& b, double& c) {
  a = b = c = 0;
  const std::size_t at = line.find(tag);
  if (at == std::string::npos) return false;
  double* values[3] = {&a, &b, &c};
  std::size_t p = at + tag.size();
  bool first = false;
  // After "<localCoords>" the text "1.5,-2,0<" gives 1.5, -2 and 0: a run of digits is converted,
  // one separator is skipped, and "<" or the end of the line stops the loop.
  for (int k = 0; k < 3 && p <= line.size(); ++k) {
    const std::size_t start = p;
    while (p < line.size() &&
           (std::isdigit(static_cast<unsigned char>(line[p])) || line[p] == '-' || line[p] == '.'))
      ++p;
    const bool ok = PlainNumber(line.substr(start, p - start), *values[k]);
    // Only the first number decides the result; a missing second or third one is not reported.
    if (k == 0) first = ok;
    if (p >= line.size() || line[p] == '<') break;
    ++p;
  }
  return first;
}

void ReadDzxMarkers(const std::string& inputFileName) {
  TConversionRun& run = ConversionRun;
  // The markers of an earlier file are cleared before the side file is opened, so a missing one
  // leaves an empty list.
  run.DzxMarkerCount = 0;
  run.DzxMarkerScans.clear();
  for (int list : {1, 2})
    run.TraceWorkBuffer[static_cast<std::size_t>(list)].assign(kImportMarkerListSize, 0.0f);
  platform::TTextReader in;
  if (!in.Open(SideFileName(inputFileName, ".DZX"))) return;
  Header.MarkerFlag = 1;
  std::int32_t k = 0;
  while (!in.Eof()) {
    const std::string line = in.ReadLine();
    double scan = 0;
    // The waypoint reader consumes the lines up to the closing tag, so a scan inside the block is
    // not taken for a marker. With ReadCoordinates off these lines go through the branches below.
    if (Contains(line, "<WayPt>") && run.Dialog.ReadCoordinates) {
      ReadDzxWaypoint(in);
    } else if (ReadTagValue(line, "<scan>", scan)) {
      // The mark is expected on the line directly after the scan; that line is consumed even when
      // it holds none.
      const std::string next = in.ReadLine();
      if (Contains(next, "<mark>"))
        AddDzxMarker(k, scan, Contains(next, "User") ? kCommentMarkerCode : kDistanceMarkerCode);
    } else if (ReadTagValue(line, "<scanSampChanProp>", scan)) {
      AddDzxMarker(k, scan, kCommentMarkerCode);
    }
  }
}

void ReadCsvSidecarSettings(const std::string& inputFileName) {
  platform::TTextReader in;
  if (!in.Open(SideFileName(inputFileName, ".CSV"))) return;
  while (!in.Eof()) {
    const std::string line = WithoutBlanksLower(in.ReadLine());
    double v = 0;
    // The rate is a divisor below, so 0 and negative values are ignored.
    if (CsvValue(line, "repetitionrate[scans/cm]", v) && v > 0) {
      // Scans per centimetre become a distance per scan: 50 gives 0.01 / 50 = 0.0002 m, then
      // converted to the profile's unit.
      Header.TraceIncrement = static_cast<float>(0.01 / v * GetDistanceUnitsPerMeter());
      ConversionRun.TraceIncrementMissing = false;
      SpecialImport.SideFileTraceIncrement = true;
    } else if (CsvValue(line, "antennaspacing[cm]", v)) {
      Header.SRDistance = static_cast<float>(0.01 * v * GetDistanceUnitsPerMeter());
    }
  }
}

void CloseImportFilesOnError() {
  TConversionRun& run = ConversionRun;
  // The I/O result is fetched before closing, for an error still pending, and again afterwards for
  // one from the close itself.
  run.InputFile.IOResult();
  run.InputFile.Close();
  run.InputFile.IOResult();
  run.TextInput.Close();
}

void RegisterSpecialImportReaders() {
  TImportFormatReader hp;
  // The file name is not needed here, because the header reader works on ConversionRun.InputFile,
  // which must already be open.
  hp.ReadHeader = [](const std::string&, bool& failed) { ReadHpNetworkHeader(failed); };
  hp.ReadTrace = [] { return ReadHpNetworkTrace() ? TImportTraceResult::Read : TImportTraceResult::End; };
  RegisterImportFormatReader(40, std::move(hp));
  if (!ImportEngineHooks.ReadDzxMarkers) ImportEngineHooks.ReadDzxMarkers = ReadDzxMarkers;
  if (!ImportEngineHooks.ReadCsvSidecarSettings)
    ImportEngineHooks.ReadCsvSidecarSettings = ReadCsvSidecarSettings;
}
