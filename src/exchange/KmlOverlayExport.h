// The KML export of a profile or slice for a virtual globe: one picture laid
// over the latitude/longitude box of the data, or one coloured icon per
// sample. Names taken from files are escaped for XML; the file is put in
// place only when complete.
#pragma once
#include <string>

struct TKmlOverlayOptions {
  // "creation type": the picture over a box, or one icon per sample.
  bool SingleIcons = false;
  // "latitude": the x-coordinate (or else the y-coordinate) holds the northing.
  bool LatitudeIsX = true;
  bool UseTraceHeaderCoordinates = false;
  // Positions in UTM of Zone ("utm32n"), converted to degrees.
  bool UtmToDegree = false;
  std::string Zone = "utm32n";
  int IconSize = 20;
  bool IgnoreZeroValues = false;
  // The shaded-circle picture of the icons.
  std::string IconAddress = "http://maps.google.com/mapfiles/kml/shapes/shaded_dot.png";
};

// The box of the overlay after the swaps (north >= south, east >= west).
struct TKmlBox {
  double North = 0, South = 0, East = 0, West = 0;
};
// The box of the profile whose header is in the header globals (trace
// headers are read from dataFile when the options say so).
bool KmlBoxOf(const std::string& dataFile, const TKmlOverlayOptions& options, TKmlBox& box);
// "FF" + blue, green, red in upper-case hexadecimal.
std::string KmlColor(int red, int green, int blue);

// Writes output from dataFile (its header in the header globals) and the
// picture imageFile. Errors are shown and give false.
bool ExportKmlOverlay(const std::string& dataFile, const std::string& imageFile, const std::string& output,
                      const TKmlOverlayOptions& options);
