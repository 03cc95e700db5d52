// The two displays the cube view computes from a volume grid: the point
// cloud of the loaded volume and a pick set placed on the volume's grid.
// `CubeVolume` describes the primary volume of the 3D window (refreshed
// after every read); without one both displays draw nothing.
#pragma once
#include "cube3d/CubeScene.h"
#include "model/PickSets.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the cube view needs of a volume in memory.
struct TCubeVolumeState {
  std::int32_t SizeX = 0, SizeY = 0;
  // Primary volume read into memory.
  bool InRam = false;
  // 1 when the primary volume came from a VaveDov3u description.
  std::int32_t FileFormat = 0;
  double ZStart = 0;
  // Element (a, b, c) of the volume, each from 1: a along the first grid
  // dimension, b the second, c the samples.
  std::function<float(std::int32_t a, std::int32_t b, std::int32_t c)> Value;
  // The same elements straight from the volume block, when it is given:
  // element (a, b, c) at Samples[a * Stride1 + b * Stride2 + c], valid for
  // 1..N1, 1..N2, 1..N3 (0 outside), so the point cloud reads the samples
  // without a call per grid point.
  const std::int16_t* Samples = nullptr;
  std::int64_t Stride1 = 0, Stride2 = 0;
  std::int32_t N1 = 0, N2 = 0, N3 = 0;
};
inline TCubeVolumeState CubeVolume;

// The grid of the volume: per dimension count, increment, origin.
struct TCubeGrid {
  std::int32_t N1 = 0, N2 = 0, N3 = 0;
  double Increment1 = 0, Increment2 = 0, Increment3 = 0;
  double Origin1 = 0, Origin2 = 0, Origin3 = 0;
};

struct TCubeGridHeader {
  std::string ProfileDirection, ProfileConstantDirection;
  double TraceIncrement = 0, LineIncrement = 0, ProfileStart = 0, ProfileCrossStart = 0;
  std::int32_t SamplesPerTrace = 0;
  double TimeIncrement = 0, StartTime = 0;
};

// Nothing when the volume has no sizes, the header no samples or no volume
// is in memory. A grid set up for marks alone (the time terms of the
// refraction analysis) has no values: only the point cloud needs them.
std::optional<TCubeGrid> CubeGridOf(const TCubeGridHeader& header, const TCubeVolumeState& volume);
// The header globals as the grid needs them.
TCubeGridHeader CubeGridHeaderFromGlobals();

// Each dimension stretched to about the largest: f = round(m / N), extent
// e = N x f; the scene's scale factors map the extents onto the box.
struct TCubeStretch {
  std::int32_t F1 = 1, F2 = 1, F3 = 1;
  std::int64_t E1 = 0, E2 = 0, E3 = 0;
};
TCubeStretch StretchOf(const TCubeGrid& grid);
TCubeScene StretchedScene(const TCubeStretch& s, double boxSize);

enum class TCubePolarity : std::int32_t { Positive = 0, Negative = 1, Both = 2 };

struct TPointCloudOptions {
  float Threshold = 1000;
  TCubePolarity Polarity = TCubePolarity::Both;
  bool PaletteColors = false;
  std::int32_t MaxPoints = 50000;
};

bool QualifiesForCloud(float v, const TPointCloudOptions& o);
// Index 1..128 of the active palette for a qualifying value.
std::int32_t CloudPaletteIndex(float v, float threshold, double factor);
// Two passes over the stretched grid; every s-th qualifying value is marked
// (s = qualifying count div max points, at least 1).
TCubeScene PointCloud(const TCubeVolumeState& volume, const TCubeGrid& grid, const TCubeStretch& s,
                      const TPointCloudOptions& o, double boxSize);

// The picks on the volume grid, every s-th of them; colours of the pick
// codes when a code table is given.
void MarkVolumePickIntoCube(TCubeScene& scene, const TotalLineGraphRecord& picks, std::int32_t count,
                            const TCubeGrid& grid, const TCubeStretch& s, const TCubeVolumeState& volume,
                            std::int32_t maxPoints, bool codeColors);
