/*
 * Turns the cube controls into rotated, magnified corners, the cube's place in the image and the
 * choice of faces to draw. ComputeCubeGeometry fills the render context and the global
 * CubeDisplay, which keeps its values between renders, then calls MarkCubeOutlineCorners.
 * ComputeCubeFaces reads the corner positions and Hidden flags, so it must run after that.
 */
#include "volume3d/CubeRenderState.h"

#include "base/NumericRoutines.h"
#include "platform/Rounding.h"
#include "volume3d/PointInTriangle.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

TCubeRotation CubeRotationOf(float angleX, float angleY, float angleZ) {
  TCubeRotation r;
  r.CosX = std::cos(angleX * kDegreesToRadians), r.SinX = std::sin(angleX * kDegreesToRadians);
  r.CosY = std::cos(angleY * kDegreesToRadians), r.SinY = std::sin(angleY * kDegreesToRadians);
  r.CosZ = std::cos(angleZ * kDegreesToRadians), r.SinZ = std::sin(angleZ * kDegreesToRadians);
  return r;
}

void RotateCubePoint(const TCubeRotation& r, float& x, float& y, float& z) {
  RotateXYZ(x, y, z, r.CosX, r.SinX, r.CosY, r.SinY, r.CosZ, r.SinZ);
}

// Valid only once ComputeCubeGeometry has set the minima and Left and Top: a point at MinX, MinZ
// lands exactly on (Left, Top).
TPoint TCubeRenderContext::PixelOf(float x, float z) const {
  return TPoint{platform::Round32(x - MinX) + Left, platform::Round32(z - MinZ) + Top};
}

void ComputeCubeGeometry(TCubeRenderContext& c, std::int32_t imageWidth, std::int32_t imageHeight) {
  auto& d = CubeDisplay;
  const TCubeControls& k = c.C;
  c.sx = k.ScaleX, c.sy = k.ScaleY, c.sz = k.ScaleZ;
  d.CubeXMin = k.XMin, d.CubeYMin = k.YMin, d.CubeZMin = k.ZMin;
  d.CubeXMax = k.XMax, d.CubeYMax = k.YMax, d.CubeZMax = k.ZMax;
  d.CubeRotation = CubeRotationOf(k.AngleX, k.AngleY, k.AngleZ);
  // Entry 0 is padding, as corners count from 1. The order must agree with kCubeFaceCorners and
  // kCubeCornerNeighbours: 1 to 4 go round the YMin side, and corner i + 4 faces corner i at YMax.
  const std::array<std::int32_t, 9> cx{0, d.CubeXMin, d.CubeXMax, d.CubeXMax, d.CubeXMin,
                                       d.CubeXMin, d.CubeXMax, d.CubeXMax, d.CubeXMin};
  const std::array<std::int32_t, 9> cz{0, d.CubeZMin, d.CubeZMin, d.CubeZMax, d.CubeZMax,
                                       d.CubeZMin, d.CubeZMin, d.CubeZMax, d.CubeZMax};
  // With KeepCornerPoint set, the corner chosen by an earlier render stays in CubeDisplay.
  if (!k.KeepCornerPoint) d.CubeFrontCorner = 0;
  const float m = static_cast<float>(k.Magnification * 0.01);
  float nearest = kCubeEmptyDepth;
  for (int i = 1; i <= 8; ++i) {
    TCubeCorner& p = c.Corners[static_cast<std::size_t>(i)];
    p = TCubeCorner{};
    p.ix = cx[static_cast<std::size_t>(i)];
    p.iy = i <= 4 ? d.CubeYMin : d.CubeYMax;
    p.iz = cz[static_cast<std::size_t>(i)];
    p.x = static_cast<float>(p.ix * c.sx), p.y = static_cast<float>(p.iy * c.sy), p.z = static_cast<float>(p.iz * c.sz);
    RotateCubePoint(d.CubeRotation, p.x, p.y, p.z);
    // Of two corners equally near, the higher number is the front corner.
    if (!k.KeepCornerPoint && p.y <= nearest) {
      nearest = p.y;
      d.CubeFrontCorner = i;
    }
    p.x *= m, p.y *= m, p.z *= m;
  }
  c.MinX = c.MaxX = c.Corners[1].x;
  c.MinZ = c.MaxZ = c.Corners[1].z;
  for (int i = 2; i <= 8; ++i) {
    const TCubeCorner& p = c.Corners[static_cast<std::size_t>(i)];
    c.MinX = std::min(c.MinX, p.x), c.MaxX = std::max(c.MaxX, p.x);
    c.MinZ = std::min(c.MinZ, p.z), c.MaxZ = std::max(c.MaxZ, p.z);
  }
  // The offsets and extents are kept without magnification: at 200 per cent a MinX of -100 gives
  // an offset of -50. A zero magnification divides by 1 instead.
  const double md = m > 0 ? m : 1;
  d.CubeOffsetX = c.MinX / md;
  d.CubeOffsetZ = c.MinZ / md;
  d.CubeExtentWidth = platform::Round32((c.MaxX - c.MinX) / md);
  d.CubeExtentHeight = platform::Round32((c.MaxZ - c.MinZ) / md);
  // The + 1 rounds half of an odd extent up: a width of 101 at 200 per cent gives 51 * 2 = 102, so
  // Left is 218 in an image 640 wide.
  const std::int32_t halfW = platform::Round32(k.Magnification * ((d.CubeExtentWidth + 1) / 2) * 0.01);
  const std::int32_t halfH = platform::Round32(k.Magnification * ((d.CubeExtentHeight + 1) / 2) * 0.01);
  c.Left = imageWidth / 2 - halfW;
  c.Top = imageHeight / 2 - halfH;
  d.CubeImageRect = TRect{c.Left, c.Top, c.Left + platform::Round32(c.MaxX - c.MinX),
                          c.Top + platform::Round32(c.MaxZ - c.MinZ)};
  MarkCubeOutlineCorners(c);
}

void MarkCubeOutlineCorners(TCubeRenderContext& c) {
  float deepest = -kCubeEmptyDepth;
  for (int i = 1; i <= 8; ++i) {
    TCubeCorner& p = c.Corners[static_cast<std::size_t>(i)];
    const auto& n = kCubeCornerNeighbours[static_cast<std::size_t>(i)];
    const TCubeCorner& a = c.Corners[static_cast<std::size_t>(n[0])];
    const TCubeCorner& b = c.Corners[static_cast<std::size_t>(n[1])];
    const TCubeCorner& e = c.Corners[static_cast<std::size_t>(n[2])];
    // In a parallel projection of a box, a corner off the outline falls within the triangle of its
    // three edge neighbours.
    const bool inside = IsPointInTriangle(a.x, a.z, b.x, b.z, e.x, e.z, p.x, p.z);
    p.OnOutline = !inside;
    p.Hidden = inside;
    if (inside) deepest = std::max(deepest, p.y);
  }
  // Of the inside corners only the farthest stays hidden; the nearest also
  // projects inside the outline but is in front.
  for (int i = 1; i <= 8; ++i) {
    TCubeCorner& p = c.Corners[static_cast<std::size_t>(i)];
    // With inside corners at depths -40 and 55, only the one at 55 stays hidden. The comparison is
    // strict, so corners tied for deepest all stay hidden.
    if (p.Hidden && p.y < deepest) p.Hidden = false;
  }
}

void ComputeCubeFaces(TCubeRenderContext& c) {
  for (int f = 1; f <= 6; ++f) {
    TCubeFace& face = c.Faces[static_cast<std::size_t>(f)];
    face = TCubeFace{};
    float depth = 0;
    for (int v = 0; v < 4; ++v) {
      const TCubeCorner& p = c.Corners[static_cast<std::size_t>(kCubeFaceCorners[static_cast<std::size_t>(f)][static_cast<std::size_t>(v)])];
      face.VX[static_cast<std::size_t>(v)] = p.x;
      face.VZ[static_cast<std::size_t>(v)] = p.z;
      depth += p.y;
      face.HasHiddenCorner = face.HasHiddenCorner || p.Hidden;
    }
    face.MeanDepth = depth / 4;
    // Without a hidden corner, Back draws no face and the other modes draw all six, before any
    // flip.
    face.Drawn = c.C.Planes == TCubePlanes::Back ? face.HasHiddenCorner : !face.HasHiddenCorner;
    // Faces 5 and 6 are the ZMin and ZMax ends. FlipZ mirrors the plotted samples but not the
    // corners, so these two swap roles.
    if (c.C.FlipZ && f >= 5) face.Drawn = !face.Drawn;
  }
}
