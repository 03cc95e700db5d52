/*
 * Turns a layer show into a text model file with one line per point: boundary number, x, depth and
 * velocity. The records are read twice: Steps counts the boundaries and sets the thinning, then
 * EnterPoints uses those steps to fill the rows. Both share TModelRows, whose row n is layer
 * number n. Boundary 1 is written as the surface at depth 0, and row n follows as boundary n + 1
 * with the velocity of the layer beneath it.
 */
#include "interpretation/LayerShowModelExport.h"

#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "interpretation/LayerShowFiles.h"
#include "interpretation/PickExportsAscii.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kRows = 500;
constexpr int kPoints = 250;

struct TPoint3 {
  float X = 0, Depth = 0, Velocity = 0;
};

struct TModelRows {
  // Rows and points are 1-based, so index 0 is unused. The points take about 1.5 MB (502 * 251 *
  // 12 bytes), which the vector keeps off the stack.
  std::vector<std::array<TPoint3, kPoints + 1>> points =
      std::vector<std::array<TPoint3, kPoints + 1>>(kRows + 2); // [row][1..250]
  std::array<int, kRows + 2> count{};
  std::array<bool, kRows + 2> present{};
};

// Every layer number's thinning step: at most 250 points per boundary.
std::array<std::int64_t, kLayerShowLayers + 1> Steps(TLayerShowReader& reader, bool pinchingOut,
                                                     TModelRows& rows) {
  std::array<std::int64_t, kLayerShowLayers + 1> count{}, step{};
  step.fill(1);
  TLayerShowRecord r{};
  for (std::int64_t k = 0; k < reader.RecordCount() && reader.Read(k, r); ++k)
    for (int n = 1; n <= kLayerShowLayers; ++n)
      if (r.Items[n - 1].Time != 0)
        ++count[static_cast<std::size_t>(n)], rows.present[static_cast<std::size_t>(n)] = true;
  std::int64_t largest = 1;
  for (int n = 1; n <= kLayerShowLayers; ++n) {
    auto& s = step[static_cast<std::size_t>(n)];
    const std::int64_t c = count[static_cast<std::size_t>(n)];
    if (c > 248) {
      // 600 points give a step of 599 / 250 + 1 = 3. 500 points first give 2, but 500 / 2 = 250
      // exceeds 248, so the step becomes 3.
      s = (c - 1) / 250 + 1;
      if (c / s > 248) ++s;
    }
    largest = std::max(largest, s);
  }
  // One common step gives a record the same point number in every row, which BoundaryLines relies
  // on when it compares rows point by point.
  if (pinchingOut) step.fill(largest);
  return step;
}

int EnterPoints(TLayerShowReader& reader, const std::array<std::int64_t, kLayerShowLayers + 1>& step,
                bool pinchingOut, TModelRows& rows) {
  std::array<std::int64_t, kLayerShowLayers + 1> counter{};
  int last = 0;
  TLayerShowRecord r{};
  for (std::int64_t k = 0; k < reader.RecordCount() && reader.Read(k, r); ++k) {
    const float x = r.Position + reader.Header().Start;
    for (int n = 1; n <= kLayerShowLayers; ++n) {
      auto& c = counter[static_cast<std::size_t>(n)];
      const TLayerShowItem& it = r.Items[n - 1];
      // Counts records without this boundary too, so the counters of all layers stay level.
      if (pinchingOut) ++c;
      if (it.Time == 0) continue;
      if (!pinchingOut) ++c;
      // With step 3, counts 1 and 2 go to point 1, counts 3 to 5 are skipped, and counts 6 to 8 go
      // to point 2, each overwriting the one before.
      std::int64_t p = c / step[static_cast<std::size_t>(n)];
      if (c == 1 || p == 0)
        p = 1;
      else if (p == 1)
        continue; // the first group went to point 1
      // When records without a boundary are counted, p can pass 250; the cap keeps the index
      // inside the row, and later records share point 250.
      p = std::min<std::int64_t>(p, kPoints);
      rows.points[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)] = {x, it.Depth, it.Velocity};
      rows.count[static_cast<std::size_t>(n)] = static_cast<int>(p);
      // Ends as the highest layer number entered from the last record that gave a point.
      last = n;
    }
  }
  return last;
}

std::string Line(int boundary, const TPoint3& p, double depth, double velocity) {
  return std::to_string(boundary) + " " + ExponentField(p.X) + " " + ExponentField(depth) + " " +
         ExponentField(velocity);
}

// The velocity of the point nearest in x of row m (the first on a tie).
float NearestVelocity(const TModelRows& rows, int m, float x) {
  // Row m must hold at least one point, since point 1 is the first candidate without a test;
  // BoundaryLines checks the count before calling.
  const auto& pts = rows.points[static_cast<std::size_t>(m)];
  int best = 1;
  for (int q = 2; q <= rows.count[static_cast<std::size_t>(m)]; ++q)
    if (std::fabs(pts[static_cast<std::size_t>(q)].X - x) <
        std::fabs(pts[static_cast<std::size_t>(best)].X - x))
      best = q;
  return pts[static_cast<std::size_t>(best)].Velocity;
}

void BoundaryLines(const TModelRows& rows, int n, bool pinchingOut, std::vector<std::string>& out) {
  // A stored velocity belongs to the layer above its boundary, so the velocity beneath row n comes
  // from the next row present: with only layers 1 and 4, row 1 uses row 4.
  int m = n + 1;
  while (m <= kRows && !rows.present[static_cast<std::size_t>(m)])
    ++m;
  for (int p = 1; p <= rows.count[static_cast<std::size_t>(n)]; ++p) {
    const TPoint3& pt = rows.points[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)];
    float v = Settings.PlotVelocity;
    if (pinchingOut) {
      // A zero velocity at this point number means that row has no layer here, so the search goes
      // on downwards. If it finds no positive velocity, the plot velocity stands.
      int below = m;
      while (below <= kRows &&
             rows.points[static_cast<std::size_t>(below)][static_cast<std::size_t>(p)].Velocity == 0)
        ++below;
      if (below <= kRows &&
          rows.points[static_cast<std::size_t>(below)][static_cast<std::size_t>(p)].Velocity > 0)
        v = rows.points[static_cast<std::size_t>(below)][static_cast<std::size_t>(p)].Velocity;
      if (pt.X == 0) continue; // a point no record filled
    } else if (n < kRows - 1 && m <= kRows && rows.count[static_cast<std::size_t>(m)] > 0) {
      v = NearestVelocity(rows, m, pt.X);
    }
    out.push_back(Line(n + 1, pt, pt.Depth, v));
  }
}

} // namespace

void ExportLayersToModelFile(const std::string& layerShowFile, std::string& modelName, bool pinchingOut,
                             bool defaultVelocityLastLayer, double closingDepth) {
  if (modelName.empty()) return;
  // The caller's name becomes the full path, even when the export fails later.
  modelName = platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"),
                                 platform::SafeFileNameComponent(modelName) + ".mod");
  TLayerShowReader reader;
  if (!reader.Open(layerShowFile)) {
    platform::ShowError("error during opening layershow-file " + layerShowFile);
    LayerShows.IOStatus = platform::TBinaryFile::kFileNotFound;
    return;
  }
  LayerShows.LayerShowFileHeader = reader.Header();
  Header.DistanceDimension = LoadShortString(reader.Header().DistanceDimension, 20);
  SetDefaultXAxisName();
  TModelRows rows;
  const auto step = Steps(reader, pinchingOut, rows);
  const int last = EnterPoints(reader, step, pinchingOut, rows);
  if (!defaultVelocityLastLayer && last > 0) {
    const std::size_t l = static_cast<std::size_t>(last);
    // The closing row copies the last row's x values and velocities and lies at closingDepth
    // throughout, so the layer beneath the last boundary takes that row's velocity instead of the
    // plot velocity.
    rows.points[l + 1] = rows.points[l];
    for (int p = 1; p <= rows.count[l]; ++p)
      rows.points[l + 1][static_cast<std::size_t>(p)].Depth = static_cast<float>(closingDepth);
    rows.count[l + 1] = rows.count[l];
    rows.present[l + 1] = true;
  }
  std::vector<std::string> out;
  for (int n = 1; n <= kRows; ++n) {
    if (rows.count[static_cast<std::size_t>(n)] == 0) continue;
    for (int p = 1; p <= rows.count[static_cast<std::size_t>(n)]; ++p) {
      const TPoint3& pt = rows.points[static_cast<std::size_t>(n)][static_cast<std::size_t>(p)];
      // The first row with points lends the surface its x values. Its velocity is used as it
      // stands, since it already belongs to the layer between the surface and that boundary.
      out.push_back(Line(1, pt, 0, pt.Velocity));
    }
    break;
  }
  for (int n = 1; n < kRows; ++n)
    if (rows.count[static_cast<std::size_t>(n)] > 0) BoundaryLines(rows, n, pinchingOut, out);
  LayerShows.IOStatus = platform::WriteTextLines(modelName, out) ? 0 : platform::TBinaryFile::kDiskFull;
  if (LayerShows.IOStatus != 0) platform::ShowError("error during opening output-file " + modelName);
}
