// The rotatable 3D view: where its projection puts a point, and marks placed
// through the view's scale factors and origins.
#include "platform/Rot3DProjection.h"
#include "platform/widgets/Rot3DView.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

// A camera with no rotation, centred at pixel (200, 150), so expected positions can be written
// down directly.
platform::TRot3DCamera Flat() {
  platform::TRot3DCamera c;
  c.ViewAngleX = c.ViewAngleY = c.ViewAngleZ = 0;
  c.Magnification = 1;
  c.CentX = 200;
  c.CentY = 150;
  c.BoundBoxSize = 1000;
  c.ViewSize = 300;
  return c;
}

TEST(Rot3DProjection, TheUnturnedViewLooksAlongZWithYUp) {
  const platform::TRot3DCamera c = Flat();
  const double k = platform::Rot3DPixelScale(c);
  const auto x = platform::ProjectRot3D(c, {100, 0, 0});
  EXPECT_NEAR(x.X, 200 + 100 * k, 1e-9);
  EXPECT_NEAR(x.Y, 150, 1e-9);
  const auto y = platform::ProjectRot3D(c, {0, 100, 0});
  // Pixel rows grow downwards, so a point up the y axis gets a smaller Y.
  EXPECT_NEAR(y.Y, 150 - 100 * k, 1e-9);
  // Left-handed: z points away from the viewer.
  EXPECT_LT(platform::ProjectRot3D(c, {0, 0, 100}).Depth, 0);
}

TEST(Rot3DProjection, AQuarterTurnAboutZBringsXOntoY) {
  platform::TRot3DCamera c = Flat();
  c.ViewAngleZ = 90;
  const auto p = platform::ProjectRot3D(c, {100, 0, 0});
  // The turned x axis lies on the vertical through the centre, pointing up: X stays 200 and Y
  // falls below 150.
  EXPECT_NEAR(p.X, 200, 1e-9);
  EXPECT_LT(p.Y, 150);
  c.ViewAngleZ = 0;
  // A quarter turn about x puts the y axis along the line of sight, so its points fall on the
  // centre row.
  c.ViewAngleX = 90;
  const auto q = platform::ProjectRot3D(c, {0, 100, 0});
  EXPECT_NEAR(q.Y, 150, 1e-9);
}

TEST(Rot3DProjection, ScaleAndOriginPlacePointsInTheBox) {
  platform::TRot3DCamera c = Flat();
  c.ScaleFactX = 2.5;
  c.OriginX = 200;
  // The origin is subtracted before scaling: (400 - 200) * 2.5 = 500, and (0 - 200) * 2.5 = -500.
  const platform::TRot3DVector b = platform::Rot3DBoxPoint(c, 400, 0, 0);
  EXPECT_DOUBLE_EQ(b.X, 500);
  EXPECT_DOUBLE_EQ(platform::Rot3DBoxPoint(c, 0, 0, 0).X, -500);
  c.Magnification = 2;
  EXPECT_DOUBLE_EQ(platform::Rot3DPixelScale(c), 2 * platform::Rot3DPixelScale(Flat()));
}

TEST(Rot3DView, MarksAreShownOnceMadeVisibleAndGoWithClear) {
  platform::TRot3DView view;
  view.resize(300, 300);
  view.SetCentX(150);
  view.SetCentY(150);
  view.SetViewAngleX(0);
  view.SetViewAngleY(0);
  view.SetViewAngleZ(0);
  const QImage empty = view.RenderImage();
  view.SetScaleFact(10, 10, 10);
  // Red sits in the low byte of this colour value, hence QColor(255, 0, 0) below.
  view.SetColorData(0x0000FF);
  view.MarkAt(20, 0, 0, 9);
  ASSERT_EQ(view.Marks().size(), 1u);
  EXPECT_DOUBLE_EQ(view.Marks()[0].Box.X, 200);
  // The mark is stored, with 20 * 10 = 200 as its box position, but must not be drawn before
  // MakeVisible().
  EXPECT_EQ(view.RenderImage(), empty);
  view.MakeVisible();
  const QImage shown = view.RenderImage();
  platform::TRot3DCamera drawn = view.Camera();
  // The pixel scale depends on the view size, so the copy gets the widget's 300 to predict the
  // column where the mark was drawn.
  drawn.ViewSize = 300;
  const int px = static_cast<int>(std::lround(150 + 200 * platform::Rot3DPixelScale(drawn)));
  EXPECT_EQ(shown.pixelColor(px, 150), QColor(255, 0, 0));
  view.Clear();
  EXPECT_EQ(view.RenderImage(), empty);
}

} // namespace
