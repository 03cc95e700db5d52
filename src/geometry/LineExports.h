// The trace positions of the line map's lines as a KML file of placemarks
// and as a DXF drawing of release 12 (points or lines, with the map's picks
// as circles). Both files are written whole under a scratch name and put in
// place only when every line was read, so a failed export leaves no
// truncated file and an existing one unchanged.
#pragma once
#include "graphics/Canvas.h"

#include <cstdint>
#include <string>

struct TLineExportOptions {
  // KML: every n-th trace, the placemark colour, UTM to degrees by zone.
  std::int32_t KmlNthTrace = 1;
  TColor KmlColor = 0xFF0000; // blue
  bool KmlLatitudeIsY = false;
  bool KmlUtmToDegree = false;
  std::string KmlZone = "zone";
  // DXF: "line" output instead of points, degrees to UTM, a colour per line,
  // the circle radius of the picks.
  bool DxfLines = false;
  bool DxfUtmConversion = false;
  bool DxfLatitudeIsY = false;
  bool DxfDifferentColors = false;
  std::string DxfRadius = "1";
};

inline TLineExportOptions LineExportOptions;

// The lines of the line map (LineMap.InputLines 1..MapLineCount) into the
// named file. False when nothing was put in place (the message was shown).
bool WriteKmlForAllChosenLines(const std::string& outputFile);
bool WriteDxfForAllChosenLines(const std::string& outputFile, bool withPicks);

// The coordinate rule of the DXF export; false when a position could not
// be converted (outputs unchanged).
bool ConvertDxfCoordinates(double x, double y, double& outX, double& outY);

// "&", "<", ">", quotes as XML entities.
std::string XmlEscaped(const std::string& text);
