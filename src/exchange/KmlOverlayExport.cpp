/*
 * Builds the whole KML text in memory and hands it to WriteFileSafely in one call, so an error
 * while traces are read leaves the output file alone. ExportKmlOverlay asks KmlBoxOf for the box,
 * then appends either the picture block or one placemark per sample. KmlBoxOf (with trace header
 * coordinates) and the icon pass read the data through EachTrace, which fills the shared TraceIo
 * buffer. Header and ProfileRange must already describe dataFile, because counts, start values and
 * increments come from there.
 */
#include "exchange/KmlOverlayExport.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReport.h"
#include "exchange/SegyExport.h"
#include "geometry/GeoConversions.h"
#include "graphics/Palettes.h"
#include "graphics/TraceDrawing.h"
#include "interpretation/PickExportsKml.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

const std::string kCrLf = "\r\n";

std::string Degrees(double v) { return FixedNumberText(v, 15, 10); }

// Calls use once per trace, numbered from 1, with sample 1 at index 1 of the buffer. The next read
// overwrites that buffer, so use must not keep the pointer. After a read error some calls have
// already been made; callers have to drop what they gathered when this gives false.
bool EachTrace(const std::string& dataFile,
               const std::function<void(int, const TTraceHeaderRecord&, const float*)>& use) {
  platform::TBinaryFile in(dataFile);
  if (!in.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during opening inputfile " + dataFile);
    return false;
  }
  for (int t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) {
      platform::ShowError("error during reading inputfile " + dataFile + " - trace " + std::to_string(t));
      return false;
    }
    const TTraceHeaderRecord h = TraceIo.TraceHeader();
    use(t, h, TraceIo.TraceSamples.data());
  }
  return true;
}

// Counts intervals, not samples: 512 samples of 0.5 starting at 0 end at 255.5.
double LastTime() {
  return Header.StartTime + (Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement);
}

std::string Overlay(const std::string& imageFile, const TKmlBox& b) {
  const char* const lines[] = {"<GroundOverlay>", "<name>GroundOverlay.kml</name>", "<color>7fffffff</color>",
                               "<drawOrder>1</drawOrder>", "<Icon>"};
  std::string text;
  for (const char* l : lines)
    text += std::string(l) + kCrLf;
  // A file name may hold characters such as & that would break the XML.
  text += "<href>" + EscapeXml(imageFile) + "</href>" + kCrLf;
  for (const char* l : {"<refreshMode>onInterval</refreshMode>", "<refreshInterval>86400</refreshInterval>",
                        "<viewBoundScale>1.00</viewBoundScale>", "</Icon>", "<LatLonBox>"})
    text += std::string(l) + kCrLf;
  text += "<north>" + Degrees(b.North) + "</north>" + kCrLf + "<south>" + Degrees(b.South) + "</south>" +
          kCrLf + "<east>" + Degrees(b.East) + "</east>" + kCrLf + "<west>" + Degrees(b.West) + "</west>" +
          kCrLf;
  for (const char* l : {"<rotation>0</rotation>", "</LatLonBox>", "</GroundOverlay>"})
    text += std::string(l) + kCrLf;
  return text;
}

std::string Placemark(double lat, double lon, const std::string& color, const std::string& scale,
                      const std::string& icon) {
  // KML puts the longitude before the latitude, the reverse of the parameter order here.
  return "<Placemark>" + kCrLf + "<Point>" + kCrLf + "<coordinates>" + Degrees(lon) + "," + Degrees(lat) +
         "</coordinates>" + kCrLf + "</Point>" + kCrLf + "<Style>" + kCrLf + "<IconStyle>" + kCrLf +
         "<Icon>" + kCrLf + "<href>" + EscapeXml(icon) + "</href>" + kCrLf + "</Icon>" + kCrLf + "<color>" +
         color + "</color>" + kCrLf + "<colorMode>normal</colorMode>" + kCrLf + "<scale>" + scale +
         "</scale>" + kCrLf + "</IconStyle>" + kCrLf + "<LabelStyle>" + kCrLf + "<color>FFFFFFFF</color>" +
         kCrLf + "</LabelStyle>" + kCrLf + "</Style>" + kCrLf + "</Placemark>" + kCrLf;
}

bool Icons(const std::string& dataFile, const TKmlOverlayOptions& o, std::string& text) {
  // The default IconSize of 20 gives a scale of 1.
  const std::string scale = FixedNumberText(o.IconSize * 0.05, 5, 3);
  return EachTrace(dataFile, [&](int n, const TTraceHeaderRecord& h, const float* s) {
    for (int j = 1; j <= Header.SamplesPerTrace; ++j) {
      // Without header coordinates a sample lies at its profile position and its time:
      // ProfileStart 10 and TraceIncrement 0.5 put trace 3 at 11. With header coordinates p and q
      // do not depend on j, so the samples of a trace share one point.
      const double p = o.UseTraceHeaderCoordinates
                           ? h.ReceiverX
                           : ProfileRange.ProfileStart + (n - 1) * static_cast<double>(Header.TraceIncrement);
      const double q = o.UseTraceHeaderCoordinates
                           ? h.ReceiverY
                           : Header.StartTime + (j - 1) * static_cast<double>(Header.TimeIncrement);
      double lat = o.LatitudeIsX ? p : q, lon = o.LatitudeIsX ? q : p;
      // UtmToLatLon takes the easting first, then the northing. Until this call lon and lat hold
      // those metres; without the option they are written unchanged.
      if (o.UtmToDegree) UtmToLatLon(o.Zone, lon, lat, lat, lon);
      const float v = s[j];
      if (o.IgnoreZeroValues && v == 0) continue;
      std::int32_t i = 0;
      AmplitudeToColorIndex(i, false, v, 0, 0);
      text +=
          Placemark(lat, lon, KmlColor(PaletteRed(i), PaletteGreen(i), PaletteBlue(i)), scale, o.IconAddress);
    }
  });
}

} // namespace

std::string KmlColor(int red, int green, int blue) {
  // KML colours run alpha, blue, green, red: 255, 128, 0 becomes "FF0080FF". The masks keep each
  // part at two digits, so 256 would wrap to 00.
  char text[16];
  std::snprintf(text, sizeof text, "FF%02X%02X%02X", blue & 0xFF, green & 0xFF, red & 0xFF);
  return text;
}

bool KmlBoxOf(const std::string& dataFile, const TKmlOverlayOptions& o, TKmlBox& box) {
  // a and b end as north and south, c and d as east and west. box is assigned only at the end and
  // keeps its old content on failure.
  double a = 0, b = 0, c = 0, d = 0;
  if (o.UseTraceHeaderCoordinates) {
    if (!EachTrace(dataFile, [&](int t, const TTraceHeaderRecord& h, const float*) {
          // The first trace sets the limits; starting from 0 would pull the minimum of coordinates
          // near 500000 down to 0.
          if (t == 1) {
            a = b = h.ReceiverX;
            c = d = h.ReceiverY;
          }
          // The unary plus makes a temporary, so std::max binds its reference to that and not to
          // the field of the record.
          a = std::max(a, +h.ReceiverX);
          b = std::min(b, +h.ReceiverX);
          c = std::max(c, +h.ReceiverY);
          d = std::min(d, +h.ReceiverY);
        }))
      return false;
  } else {
    const double p0 = ProfileRange.ProfileStart;
    const double p1 = p0 + (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement);
    const double t0 = Header.StartTime, t1 = LastTime();
    if (o.LatitudeIsX) {
      a = p0, b = p1, c = t0, d = t1;
    } else {
      a = t0, b = t1, c = p0, d = p1;
    }
  }
  // A negative increment makes the start the larger end. Swapping before the conversion makes (c,
  // a) the north-east and (d, b) the south-west corner.
  if (a < b) std::swap(a, b);
  if (c < d) std::swap(c, d);
  // Only these two corners are converted; the box is spanned between their degrees.
  if (o.UtmToDegree) {
    double lat = 0, lon = 0;
    UtmToLatLon(o.Zone, c, a, lat, lon);
    double lat2 = 0, lon2 = 0;
    UtmToLatLon(o.Zone, d, b, lat2, lon2);
    a = lat, c = lon, b = lat2, d = lon2;
  }
  box = {a, b, c, d};
  return true;
}

bool ExportKmlOverlay(const std::string& dataFile, const std::string& imageFile, const std::string& output,
                      const TKmlOverlayOptions& o) {
  TKmlBox box;
  if (!KmlBoxOf(dataFile, o, box)) return false;
  std::string text = "<?xml version=\"1.0\" standalone=\"yes\"?>" + kCrLf +
                     "<kml creator=\"korvexw - tallquist scientific software\" "
                     "xmlns=\"http://earth.google.com/kml/2.0\">" +
                     kCrLf + "<Document>" + kCrLf + "<name>" + EscapeXml(ExtractFileNameUpper(output)) +
                     "</name>" + kCrLf + "<Folder>" + kCrLf;
  if (o.SingleIcons) {
    if (!Icons(dataFile, o, text)) return false;
  } else {
    text += Overlay(imageFile, box);
  }
  text += "</Folder>" + kCrLf + "</Document>" + kCrLf + "</kml>" + kCrLf;
  if (!platform::WriteFileSafely(output, text)) {
    platform::ShowError("error during opening outputfile " + output);
    return false;
  }
  return true;
}
