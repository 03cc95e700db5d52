// Positions between WGS84 latitude/longitude and projected grids. UTM is
// done two ways: by closed formulas of our own (a single position, the
// automatic zone) and through PROJ with a small init file that we write (a
// chosen zone, the inverse of whole profiles, the polar UPS grid beyond
// 84 N and 80 S). The Dutch RD and Swiss CH1903 grids use their published
// closed approximations; CH1903+ (LV95, LV03) goes through PROJ's EPSG
// definitions. Degrees and metres in doubles throughout.
#pragma once
#include <string>

// "(lon < -180) or ..." of every range check.
extern const char* const kGeographicRangeMessage;
extern const char* const kProjectionInitFailedMessage; // + PROJ's text

// Band letter of the latitude: "X" for 72..84 (84 included), "Z" outside -80..84.
char UtmBandLetter(double lat);

// Zone text "32U"; failed is set on a range error (message shown) and left
// as it was otherwise; outputs are then untouched.
void LatLonToUtm(double lat, double lon, double& easting, double& northing, std::string& zone, bool& failed);
// zone in the parameter-file form "utm32n"; an unusable zone converts nothing.
void UtmToLatLon(const std::string& zone, double easting, double northing, double& lat, double& lon);

// Writes the one-entry init file folder/fileName (mode 0 automatic zone from
// the position, 1 the zone text given) and gives its id ("ups", "utm32n").
void WriteProjectionInitFile(int mode, const std::string& zoneText, const std::string& folder, double lon,
                             double lat, const std::string& fileName, bool inverse, std::string& id,
                             bool& failed);
// Through PROJ with the entry id of folder/fileName. The handle of one
// entry serves every point until the init file is written again.
void ProjLatLonToGrid(const std::string& folder, double lon, double lat, const std::string& fileName,
                      const std::string& id, double& x, double& y, bool& failed);
void ProjGridToLatLon(double x, double y, const std::string& folder, const std::string& fileName,
                      const std::string& id, double& lon, double& lat, bool& failed);

void LatLonToRd(double lat, double lon, double& rdX, double& rdY);
void LatLonToSwissCH1903(double lat, double lon, double& north, double& east);

// CH1903+ through PROJ: LV95 (EPSG:2056) or LV03 (EPSG:21781) east/north.
// failed with the initialisation message and PROJ's text when PROJ cannot
// set the conversion up or convert the point.
enum class TSwissFrame { LV95, LV03 };
void LatLonToSwissPlus(TSwissFrame frame, double lat, double lon, double& east, double& north, bool& failed);

// Forgets the projections kept for a run (the init file is about to change).
void ReleaseProjections();
