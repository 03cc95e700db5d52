/*
 * Fills and checks the tomography record before a start, and gathers figures from the ray file.
 * Both scans go through ForEachRay, which reads the file's lines and hands each one that RayLine
 * can parse to a callback; lines without eight numbers are skipped. The two checks return true on
 * failure, whereas the scans report success. Nothing is kept between calls, so results live only
 * in the caller's records.
 */
#include "modelling/TomographyParameterChecks.h"

#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The eight numbers of a ray line; none for an empty line or one that
// holds fewer (it names no ray).
std::optional<std::array<double, 8>> RayLine(const std::string& line) {
  std::array<double, 8> v{};
  std::size_t at = 0, n = 0;
  while (n < 8) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    long double x = 0;
    // A token that is not a number ends the scan, so text among the first eight columns drops the
    // line, while anything after the eighth is never looked at.
    if (!platform::ParseFloat(line.substr(at, end - at), x)) break;
    v[n++] = static_cast<double>(x);
    at = end;
  }
  if (n < 8) return std::nullopt;
  return v;
}

template <typename F> bool ForEachRay(const std::string& file, F each) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) return false;
  bool any = false;
  for (const std::string& line : lines)
    if (const auto v = RayLine(line)) {
      each(*v);
      any = true;
    }
  return any;
}

} // namespace

bool SetTomographyRasterFromDisplayRange(TTomographyParameterRecord& p, const std::string& startName,
                                         const std::string& finalName, float xMin, float xMax, float zMin,
                                         float zMax, bool threeD, std::int32_t modelWaveCode) {
  bool failed = false;
  const auto fail = [&failed](const char* text) {
    platform::ShowError(text);
    failed = true;
  };
  if (startName.size() > 20) fail("length of filename of the start model must not exceed 20 characters");
  if (finalName.size() > 16) fail("length of filename of the final model must not exceed 16 characters");
  p.XMin = xMin, p.XMax = xMax, p.ZMin = zMin, p.ZMax = zMax;
  // Written as a negated comparison so that a NaN increment is refused too, before it is used as a
  // divisor below.
  if (!(p.SpaceIncrement > 0)) {
    fail("space increment <= 0");
  } else if (p.XMax > p.XMin && p.ZMax > p.ZMin) {
    // An x range of 0 to 10 with increment 0.25 gives 40 intervals. The y range is whatever the
    // record already holds, since the parameters carry only x and z.
    p.IntervalsX = platform::Round32((p.XMax - p.XMin) / p.SpaceIncrement);
    p.IntervalsZ = platform::Round32((p.ZMax - p.ZMin) / p.SpaceIncrement);
    p.IntervalsY = threeD ? platform::Round32((p.YMax - p.YMin) / p.SpaceIncrement) : 0;
    // Reached only with a positive increment and both ranges rising; otherwise the earlier names
    // and wave code stay, although the new ranges are already stored.
    SetTomographyModelNames(p, startName, finalName);
    p.WaveCode = modelWaveCode;
    // A range narrower than half an increment rounds to no interval.
    if (p.IntervalsX < 1 || p.IntervalsZ < 1) fail("error for xz-coordinates");
  } else {
    fail("error for xz-coordinates");
  }
  return failed;
}

bool CheckTomographyStart(const TTomographyParameterRecord& p, bool haveDataFile) {
  bool failed = false;
  const auto fail = [&failed](const char* text) {
    platform::ShowError(text);
    failed = true;
  };
  if (TomographyStartModelName(p).empty()) {
    fail("no original modelname entered");
    return failed;
  }
  if (TomographyFinalModelName(p).empty()) fail("no final modelname entered");
  if (!haveDataFile) fail("no datafile choosen");
  if (!(p.SpaceIncrement > 0)) fail("space increment <= 0");
  return failed;
}

bool ScanTomographyVelocityRange(const std::string& file, bool threeD, bool depthFromY, double offsetX,
                                 std::int32_t waveCode, TTomographyParameterRecord& rec) {
  double vMin = 0, vMax = 0, xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
  bool first = true;
  const bool any = ForEachRay(file, [&](const std::array<double, 8>& v) {
    double sy = v[3], sz = v[4], ry = v[6], rz = v[7];
    if (!threeD) {
      // The depth must be taken from y before y is cleared, else it would be lost.
      if (depthFromY) sz = sy, rz = ry;
      sy = ry = 0;
    }
    const double sx = v[2] - offsetX, rx = v[5] - offsetX;
    const double d = std::sqrt((sx - rx) * (sx - rx) + (sy - ry) * (sy - ry) + (sz - rz) * (sz - rz));
    // A distance of 30 over a time of 10 gives 3, or 3000 from wave code 10 up. A ray without a
    // positive time counts as 0 and so pulls the minimum down to 0.
    double velocity = v[0] > 0 ? d / v[0] : 0.0;
    if (waveCode >= 10) velocity *= 1000;
    // The first ray seeds the ranges, otherwise the initial zeros would count as data; its
    // receiver enters through the min and max below.
    if (first) {
      vMin = vMax = velocity;
      xMin = xMax = sx, yMin = yMax = sy, zMin = zMax = sz;
      first = false;
    }
    vMin = std::min(vMin, velocity), vMax = std::max(vMax, velocity);
    xMin = std::min({xMin, sx, rx}), xMax = std::max({xMax, sx, rx});
    yMin = std::min({yMin, sy, ry}), yMax = std::max({yMax, sy, ry});
    zMin = std::min({zMin, sz, rz}), zMax = std::max({zMax, sz, rz});
  });
  if (!any) return false;
  rec.ShowRayMinVelocity = static_cast<float>(vMin), rec.ShowRayMaxVelocity = static_cast<float>(vMax);
  rec.RayXMin = static_cast<float>(xMin), rec.RayXMax = static_cast<float>(xMax);
  rec.RayYMin = static_cast<float>(yMin), rec.RayYMax = static_cast<float>(yMax);
  rec.RayZMin = static_cast<float>(zMin), rec.RayZMax = static_cast<float>(zMax);
  return true;
}

TSecondCoordinateScan ScanSecondCoordinate(const std::string& file) {
  TSecondCoordinateScan s;
  s.Read = ForEachRay(file, [&s](const std::array<double, 8>& v) {
    s.AllYZero = s.AllYZero && v[3] == 0 && v[6] == 0;
    s.AllZZero = s.AllZZero && v[4] == 0 && v[7] == 0;
  });
  // With no ray both flags are still true, which is why Read has to be tested before them.
  return s;
}

bool ChosenSecondCoordinateAlwaysZero(const TSecondCoordinateScan& s, bool chosenY) {
  if (!s.Read) return false;
  return chosenY ? s.AllYZero && !s.AllZZero : s.AllZZero && !s.AllYZero;
}
