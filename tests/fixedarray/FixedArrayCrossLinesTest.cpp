// The cross lines over the fixed-array viewer's line image: a move takes
// back only the bands of the lines drawn last, which must leave exactly the
// picture a full restore from the clean copy gives; anything drawn over the
// image in between makes the next restore a full one.
#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/Canvas.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"

#include <gtest/gtest.h>

#include <QImage>

#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 300, kHeight = 200;

class FixedArrayCrossLines : public ::testing::Test {
protected:
  void SetUp() override {
    FixedArray = TFixedArrayGlobals{};
    FixedArray.FixedArrayLineCount = 1;
    auto& d = DisplayWindows;
    const auto w = static_cast<std::size_t>(kCurrentLineWindow);
    d.WindowXPerPixel[w] = 0.1;
    d.WindowYPerPixel[w] = 0.5;
    d.WindowDistanceStart[w] = 0;
    d.WindowTimeStart[w] = 0;
    PlotSettings.FlipYAxis = false;
    controls.ViewCrossLines = true;
  }
  // A clean copy of noise, so that any pixel left over shows.
  static void Noise(TImage& image, unsigned seed) {
    image.SetBounds(kWidth, kHeight);
    std::mt19937 random(seed);
    QImage& p = image.Canvas().Picture();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) p.setPixel(x, y, random() | 0xFF000000u);
  }
  // The picture a fresh image gets from the clean copy and the lines at
  // (distance, time).
  QImage Reference(double distance, double time) {
    TFixedArrayImages fresh;
    Noise(fresh.ProfileImage1Work, 7);
    fresh.ProfileImage1.SetBounds(kWidth, kHeight);
    FixedArray.CursorDistance = distance;
    FixedArray.CursorTime = time;
    DrawCrossLines(fresh, controls);
    return fresh.ProfileImage1.Canvas().Picture().copy();
  }
  TFixedArrayViewControls controls;
};

TEST_F(FixedArrayCrossLines, MovesLeaveThePictureAFullRestoreGives) {
  TFixedArrayImages images;
  Noise(images.ProfileImage1Work, 7);
  images.ProfileImage1.SetBounds(kWidth, kHeight);
  const std::vector<std::pair<double, double>> moves = {{5, 20}, {5.1, 20.5}, {12, 60}, {1, 3}, {25, 90}, {25, 90}};
  for (const auto& [distance, time] : moves) {
    const QImage expected = Reference(distance, time);
    FixedArray.CursorDistance = distance;
    FixedArray.CursorTime = time;
    DrawCrossLines(images, controls);
    EXPECT_EQ(images.ProfileImage1.Canvas().Picture(), expected) << distance << ", " << time;
  }
}

TEST_F(FixedArrayCrossLines, AnythingDrawnBetweenIsTakenAwayAsWell) {
  TFixedArrayImages images;
  Noise(images.ProfileImage1Work, 7);
  images.ProfileImage1.SetBounds(kWidth, kHeight);
  FixedArray.CursorDistance = 5;
  FixedArray.CursorTime = 20;
  DrawCrossLines(images, controls);
  // An overlay far from the lines (a rubber band, a curve).
  TCanvas& c = images.ProfileImage1.Canvas();
  c.Brush.Color = 0x00FF00;
  c.Brush.Style = TBrushStyle::Solid;
  c.FillRect(TRect{200, 150, 220, 170});
  FixedArray.CursorDistance = 6;
  FixedArray.CursorTime = 22;
  DrawCrossLines(images, controls);
  EXPECT_EQ(images.ProfileImage1.Canvas().Picture(), Reference(6, 22));
  // So is a new clean copy (a replot).
  Noise(images.ProfileImage1Work, 9);
  FixedArray.CursorDistance = 7;
  DrawCrossLines(images, controls);
  const QImage& work = images.ProfileImage1Work.Canvas().Picture();
  EXPECT_EQ(images.ProfileImage1.Canvas().Picture().pixel(250, 180), work.pixel(250, 180));
}

} // namespace

namespace {

// A cursor far off the picture on either side (a huge zoom): the lines'
// positions end at the 32-bit range, their remembered bands are held to
// it, and the next move still leaves the picture a full restore gives.
TEST_F(FixedArrayCrossLines, ACursorFarOffThePictureKeepsItsBandsInRange) {
  TFixedArrayImages images;
  Noise(images.ProfileImage1Work, 7);
  images.ProfileImage1.SetBounds(kWidth, kHeight);
  for (const double far : {-1e30, 1e30}) {
    FixedArray.CursorDistance = far;
    FixedArray.CursorTime = far;
    DrawCrossLines(images, controls);
    FixedArray.CursorDistance = 5;
    FixedArray.CursorTime = 20;
    DrawCrossLines(images, controls);
    EXPECT_EQ(images.ProfileImage1.Canvas().Picture(), Reference(5, 20)) << far;
  }
}

} // namespace
