/*
 * Builds a KML document as a list of text lines and writes it in one go. ExportPicksKml runs over
 * the picks twice: first for the lowest, highest and mean value, then to place each exported pick
 * and colour it relative to that range. ValueOf serves both passes, while Hex2 and StyleBlock turn
 * the colour parts into a placemark style. A pick can yield a waypoint, a value placemark or both.
 */
#include "interpretation/PickExportsKml.h"

#include "datafile/FileNameRoutines.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickExportsAscii.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kIcon = "http://maps.google.com/mapfiles/kml/pal4/icon57.png";

// Clamped so that the result keeps to two digits: 10 gives 0A, 300 gives FF.
std::string Hex2(std::int32_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X", std::clamp(v, 0, 255));
  return b;
}

struct TKmlValue {
  double Value = 0;
  const char* Label = "value";
};

// The label travels with the value into the description texts. Depth uses half the two-way time:
// time 80 at velocity 0.1 gives 4, and an elevation is the surface level less that depth.
TKmlValue ValueOf(const TPickRecord& p, const TKmlOptions& o, double v) {
  if (o.Depths == 0) return {p.Time, "value"};
  const double depth = p.Time * 0.5 * (o.UsePickVelocities ? static_cast<double>(p.Velocity) : v);
  if (o.Depths == 1) return {depth, "depth"};
  return {(o.UseTraceHeaderElevations ? p.RecZ : o.ElevationReference) - depth, "elevation"};
}

// colour is six hex digits, made opaque by the FF put before them, whereas labelColour is a
// complete element inserted as it stands.
void StyleBlock(std::vector<std::string>& out, const std::string& colour, const std::string& scale,
                const std::string& labelColour) {
  for (const std::string& l :
       {std::string("<Style>"), std::string("<IconStyle>"), std::string("<Icon>"),
        "<href>" + std::string(kIcon) + "</href>", std::string("</Icon>"), "<color>FF" + colour + "</color>",
        std::string("<colorMode>normal</colorMode>"), "<scale>" + scale + "</scale>",
        std::string("</IconStyle>"), std::string("<LabelStyle>"), labelColour, std::string("</LabelStyle>"),
        std::string("</Style>")})
    out.push_back(l);
}

} // namespace

// Works in one pass over the input, so the ampersands it inserts are not escaped a second time.
std::string EscapeXml(const std::string& text) {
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
    default:
      out += c;
    }
  }
  return out;
}

void ExportPicksKml(std::int32_t count, const TotalLineGraphRecord& picks, bool& error,
                    const std::string& name, std::int32_t everyNth, const TKmlOptions& o) {
  error = true;
  const std::int32_t every = std::max(everyNth, 1);
  std::string base = platform::SafeFileNameComponent(name);
  RemoveFileExtension(base);
  if (base.empty()) {
    platform::ShowError("file name not specified");
    return;
  }
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double v = static_cast<double>(o.Velocity) * factor;
  const std::string path =
      platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), base + ".kml");
  const std::int32_t n = UsablePickCount(picks, count);
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  double low = 0, high = 0, sum = 0;
  // The range covers all usable picks, including those the step skips, so a pick keeps its colour
  // whatever everyNth is.
  for (std::int32_t i = 1; i <= n; ++i) {
    const double s = ValueOf(PickAt(picks, i), o, v).Value;
    low = i == 1 ? s : std::min(low, s);
    high = i == 1 ? s : std::max(high, s);
    sum += s;
  }
  const double half = (high - low) / 2, middle = low + half;
  const std::string mean = FixedField(n > 0 ? sum / n : 0.0, w, d);
  const std::string scale = FixedField(o.IconSize * 0.05, 5, 3);
  std::vector<std::string> out = {"<?xml version=\"1.0\" standalone=\"yes\"?>",
                                  "<kml creator=\"korvexw - tallquist geophyiscal research\" "
                                  "xmlns=\"http://earth.google.com/kml/2.0\">",
                                  "<Document>", "<name>" + EscapeXml(base) + ".kml" + "</name>", "<Folder>"};
  for (std::int32_t j = 1; j <= n; ++j) {
    if (j % every != 0) continue;
    const TPickRecord& p = PickAt(picks, j);
    const TKmlValue value = ValueOf(p, o, v);
    double lat = o.LatitudeCoordinate == 0 ? p.RecX : p.RecY;
    double lon = o.LatitudeCoordinate == 0 ? p.RecY : p.RecX;
    // The coordinate chosen as latitude carries the northing here, the other one the easting.
    // Without a hook both are written unconverted.
    if (o.UtmToDegree && PickExportHooks.UtmToLatLon) {
      const double easting = lon, northing = lat;
      PickExportHooks.UtmToLatLon(o.Zone, easting, northing, lat, lon);
    }
    std::int32_t e = 0, g = 255, r = 0;
    // Low values are red, middle ones green, high ones blue. For a range of 10 to 30, half is 10
    // and middle 20: 26 gives blue 153 and green 102, 14 gives red 153 and green 102. If all
    // values are equal, half is 0; the test avoids dividing by it and the picks stay green.
    if (half != 0) {
      if (value.Value > middle) {
        e = platform::Round32((value.Value - middle) * 255 / half);
        g = 255 - e;
      } else {
        r = platform::Round32((middle - value.Value) * 255 / half);
        g = 255 - r;
      }
    }
    const std::string label = value.Label;
    // KML expects longitude before latitude, whichever receiver coordinate holds it.
    const std::string coordinates =
        "<coordinates>" + FixedField(lon, 15, 10) + "," + FixedField(lat, 15, 10) + "</coordinates>";
    // Only multiples of every get this far, so the two steps multiply: every 5 and NthKmlPick 2
    // label picks 10, 20, 30. The product of two 32-bit values can need 64 bits.
    const std::int64_t waypointStep = static_cast<std::int64_t>(std::max(o.NthKmlPick, 1)) * every;
    if (o.Waypoints != 0 && j % waypointStep == 0) {
      const std::string name = o.Waypoints == 1
                                   ? FixedField(p.Distance, w, std::clamp(o.WaypointDecimals, 0, 10))
                                   : std::to_string(p.TraceNo);
      out.push_back("<Placemark>");
      out.push_back("<name>" + name + "</name>");
      // KML orders colour parts as blue, green, red after the opacity, so e comes first and r
      // last.
      if (o.WaypointsStyle == 1)
        StyleBlock(out, Hex2(e) + Hex2(g) + Hex2(r), scale, "<color>FFFFFFFF</color>");
      out.push_back("<Point>");
      out.push_back(coordinates);
      out.push_back("</Point>");
      out.push_back("</Placemark>");
    }
    // With Waypoints 0 the pick placemarks are written even if ViewPicksWithCoordinates is false.
    if (!o.ViewPicksWithCoordinates && o.Waypoints != 0) continue;
    out.push_back("<Placemark>");
    StyleBlock(out, Hex2(e) + Hex2(g) + Hex2(r), scale, "<color>FF000FF6</color>");
    out.push_back("<Point>");
    out.push_back(coordinates);
    out.push_back("</Point>");
    out.push_back("<description><![CDATA[");
    out.push_back("<b>distance: " + FixedField(p.Distance, w, d) + "<br>");
    out.push_back("<b>act " + label + ": " + FixedField(value.Value, w, d) + "<br>");
    if (o.MinMaxMedValue) {
      out.push_back("<b>min " + label + ": " + FixedField(low, w, d) + "<br>");
      out.push_back("<b>max " + label + ": " + FixedField(high, w, d) + "<br>");
      out.push_back("<b>mean " + label + ": " + mean + "<br>");
    }
    out.push_back("]]></description>");
    out.push_back("<styleUrl>#gv_waypoint</styleUrl>");
    out.push_back("</Placemark>");
  }
  for (const char* l : {"</Folder>", "</Document>", "</kml>"})
    out.push_back(l);
  if (!platform::WriteTextLines(path, out)) {
    platform::ShowError("error during opening kml pick file " + path);
    return;
  }
  error = false;
}
