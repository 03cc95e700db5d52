/*
 * Computes a trace's place from the line's start and end coordinates and increments in the global
 * Header, without reading the trace itself. The first letters of the two directions pick the axis
 * along which traces advance. The position then comes from a regular grid for a 3D block, or from
 * a single line that may run at a slant.
 */
#include "geometry/TracePositions.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"

#include <cctype>
#include <cmath>

namespace {
char FirstUpper(const std::string& s) {
  return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}
} // namespace

TTracePosition ComputeTracePositionFromHeader(std::int32_t n, std::int32_t m,
                                              const std::string& profileDirection,
                                              const std::string& constantDirection, bool threeD) {
  const THeaderGlobals& h = Header;
  TTracePosition r;
  if (m < 1) m = 1;
  const char p = FirstUpper(profileDirection), c = FirstUpper(constantDirection);
  if (p != 'X' && p != 'Y' && c != 'X' && c != 'Y') return r;
  r.Computed = true;
  const double s0 = p == 'X' ? h.XStart : p == 'Y' ? h.YStart : h.ZStart;
  r.ScanDirection = p == 'X' ? 1 : p == 'Y' ? 2 : 0;
  const double ti = h.TraceIncrement, li = h.LineIncrement;
  double alongStart = h.XStart, alongEnd = h.XEnd, crossStart = h.YStart, crossEnd = h.YEnd;
  if (p == 'Y') {
    alongStart = h.YStart;
    alongEnd = h.YEnd;
    crossStart = h.XStart;
    crossEnd = h.XEnd;
  } else if (c == 'Z' && h.DataType == 4) {
    crossStart = h.ZStart;
    crossEnd = h.ZEnd;
  }
  if (threeD) {
    if (p == 'X') {
      r.X = h.XStart + (n - 1) * ti;
      r.Y = h.YStart + (m - 1) * li;
    } else {
      r.X = h.XStart + (m - 1) * li;
      r.Y = h.YStart + (n - 1) * ti;
    }
  } else {
    const double da = alongEnd - alongStart, dc = crossEnd - crossStart;
    double along = alongStart, cross = crossStart;
    // On a line slanted to both axes, the cosine and sine of one angle split the step, so traces
    // stay ti apart along the line; m has no effect.
    if (da != 0 && dc != 0) {
      const double u = VectorAngle(dc, da);
      along = alongStart + std::cos(u) * (n - 1) * ti;
      cross = crossStart + std::sin(u) * (n - 1) * ti;
    } else if (da != 0) {
      along = alongStart + (n - 1) * ti;
      cross = crossStart + (m - 1) * li;
    } else {
      // With no extent along the profile axis, traces advance across it and m is ignored.
      cross = crossStart + (n - 1) * ti;
    }
    r.X = p == 'Y' ? cross : along;
    r.Y = p == 'Y' ? along : cross;
  }
  // Start 10, increment 0.5 and n = 5 give 12.
  r.Distance = s0 + (n - 1) * ti;
  return r;
}
