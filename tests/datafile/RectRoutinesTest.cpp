#include "datafile/RectRoutines.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

TEST(RectRoutines, HitTestsIncludeBordersInAnyCornerOrder) {
  const TRect normal{10, 20, 30, 40};
  const TRect swapped{30, 40, 10, 20};
  struct Case {
    std::int32_t x, y;
    bool inside;
  };
  const Case cases[] = {{10, 20, true}, {30, 40, true}, {20, 30, true}, {9, 30, false}, {20, 41, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PointInRect(normal, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(PointInRect(swapped, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(PointInBox(30, 20, 10, 40, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(RectRoutines, ClipFlagsOnlyRectanglesBesideTheRange) {
  struct Case {
    TRect in;
    std::int32_t outside;
    TRect out;
  };
  // Range: left 100, top 10, right 200, bottom 50.
  const Case cases[] = {
      {{20, 20, 60, 30}, 1, {100, 20, 100, 30}},   // wholly left: collapses onto left
      {{250, 20, 300, 30}, 1, {200, 20, 200, 30}}, // wholly right
      {{50, 0, 150, 80}, 0, {100, 10, 150, 50}},   // straddles: clamped
      {{120, 60, 150, 70}, 0, {120, 50, 150, 50}}, // below: clamped, not flagged
  };
  for (const auto& c : cases) {
    TRect r = c.in;
    std::int32_t outside = -1;
    ClipRectToRange(100, 10, 200, outside, r, 50);
    EXPECT_EQ(outside, c.outside) << c.in.Left;
    EXPECT_EQ(r.Left, c.out.Left);
    EXPECT_EQ(r.Top, c.out.Top);
    EXPECT_EQ(r.Right, c.out.Right);
    EXPECT_EQ(r.Bottom, c.out.Bottom);
  }
}

TEST(RectRoutines, BitmapSizeIsReducedToTheLimit) {
  Settings = TSettings{};
  Settings.MaxBitmapPixels = 4000000;
  // f = sqrt(16000000 / 4000000) = 2.
  std::int32_t w = 4000, h = 4000;
  EXPECT_TRUE(LimitBitmapSize(w, h));
  EXPECT_EQ(w, 2000);
  EXPECT_EQ(h, 2000);
  EXPECT_FALSE(LimitBitmapSize(w, h)); // exactly at the limit
  EXPECT_EQ(w, 2000);
  Settings.MaxBitmapPixels = 1000000;
  w = 4000, h = 4000;
  EXPECT_TRUE(LimitBitmapSize(w, h));
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 1000);
  w = 3000, h = 1000; // f = sqrt(3): the aspect ratio is kept, the sizes truncated
  EXPECT_TRUE(LimitBitmapSize(w, h));
  EXPECT_EQ(w, 1732);
  EXPECT_EQ(h, 577);
  Settings.MaxBitmapPixels = 4000000;
  // A product beyond 32 bits is still reduced, not wrapped around.
  w = 100000, h = 100000;
  EXPECT_TRUE(LimitBitmapSize(w, h));
  EXPECT_EQ(w, 2000);
  EXPECT_EQ(h, 2000);
  Settings = TSettings{};
}

TEST(RectRoutines, LightenAndDarkenByTheMeanDistance) {
  struct Case {
    std::uint32_t colour;
    std::int32_t amount;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {0x646464, 50, 0x969696},  // grey 100 -> 150
      {0x646464, -50, 0x323232}, // grey 100 -> 50
      {0x0000FF, 0, 0x0000FF},
      {0xFFFFFF, 40, 0xFFFFFF}, // m = 0: nothing to lighten
      {0x000000, -40, 0x000000},
      // r 255, g 0, b 0: m = 170, each channel gets its share of 255 - c
      {0x0000FF, 34, 0x3333FF},
      {0x0000C8, 1000000, 0xFFFFFF}, // clamped to white
      {0xFF00000F, 0, 0xF0F0F0},     // system colour 15 resolved first
  };
  for (const auto& c : cases) {
    std::uint32_t colour = c.colour;
    LightenOrDarkenColor(colour, c.amount);
    EXPECT_EQ(colour, c.expected) << std::hex << c.colour << " " << std::dec << c.amount;
  }
}

} // namespace
