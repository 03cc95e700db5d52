// The KML export of a pick set for map viewers: one placemark per exported
// pick at its receiver position (taken as latitude/longitude, or as UTM and
// converted), coloured from red through green to blue by its time, depth or
// elevation, with the value in its description.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <functional>
#include <string>

struct TKmlOptions {
  // 0: RecX holds the latitude, 1: RecY does.
  std::int32_t LatitudeCoordinate = 0;
  // The receiver positions are UTM of Zone ("utm32n", ...).
  bool UtmToDegree = false;
  std::string Zone;
  std::int32_t IconSize = 5;
  bool MinMaxMedValue = false;
  // 0 times, 1 depths, 2 elevations.
  std::int32_t Depths = 1;
  // Velocity for depths in the display unit; the picks' own with
  // UsePickVelocities.
  float Velocity = 0;
  bool UsePickVelocities = false;
  // Elevations: the picks' receiver z, or the reference level.
  bool UseTraceHeaderElevations = true;
  double ElevationReference = 0;
  // Waypoints: 0 "no", 1 "distancies" (labelled with the distance), 2
  // "traceno's"; every NthKmlPick-th exported pick; style 0 "pushbins", 1
  // "only value" (a white label without its own icon colour).
  std::int32_t Waypoints = 0;
  std::int32_t WaypointsStyle = 0;
  std::int32_t NthKmlPick = 1;
  std::int32_t WaypointDecimals = 0;
  // The pick placemarks are written beside the waypoints.
  bool ViewPicksWithCoordinates = true;
};

// The map projection the export converts UTM with (set by the layer that
// has it); unset, UTM positions cannot be converted.
struct TPickExportHooks {
  std::function<void(const std::string& zone, double easting, double northing, double& lat, double& lon)>
      UtmToLatLon;
  std::function<void(double lat, double lon, double& easting, double& northing)> LatLonToUtm;
};
inline TPickExportHooks PickExportHooks;

// Writes <ProjectDirectory>/ASCII/<name>.kml from picks 1..count (every n-th;
// n < 1 counts as 1). Texts are escaped for XML. error is false only after a
// complete write.
void ExportPicksKml(std::int32_t count, const TotalLineGraphRecord& picks, bool& error,
                    const std::string& name, std::int32_t everyNth, const TKmlOptions& options);

// &, <, > and " as XML entities.
std::string EscapeXml(const std::string& text);
