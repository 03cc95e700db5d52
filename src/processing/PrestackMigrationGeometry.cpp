/*
 * Turns the coordinates of input traces into one position per trace for the shots and one for the
 * receivers. ClassifyPrestackGeometry may first overwrite coordinates in the caller's vector, then
 * lets CompareNeighbours find which of them change from trace to trace. Those flags choose the
 * axis of each line, and the axis decides where its start is taken from. Nothing is kept between
 * calls.
 */
#include "processing/PrestackMigration.h"

#include <algorithm>
#include <cstddef>

namespace {

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

struct TLineFlags {
  bool FixedPerEnsemble = true;
  bool ReceiverZ = false, ReceiverY = false, ShotZ = false, ShotY = false;
};

// Every run starts afresh, so a surface line after a borehole line is seen as such.
TLineFlags CompareNeighbours(const std::vector<TPrestackTrace>& t, std::int32_t n) {
  TLineFlags f;
  for (std::int32_t k = 2; k <= n; ++k) {
    const TPrestackTrace& a = t[U(k - 1)];
    const TPrestackTrace& b = t[U(k)];
    // One move of shot or receiver x within an ensemble is enough to make the whole profile a line
    // along x.
    if (a.Ensemble == b.Ensemble && (a.ShotX != b.ShotX || a.ReceiverX != b.ReceiverX))
      f.FixedPerEnsemble = false;
    if (a.ReceiverZ != b.ReceiverZ) f.ReceiverZ = true;
    if (a.ReceiverY != b.ReceiverY) f.ReceiverY = true;
    if (a.ShotZ != b.ShotZ) f.ShotZ = true;
    if (a.ShotY != b.ShotY) f.ShotY = true;
  }
  return f;
}

} // namespace

TPrestackGeometry ClassifyPrestackGeometry(std::vector<TPrestackTrace>& traces, std::int32_t dataType,
                                           double profileStart, double traceIncrement, double spacing) {
  TPrestackGeometry g;
  const std::int32_t n = static_cast<std::int32_t>(traces.size()) - 1;
  // An empty vector gives n = -1 and, like n = 0, returns the defaults with Shot and Receiver
  // empty.
  if (n < 1) return g;
  if (dataType == 0) {
    for (std::int32_t k = 1; k <= n; ++k) {
      // With start 10, increment 2 and spacing 1, trace 3 lies at 14, its receiver at 13.5 and its
      // shot at 14.5.
      const double x = (k - 1) * traceIncrement + profileStart;
      traces[U(k)].ReceiverX = x - spacing / 2;
      traces[U(k)].ShotX = x + spacing / 2;
      traces[U(k)].Ensemble = 1;
    }
  }
  TLineFlags f = CompareNeighbours(traces, n);
  if (f.FixedPerEnsemble) {
    if ((f.ShotY && f.ReceiverZ && !f.ReceiverY) || (f.ShotZ && f.ReceiverY && !f.ReceiverZ)) {
      g.Identified = false;
      return g;
    }
    // Where y and z both vary, y is taken as depth.
    if (f.ShotY) f.ShotZ = false;
    if (f.ReceiverY) f.ReceiverZ = false;
  } else {
    f.ReceiverZ = f.ReceiverY = f.ShotZ = f.ShotY = false;
  }
  g.ReceiversAlongDepth = f.ReceiverZ || f.ReceiverY;
  g.ShotsAlongDepth = f.ShotZ || f.ShotY;
  g.Shot.assign(U(n) + 1, 0);
  g.Receiver.assign(U(n) + 1, 0);
  g.FirstShotX = traces[1].ShotX;
  g.FirstReceiverX = traces[1].ReceiverX;
  g.XMin = std::min(traces[1].ShotX, traces[1].ReceiverX);
  g.XMax = std::max(traces[1].ShotX, traces[1].ReceiverX);
  for (std::int32_t k = 1; k <= n; ++k) {
    const TPrestackTrace& t = traces[U(k)];
    g.XMin = std::min({g.XMin, t.ShotX, t.ReceiverX});
    g.XMax = std::max({g.XMax, t.ShotX, t.ReceiverX});
    g.Receiver[U(k)] = f.ReceiverZ ? t.ReceiverZ : f.ReceiverY ? t.ReceiverY : t.ReceiverX;
    g.Shot[U(k)] = f.ShotZ ? t.ShotZ : f.ShotY ? t.ShotY : t.ShotX;
  }
  // A line along x is indexed on the migrated grid, which starts at the
  // smallest x of shots and receivers; a line along depth from its own top.
  g.ShotStart = g.ShotsAlongDepth ? *std::min_element(g.Shot.begin() + 1, g.Shot.end()) : g.XMin;
  g.ReceiverStart =
      g.ReceiversAlongDepth ? *std::min_element(g.Receiver.begin() + 1, g.Receiver.end()) : g.XMin;
  return g;
}
