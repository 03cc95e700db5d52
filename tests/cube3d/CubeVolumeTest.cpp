/*
 * Pins the route from a grid header and a volume state to a cube of point marks. CubeGridOf turns
 * the two into sizes, increments and origins, StretchOf derives whole-number factors from that
 * grid, and PointCloud or MarkVolumePickIntoCube places marks on the stretched grid. Header3D and
 * Volume build the inputs, so a test changes just what it is about. The colour tests also write
 * the global Palettes, which the mark colours are read from.
 */
#include "cube3d/CubeVolume.h"
#include "graphics/Palettes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The increments and the starts all differ, so a swapped axis shows up as a wrong number. The
// lower-case x is read like X, and samples becomes the third size of the grid.
TCubeGridHeader Header3D(int samples) {
  TCubeGridHeader h;
  h.ProfileDirection = "x";
  h.ProfileConstantDirection = "Y";
  h.TraceIncrement = 0.5;
  h.LineIncrement = 2;
  h.ProfileStart = 10;
  h.ProfileCrossStart = 20;
  h.SamplesPerTrace = samples;
  h.TimeIncrement = 0.25;
  h.StartTime = 1;
  return h;
}

// A volume of n1 x n2 x n3 elements; value(a, b, c) from the given rule.
TCubeVolumeState Volume(int n1, int n2, std::function<float(int, int, int)> value) {
  TCubeVolumeState v;
  v.SizeX = n1;
  v.SizeY = n2;
  v.InRam = true;
  v.Value = std::move(value);
  return v;
}

// The grid is refused for the global CubeVolume, which must hold no volume at this point, for a
// state with InRam off, and for a header with zero samples per trace.
TEST(CubeVolume, NoVolumeInMemoryGivesNoGrid) {
  EXPECT_FALSE(CubeGridOf(Header3D(400), CubeVolume).has_value());
  TCubeVolumeState v = Volume(10, 10, [](int, int, int) { return 0.0f; });
  v.InRam = false;
  EXPECT_FALSE(CubeGridOf(Header3D(400), v).has_value());
  EXPECT_FALSE(CubeGridOf(Header3D(0), Volume(10, 10, [](int, int, int) { return 0.0f; })).has_value());
  // A grid for marks alone, without values.
  TCubeVolumeState marks;
  // Value stays unset here, so the grid has to be built from the sizes alone, without asking for
  // an element.
  marks.SizeX = marks.SizeY = 200;
  marks.InRam = true;
  const auto grid = CubeGridOf(Header3D(200), marks);
  ASSERT_TRUE(grid.has_value());
  EXPECT_EQ(grid->N1, 200);
}

// Each factor brings its size up to the largest one, 400: 400 / 100 = 4, 400 / 50 = 8 and 400 /
// 400 = 1. The increments take no part in this.
TEST(CubeVolume, AHundredByFiftyByFourHundredVolumeIsStretchedToFourHundredCubed) {
  const auto grid = CubeGridOf(Header3D(400), Volume(100, 50, [](int, int, int) { return 0.0f; }));
  ASSERT_TRUE(grid.has_value());
  EXPECT_EQ(grid->N1, 100);
  EXPECT_EQ(grid->N2, 50);
  EXPECT_EQ(grid->N3, 400);
  EXPECT_DOUBLE_EQ(grid->Increment1, 0.5);
  EXPECT_DOUBLE_EQ(grid->Origin2, 20);
  const TCubeStretch s = StretchOf(*grid);
  EXPECT_EQ(s.F1, 4);
  EXPECT_EQ(s.F2, 8);
  EXPECT_EQ(s.F3, 1);
  EXPECT_EQ(s.E1, 400);
  EXPECT_EQ(s.E2, 400);
  EXPECT_EQ(s.E3, 400);
  // A scene of 1000 over 400 stretched elements gives the scale 1000 / 400 = 2.5, and the origin
  // lies at half the extent, 200.
  const TCubeScene scene = StretchedScene(s, 1000);
  EXPECT_DOUBLE_EQ(scene.ScaleFactZ, 2.5);
  EXPECT_DOUBLE_EQ(scene.ScaleFactY, 2.5);
  EXPECT_DOUBLE_EQ(scene.ScaleFactX, 2.5);
  EXPECT_DOUBLE_EQ(scene.OriginZ, 200);
}

// Swapping the two directions swaps size, increment and origin together: the first dimension now
// takes the 50 lines with increment 2 from 20, the second the 100 traces from 10.
TEST(CubeVolume, LinesAlongYTakeTheLinesAsFirstDimension) {
  TCubeGridHeader h = Header3D(400);
  h.ProfileDirection = "Y";
  h.ProfileConstantDirection = "X";
  const auto grid = CubeGridOf(h, Volume(100, 50, [](int, int, int) { return 0.0f; }));
  ASSERT_TRUE(grid.has_value());
  EXPECT_EQ(grid->N1, 50);
  EXPECT_DOUBLE_EQ(grid->Increment1, 2);
  EXPECT_DOUBLE_EQ(grid->Origin1, 20);
  EXPECT_EQ(grid->N2, 100);
  EXPECT_DOUBLE_EQ(grid->Origin2, 10);
}

// The comparison is strict, so 1000 fails at a threshold of 1000. Both compares the magnitude,
// while the other two polarities also demand the matching sign.
TEST(CubeVolume, ThresholdAndPolarityChooseTheValues) {
  struct TCase {
    float Value;
    TCubePolarity Polarity;
    bool Want;
  } cases[] = {
      {1500, TCubePolarity::Positive, true},   {1000, TCubePolarity::Positive, false},
      {-1500, TCubePolarity::Positive, false}, {-1500, TCubePolarity::Both, true},
      {-999, TCubePolarity::Both, false},      {-1500, TCubePolarity::Negative, true},
      {1500, TCubePolarity::Negative, false},
  };
  for (const TCase& c : cases) {
    TPointCloudOptions o;
    o.Threshold = 1000;
    o.Polarity = c.Polarity;
    EXPECT_EQ(QualifiesForCloud(c.Value, o), c.Want)
        << c.Value << " polarity " << static_cast<int>(c.Polarity);
  }
}

TEST(CubeVolume, TheLargestMagnitudeGetsTheLastPaletteIndexAndJustAboveTheThresholdTheFirst) {
  // The factor spreads the range above the threshold over 16 units: 3000 gives 2000 * 0.008 = 16
  // and index 128, 2000 gives 8 and index 64. A value of 1001 gives 0.008 and still gets index 1,
  // and the sign has no influence.
  const double q = 16.0 / (3000.0 - 1000.0);
  EXPECT_EQ(CloudPaletteIndex(3000, 1000, q), 128);
  EXPECT_EQ(CloudPaletteIndex(-3000, 1000, q), 128);
  EXPECT_EQ(CloudPaletteIndex(1001, 1000, q), 1);
  EXPECT_EQ(CloudPaletteIndex(2000, 1000, q), 64);
}

TEST(CubeVolume, EveryFourthOfFourTimesTheMaximumIsMarked) {
  const TCubeVolumeState v = Volume(20, 10, [](int, int, int) { return 2000.0f; });
  const auto grid = CubeGridOf(Header3D(10), v);
  ASSERT_TRUE(grid.has_value());
  TPointCloudOptions o;
  const TCubeStretch s = StretchOf(*grid);
  // The stretched grid holds each element f1 x f2 x f3 times.
  ASSERT_EQ(s.E1 * s.E2 * s.E3, 20 * 20 * 20);
  // The 20 x 10 x 10 volume is stretched by 1, 2 and 2, and its constant value qualifies
  // everywhere. A limit of 8000 therefore gives step 1, and a limit of 2000 gives step 4 and 2000
  // marks.
  o.MaxPoints = 8000;
  const TCubeScene all = PointCloud(v, *grid, s, o, 1000);
  EXPECT_EQ(all.Count, 8000);
  o.MaxPoints = 8000 / 4;
  const TCubeScene fourth = PointCloud(v, *grid, s, o, 1000);
  EXPECT_EQ(fourth.Count, 2000);
  EXPECT_EQ(fourth.Marks.size(), 2000u);
}

TEST(CubeVolume, AQualifyingElementIsMarkedAtItsGridPlaceInPaletteColour) {
  Palettes.PaletteColors.fill(0);
  // With this single byte set, the expected 0x0000FF proves two things at once: the mark took
  // index 128, and red goes into the low byte.
  Palettes.PaletteColors[2 * kPaletteChannelLength + 128] = 0xFF; // red of index 128
  // One element of 27 qualifies, through its magnitude. Being the largest as well, it gets the
  // last palette index.
  const TCubeVolumeState v =
      Volume(3, 3, [](int a, int b, int c) { return a == 2 && b == 1 && c == 3 ? -5000.0f : 10.0f; });
  const auto grid = CubeGridOf(Header3D(3), v);
  ASSERT_TRUE(grid.has_value());
  TPointCloudOptions o;
  o.PaletteColors = true;
  const TCubeScene scene = PointCloud(v, *grid, StretchOf(*grid), o, 1000);
  ASSERT_EQ(scene.Marks.size(), 1u);
  EXPECT_DOUBLE_EQ(scene.Marks[0].X, 2); // sample index - 1
  EXPECT_DOUBLE_EQ(scene.Marks[0].Y, 0);
  EXPECT_DOUBLE_EQ(scene.Marks[0].Z, 1);
  EXPECT_EQ(scene.Marks[0].Color, 0x0000FFu);
  o.Threshold = 6000;
  EXPECT_EQ(PointCloud(v, *grid, StretchOf(*grid), o, 1000).Count, 0);
}

// The volume block read straight (trace by trace, the traces without a kept
// point skipped) marks what a walk over every element in grid order marks:
// the qualifying elements, every step-th of them.
TEST(CubeVolume, TheVolumeBlockMarksEveryStepthQualifyingElementInGridOrder) {
  // Three different sizes, so that exchanged dimensions cannot give the same marks.
  constexpr int n1 = 8, n2 = 7, n3 = 9;
  // A palette whose every index has a colour of its own (put back after).
  struct TKeptPalette {
    decltype(Palettes.PaletteColors) Colors = Palettes.PaletteColors;
    // Restoring in the destructor also covers a failed ASSERT, which leaves the test early.
    ~TKeptPalette() { Palettes.PaletteColors = Colors; }
  } keptPalette;
  for (std::size_t k = 0; k < Palettes.PaletteColors.size(); ++k) Palettes.PaletteColors[k] = static_cast<std::uint8_t>(k % 251);
  // Indices run from 1, so each dimension has one element more than its size, and the elements
  // with an index 0 stay zero.
  std::vector<std::int16_t> block(static_cast<std::size_t>((n1 + 1) * (n2 + 1) * (n3 + 1)), 0);
  const auto at = [](int a, int b, int c) { return static_cast<std::size_t>((a * (n2 + 1) + b) * (n3 + 1) + c); };
  // The values are multiples of 100 from -2000 to 2000 and fit 16 bits. For a = b = c = 1 the sum
  // 53 leaves 12, which gives -800.
  for (int a = 1; a <= n1; ++a)
    for (int b = 1; b <= n2; ++b)
      for (int c = 1; c <= n3; ++c) block[at(a, b, c)] = static_cast<std::int16_t>(((a * 37 + b * 11 + c * 5) % 41 - 20) * 100);
  // The rule returns zero everywhere, so marks can come from the block alone. The strides below
  // must match the lambda at: 10 between lines and 80 between traces.
  TCubeVolumeState v = Volume(n1, n2, [](int, int, int) { return 0.0f; });
  v.Samples = block.data();
  v.Stride2 = n3 + 1, v.Stride1 = std::int64_t(n2 + 1) * (n3 + 1);
  v.N1 = n1, v.N2 = n2, v.N3 = n3;
  // Equal increments: the stretched grid is the volume's own.
  TCubeGridHeader h = Header3D(n3);
  h.TraceIncrement = h.LineIncrement = h.TimeIncrement = 1;
  const auto grid = CubeGridOf(h, v);
  ASSERT_TRUE(grid.has_value());
  const TCubeStretch s = StretchOf(*grid);
  ASSERT_EQ(s.E1 * s.E2 * s.E3, n1 * n2 * n3);
  for (TCubePolarity polarity : {TCubePolarity::Positive, TCubePolarity::Negative, TCubePolarity::Both})
    for (int maxPoints : {1, 7, 40, 100000}) {
      TPointCloudOptions o;
      o.Threshold = 900;
      o.Polarity = polarity;
      o.MaxPoints = maxPoints;
      std::vector<std::array<int, 3>> qualifying;
      for (int a = 1; a <= n1; ++a)
        for (int b = 1; b <= n2; ++b)
          for (int c = 1; c <= n3; ++c) {
            const float x = block[at(a, b, c)];
            const bool sign = polarity == TCubePolarity::Both || (polarity == TCubePolarity::Positive ? x > 0 : x < 0);
            if (std::fabs(x) > 900 && sign) qualifying.push_back({a, b, c});
          }
      ASSERT_FALSE(qualifying.empty());
      float largest = 0;
      for (const auto& e : qualifying) largest = std::max(largest, std::fabs(float(block[at(e[0], e[1], e[2])])));
      // The divisor is positive because a qualifying value exceeds 900. The largest magnitude is
      // taken among the elements of this polarity, not over the whole block.
      const double q = 16.0 / (largest - 900.0);
      // The division rounds down, so more marks than maxPoints can result: 100 elements with a
      // limit of 40 give step 2 and 50 marks.
      const std::size_t step = std::max<std::size_t>(1, qualifying.size() / static_cast<std::size_t>(maxPoints));
      o.PaletteColors = true;
      const TCubeScene scene = PointCloud(v, *grid, s, o, 1000);
      std::vector<std::array<int, 3>> marked;
      std::vector<std::uint32_t> colours;
      for (const auto& m : scene.Marks) marked.push_back({int(m.Z) + 1, int(m.Y) + 1, int(m.X) + 1}), colours.push_back(m.Color);
      std::vector<std::array<int, 3>> expected;
      std::vector<std::uint32_t> expectedColours;
      // Counting starts at step, not at the first element: with step 3, the third, sixth and ninth
      // are marked.
      for (std::size_t n = step; n <= qualifying.size(); n += step) {
        const auto& e = qualifying[n - 1];
        expected.push_back(e);
        const std::int32_t i = CloudPaletteIndex(block[at(e[0], e[1], e[2])], 900, q);
        expectedColours.push_back(std::uint32_t(PaletteRed(i)) | std::uint32_t(PaletteGreen(i)) << 8 |
                                  std::uint32_t(PaletteBlue(i)) << 16);
      }
      EXPECT_EQ(marked, expected) << static_cast<int>(polarity) << " " << maxPoints;
      EXPECT_EQ(colours, expectedColours) << static_cast<int>(polarity) << " " << maxPoints;
    }
}

TEST(CubeVolume, PicksArePlacedOnTheStretchedGrid) {
  const TCubeVolumeState v = Volume(100, 50, [](int, int, int) { return 0.0f; });
  const auto grid = CubeGridOf(Header3D(400), v);
  ASSERT_TRUE(grid.has_value());
  const TCubeStretch s = StretchOf(*grid);
  TotalLineGraphRecord picks;
  picks.LineGraphValues.resize(3);
  for (int i = 0; i < 3; ++i) {
    picks.LineGraphValues[static_cast<std::size_t>(i)].ShotX = 10 + i; // origin 10, increment 0.5
    picks.LineGraphValues[static_cast<std::size_t>(i)].ShotY = 24;     // origin 20, increment 2
    picks.LineGraphValues[static_cast<std::size_t>(i)].Time = 2;       // start 1, increment 0.25
  }
  TCubeScene scene = StretchedScene(s, 1000);
  // Step 3 leaves the third pick, with ShotX 12. Its places are 2 * 4 / 0.5 + 4 = 20, 4 * 8 / 2 +
  // 8 = 24 and 1 / 0.25 + 1 = 5; adding the factor puts a pick at the origin on 4, 8 and 1 rather
  // than on 0.
  MarkVolumePickIntoCube(scene, picks, 3, *grid, s, v, 1, false);
  // Three picks with at most one mark: every third.
  ASSERT_EQ(scene.Marks.size(), 1u);
  EXPECT_DOUBLE_EQ(scene.Marks[0].Z, std::trunc((12.0 - 10) * 4 / 0.5) + 4);
  EXPECT_DOUBLE_EQ(scene.Marks[0].Y, std::trunc((24.0 - 20) * 8 / 2) + 8);
  EXPECT_DOUBLE_EQ(scene.Marks[0].X, std::trunc((2.0 - 1) * 1 / 0.25) + 1);
  EXPECT_EQ(scene.Marks[0].Color, kCubeBlue);
}

} // namespace
