/*
 * Turns a recorder's text header and 16-bit samples into traces for the import run.
 * ReadYokogawaHeaders loads the header lines, lets ReadYokogawaHeader fill the shared
 * YokogawaReader state and the header globals, then opens the data file, checks it and seeks to
 * the first sample. ReadTrace afterwards works from that state and the current file position
 * alone, so the header phase has to come first. The registration at the end ties these steps to
 * format code 22.
 */
#include "exchange/YokogawaReader.h"

#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportTraceDecoding.h"
#include "exchange/ImportTextRoutines.h"
#include "model/HeaderGlobals.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Header lines have fixed columns: an 18-character label, then values 15 characters wide. Trace r
// starts at 15 * r + 3, so trace 1 is at 18, right behind the label, and trace 2 at 33.
constexpr std::size_t kLabelLength = 18;
constexpr std::size_t kFieldLength = 15;
constexpr const char* kExtGainText = "EXTGAIN:";

// The number at the start of the field of line starting at 0-based at.
double FieldValue(const std::string& line, std::size_t at) {
  // A line too short to hold the field counts as 0; substr would throw for a start beyond the end.
  if (at >= line.size()) return 0;
  const std::string field = line.substr(at, kFieldLength);
  return std::strtod(field.c_str(), nullptr);
}
double FirstValue(const std::string& line) { return FieldValue(line, kLabelLength); }
// The r-th (1-based) per-trace value.
double TraceValue(const std::string& line, int r) { return FieldValue(line, kFieldLength * r + 3); }
std::string FirstText(const std::string& line) {
  std::string field = line.size() > kLabelLength ? line.substr(kLabelLength, kFieldLength) : "";
  field.erase(0, field.find_first_not_of(' '));
  return field;
}
// Yields -1 for a negative, NaN or too large number, so the cast cannot overflow and the checks in
// ReadYokogawaHeaders reject the value. Text that is no number gives 0.
std::int32_t CountValue(const std::string& line) {
  const double v = FirstValue(line);
  return v >= 0 && v < 2147483647.0 ? static_cast<std::int32_t>(v) : -1;
}

// The header's times are multiplied by this to reach the unit of Header.TimeDimension: 2e-9
// becomes 2 for "ns". An unlisted unit leaves them as they are.
double TimeUnitFactor() {
  const std::string& unit = Header.TimeDimension;
  if (unit == "ms") return 1e3;
  if (unit == platform::kMicroSecondsText) return 1e6;
  if (unit == "ns") return 1e9;
  if (unit == "ps") return 1e12;
  return 1;
}

bool Refuse(const std::string& message, bool& failed) {
  platform::ShowError(message);
  failed = true;
  return false;
}

// The external gain written behind the traces: the 16 characters after
// "EXTGAIN:"; 1 when missing or not positive.
float ExternalGain(platform::TBinaryFile& file, std::int64_t from) {
  const std::int64_t size = file.SizeBytes();
  if (from >= size) return 1;
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  file.SeekBytes(from);
  if (file.ReadBytes(tail.data(), size - from) != size - from) return 1;
  // The tail is searched as raw bytes, so the text may stand anywhere behind from.
  const std::size_t at = tail.find(kExtGainText);
  if (at == std::string::npos) return 1;
  std::string value = tail.substr(at + std::strlen(kExtGainText), 16);
  value.resize(16, ' ');
  const double gain = std::strtod(value.c_str(), nullptr);
  return gain > 0 ? static_cast<float>(gain) : 1.0f;
}

bool ReadTrace() {
  TYokogawaReaderState& s = YokogawaReader;
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  const std::int64_t bytes = std::int64_t{s.SampleCount} * 2;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  // A partial trace moves the position to the end of the file, so that the next call reports End
  // instead of trying the same bytes again.
  if (file.SizeBytes() - file.PositionBytes() < bytes) {
    file.SeekBytes(file.SizeBytes());
    return false;
  }
  run.RawTrace.resize(static_cast<std::size_t>(bytes));
  if (file.ReadBytes(run.RawTrace.data(), bytes) != bytes) return false;
  // The full trace was read above even when it exceeds kMaxSamples; only the stored part is cut,
  // so the position still lands on the next trace.
  Header.SamplesPerTrace = std::min(s.SampleCount, kMaxSamples);
  const bool swap = run.SwapBytesFlag;
  const std::int32_t counter = s.TracesRead + 1;
  for (std::int32_t i = 0; i < Header.SamplesPerTrace; ++i) {
    const unsigned char* p = run.RawTrace.data() + 2 * i;
    // With swap the high byte comes first: bytes 01 02 give 258, otherwise 513. The cast to 16
    // bits restores the sign.
    const auto word = static_cast<std::int16_t>(swap ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    // The external gain divides the raw word before the channel's gain and offset apply. With word
    // 200, external gain 10, channel gain 0.5 and offset 1 the sample is 20 * 0.5 + 1 = 11.
    float v = word / s.ExtGain;
    if (counter <= kYokogawaGainTraces) v = v * s.ChannelGains[counter] + s.ChannelOffsets[counter];
    TraceIo.TraceSamples[static_cast<std::size_t>(i + 1)] = v;
  }
  ResetReaderTraceHeader(run.TraceIndex);
  ++s.TracesRead;
  return true;
}

} // namespace

void ReadYokogawaHeader(const std::vector<std::string>& lines) {
  TYokogawaReaderState& s = YokogawaReader;
  // The reset of the state would also clear the count of traces read, so it is carried across; a
  // caller starting a new file has to zero it itself.
  const std::int32_t tracesRead = s.TracesRead;
  s = TYokogawaReaderState{};
  s.TracesRead = tracesRead;
  s.ChannelGains.fill(1);
  s.ChannelOffsets.fill(0);
  Header.StartTime = 0;
  Header.ShotPosition = Header.SRDistance = Header.NominalFrequency = Header.DistancePerTick = 0;
  Header.TraceIncrement = 0;
  std::int32_t groupTraces = 0, base = 0;
  for (const std::string& line : lines) {
    // Labels are compared with their padding blanks, so a line cut off before column 18 matches
    // none of them.
    const std::string label = line.substr(0, kLabelLength);
    if (label == "$Group21          ") break;
    if (label == "TraceTotalNumber  ") {
      s.TotalTraceCount = CountValue(line);
    } else if (label == "TraceNumber       ") {
      groupTraces = std::max(CountValue(line), 0);
    } else if (label == "DataOffset        ") {
      s.RawOffset = CountValue(line);
    } else if (label == "Endian            ") {
      // A value that starts with neither word leaves EndianGiven false, and the byte order already
      // set for the run stays in force.
      const std::string v = FirstText(line);
      if (v.rfind("Big", 0) == 0) s.EndianGiven = s.BigEndian = true;
      if (v.rfind("Little", 0) == 0) s.EndianGiven = true, s.BigEndian = false;
      Header.TimeIncrement = 0;
    } else if (label == "BlockSize         ") {
      s.SampleCount = CountValue(line);
    } else if (label == "HResolution       ") {
      Header.TimeIncrement = static_cast<float>(FirstValue(line));
    } else if (label == "HOffset           ") {
      Header.StartTime = FirstValue(line);
    } else if (label == "VResolution       " || label == "VOffset           ") {
      const bool gain = label[1] == 'R';
      // Groups of traces are numbered on through base: with groups of 4 and 2 traces the first
      // fills entries 1 to 4 and the second 5 and 6. Entries beyond kYokogawaGainTraces are
      // dropped.
      for (int r = 1; r <= groupTraces && base + r <= kYokogawaGainTraces; ++r)
        (gain ? s.ChannelGains : s.ChannelOffsets)[static_cast<std::size_t>(base + r)] =
            static_cast<float>(TraceValue(line, r));
      // Only the offset line moves base on, because the gain line before it must address the same
      // traces.
      if (!gain) base += groupTraces;
    }
  }
  // Scaling waits until all lines are read, so it is applied once to the final values.
  const double factor = TimeUnitFactor();
  Header.TimeIncrement = static_cast<float>(Header.TimeIncrement * factor);
  Header.StartTime *= factor;
}

void ReadYokogawaHeaders(const std::string& chosenFile, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  TYokogawaReaderState& s = YokogawaReader;
  const std::filesystem::path chosen(chosenFile);
  const std::string headerName = std::filesystem::path(chosen).replace_extension(".HDR").string();
  const std::string dataName = std::filesystem::path(chosen).replace_extension(".WVF").string();
  std::vector<std::string> lines;
  if (!ReadInstrumentTextLines(headerName, lines)) {
    Refuse("error during assigning import file " + headerName, failed);
    return;
  }
  // ReadYokogawaHeader preserves this count, so it is cleared here for the new file.
  s.TracesRead = 0;
  ReadYokogawaHeader(lines);
  // A byte order named in the header overrides the user's setting, and the setting is updated
  // along with the run.
  if (s.EndianGiven) run.SwapBytesFlag = ImportSettings.SwapDataBytes = s.BigEndian;
  run.TraceIncrementMissing = true;
  run.InputFile.Close();
  run.InputFile.Assign(dataName);
  run.ImportFileName = dataName;
  if (!run.InputFile.OpenRead(1)) {
    Refuse("error during assigning import file " + dataName, failed);
    return;
  }
  const std::int64_t size = run.InputFile.SizeBytes();
  // One whole trace must fit behind the offset. The sum is formed in 64 bits, so large counts
  // cannot wrap; counts of -1 from CountValue fail here too.
  if (s.SampleCount < 1 || s.TotalTraceCount < 1 || s.RawOffset < 0 ||
      s.RawOffset + std::int64_t{s.SampleCount} * 2 > size) {
    run.InputFile.Close();
    Refuse("no complete trace in " + dataName, failed);
    return;
  }
  run.SampleCount = s.SampleCount;
  Header.SamplesPerTrace = std::min(s.SampleCount, kMaxSamples);
  s.ExtGain = run.Dialog.ReadFileHeader
                  ? ExternalGain(run.InputFile, std::int64_t{s.TotalTraceCount} * s.SampleCount * 2)
                  : 1.0f;
  // Has to follow ExternalGain, which moves the file position.
  run.InputFile.SeekBytes(s.RawOffset);
}

void RegisterYokogawaImportReader() {
  TImportFormatReader reader;
  // ReadYokogawaHeaders opens the data file itself, since the chosen file may be the header.
  reader.EngineOpensInput = false;
  reader.ReadHeader = ReadYokogawaHeaders;
  reader.ReadTrace = [] {
    platform::TBinaryFile& file = ConversionRun.InputFile;
    if (file.PositionBytes() >= file.SizeBytes()) return TImportTraceResult::End;
    return ReadTrace() ? TImportTraceResult::Read : TImportTraceResult::Truncated;
  };
  reader.AtEnd = [] {
    platform::TBinaryFile& file = ConversionRun.InputFile;
    // The trace count ends the line before the file does when text such as the external gain
    // follows the samples; without it those bytes would be read as a trace.
    return YokogawaReader.TracesRead >= YokogawaReader.TotalTraceCount || !file.IsOpen() ||
           file.PositionBytes() >= file.SizeBytes();
  };
  RegisterImportFormatReader(22, std::move(reader));
}
