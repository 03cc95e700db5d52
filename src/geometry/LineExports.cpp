/*
 * Exports the receiver positions of all map lines as KML placemarks or as DXF points or lines, the
 * latter with optional circles for picks. Each writer builds its whole text in memory while
 * ForEachMapTrace reads the data files and calls back for each trace; CommitExport then writes the
 * text, but only if every data file could be opened. Lines and picks come from LineMap, the
 * choices from LineExportOptions. The walk replaces the global Header and TraceIo, and only Header
 * is restored.
 */
#include "geometry/LineExports.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/TraceRecord.h"
#include "geometry/GeoConversions.h"
#include "geometry/LineMap.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char* const kCrLf = "\r\n";

// The width is a minimum: shorter numbers are filled with spaces on the left, longer ones are not
// cut.
std::string Fixed(double value, int width, int decimals) {
  char text[128];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// Only the lowest byte counts, so callers can pass a shifted colour without masking it.
std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
  return text;
}

// Calls visit(line number, trace number, receiver x, receiver y) for every
// trace of every map line; false (with the message shown) when a data file
// cannot be opened. The header globals are as before afterwards.
bool ForEachMapTrace(const std::function<void(std::int32_t, std::int32_t, double, double)>& visit) {
  // Each ReadMapLineHeader call loads another line's header into the global, so visit must not
  // expect the caller's own header there.
  const THeaderGlobals saved = Header;
  bool complete = true;
  const auto& m = LineMap;
  for (std::int32_t n = 1; n <= m.MapLineCount && complete; ++n) {
    std::string dataFile;
    ReadMapLineHeader(m.InputLines[static_cast<std::size_t>(n - 1)], dataFile);
    platform::TBinaryFile file(dataFile);
    if (!file.OpenRead(TraceRecordLength())) {
      platform::ShowError("error during assigning datafile " + dataFile);
      complete = false;
      break;
    }
    // Taken from the header just read, and limited to 0 to kMaxSamples for the shared sample
    // buffer.
    const int samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
    for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
      // A file that ends early ends only its own line; the walk goes on with the next one and
      // still counts as complete.
      if (TraceIo.TraceReadShort) break;
      const auto& h = TraceIo.TraceHeader();
      visit(n, k, h.ReceiverX, h.ReceiverY);
    }
    file.Close();
  }
  Header = saved;
  return complete;
}

// Puts the finished text in place, or says why not.
bool CommitExport(const std::string& outputFile, const std::string& text, bool complete) {
  // Nothing is written for an incomplete export, so an earlier output file stays as it is.
  if (!complete) {
    platform::ShowError("the export has stopped - " + outputFile + " has not been written");
    return false;
  }
  if (!platform::WriteFileSafely(outputFile, text)) {
    platform::ShowError("error during opening outputfile " + outputFile);
    return false;
  }
  return true;
}

std::string DocumentName(const std::string& outputFile) { return ExtractFileNameUpper(outputFile); }

// Zone number from characters 4 and 5 of "utm32n", southern with a last "s".
bool KmlDegrees(double latitudeField, double longitudeField, double& lat, double& lon) {
  const auto& o = LineExportOptions;
  if (!o.KmlUtmToDegree) {
    lat = latitudeField, lon = longitudeField;
    return true;
  }
  // In this case the longitude field holds the easting and the latitude field the northing.
  UtmToLatLon(o.KmlZone, longitudeField, latitudeField, lat, lon);
  return true;
}

// A DXF group takes two lines, the code in three columns and then its value: code 8 with value 3
// gives "  8" and "3".
void AppendDxfCode(std::string& out, int code, const std::string& value) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", code);
  out += text;
  out += kCrLf;
  out += value;
  out += kCrLf;
}

std::string DxfReal(double value) { return Fixed(value, Settings.PickPlaces, Settings.PickDecimalPlaces); }

// Circles of the shown picks, by code in order of first occurrence.
void AppendPickCircles(std::string& out, std::int32_t& failures) {
  const auto& m = LineMap;
  const std::int32_t count = UsablePickCount(m.MapPicks, m.MapPickCount);
  if (count <= 0) return;
  double radius = 0;
  TextToDouble(LineExportOptions.DxfRadius, radius);
  // The codes are collected first so that the circles come out grouped: picks with codes 5, 2, 5
  // are written in the order 1, 3, 2.
  std::vector<std::int32_t> codes;
  for (std::int32_t i = 1; i <= count; ++i)
    if (std::find(codes.begin(), codes.end(), PickAt(m.MapPicks, i).Code) == codes.end())
      codes.push_back(PickAt(m.MapPicks, i).Code);
  for (std::int32_t code : codes)
    for (std::int32_t i = 1; i <= count; ++i) {
      const TPickRecord& p = PickAt(m.MapPicks, i);
      if (p.Code != code) continue;
      double x = 0, y = 0;
      if (!ConvertDxfCoordinates(p.RecX, p.RecY, x, y)) {
        ++failures;
        continue;
      }
      AppendDxfCode(out, 0, "CIRCLE");
      // The pick code serves both as layer (group 8) and as colour number (group 62). Groups 10,
      // 20 and 30 are the centre, 40 the radius.
      AppendDxfCode(out, 8, std::to_string(code));
      AppendDxfCode(out, 62, std::to_string(code));
      AppendDxfCode(out, 10, DxfReal(x));
      AppendDxfCode(out, 20, DxfReal(y));
      AppendDxfCode(out, 30, DxfReal(0));
      AppendDxfCode(out, 40, DxfReal(radius));
    }
}

// The limits themselves are valid: longitude 180 and latitude -90 pass.
bool OutOfGeographicRange(double lat, double lon) { return lon < -180 || lon > 180 || lat < -90 || lat > 90; }

} // namespace

// Goes through the input once, so the ampersand of an inserted entity is not escaped again. Other
// bytes pass unchanged, which leaves the encoding as it was.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&apos;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

bool WriteKmlForAllChosenLines(const std::string& outputFile) {
  const auto& o = LineExportOptions;
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + kCrLf; };
  line("<?xml version=\"1.0\" standalone=\"yes\"?>");
  line(
      "<kml creator=\"korvexw - tallquist geophysical research\" xmlns=\"http://earth.google.com/kml/2.0\">");
  line("<Document>");
  line("<name>" + XmlEscaped(DocumentName(outputFile)) + "</name>");
  line("<Folder>");
  // KML orders a colour as opacity, blue, green, red. The value 0x0000FF thus becomes FF0000FF, an
  // opaque red.
  const std::string colour = "FF" + Hex2(o.KmlColor >> 16) + Hex2(o.KmlColor >> 8) + Hex2(o.KmlColor);
  // At least 1, because the remainder by 0 is undefined.
  const std::int32_t every = std::max(1, o.KmlNthTrace);
  const bool complete = ForEachMapTrace([&](std::int32_t, std::int32_t k, double x, double y) {
    // Trace numbers start again at 1 on each line: with 10, traces 10, 20 and so on are kept, and
    // a line of 9 traces gives no placemark.
    if (k % every != 0) return;
    double lat = 0, lon = 0;
    KmlDegrees(o.KmlLatitudeIsY ? y : x, o.KmlLatitudeIsY ? x : y, lat, lon);
    for (const char* text : {"<Placemark>", "<Style>", "<IconStyle>", "<Icon>"})
      line(text);
    line("<href>http://maps.google.com/mapfiles/kml/pal2/icon26.png</href>");
    line("</Icon>");
    line("<color>" + colour + "</color>");
    line("<colorMode>normal</colorMode>");
    line("<scale>0.2</scale>");
    for (const char* text :
         {"</IconStyle>", "<LabelStyle>", "<color>FFFFFFFF</color>", "</LabelStyle>", "</Style>", "<Point>"})
      line(text);
    // KML expects the longitude before the latitude.
    line("<coordinates>" + Fixed(lon, 15, 10) + "," + Fixed(lat, 15, 10) + "</coordinates>");
    line("</Point>");
    line("</Placemark>");
  });
  line("</Folder>");
  line("</Document>");
  line("</kml>");
  return CommitExport(outputFile, out, complete);
}

// After a conversion outX is the easting and outY the northing, whichever input held the latitude.
// On false both outputs are left untouched, and the caller counts the failure.
bool ConvertDxfCoordinates(double x, double y, double& outX, double& outY) {
  const auto& o = LineExportOptions;
  if (!o.DxfUtmConversion) {
    outX = x, outY = y;
    return true;
  }
  const double lat = o.DxfLatitudeIsY ? y : x, lon = o.DxfLatitudeIsY ? x : y;
  // Checked here so that a track with many bad points gives one message for
  // the export instead of one per point.
  if (OutOfGeographicRange(lat, lon)) return false;
  std::string zone;
  bool failed = false;
  double easting = 0, northing = 0;
  LatLonToUtm(lat, lon, easting, northing, zone, failed);
  if (failed) return false;
  outX = easting, outY = northing;
  return true;
}

// Writes a header with the map extent, an empty table section and the entities. Points that cannot
// be converted are counted across corners, traces and picks, so that one message at the end covers
// them all.
bool WriteDxfForAllChosenLines(const std::string& outputFile, bool withPicks) {
  const auto& m = LineMap;
  const auto& o = LineExportOptions;
  std::int32_t failures = 0;
  std::string out;
  AppendDxfCode(out, 0, "SECTION");
  AppendDxfCode(out, 2, "HEADER");
  AppendDxfCode(out, 9, "$ACADVER");
  // The version mark of the AutoCAD R12 format.
  AppendDxfCode(out, 1, "AC1009");
  AppendDxfCode(out, 9, "$TEXTSIZE");
  AppendDxfCode(out, 40, "1.000");
  const auto extent = [&](const char* name, double x, double y) {
    // Preset with the raw corner, which is what gets written when the conversion fails.
    double cx = x, cy = y;
    if (!ConvertDxfCoordinates(x, y, cx, cy)) ++failures;
    AppendDxfCode(out, 9, name);
    AppendDxfCode(out, 10, DxfReal(cx));
    AppendDxfCode(out, 20, DxfReal(cy));
  };
  extent("$EXTMIN", m.MapXMin, m.MapYMin);
  extent("$EXTMAX", m.MapXMax, m.MapYMax);
  AppendDxfCode(out, 0, "ENDSEC");
  AppendDxfCode(out, 0, "SECTION");
  AppendDxfCode(out, 2, "TABLES");
  AppendDxfCode(out, 0, "ENDSEC");
  AppendDxfCode(out, 0, "SECTION");
  AppendDxfCode(out, 2, "ENTITIES");
  // Line numbers start at 1, so 0 makes the first trace count as a new line.
  std::int32_t lastLine = 0;
  bool havePrevious = false;
  double px = 0, py = 0;
  const bool complete = ForEachMapTrace([&](std::int32_t n, std::int32_t, double rx, double ry) {
    // Forgetting the previous point keeps the end of one map line from being joined to the start
    // of the next.
    if (n != lastLine) lastLine = n, havePrevious = false;
    double x = 0, y = 0;
    // A point that cannot be converted is left out; a drawn line starts
    // again at the next good point.
    if (!ConvertDxfCoordinates(rx, ry, x, y)) {
      ++failures;
      havePrevious = false;
      return;
    }
    const std::string layer = std::to_string(n);
    // The line number doubles as the colour number; otherwise everything gets colour 1, which is
    // red.
    const std::string colour = o.DxfDifferentColors ? layer : "1";
    if (!o.DxfLines) {
      AppendDxfCode(out, 0, "POINT");
      AppendDxfCode(out, 8, layer);
      AppendDxfCode(out, 62, colour);
      AppendDxfCode(out, 10, DxfReal(x));
      AppendDxfCode(out, 20, DxfReal(y));
    } else if (havePrevious) {
      AppendDxfCode(out, 0, "LINE");
      AppendDxfCode(out, 8, layer);
      AppendDxfCode(out, 62, colour);
      AppendDxfCode(out, 10, DxfReal(px));
      AppendDxfCode(out, 20, DxfReal(py));
      AppendDxfCode(out, 11, DxfReal(x));
      AppendDxfCode(out, 21, DxfReal(y));
    }
    px = x, py = y, havePrevious = true;
  });
  if (withPicks) AppendPickCircles(out, failures);
  AppendDxfCode(out, 0, "ENDSEC");
  AppendDxfCode(out, 0, "EOF");
  // Left out for an incomplete export, where CommitExport reports the stop instead.
  if (failures > 0 && complete) platform::ShowMessage(kGeographicRangeMessage);
  return CommitExport(outputFile, out, complete);
}
