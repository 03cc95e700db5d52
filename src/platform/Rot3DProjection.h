// The projection of the rotatable 3D view (platform/widgets/Rot3DView): a
// point given in the view's own coordinates goes through its scale factors
// and origins into the bounding box (centred on 0), is turned by the three
// view angles and laid orthographically onto the screen. Plain maths, so the
// placement of marks can be checked without a window.
#pragma once

namespace platform {

struct TRot3DCamera {
  // Degrees; the point is turned about x, then y, then z.
  double ViewAngleX = 120, ViewAngleY = 350, ViewAngleZ = 90;
  double Magnification = 0.8;
  // Screen pixel of the box centre.
  double CentX = 0, CentY = 0;
  double AxSize = 900, BoundBoxSize = 1000;
  double ScaleFactX = 1, ScaleFactY = 1, ScaleFactZ = 1;
  double OriginX = 0, OriginY = 0, OriginZ = 0;
  // The smaller side of the view in pixels: the box (times the
  // magnification) fits into it whatever way it is turned.
  double ViewSize = 400;
};

struct TRot3DVector {
  double X = 0, Y = 0, Z = 0;
};

struct TRot3DScreenPoint {
  double X = 0, Y = 0;
  // Larger is nearer to the viewer.
  double Depth = 0;
};

// A point of the view's coordinates in box coordinates: (c - origin) x scale
// per axis.
TRot3DVector Rot3DBoxPoint(const TRot3DCamera& camera, double x, double y, double z);
// A point of box coordinates on the screen. The axes are left-handed: z is
// mirrored before the turn.
TRot3DScreenPoint ProjectRot3D(const TRot3DCamera& camera, const TRot3DVector& box);
// Pixels per box unit.
double Rot3DPixelScale(const TRot3DCamera& camera);

} // namespace platform
