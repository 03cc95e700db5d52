/*
 * Converts the receiver and shot pair of one trace between geographic and grid coordinates,
 * picking the projection by the operation name. Convert sends the receiver through ConvertPair
 * before the shot, and this order matters: where a zone file is used, it is prepared at the
 * receiver pair of trace 1, and the id_ obtained there serves every later pair. One
 * TGridConversionRun object therefore has to serve the whole run, starting with trace 1. The
 * options come from the global TraceHeaderOptions, into which the UTM paths also write the zone
 * they used.
 */
#include "geometry/GridConversionStep.h"

#include "datafile/FileHeader.h"
#include "geometry/GeoConversions.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"

#include <cstdio>

namespace {

// The international foot, 1 / 0.3048. Only the UTM paths use it: 1000 m are written as 3280.84 ft.
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr const char* kZoneFile = "zone.txt";
constexpr const char* kUtmDegree = "UTM-DEGREE-conversion";

bool LatitudeInY() { return TraceHeaderOptions.UTMLatitudeCoordinate == kLatitudeInY; }
bool InArcSeconds() { return TraceHeaderOptions.UTMConversionDegree == kArcSeconds; }
bool Distinct() { return TraceHeaderOptions.UTMConversionZone == kZoneDistinct; }
bool InFeet() { return Header.DistanceDimension == "FOOT"; }

std::string TwoDigits(int zone) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", zone);
  return text;
}

} // namespace

bool IsGridConversion(const std::string& operation) {
  return operation == "UTM-conversion" || operation == kUtmDegree ||
         operation == "RD-conversion (netherlands)" || operation == "Swiss CH1903" ||
         operation == "Swiss CH1903+_LV95" || operation == "Swiss CH1903+_LV03";
}

bool TGridConversionRun::WritesParameterFile() const {
  return operation_ == "UTM-conversion" || operation_ == kUtmDegree;
}

bool TGridConversionRun::Convert(std::int32_t i, TCoordinatePair& receiver, TCoordinatePair& shot) {
  // When the shot fails, the receiver pair has already been overwritten, so the caller must
  // discard both on false.
  if (!ConvertPair(i, true, receiver) || !ConvertPair(i, false, shot)) return false;
  if (WritesParameterFile()) Header.UtmZone = TraceHeaderOptions.UTMComboBox.substr(0, 20);
  return true;
}

bool TGridConversionRun::PrepareUtmZoneFile(double lat, double lon) {
  const bool inverse = TraceHeaderOptions.TypeEdit == kUtmDegree || operation_ == kUtmDegree;
  bool failed = false;
  WriteProjectionInitFile(Distinct() ? 1 : 0, TraceHeaderOptions.UTMComboBox, Settings.ProgramDataDirectory,
                          lon, lat, kZoneFile, inverse, id_, failed);
  // The id found for the zone replaces the chosen zone name, which Convert then copies to the
  // header.
  if (!failed && !Distinct()) TraceHeaderOptions.UTMComboBox = id_;
  return !failed;
}

bool TGridConversionRun::ToUtm(std::int32_t i, bool receiverPair, double lat, double lon, double& north,
                               double& east) {
  bool failed = false;
  if (!Distinct()) {
    std::string zone;
    LatLonToUtm(lat, lon, east, north, zone, failed);
    if (failed) return false;
    // The shot may fall in another zone, but only the receiver names the zone kept. Zone 32 gives
    // "utm32n" at latitude 51 and "utm32s" at latitude -5.
    if (receiverPair) {
      TraceHeaderOptions.UTMActZone = zone;
      TraceHeaderOptions.UTMComboBox = "utm" + TwoDigits(std::stoi(zone)) + (lat < 0 ? "s" : "n");
    }
  } else {
    if (i == 1 && receiverPair && !PrepareUtmZoneFile(lat, lon)) return false;
    TraceHeaderOptions.UTMActZone.clear();
    ProjLatLonToGrid(Settings.ProgramDataDirectory, lon, lat, kZoneFile, id_, east, north, failed);
    if (failed) return false;
  }
  if (InFeet()) {
    north *= kFeetPerMetre;
    east *= kFeetPerMetre;
  }
  return true;
}

bool TGridConversionRun::FromUtm(std::int32_t i, bool receiverPair, double north, double east, double& lat,
                                 double& lon) {
  // Feet become metres before the zone file is prepared, because that step takes its position from
  // the same values.
  if (InFeet()) {
    north /= kFeetPerMetre;
    east /= kFeetPerMetre;
  }
  if (i == 1 && receiverPair && !PrepareUtmZoneFile(north, east)) return false;
  bool failed = false;
  ProjGridToLatLon(east, north, Settings.ProgramDataDirectory, kZoneFile, id_, lon, lat, failed);
  if (failed) return false;
  if (InArcSeconds()) {
    lat *= 3600;
    lon *= 3600;
  }
  return true;
}

bool TGridConversionRun::ConvertPair(std::int32_t i, bool receiverPair, TCoordinatePair& pair) {
  // For the inverse conversion these two hold northing and easting, and north and east below
  // receive latitude and longitude.
  double lat = LatitudeInY() ? pair.Y : pair.X;
  double lon = LatitudeInY() ? pair.X : pair.Y;
  double north = 0, east = 0;
  bool failed = false;
  if (operation_ == kUtmDegree) {
    if (!FromUtm(i, receiverPair, lat, lon, north, east)) return false;
  } else {
    // Degrees are needed from here on: 187200 arcseconds become 52.
    if (InArcSeconds()) {
      lat /= 3600;
      lon /= 3600;
    }
    if (operation_ == "UTM-conversion") {
      if (!ToUtm(i, receiverPair, lat, lon, north, east)) return false;
    } else if (operation_ == "RD-conversion (netherlands)") {
      LatLonToRd(lat, lon, north, east);
    } else if (operation_ == "Swiss CH1903") {
      LatLonToSwissCH1903(lat, lon, north, east);
    } else {
      // Every name not matched above ends here as LV03, so names have to pass IsGridConversion
      // first.
      const TSwissFrame frame = operation_ == "Swiss CH1903+_LV95" ? TSwissFrame::LV95 : TSwissFrame::LV03;
      LatLonToSwissPlus(frame, lat, lon, east, north, failed);
      if (failed) return false;
    }
  }
  pair.Y = LatitudeInY() ? north : east;
  pair.X = LatitudeInY() ? east : north;
  return true;
}
