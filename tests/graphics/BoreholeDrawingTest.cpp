// The borehole window's picture: where the trajectory and the reflector
// polylines land, and what a missing file leaves.
#include "graphics/BoreholeDrawing.h"

#include "interpretation/BoreholeMigration.h"
#include "interpretation/PickExportsAscii.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr int kW = 210, kH = 125; // 200 x 100 pixels inside the margins

std::string HoleLine(double x, double y, double z) {
  return std::string(48, ' ') + FixedField(x, 12, 3) + FixedField(y, 12, 3) + FixedField(z, 10, 3) + "\n";
}

class BoreholeDrawing : public ::testing::Test {
protected:
  std::string Text(const std::string& name, const std::string& text) {
    testsupport::WriteText(dir.file(name), text);
    return dir.file(name);
  }
  testsupport::TempDir dir;
  TBitmap picture{kW, kH};
};

TEST_F(BoreholeDrawing, AHorizontalHoleLiesOnTheBottomLine) {
  TBoreholeView v;
  v.TrajectoryFile = Text("H.TRJ", HoleLine(0, 0, -3) + HoleLine(0, 20, -3));
  v.DistanceEnd = 20;
  DrawBoreholeView(picture.Canvas(), v);
  const TCanvas& c = picture.Canvas();
  EXPECT_EQ(c.Pixel(5, kH - 5), clBlack);   // length 0
  EXPECT_EQ(c.Pixel(105, kH - 5), clBlack); // length 10 of 20
  EXPECT_EQ(c.Pixel(205, kH - 5), clBlack); // the end
  EXPECT_EQ(c.Pixel(105, kH - 6), clAqua);
  EXPECT_EQ(c.Pixel(1, 1), clAqua);

  // Without a profile shown there is no horizontal scale: all at x = 5.
  v.DistanceEnd = 0;
  DrawBoreholeView(picture.Canvas(), v);
  EXPECT_EQ(c.Pixel(5, kH - 5), clBlack);
  EXPECT_EQ(c.Pixel(105, kH - 5), clAqua);
}

// A profile range of almost no length under the picture: the hole's end
// lies 3e9 pixels to the right, held far off the picture, and the hole runs
// along the bottom line to the right border.
TEST_F(BoreholeDrawing, AHoleFarBeyondTheRangeRunsOffTheRightBorder) {
  TBoreholeView v;
  v.TrajectoryFile = Text("H.TRJ", HoleLine(0, 0, -3) + HoleLine(0, 20, -3));
  v.DistanceEnd = 4000.0 / 3e9;
  DrawBoreholeView(picture.Canvas(), v);
  const TCanvas& c = picture.Canvas();
  EXPECT_EQ(c.Pixel(5, kH - 5), clBlack);
  EXPECT_EQ(c.Pixel(105, kH - 5), clBlack);
  EXPECT_EQ(c.Pixel(3, kH - 5), clAqua);
}

TEST_F(BoreholeDrawing, ReflectorsAreOnePolylinePerRunOfACode) {
  TBoreholeView v;
  v.Mode = 1;
  v.DistanceEnd = 20;
  v.TrajectoryFile = Text("H.TRJ", HoleLine(0, 0, 0) + HoleLine(0, 20, 0));
  std::string vmz;
  const double p[] = {0, 4, 10, 14, 20};
  const double z[] = {10, 10, 5, 5, 5};
  const int code[] = {0, 0, 2, 2, 2};
  for (int i = 0; i < 5; ++i)
    vmz += MigratedReflectorLine(code[i], 0, 1, p[i], {0, p[i], z[i]}) + "\n";
  v.ReflectorFile = Text("R.VMZ", vmz);
  DrawBoreholeView(picture.Canvas(), v);
  const TCanvas& c = picture.Canvas();
  // z from 0 (bottom) to 10 (top, y = 20): 10 pixels a unit in x and y.
  EXPECT_EQ(c.Pixel(5, kH - 5), clRed); // the hole at z = 0, drawn red
  EXPECT_EQ(c.Pixel(25, 20), clBlack);  // first run, code 0: p 0..4 at z 10
  EXPECT_EQ(c.Pixel(125, 70), clBlack); // second run: p 10..20 at z 5
  EXPECT_EQ(c.Pixel(85, 45), clAqua);   // nothing joins p 4 / z 10 to p 10 / z 5
  EXPECT_EQ(c.Pixel(205, 70), clBlack);

  v.ReflectorFile = dir.file("NONE.VMZ");
  DrawBoreholeView(picture.Canvas(), v);
  EXPECT_EQ(c.Pixel(5, kH - 5), clAqua); // background only
}

} // namespace
