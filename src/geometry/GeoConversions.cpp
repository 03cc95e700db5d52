/*
 * Converts positions between latitude/longitude and grids by series computed here, by PROJ with an
 * init file, or by PROJ with EPSG codes. On the init file route WriteProjectionInitFile comes
 * first; the id it returns goes with the same folder and file name into ProjLatLonToGrid or
 * ProjGridToLatLon. Opened projections sit in one static map without a lock, which
 * ReleaseProjections empties. LatLonToUtm and LatLonToSwissPlus only ever raise failed, so the
 * caller must clear it first, while UtmToLatLon just leaves its outputs alone on a bad zone.
 */
#include "geometry/GeoConversions.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Projection.h"
#include "platform/SafeRewrite.h"

#include <cmath>
#include <map>
#include <memory>

const char* const kGeographicRangeMessage =
    "(lon < -180) or (lon > 180) or (lat < -90) or (lat > 90): No conversion can be done!";
const char* const kProjectionInitFailedMessage = "No conversion can be done! Error by initialization: ";

namespace {

constexpr double kA = 6378137.0;
constexpr double kE2 = 0.00669438; // the rounded value the grids were made with
constexpr double kK0 = 0.9996;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthingSouth = 10000000.0;

double SecondEccentricity2() { return kE2 / (1 - kE2); }

bool OutOfRange(double lat, double lon) { return lon < -180 || lon > 180 || lat < -90 || lat > 90; }

int UtmZoneOf(double lat, double lon) {
  // Six-degree zones count from 180 W: longitude 7 gives 187 / 6 = 31.2, hence zone 32. The
  // latitude bands below then override this, widening zone 32 to 3..12 E and leaving only the odd
  // zones 31 to 37 between 0 and 42 E.
  int zone = static_cast<int>(std::trunc((lon + 180) / 6)) + 1;
  if (lat >= 56 && lat < 64 && lon >= 3 && lon < 12) zone = 32;
  if (lat >= 72 && lat < 84) {
    if (lon >= 0 && lon < 9)
      zone = 31;
    else if (lon >= 9 && lon < 21)
      zone = 33;
    else if (lon >= 21 && lon < 33)
      zone = 35;
    else if (lon >= 33 && lon < 42)
      zone = 37;
  }
  return zone;
}

// Length of the meridian from the equator to phi (radians), as a series in the eccentricity;
// UtmToLatLon inverts it with a series of its own.
double MeridianArc(double phi) {
  const double e4 = kE2 * kE2, e6 = e4 * kE2;
  return kA * ((1 - kE2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
               (3 * kE2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
               (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) - (35 * e6 / 3072) * std::sin(6 * phi));
}

// The projections of a run, by init file and entry (or EPSG pair).
std::map<std::string, std::unique_ptr<platform::TProjection>>& Kept() {
  static std::map<std::string, std::unique_ptr<platform::TProjection>> kept;
  return kept;
}

platform::TProjection* InitProjection(const std::string& folder, const std::string& fileName,
                                      const std::string& id, bool& failed) {
  const std::string key = folder + "\n" + fileName + "\n" + id;
  // The lookup creates an empty slot, which is why a failed open erases it again, after its error
  // text has been shown.
  auto& slot = Kept()[key];
  if (slot && slot->IsOpen()) return slot.get();
  slot = std::make_unique<platform::TProjection>();
  if (slot->Open("+init=" + fileName + ":" + id, folder)) return slot.get();
  platform::ShowMessage(kProjectionInitFailedMessage + slot->ErrorText());
  failed = true;
  Kept().erase(key);
  return nullptr;
}

void Fail(platform::TProjection& p, bool& failed) {
  platform::ShowMessage(kProjectionInitFailedMessage + p.ErrorText());
  failed = true;
}

std::string ZoneEntry(int zone, char h) {
  const std::string n = std::to_string(zone);
  std::string text = "<utm" + n + h + "> # utm Zone " + n + " " + (h == 's' ? "S" : "n") + "\r\n";
  // Southern entries name the zone; northern ones give the central meridian instead: zone 30 gives
  // 183 - 180 = 3 W, zone 32 gives 6 * 1 + 3 = 9 E.
  if (h == 's') return text + "        proj=utm ellps=WGS84 zone=" + n + " south\r\n";
  if (zone <= 30)
    text += "        proj=utm ellps=WGS84 lon_0=" + std::to_string(183 - 6 * zone) + "d0W lat_0=0\r\n";
  else
    text += "        proj=utm ellps=WGS84 lon_0=" + std::to_string(6 * (zone - 31) + 3) + "d0E lat_0=0\r\n";
  return text + "        x_0=500000 y_0=0\r\n";
}

// The polar grid of the hemisphere of lat: PROJ's ups needs "south" for the
// south pole, else a southern point would be projected from the north pole.
std::string UpsEntry(double lat) {
  return std::string("<ups> # Universal Polaric Stereographic Projection: Lat > 84deg or Lat < -80deg\r\n") +
         "        proj=ups ellps=WGS84" + (lat < 0 ? " south" : "") + "\r\n";
}

std::string AutomaticEntry(double lon, double lat, std::string& id) {
  const char h = lat >= 0 ? 'n' : 's';
  // The intervals below exclude their western edge, so -180 would match none of them.
  if (lon == -180) {
    id = std::string("utm1") + h;
    return ZoneEntry(1, h);
  }
  for (int n = 1; n <= 60; ++n) {
    const double west = n <= 30 ? -180.0 + 6 * (n - 1) : 6.0 * (n - 31);
    // A longitude on a zone edge goes to the western zone: 6 gives zone 31 here, but 32 in
    // UtmZoneOf. The special northern zones of UtmZoneOf do not apply here either.
    if (west < lon && lon <= west + 6) {
      id = "utm" + std::to_string(n) + h;
      return ZoneEntry(n, h);
    }
  }
  return {};
}

std::string DistinctEntry(const std::string& zoneText) {
  // The zone number is read from fixed places, so it needs two digits, as in utm05n; without n or
  // s in the sixth place no projection line is written.
  const std::string nn = zoneText.size() >= 5 ? zoneText.substr(3, 2) : "";
  const char h = zoneText.size() >= 6 ? zoneText[5] : ' ';
  std::string text = "<" + zoneText + "> # # utm Zone " + nn + " " + h + "\r\n";
  if (h == 'n' || h == 's')
    text += "        proj=utm ellps=WGS84 zone=" + nn + (h == 's' ? " south" : "") + "\r\n";
  return text;
}

} // namespace

char UtmBandLetter(double lat) {
  // Band X spans 12 degrees and is tested first; that also keeps the index below within the 19
  // letters. Latitude 52 gives 132 / 8 = 16.5, index 16, letter U.
  if (lat >= 72 && lat <= 84) return 'X';
  if (lat < -80 || lat > 84) return 'Z';
  static const char kBands[] = "CDEFGHJKLMNPQRSTUVW";
  const int band = static_cast<int>(std::floor((lat + 80) / 8));
  return kBands[band];
}

void LatLonToUtm(double lat, double lon, double& easting, double& northing, std::string& zone, bool& failed) {
  if (OutOfRange(lat, lon)) {
    platform::ShowMessage(kGeographicRangeMessage);
    failed = true;
    return;
  }
  // Wraps longitude 180 to -180 and so into zone 1; unwrapped it would yield zone 61.
  const double lonN = (lon + 180) - std::trunc((lon + 180) / 360) * 360 - 180;
  const int z = UtmZoneOf(lat, lonN);
  const double lon0 = (z - 1) * 6 - 180 + 3;
  zone = std::to_string(z) + UtmBandLetter(lat);
  const double ep2 = SecondEccentricity2();
  const double phi = lat * kDegToRad;
  const double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
  const double n = kA / std::sqrt(1 - kE2 * s * s);
  const double tt = t * t;
  const double cc = ep2 * c * c;
  // Angle from the central meridian in radians, shrunk by the cosine of the latitude; on the
  // meridian it is 0 and the easting exactly 500000.
  const double a = c * (lonN - lon0) * kDegToRad;
  const double m = MeridianArc(phi);
  const double a2 = a * a, a3 = a2 * a, a4 = a3 * a, a5 = a4 * a, a6 = a5 * a;
  easting = kK0 * n * (a + (1 - tt + cc) * a3 / 6 + (5 - 18 * tt + tt * tt + 72 * cc - 58 * ep2) * a5 / 120) +
            kFalseEasting;
  northing = kK0 * (m + n * t *
                            (a2 / 2 + (5 - tt + 9 * cc + 4 * cc * cc) * a4 / 24 +
                             (61 - 58 * tt + tt * tt + 600 * cc - 330 * ep2) * a6 / 720));
  // Keeps southern northings positive; the equator itself counts as north.
  if (lat < 0) northing += kFalseNorthingSouth;
}

void UtmToLatLon(const std::string& zoneText, double easting, double northing, double& lat, double& lon) {
  if (zoneText.size() < 5) return;
  const std::string digits = zoneText.substr(3, 2);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return;
  const int zone = std::stoi(digits);
  if (zone < 1 || zone > 60) return;
  const double ep2 = SecondEccentricity2();
  const double r = std::sqrt(1 - kE2);
  const double e1 = (1 - r) / (1 + r);
  const double x = easting - kFalseEasting;
  double y = northing;
  // Only a trailing s means south; utm32 without a letter is taken as north.
  if (zoneText.back() == 's') y -= kFalseNorthingSouth;
  const double lon0 = (zone - 1) * 6 - 180 + 3;
  const double e4 = kE2 * kE2, e6 = e4 * kE2;
  // Undoes MeridianArc in two steps: mu is the latitude on a sphere with the same meridian length,
  // and the sine series turns it into phi1, the latitude at which the central meridian has this
  // northing.
  const double mu = (y / kK0) / (kA * (1 - kE2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
  const double phi1 = mu + (3 * e1 / 2 - 27 * std::pow(e1, 3) / 32) * std::sin(2 * mu) +
                      (21 * e1 * e1 / 16 - 55 * std::pow(e1, 4) / 32) * std::sin(4 * mu) +
                      (151 * std::pow(e1, 3) / 96) * std::sin(6 * mu);
  const double s = std::sin(phi1), c = std::cos(phi1), t = std::tan(phi1);
  const double n1 = kA / std::sqrt(1 - kE2 * s * s);
  const double t1 = t * t;
  const double c1 = ep2 * c * c;
  const double r1 = kA * (1 - kE2) / std::pow(1 - kE2 * s * s, 1.5);
  // Offset from the central meridian relative to the scaled curvature radius; the powers of d
  // below correct phi1 and give the longitude difference.
  const double d = x / (n1 * kK0);
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;
  lat = (phi1 -
         (n1 * t / r1) * (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * d4 / 24 +
                          (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * d6 / 720)) *
        kRadToDeg;
  lon = lon0 + (d - (1 + 2 * t1 + c1) * d3 / 6 +
                (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * d5 / 120) /
                   c * kRadToDeg;
}

void WriteProjectionInitFile(int mode, const std::string& zoneText, const std::string& folder, double lon,
                             double lat, const std::string& fileName, bool inverse, std::string& id,
                             bool& failed) {
  failed = false;
  if (mode == 0 && OutOfRange(lat, lon)) {
    platform::ShowMessage(kGeographicRangeMessage);
    failed = true;
    return;
  }
  std::string entry;
  // Exactly 84 and -80 still count as UTM. With a given zone, an inverse call ignores this flag,
  // so lat cannot replace the chosen zone.
  const bool polar = lat < -80 || lat > 84;
  if (mode == 0 && polar) {
    platform::ShowMessage("lat < -80 or lat > 84. Therefore UPS-transformation is used.");
    entry = UpsEntry(lat);
    id = "ups";
  } else if (mode == 0) {
    entry = AutomaticEntry(lon, lat, id);
  } else if (polar && !inverse) {
    platform::ShowMessage(
        "lat < -80 or lat > 84. Therefore UPS-transformation is used. Choosen UTM-zone is not used!");
    entry = UpsEntry(lat);
    id = "ups";
  } else {
    id = zoneText;
    entry = DistinctEntry(zoneText);
  }
  entry += "        no_defs<>\r\n\r\n";
  // Must come before the new entry is used: both polar grids have the id ups, so a kept northern
  // projection would otherwise serve southern points.
  ReleaseProjections();
  const std::string target = platform::JoinPath(folder, fileName);
  if (!platform::WriteFileSafely(target, entry)) {
    platform::ShowError("error during writing " + target);
    failed = true;
  }
}

void ProjLatLonToGrid(const std::string& folder, double lon, double lat, const std::string& fileName,
                      const std::string& id, double& x, double& y, bool& failed) {
  failed = false;
  if (OutOfRange(lat, lon)) {
    platform::ShowMessage(kGeographicRangeMessage);
    failed = true;
    return;
  }
  platform::TProjection* p = InitProjection(folder, fileName, id, failed);
  if (p && !p->Forward(lon, lat, x, y)) Fail(*p, failed);
}

void ProjGridToLatLon(double x, double y, const std::string& folder, const std::string& fileName,
                      const std::string& id, double& lon, double& lat, bool& failed) {
  failed = false;
  platform::TProjection* p = InitProjection(folder, fileName, id, failed);
  if (p && !p->Inverse(x, y, lon, lat)) Fail(*p, failed);
}

void LatLonToRd(double lat, double lon, double& rdX, double& rdY) {
  // The factor 0.36 turns degrees into units of 10000 arc seconds. At the reference point p and l
  // are 0, which leaves 155000 and 463000.
  const double p = 0.36 * (lat - 52.1551744);
  const double l = 0.36 * (lon - 5.38720621);
  const double p2 = p * p, p3 = p2 * p, l2 = l * l, l3 = l2 * l, l4 = l3 * l;
  rdX = 155000 + 190094.945 * l - 11832.228 * p * l - 114.221 * p2 * l - 32.391 * l3 - 0.705 * p -
        2.340 * p3 * l - 0.608 * p * l3 - 0.008 * l2 + 0.148 * p2 * l3;
  rdY = 463000 + 309056.544 * p + 3638.893 * l2 + 73.077 * p2 - 157.984 * p * l2 + 59.788 * p3 + 0.433 * l -
        6.439 * p2 * l2 - 0.032 * p * l + 0.092 * l4 - 0.054 * p * l4;
}

void LatLonToSwissCH1903(double lat, double lon, double& north, double& east) {
  // Offsets in units of 10000 arc seconds from about 46.9524 N, 7.4396 E. North is handed back
  // before east, the reverse of LatLonToSwissPlus.
  const double p = (lat * 3600 - 169028.66) / 10000;
  const double l = (lon * 3600 - 26782.5) / 10000;
  north =
      200147.07 + 308807.95 * p + 3745.25 * l * l + 76.63 * p * p + 119.79 * p * p * p - 194.56 * l * l * p;
  east = 600072.37 + 211455.93 * l - 10938.51 * l * p - 0.36 * l * p * p - 44.54 * l * l * l;
}

void LatLonToSwissPlus(TSwissFrame frame, double lat, double lon, double& east, double& north, bool& failed) {
  const std::string target = frame == TSwissFrame::LV95 ? "EPSG:2056" : "EPSG:21781";
  auto& slot = Kept()["swiss\n" + target];
  if (!slot || !slot->IsOpen()) {
    slot = std::make_unique<platform::TProjection>();
    if (!slot->OpenBetween("EPSG:4326", target)) {
      Fail(*slot, failed);
      // Drops the unopened projection after its error text was shown, so the next call tries
      // again.
      slot.reset();
      return;
    }
  }
  if (!slot->Forward(lon, lat, east, north)) Fail(*slot, failed);
}

// Destroys the Swiss projections too and invalidates pointers from InitProjection; the next
// conversion opens what it needs anew.
void ReleaseProjections() {
  Kept().clear();
  platform::TProjection::ForgetInitFiles();
}
