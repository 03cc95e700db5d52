// The web map's computations: its window state (mode, line count, map
// bounds and the pixel scales of its bitmap copy), the conversion of trace
// positions to latitude and longitude, the receiver path of a line sampled
// for the live map or the bitmap, the picks coloured by travel time and
// the centre of the part of the primary line the 2D window shows. The
// window is windows/geometry/GPSMapForm; the map layer platform's TileMap.
#pragma once
#include "graphics/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t kWebMapModeLines = 3;
inline constexpr std::int32_t kWebMapModeGeometry = 5;
inline constexpr std::int32_t kWebMapModeTraceHeaderTable = 7;
inline constexpr std::int32_t kWebMapMode3D = 8;
inline constexpr std::int32_t kWebMapModeFixedArray = 9;

inline constexpr const char* kWebMapNoKeyMessage =
    "no API Key - please enter a valid API key within the global settings menu";
inline constexpr const char* kWebMapNoBoundsMessage =
    "Map boundaries could not be defined - please try reset button";

struct TWebMapState {
  std::int32_t WebMapMode = 0;
  std::int32_t WebMapLineCount = 0;
  std::int32_t WebMapActualShot = 0;
  std::int32_t WebMapPolygonCount = 0, WebMapPolylineCount = 0, WebMapMarkerCount = 0;
  double WebMapNorthLatitude = 0, WebMapEastLongitude = 0;
  double WebMapSouthLatitude = 0, WebMapWestLongitude = 0;
  // Pixels per degree of the bitmap copy (the latitude scale is negative).
  double WebMapLatitudeScale = 0, WebMapLongitudeScale = 0;
  bool AskBackgroundForZeroValues = true;
  // "UtmToDegree" with its zone ("utm32n").
  bool UtmToDegree = false;
  std::string UtmZone = "utm32n";
  // The box of the receivers at the ends of the shown part of the primary
  // line, found by the last centring.
  double ShownXStart = 0, ShownXEnd = 0, ShownYStart = 0, ShownYEnd = 0;
  // Some line drawn since the last opening has traces without a position.
  bool ZeroTraceCoordinatesFound = false;
};

inline TWebMapState WebMap;

struct TLatLon {
  double Latitude = 0;
  double Longitude = 0;
};

// A trace position (x, y) as longitude and latitude: with LatLongStoreCode 1
// the latitude is y, otherwise x; with "UtmToDegree" the pair is UTM
// (easting in the longitude place) in WebMap.UtmZone.
void GenerateLatLonCoordinates(double actX, double actY, double& actLon, double& actLat);
// The same with the latitude in y whatever LatLongStoreCode says: the
// corners of an image laid over the map, whose rows run along y.
void GenerateLatLonCoordinatesLatitudeInY(double actX, double actY, double& actLon, double& actLat);
// The closed outline of a box, converted like trace positions: the corners
// (x min, y min), (x max, y min), (x max, y max), (x min, y max) and
// (x min, y min) again.
std::vector<TLatLon> WebMapOutlineOf(double xMin, double xMax, double yMin, double yMax);

// Takes the bounds the map reported and computes the pixel scales of a
// picture of width x height.
void SetWebMapBounds(double north, double east, double south, double west, int width, int height);
void WebMapPixelOf(double latitude, double longitude, int& x, int& y);
void WebMapPositionOfPixel(int x, int y, double& latitude, double& longitude);

// Every q-th trace is drawn: q = traces div 5000 + 1 on the bitmap copy,
// traces div 1000 + 1 on the live map.
std::int32_t WebMapTraceStep(std::int32_t traceCount, bool bitmap);

// The parameter file of a data file: "…D??" gets "PAR", any other name its
// last letter as "R".
std::string WebMapParameterFileOf(const std::string& dataFile);

struct TWebMapLinePath {
  std::vector<TLatLon> Points;
  std::vector<std::int32_t> Traces;
  // A drawn trace lies at receiver x = y = 0: its header holds no position.
  bool ZeroCoordinatesFound = false;
};

// Reads the parameter file of dataFile and the receiver positions of its
// traces q, 2q, ... as latitude and longitude. False, with "error during
// assigning datafile " shown, when the data file cannot be opened. The
// header globals are as before afterwards.
bool ReadWebMapLinePath(const std::string& dataFile, bool bitmap, TWebMapLinePath& path);

// A pick's colour by its time in the range of all picks: red for early,
// green for the middle, blue for late times.
TColor WebMapPickColor(double time, double minimum, double maximum);
// Every k-th pick is drawn: k = picks div maxPicks (at least 1), 1 on the
// bitmap copy.
std::int32_t WebMapPickStep(std::int32_t pickCount, std::int32_t maxPicks, bool bitmap);

struct TWebMapPick {
  TLatLon Position;
  TColor Color = 0;
};
struct TWebMapPicks {
  std::vector<TWebMapPick> Picks;
  double MinimumTime = 0, MaximumTime = 0;
};
// The current picks of the primary line to draw; layerColors takes the
// layer-show colour of (code mod 100, 0 meaning 100) instead of the time.
TWebMapPicks CollectWebMapPicks(std::int32_t maxPicks, bool bitmap, bool layerColors);

// The centre of the displayed part of the primary line (the traces at the
// first and last distance of box 1), its box kept in WebMap.Shown*; false
// when the data file cannot be read. The header's start and end
// coordinates stay the line's own: they place its traces along the line.
bool WebMapCenterOfDisplayedLine(double& x, double& y);
