/*
 * Turns trace headers into lines of text and writes them below the project's ASCII folder.
 * AppendTraceHeaderLines reads a data file trace by trace and formats the selected ones with
 * DstLine or FreeLine; since it only appends, a caller can gather several files before one
 * WriteAsciiOutput. Free lines follow the column choice, in which Checked, Places and ColumnCount
 * must agree; UpdateColumnPlaces restores that after ticks change. The separator and the places
 * are kept between uses in a format file.
 */
#include "geometry/TraceHeaderAsciiExport.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/TraceRecord.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "processing/EditValueFiles.h"

#include <charconv>
#include <cmath>

namespace {

std::string Padded(std::string text, int width) {
  // Pads on the left only; a text wider than the column is kept whole and pushes the rest of the
  // line to the right.
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

// Fixed-point with "." whatever the decimal separator of the settings.
std::string Fixed(double v, int decimals) {
  // Room for a sign, the 309 integer digits of the largest double, the point and 89 decimals.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

std::string Integer(double v, int width) {
  return Padded(std::to_string(static_cast<long long>(platform::Round32(v))), width);
}

std::string FieldText(int field, std::int32_t i, const TTraceHeaderRecord& h,
                      const std::string& profileName) {
  const int w = Settings.PickPlaces;
  const auto real = [&](double v) { return Padded(Fixed(v, Settings.PickDecimalPlaces), w); };
  // The case numbers index Checked and Places and fix the line order of the format file, so
  // renumbering them would change the meaning of saved formats.
  switch (field) {
  case 0:
    return Padded(std::to_string(i), 6);
  case 1:
    return real(h.Distance);
  case 2:
    return real(h.ShotX);
  case 3:
    return real(h.ShotY);
  case 4:
    return real(h.ShotZ);
  case 5:
    return real(h.ReceiverX);
  case 6:
    return real(h.ReceiverY);
  case 7:
    return real(h.ReceiverZ);
  case 8:
    return real(h.CmpX);
  case 9:
    return real(h.CmpY);
  case 10:
    return Integer(h.EnsembleNumber, w);
  case 11:
    return Integer(h.FieldRecordNumber, w);
  case 12:
    return Integer(h.Marker, w);
  case 13:
    return real(h.TimeCollect);
  default:
    // Field 14, the profile name, is the one text field and is not padded.
    return profileName;
  }
}

std::string FormatFilePath() { return Settings.ProgramDataDirectory + "/" + kTraceHeaderAsciiFormatFile; }

std::string NameAfterLastSlash(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

} // namespace

void UpdateColumnPlaces(TTraceHeaderAsciiChoice& c) {
  for (int f = 0; f < kAsciiFieldCount; ++f) {
    if (c.Checked[f] && c.Places[f] == 0) {
      // Several fields ticked since the last call get their columns in field order, not in the
      // order of ticking.
      c.Places[f] = ++c.ColumnCount;
    } else if (!c.Checked[f] && c.Places[f] != 0) {
      // A copy is needed, because the loop below also lowers the place of field f itself. With
      // places 1, 2, 3, unticking the second leaves 1, 0, 2.
      const double p = c.Places[f];
      --c.ColumnCount;
      if (c.ColumnCount > 0)
        for (double& other : c.Places)
          if (other >= p) other -= 1;
      c.Places[f] = 0;
    }
  }
}

void ResetColumnChoice(TTraceHeaderAsciiChoice& c) {
  c.Checked.fill(false);
  c.Places.fill(0);
  c.ColumnCount = 0;
}

std::string DstLine(std::int32_t i, const TTraceHeaderRecord& h) {
  std::string line = std::to_string(i);
  // Both heights come last, unlike the field order of the free columns. Nothing in the line names
  // its columns, so this sequence is the format.
  for (double v : {h.Distance, h.ShotX, h.ShotY, h.ReceiverX, h.ReceiverY, h.ShotZ, h.ReceiverZ})
    line += " " + FormatEditFileReal(v);
  return line;
}

std::string FreeLine(const TTraceHeaderAsciiChoice& c, std::int32_t i, const TTraceHeaderRecord& h,
                     const std::string& profileName) {
  static const char separators[] = {'\t', ' ', ','};
  // An index outside the list falls back to tab, so the array is not read out of bounds.
  const char sep = separators[c.Separator >= 0 && c.Separator <= 2 ? c.Separator : 0];
  std::string line;
  for (std::int32_t k = 1; k <= c.ColumnCount; ++k) {
    // Places are doubles and are rounded to match column k; a place of 0 never matches, which
    // leaves unticked fields out.
    for (int f = 0; f < kAsciiFieldCount; ++f)
      if (platform::Round32(c.Places[f]) == k) line += FieldText(f, i, h, profileName);
    if (k < c.ColumnCount) line += sep;
  }
  return line;
}

void SaveAsciiFormatFile(const TTraceHeaderAsciiChoice& c) {
  std::vector<std::string> lines{std::to_string(c.Separator)};
  for (double p : c.Places)
    lines.push_back(FormatEditFileReal(p));
  platform::WriteTextLines(FormatFilePath(), lines);
}

void LoadAsciiFormatFile(TTraceHeaderAsciiChoice& c) {
  ResetColumnChoice(c);
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(FormatFilePath(), lines)) return;
  const auto number = [&](std::size_t n) {
    // Lines missing from a short file count as 0, which leaves their fields unticked.
    if (n >= lines.size()) return 0.0;
    double v = 0;
    const std::string& s = lines[n];
    const char* b = s.data();
    // std::from_chars does not skip leading blanks itself. On text that is no number it leaves v
    // at 0.
    while (b < s.data() + s.size() && *b == ' ')
      ++b;
    std::from_chars(b, s.data() + s.size(), v);
    // std::from_chars also accepts "inf" and "nan", which must not reach the rounding or the
    // places.
    return std::isfinite(v) ? v : 0.0;
  };
  const std::int32_t separator = platform::Round32(number(0));
  // An index beyond the list takes its last item, a negative one the first.
  c.Separator = separator > 2 ? 2 : (separator < 0 ? 0 : separator);
  for (int f = 0; f < kAsciiFieldCount; ++f) {
    c.Places[f] = number(static_cast<std::size_t>(f) + 1);
    if (c.Places[f] > 0) {
      c.Checked[f] = true;
      ++c.ColumnCount;
    } else {
      c.Places[f] = 0;
    }
  }
  UpdateColumnPlaces(c);
}

bool AppendTraceHeaderLines(const TTraceHeaderAsciiChoice& c, const std::string& dataFile,
                            std::vector<std::string>& lines) {
  const std::string profileName = NameAfterLastSlash(dataFile);
  ReadParameterFileOfDataFile(dataFile);
  platform::TBinaryFile in;
  in.Assign(dataFile);
  if (!in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    platform::ShowError("error during opening inputdatafile " + dataFile);
    return false;
  }
  const std::int32_t n = c.NthTrace < 1 ? 1 : c.NthTrace;
  for (std::int32_t i = 1; i <= Header.TraceCount; ++i) {
    // Skipped traces are read as well, because the file is walked sequentially; with n = 3 the
    // lines are those of traces 3, 6, 9.
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    // A file shorter than its header says still counts as success, with the lines gathered so far.
    if (TraceIo.TraceReadShort) break;
    if (i % n != 0) continue;
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    lines.push_back(c.Dst ? DstLine(i, h) : FreeLine(c, i, h, profileName));
  }
  in.Close();
  in.IOResult();
  return true;
}

bool WriteAsciiOutput(const std::string& name, const std::vector<std::string>& lines) {
  // The path is built before the name is checked because the error message shows it; the checks
  // come first in the condition, so a rejected name is never written.
  const std::string path = Settings.ProjectDirectory + "/ASCII/" + name;
  // The name is the user's, but the file stays inside the ASCII folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name == "." || name == ".." || !platform::WriteTextLines(path, lines)) {
    platform::ShowError("error during opening outputdatafile " + path);
    return false;
  }
  return true;
}

std::string BatchOutputName(const std::string& listName, bool dst) {
  // A copy, because RemoveFileExtension edits its argument in place.
  std::string name = listName;
  RemoveFileExtension(name);
  return name + (dst ? ".dst" : ".txt");
}
