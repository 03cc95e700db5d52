/*
 * Reads tables with one position per line and writes them into the trace headers. The table type
 * picks the separators, the number of header lines and the column order; each line becomes a
 * record of trace, coordinates and distance, which is filtered and stored in columns indexed by
 * trace. The header rewrite at the end copies the columns and interpolates between the positioned
 * traces. Tables numbered by marker need the list of marked traces before their first line is
 * read, and a UTM zone goes straight into the shared Header.
 */
#include "geometry/GpsCoordinateTables.h"

#include "datafile/FileHeader.h"
#include "geometry/NmeaSentences.h"
#include "geometry/TraceHeaderImport.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kMaxListedMarkers = 65000;

// Neighbouring separators count as one and empty fields vanish: "12,,5" gives two fields, so an
// empty column shifts the ones after it.
std::vector<std::string> Split(const std::string& line, const std::string& separators) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : line) {
    if (separators.find(c) != std::string::npos) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

// A field that is no number counts as 0; the line is still used.
double Number(const std::vector<std::string>& f, std::size_t k) {
  double v = 0;
  return k < f.size() && ParseGpsNumber(f[k], v) ? v : 0;
}

// A trace or marker number; 0 when the field is no integer.
std::int32_t TraceNumber(const std::vector<std::string>& f, std::size_t k) {
  double v = 0;
  // 12.5 gives 0, as does a missing field. The limit of 2e9 keeps the cast within 32 bits.
  if (k >= f.size() || !ParseGpsNumber(f[k], v) || v != std::trunc(v) || std::fabs(v) > 2e9) return 0;
  return static_cast<std::int32_t>(v);
}

// Type 0: a trailing unit or hemisphere letter is no part of the number.
double RamacNumber(std::string text) {
  // "12.5M" loses its last character and gives 12.5, while a final digit, point or minus sign
  // stays. At most one character is removed.
  if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.back())) && text.back() != '.' &&
      text.back() != '-')
    text.pop_back();
  double v = 0;
  return ParseGpsNumber(text, v) ? v : 0;
}

bool HoldsNumberCharacters(const std::string& text) {
  return text.find_first_of("-.0123456789") != std::string::npos;
}

struct TTableLine {
  std::int32_t Trace = 0;
  double X = 0, Y = 0, Z = 0, Distance = 0;
};

// Latitude, its hemisphere field (when it is one), longitude, hemisphere, altitude.
void ReadRamac(const std::vector<std::string>& f, TTableLine& l) {
  // The latitude starts at field 3, and k steps over a hemisphere letter only when there is one.
  // From there "50.5 N 8.25 W 120M" gives 50.5, -8.25 and 120; "50.5 8.25 120" works as well,
  // because "8.25" holds digits and is left for the longitude.
  std::size_t k = 3;
  auto field = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
  auto coordinate = [&](char negative, double& value) {
    value = RamacNumber(field(k++));
    const std::string h = field(k);
    if (!h.empty() && std::toupper(static_cast<unsigned char>(h[0])) == negative) value = -value;
    if (!HoldsNumberCharacters(h)) ++k;
  };
  l.Trace = TraceNumber(f, 0);
  coordinate('S', l.X);
  coordinate('W', l.Y);
  l.Z = RamacNumber(field(k));
}

struct TTableLayout {
  std::string Separators;
  int HeaderLines;
};

TTableLayout LayoutOf(int type) {
  switch (type) {
  case kTableCsv:
    return {", \t", 1};
  case kTableMMaster:
  case kTableDb:
    // In a Db table the comma is a decimal sign, so only the space may separate fields.
    return {type == kTableDb ? " " : ", \t", 2};
  case kTableNwi:
    return {" \t", 0};
  case kTableGeox:
    return {", \t", 3};
  case kTableGec:
    return {", \t", 14};
  default:
    return {", \t", 0};
  }
}

void UserMarkerOffsets(double& x, double& y, double& z) {
  x = y = z = 0;
  std::vector<std::string> lines;
  const std::string file =
      platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), "UserMarkers.Dat");
  // The offsets stand on the third line. Without the file or that line they stay 0 and the
  // coordinates are used as read.
  if (!platform::ReadTextLines(file, lines) || lines.size() < 3) return;
  const std::vector<std::string> f = Split(lines[2], ",");
  x = Number(f, 0), y = Number(f, 1), z = Number(f, 2);
}

class TTableReader {
public:
  TTableReader(int type, bool plain) : type_(type), plain_(plain) {
    if (type_ == kTableGeox) UserMarkerOffsets(ox_, oy_, oz_);
  }
  void ListMarkers(const std::string& dataFile) {
    std::vector<TTraceHeaderRecord> headers;
    ReadAllTraceHeaders(dataFile, headers);
    // Entry n - 1 ends up holding the trace of the n-th marker, which is what Read relies on to
    // turn marker numbers into traces.
    for (std::size_t k = 0; k < headers.size() && markers_.size() < kMaxListedMarkers; ++k)
      if (headers[k].Marker != 0) markers_.push_back(static_cast<std::int32_t>(k + 1));
  }
  void Zone(const std::string& sixthLine) {
    const std::vector<std::string> f = Split(sixthLine, ", \t");
    if (f.empty()) return;
    // "9" gives "utm09n" and "32" gives "utm32n".
    Header.UtmZone = (f[0].size() == 1 ? "utm0" : "utm") + f[0] + "n";
  }
  TTableLine Read(const std::string& text) const {
    std::string line = text;
    // Has to come before the fields are parsed, so that "1,25" is read as 1.25.
    if (type_ == kTableDb) std::replace(line.begin(), line.end(), ',', '.');
    const std::vector<std::string> f = Split(line, LayoutOf(type_).Separators);
    TTableLine l;
    switch (type_) {
    case kTableRamac:
      ReadRamac(f, l);
      break;
    case kTableCsv:
      l = {TraceNumber(f, 3), Number(f, 0), Number(f, 1), Number(f, 2), 0};
      if (!plain_) DegreesMinutesToDegrees(l.X), DegreesMinutesToDegrees(l.Y);
      break;
    case kTableMMaster: {
      l = {TraceNumber(f, 0), Number(f, 1), Number(f, 2), 0, Number(f, 5)};
      // With markers at traces 40, 95 and 160, marker number 2 becomes trace 95.
      if (l.Trace >= 1 && static_cast<std::size_t>(l.Trace) <= markers_.size())
        l.Trace = markers_[static_cast<std::size_t>(l.Trace - 1)];
      break;
    }
    case kTableNwi: {
      // The pair may be broken up by blanks, so the fields from the fifth on are joined and split
      // again at the angle brackets. "5230.5<1315.2>" gives y first and x second, hence the
      // exchanged indices. Both are converted to degrees whatever plain_ says.
      std::string rest;
      for (std::size_t k = 4; k < f.size(); ++k)
        rest += f[k] + " ";
      const std::vector<std::string> pair = Split(rest, "<> \t");
      l = {TraceNumber(f, 0), Number(pair, 1), Number(pair, 0), 0, 0};
      DegreesMinutesToDegrees(l.X), DegreesMinutesToDegrees(l.Y);
      break;
    }
    case kTableGeox:
      l = {TraceNumber(f, 0), Number(f, 1) + ox_, Number(f, 2) + oy_, Number(f, 3) + oz_, 0};
      break;
    case kTableGec:
      l = {TraceNumber(f, 0), Number(f, 3), Number(f, 4), Number(f, 5), 0};
      break;
    case kTableDb:
      // Kilometres and centimetres both become metres: a distance of 1.25 turns into 1250 and an x
      // of 250 into 2.5.
      l = {TraceNumber(f, 1), Number(f, 2) * 0.01, Number(f, 3) * 0.01, Number(f, 4), Number(f, 0) * 1000};
      break;
    default:
      l = {TraceNumber(f, 0), Number(f, 1), Number(f, 2), Number(f, 3), 0};
      break;
    }
    return l;
  }

private:
  int type_;
  bool plain_;
  double ox_ = 0, oy_ = 0, oz_ = 0;
  std::vector<std::int32_t> markers_;
};

} // namespace

void DegreesMinutesToDegrees(double& value) {
  // 5230.5 gives d = 52 and 52 + 30.5 / 60 = 52.5083. Rounding first keeps a value just below a
  // full degree right: 5299.9999 still gives d = 53, where plain truncation would give 52 plus
  // almost 100 minutes. Truncation goes towards zero, so negative values mirror positive ones.
  const double d = std::trunc(std::nearbyint(value) / 100);
  value = d + (value - 100 * d) / 60;
}

void ImportGpsCoordinateTable(bool& failed, const std::string& dataFile, const std::string& tableFile,
                              std::int32_t traceDelay, int latitudeAxis, int type, bool noDegreeConversion) {
  LoadProfileParameters(dataFile);
  TTableReader reader(type, noDegreeConversion);
  failed = true;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(tableFile, lines)) {
    platform::ShowError("error during opening GPS ASCII-file " + tableFile);
    return;
  }
  const auto headerLines = static_cast<std::size_t>(LayoutOf(type).HeaderLines);
  // The sixth line is among the header lines the loop skips, so the zone has to be taken from it
  // here.
  if (type == kTableGec && lines.size() >= 6) reader.Zone(lines[5]);
  if (type == kTableMMaster) reader.ListMarkers(dataFile);
  TTraceColumns c(Header.TraceCount);
  double px = 0, py = 0, pz = 0;
  std::int32_t count = 0;
  for (std::size_t k = headerLines; k < lines.size(); ++k) {
    ++count;
    if (lines[k].find_first_not_of(" \t\r") == std::string::npos) continue;
    TTableLine l = reader.Read(lines[k]);
    if (latitudeAxis == 1) std::swap(l.X, l.Y);
    std::int32_t t = l.Trace - traceDelay;
    // From the second line on, a line that repeats the position before it, or has x and y both 0,
    // is not stored and its trace is left to the interpolation. The comparison comes after the
    // axis exchange, as px and py are kept in exchanged form too, and they are updated even for
    // skipped lines, so a long standstill keeps its first line only.
    if (count > 1 && ((l.X == px && l.Y == py && l.Z == pz) || (l.X == 0 && l.Y == 0))) t = 0;
    if (t >= 1 && t <= Header.TraceCount) {
      const auto i = static_cast<std::size_t>(t - 1);
      c.Distance[i] = l.Distance;
      c.ShotX[i] = c.ReceiverX[i] = l.X;
      c.ShotY[i] = c.ReceiverY[i] = l.Y;
      // MMaster lines carry no height, so z is not stored for them, and Read is not set either.
      if (type != kTableMMaster) {
        c.ShotZ[i] = c.ReceiverZ[i] = l.Z;
        c.Read[i] = 1;
      }
    }
    px = l.X, py = l.Y, pz = l.Z;
  }
  TTraceHeaderRewrite r;
  // The callback refers to the local columns c, which must outlive the rewrite below.
  r.Change = [&c](std::int32_t i, TTraceHeaderRecord& h) { c.WriteInto(i, h, true); };
  r.InterpolateMarked = true;
  // The zone of a GEC table belongs to the profile's header.
  r.WithParameterFile = type == kTableGec;
  failed = !RewriteTraceHeaders(dataFile, r);
}
