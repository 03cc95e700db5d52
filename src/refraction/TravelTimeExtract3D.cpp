/*
 * Reads a 3D travel-time table into records and selects from them the picks of one survey line.
 * Reading fills the rows that the selection then filters; for a line along y the selection also
 * exchanges x and y, so that its picks run along x in either case.
 */
#include "refraction/TravelTimeExtract3D.h"

#include "base/NumericRoutines.h"
#include "platform/Paths.h"
#include "refraction/TravelTimeGeometry.h"

#include <cmath>
#include <fstream>
#include <sstream>

bool Read3DTravelTimeFile(const std::string& file, std::vector<T3DTravelTime>& rows, std::string& error) {
  rows.clear();
  std::ifstream f(platform::ResolveExisting(file), std::ios::binary);
  if (!f) {
    error = "error during opening 3D-pick file " + file;
    return false;
  }
  // Kept across lines, so a record may be spread over several short lines. The second value, the
  // code, must be a whole number.
  std::vector<double> values;
  for (std::string line; std::getline(f, line);) {
    std::istringstream tokens(line);
    for (std::string token; values.size() < 8 && tokens >> token;) {
      double v = 0;
      if (!ParseTableNumber(token, v) || (values.size() == 1 && v != std::trunc(v))) {
        error = "'" + token + "' is not a valid " +
                std::string(values.size() == 1 ? "integer" : "floating point") + " value";
        rows.clear();
        return false;
      }
      values.push_back(v);
    }
    // The rest of a line after the eighth number is skipped.
    if (values.size() < 8) continue;
    T3DTravelTime r;
    r.Time = values[0];
    r.Code = static_cast<std::int32_t>(values[1]);
    r.ShotX = values[2], r.ShotY = values[3], r.ShotZ = values[4];
    r.RecX = values[5], r.RecY = values[6], r.RecZ = values[7];
    rows.push_back(r);
    values.clear();
  }
  // A record left incomplete at the end of the file is dropped without an error.
  return true;
}

std::vector<TPickRecord> Select3DTravelTimes(const std::vector<T3DTravelTime>& rows, bool yDirection,
                                             float lateral, float deviation) {
  std::vector<TPickRecord> picks;
  for (const T3DTravelTime& r : rows) {
    const double shotAcross = yDirection ? r.ShotX : r.ShotY, recAcross = yDirection ? r.RecX : r.RecY;
    // With lateral 100 and deviation 5, shots at 100 to 105 pass, while 98 fails by its sign.
    const double offset = shotAcross - lateral;
    if (std::fabs(offset) > std::fabs(deviation) || SignOf(static_cast<float>(offset)) != SignOf(deviation) ||
        std::fabs(recAcross - lateral) > 1e-10)
      continue;
    TPickRecord p{};
    p.ShotX = yDirection ? r.ShotY : r.ShotX;
    p.ShotY = yDirection ? r.ShotX : r.ShotY;
    p.ShotZ = r.ShotZ;
    p.RecX = yDirection ? r.RecY : r.RecX;
    p.RecY = yDirection ? r.RecX : r.RecY;
    p.RecZ = r.RecZ;
    p.Distance = p.RecX;
    p.Time = r.Time;
    p.Code = r.Code;
    // Once the limit is reached each further pick replaces the last one, so the size stays at
    // kMaxPicksPerSet.
    if (static_cast<std::int32_t>(picks.size()) < kMaxPicksPerSet)
      picks.push_back(p);
    else
      picks.back() = p;
  }
  return picks;
}
