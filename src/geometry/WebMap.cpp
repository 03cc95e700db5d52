/*
 * Turns receiver and pick positions into coloured points and paths for a map, and converts between
 * degrees and the pixels of its picture. Paths, outlines and picks pass through
 * GenerateLatLonCoordinates, which follows Settings and the UTM choice in WebMap. Reading a data
 * file overwrites the globals Header and TraceIo; the two functions that do so put back Header
 * alone. SetWebMapBounds has to run before the pixel conversions, which use the bounds and scales
 * it stores.
 */
#include "geometry/WebMap.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "geometry/GeoConversions.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>

namespace {

TColor Rgb(int r, int g, int b) {
  return static_cast<TColor>(std::clamp(r, 0, 255) | std::clamp(g, 0, 255) << 8 |
                             std::clamp(b, 0, 255) << 16);
}

// Reads the parameter file quietly into the header globals.
bool ReadParameterFileOf(const std::string& dataFile) {
  // Replaces the contents of Header, so a caller has to copy Header first and put the copy back
  // afterwards.
  Header.ShowHeaderReadErrors = false;
  Header.ParameterFileName = WebMapParameterFileOf(dataFile);
  ReadFileHeaderRecord(0, 0, 0);
  Header.ShowHeaderReadErrors = true;
  return !Header.HeaderReadFailed;
}

// The receiver position of trace k (1-based), read directly.
bool ReadReceiverOfTrace(platform::TBinaryFile& file, std::int32_t k, double& x, double& y) {
  // The 64-bit product keeps offsets in large files from overflowing. On false, x and y keep their
  // values.
  if (!file.SeekBytes(static_cast<std::int64_t>(k - 1) * TraceRecordLength())) return false;
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), std::clamp(Header.SamplesPerTrace, 0, kMaxSamples));
  if (TraceIo.TraceReadShort) return false;
  x = TraceIo.TraceHeader().ReceiverX;
  y = TraceIo.TraceHeader().ReceiverY;
  return true;
}

} // namespace

void GenerateLatLonCoordinates(double actX, double actY, double& actLon, double& actLat) {
  if (Settings.LatLongStoreCode == 1)
    actLat = actY, actLon = actX;
  else
    actLat = actX, actLon = actY;
  if (!WebMap.UtmToDegree) return;
  // Copies keep the inputs apart from actLat and actLon, which receive the result.
  const double easting = actLon, northing = actLat;
  UtmToLatLon(WebMap.UtmZone, easting, northing, actLat, actLon);
}

void GenerateLatLonCoordinatesLatitudeInY(double actX, double actY, double& actLon, double& actLat) {
  // The conversion takes the axis order from Settings, so the code is switched for one call and
  // then put back.
  const std::int32_t saved = Settings.LatLongStoreCode;
  Settings.LatLongStoreCode = 1;
  GenerateLatLonCoordinates(actX, actY, actLon, actLat);
  Settings.LatLongStoreCode = saved;
}

std::vector<TLatLon> WebMapOutlineOf(double xMin, double xMax, double yMin, double yMax) {
  const double corners[5][2] = {{xMin, yMin}, {xMax, yMin}, {xMax, yMax}, {xMin, yMax}, {xMin, yMin}};
  std::vector<TLatLon> outline(5);
  for (std::size_t k = 0; k < 5; ++k)
    GenerateLatLonCoordinates(corners[k][0], corners[k][1], outline[k].Longitude, outline[k].Latitude);
  return outline;
}

void SetWebMapBounds(double north, double east, double south, double west, int width, int height) {
  auto& m = WebMap;
  m.WebMapNorthLatitude = north, m.WebMapEastLongitude = east;
  m.WebMapSouthLatitude = south, m.WebMapWestLongitude = west;
  // Row 0 is the north edge: north 52, south 50 and height 400 give -200, which puts latitude 51
  // at row 200. Equal bounds give scale 0 instead of a division by zero.
  m.WebMapLatitudeScale = south != north ? height / (south - north) : 0;
  m.WebMapLongitudeScale = east != west ? width / (east - west) : 0;
}

void WebMapPixelOf(double latitude, double longitude, int& x, int& y) {
  x = platform::Round32((longitude - WebMap.WebMapWestLongitude) * WebMap.WebMapLongitudeScale);
  y = platform::Round32((latitude - WebMap.WebMapNorthLatitude) * WebMap.WebMapLatitudeScale);
}

void WebMapPositionOfPixel(int x, int y, double& latitude, double& longitude) {
  longitude = WebMap.WebMapLongitudeScale != 0 ? x / WebMap.WebMapLongitudeScale + WebMap.WebMapWestLongitude
                                               : WebMap.WebMapWestLongitude;
  latitude = WebMap.WebMapLatitudeScale != 0 ? y / WebMap.WebMapLatitudeScale + WebMap.WebMapNorthLatitude
                                             : WebMap.WebMapNorthLatitude;
}

std::int32_t WebMapTraceStep(std::int32_t traceCount, bool bitmap) {
  // 12000 traces give 13 on the live map and 3 on the bitmap. The added 1 keeps the step positive,
  // without which the path loop would not advance.
  return std::max(traceCount, 0) / (bitmap ? 5000 : 1000) + 1;
}

std::string WebMapParameterFileOf(const std::string& dataFile) {
  // "LINE.DAT" becomes "LINE.PAR" and "LINE.01T" becomes "LINE.01R"; an empty name stays empty.
  if (dataFile.size() >= 3 && std::toupper(static_cast<unsigned char>(dataFile[dataFile.size() - 3])) == 'D')
    return dataFile.substr(0, dataFile.size() - 3) + "PAR";
  return dataFile.empty() ? dataFile : dataFile.substr(0, dataFile.size() - 1) + "R";
}

bool ReadWebMapLinePath(const std::string& dataFile, bool bitmap, TWebMapLinePath& path) {
  const THeaderGlobals saved = Header;
  path = TWebMapLinePath{};
  ReadParameterFileOf(dataFile);
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    Header = saved;
    platform::ShowError("error during assigning datafile " + dataFile);
    return false;
  }
  const std::int32_t step = WebMapTraceStep(Header.TraceCount, bitmap);
  // Starting at step, 2500 traces on the live map give traces 3, 6, ... 2499; trace 1 is taken
  // only when step is 1.
  for (std::int32_t k = step; k <= Header.TraceCount; k += step) {
    double x = 0, y = 0;
    // A failed read ends the path but keeps the points so far, and the result is still true.
    if (!ReadReceiverOfTrace(file, k, x, y)) break;
    if (x == 0 && y == 0) path.ZeroCoordinatesFound = true;
    TLatLon p;
    GenerateLatLonCoordinates(x, y, p.Longitude, p.Latitude);
    path.Points.push_back(p);
    path.Traces.push_back(k);
  }
  file.Close();
  Header = saved;
  return true;
}

TColor WebMapPickColor(double time, double minimum, double maximum) {
  const double mid = (minimum + maximum) / 2, half = (maximum - minimum) / 2;
  // Equal times leave no range to divide by.
  if (half <= 0) return Rgb(0, 255, 0);
  if (time > mid) {
    // In a range of 0 to 100, time 80 gives m = 153 and so green 102, blue 153. Times outside the
    // range are limited by the clamping in Rgb.
    const int m = platform::Round32((time - mid) * 255 / half);
    return Rgb(0, 255 - m, m);
  }
  const int n = platform::Round32((mid - time) * 255 / half);
  return Rgb(n, 255 - n, 0);
}

std::int32_t WebMapPickStep(std::int32_t pickCount, std::int32_t maxPicks, bool bitmap) {
  if (bitmap || maxPicks <= 0) return 1;
  // Integer division: 2500 picks with maxPicks 1000 give step 2, so 1250 are drawn.
  return std::max(1, pickCount / maxPicks);
}

TWebMapPicks CollectWebMapPicks(std::int32_t maxPicks, bool bitmap, bool layerColors) {
  TWebMapPicks out;
  const auto& set = PickSets.ActualPicks;
  const std::int32_t count = UsablePickCount(set, PickSets.ActualPickCount);
  if (count <= 0) return out;
  // Starting from the first pick keeps the default 0 out of the range. The loop below covers the
  // skipped picks too, so colours do not depend on the step.
  out.MinimumTime = out.MaximumTime = PickAt(set, 1).Time;
  for (std::int32_t i = 1; i <= count; ++i) {
    out.MinimumTime = std::min(out.MinimumTime, PickAt(set, i).Time);
    out.MaximumTime = std::max(out.MaximumTime, PickAt(set, i).Time);
  }
  const std::int32_t step = WebMapPickStep(count, maxPicks, bitmap);
  for (std::int32_t i = 1; i <= count; i += step) {
    const TPickRecord& p = PickAt(set, i);
    TWebMapPick pick;
    if (layerColors) {
      // Adding 100 brings negative codes into range: -3 gives 97, 205 gives 5, and 200 gives 0 and
      // then 100, the last colour.
      int code = ((p.Code % 100) + 100) % 100;
      if (code == 0) code = 100;
      pick.Color = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(code - 1)];
    } else {
      pick.Color = WebMapPickColor(p.Time, out.MinimumTime, out.MaximumTime);
    }
    GenerateLatLonCoordinates(p.RecX, p.RecY, pick.Position.Longitude, pick.Position.Latitude);
    out.Picks.push_back(pick);
  }
  return out;
}

bool WebMapCenterOfDisplayedLine(double& x, double& y) {
  const std::string& dataFile = Header.DataFileNames[1];
  if (dataFile.empty()) return false;
  const THeaderGlobals saved = Header;
  ReadParameterFileOf(dataFile);
  const std::int32_t traces = Header.TraceCount;
  const double increment = Header.TraceIncrement;
  platform::TBinaryFile file(dataFile);
  const bool opened = traces > 0 && file.OpenRead(TraceRecordLength());
  const auto traceAt = [&](double distance) {
    // A zero increment has no trace range: the first trace stands for all.
    const std::int32_t k =
        increment != 0 ? platform::Round32Plus((distance - ProfileRange.ProfileStart) / increment, 1) : 1;
    // Distances beyond the line fall on its first or last trace. The inner max keeps the upper
    // limit from dropping below 1, which std::clamp requires.
    return std::clamp(k, 1, std::max(traces, 1));
  };
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const bool read = opened &&
                    ReadReceiverOfTrace(file, traceAt(DisplayWindows.WindowDistanceStart[1]), x1, y1) &&
                    ReadReceiverOfTrace(file, traceAt(DisplayWindows.WindowDistanceEnd[1]), x2, y2);
  file.Close();
  Header = saved;
  // On failure x, y and the Shown box in WebMap stay as they were.
  if (!read) return false;
  auto& m = WebMap;
  // Coordinates may fall along the line, so the two ends are sorted. Traces between them are not
  // read, and a bend may reach outside the box.
  m.ShownXStart = std::min(x1, x2), m.ShownXEnd = std::max(x1, x2);
  m.ShownYStart = std::min(y1, y2), m.ShownYEnd = std::max(y1, y2);
  // The centre is in the units of the trace headers, not yet converted to degrees.
  x = (m.ShownXStart + m.ShownXEnd) / 2;
  y = (m.ShownYStart + m.ShownYEnd) / 2;
  return true;
}
