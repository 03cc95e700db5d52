#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "graphics/Palettes.h"
#include "graphics/TraceDrawing.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>
#include <numeric>

namespace {

class TraceDrawingTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    Header.PlotScale = 1;
    Header.AmplitudeZeroLevel = 0;
    Header.SamplesPerTrace = 10;
    Header.TimeIncrement = 1;
  }
  static int IndexOf(float v, float min = 0, float max = 0, bool useRange = false) {
    TraceDrawing.DisplayTraceSamples[1] = v;
    std::int32_t i = 1, c = -1, first = 1;
    SampleToColorIndex(i, c, first, min, max, useRange);
    return c;
  }
  static void SetDisplay(const std::vector<float>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
      TraceDrawing.DisplayTraceSamples[i + 1] = values[i];
  }
  static TTracePlacement Placement() {
    TTracePlacement p;
    p.TraceIndex = 3;
    p.TraceIncrement = 1;
    p.TimeIncrement = 1;
    p.XPerPixel = 0.1f; // 10 pixels per trace
    p.YPerPixel = 0.5f; // 2 pixels per sample
    p.AreaWidth = 100;
    p.AreaHeight = 100;
    return p;
  }
};

} // namespace

TEST_F(TraceDrawingTest, ScaleMappingRoundsTowardsMinusInfinityBy32) {
  struct {
    float v;
    int index;
  } const cases[] = {{0, 64}, {-1, 63}, {31, 64}, {32, 65}, {-32, 63}, {-33, 62}, {1e9f, 127}, {-1e9f, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(IndexOf(c.v), c.index) << c.v;
  Header.AmplitudeZeroLevel = 100; // the zero level maps to the middle
  EXPECT_EQ(IndexOf(100), 64);
}

TEST_F(TraceDrawingTest, RangeMappingAndNormalisedScale) {
  EXPECT_EQ(IndexOf(5, 0, 10, true), 64);
  EXPECT_EQ(IndexOf(10, 0, 10, true), 127); // 128 clamped
  EXPECT_EQ(IndexOf(0, 0, 10, true), 0);
  EXPECT_EQ(IndexOf(32, 10, 10, true), 65); // empty range: the scale applies
  PlotSettings.TraceNormalize = true;
  PlotSettings.PlotScaleNorm = 1;
  TraceDrawing.DisplayNormMaximum = 2;
  Header.AmplitudeZeroLevel = 0.5f; // divided by the normalisation maximum
  EXPECT_EQ(IndexOf(0.25f), 64);
  EXPECT_EQ(IndexOf(0.75f), 96);
}

TEST_F(TraceDrawingTest, BackgroundColourForZeroKeepsTheFirstIndexForZeroOnly) {
  PlotSettings.UseBackgroundColorFor0Value = true;
  Header.AmplitudeZeroLevel = 5000; // every sample would map to index 0
  EXPECT_EQ(IndexOf(0), 0);
  EXPECT_EQ(IndexOf(1), 1);
  int c = -1;
  AmplitudeToColorIndex(c, false, 0, 0, 0); // no zero-value handling here
  EXPECT_EQ(c, 0);
}

// The colour index of v as the mapping is written down, rounding in long
// double: the reference for the map the point-mode loops use.
int PlainColorIndex(double v, float min, float max, bool useRange) {
  const int base = PlotSettings.ColorIndexBase;
  double z = Header.AmplitudeZeroLevel;
  if (PlotSettings.TraceNormalize && TraceDrawing.DisplayNormMaximum > 0)
    z /= TraceDrawing.DisplayNormMaximum;
  auto round = [](double t) { return platform::Round(std::clamp(t, -10000.0, 10000.0)); };
  std::int64_t raw = 0;
  if (useRange && max > min)
    raw = round((v - min) / (static_cast<double>(max) - min) * 128.0);
  else if (PlotSettings.TraceNormalize)
    raw = round((v - z) * PlotSettings.PlotScaleNorm * 64.0) + 64 + base;
  else
    raw = static_cast<std::int64_t>(std::floor(round((v - z) * Header.PlotScale) / 32.0)) + 64 + base;
  int index = static_cast<int>(std::clamp<std::int64_t>(raw, base, base + 127));
  if (PlotSettings.UseBackgroundColorFor0Value) {
    if (index == base) index = base + 1;
    if (v == 0) index = base;
  }
  return index;
}

TEST_F(TraceDrawingTest, TraceColourMapAgreesWithThePlainMapping) {
  // Halves on both sides of the rounding, the limits, values beyond them
  // and values that are no numbers.
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  std::vector<float> values = {0.0f,   1e-6f, -1e-6f, 3.25f,     -7.75f,
                               0.125f, 1e9f,  -1e9f,  kInfinity, -kInfinity};
  values.push_back(std::nanf(""));
  for (float h : {0.5f, 1.5f, 2.5f, 31.5f, 32.5f, 63.5f, 64.5f, 95.5f, 9999.5f, 10000.5f}) {
    values.push_back(h);
    values.push_back(-h);
  }
  struct TOptions {
    float PlotScale, ZeroLevel, NormMaximum;
    bool Normalise, ZeroInBackground, UseRange;
    std::uint8_t Base;
  } const options[] = {{1, 0, 0, false, false, false, 0},       {32, 0, 0, false, false, false, 0},
                       {3.7f, 1.25f, 0, false, true, false, 0}, {0.1f, -2, 0, false, false, false, 10},
                       {1, 0.5f, 2, true, false, false, 0},     {1, 0, 0, false, false, true, 0},
                       {1, 0, 0, false, true, true, 3}};
  for (const TOptions& o : options) {
    Header.PlotScale = o.PlotScale;
    Header.AmplitudeZeroLevel = o.ZeroLevel;
    TraceDrawing.DisplayNormMaximum = o.NormMaximum;
    PlotSettings.TraceNormalize = o.Normalise;
    PlotSettings.PlotScaleNorm = 1.5f;
    PlotSettings.UseBackgroundColorFor0Value = o.ZeroInBackground;
    PlotSettings.ColorIndexBase = o.Base;
    const TColorIndexMap map(-3.5f, 60.25f, o.UseRange);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const float v = values[k];
      TraceDrawing.DisplayTraceSamples[k + 1] = v;
      const int expected = PlainColorIndex(v, -3.5f, 60.25f, o.UseRange);
      EXPECT_EQ(map.Of(v), expected) << v << " scale " << o.PlotScale;
      EXPECT_EQ(map.OfElement(static_cast<std::int64_t>(k) + 1), expected) << v;
      EXPECT_EQ(IndexOf(v, -3.5f, 60.25f, o.UseRange), expected) << v;
    }
    // The whole run at once, with the values of the run.
    for (std::size_t k = 0; k < values.size(); ++k)
      TraceDrawing.DisplayTraceSamples[k + 1] = values[k];
    std::vector<std::int64_t> elements;
    map.ForElements(1, static_cast<std::int64_t>(values.size()), [&](std::int64_t e, std::int32_t index) {
      elements.push_back(e);
      EXPECT_EQ(index, PlainColorIndex(values[static_cast<std::size_t>(e - 1)], -3.5f, 60.25f, o.UseRange))
          << values[static_cast<std::size_t>(e - 1)];
    });
    std::vector<std::int64_t> inOrder(values.size());
    std::iota(inOrder.begin(), inOrder.end(), std::int64_t{1});
    EXPECT_EQ(elements, inOrder);
  }
  for (double t = -10001.5; t <= 10001.5; t += 0.25)
    ASSERT_EQ(TColorIndexMap::RoundLimited(t), platform::Round(std::clamp(t, -10000.0, 10000.0))) << t;
}

TEST_F(TraceDrawingTest, PointModeCellWidthIsMadeOdd) {
  SetDisplay({1});
  TBitmap b(60, 40);
  TTracePlacement p = Placement();
  p.TraceIndex = 2; // x0 = 10
  DrawPointModeTrace(b.Canvas(), 1, 1, p, 2, 2);
  // Sample 1 ends at row 2 (point mode uses the successor's time); the cell
  // runs from (x - 2, y - 1) to (x + 2, y + 1), right and bottom excluded.
  const TColor colour = PaletteEntryColor(64 + 1);
  EXPECT_EQ(b.Canvas().Pixel(8, 1), colour);
  EXPECT_EQ(b.Canvas().Pixel(11, 2), colour);
  EXPECT_EQ(b.Canvas().Pixel(12, 2), clWhite);
  EXPECT_EQ(b.Canvas().Pixel(7, 2), clWhite);
  EXPECT_EQ(b.Canvas().Pixel(9, 3), clWhite);
  EXPECT_EQ(b.Canvas().Pixel(9, 0), clWhite);
}

TEST_F(TraceDrawingTest, PointModeCellsJoinWithoutGaps) {
  SetDisplay({0, 0, 3200, 3200});
  TBitmap b(60, 40);
  b.Canvas().Brush.Color = clRed;
  b.Canvas().FillRect(TRect{0, 0, 60, 40});
  TTracePlacement p = Placement();
  p.YPerPixel = 0.2f; // 5 pixels per sample
  DrawPointModeTrace(b.Canvas(), 1, 4, p, 1, 1);
  // Each cell reaches up to the previous sample's row, so the column from
  // the first cell to the last one is closed.
  for (int y = 4; y <= 20; ++y)
    EXPECT_NE(b.Canvas().Pixel(20, y), clRed) << y;
  EXPECT_EQ(b.Canvas().Pixel(20, 3), clRed);
  EXPECT_EQ(b.Canvas().Pixel(20, 21), clRed);
  EXPECT_EQ(b.Canvas().Pixel(20, 7), PaletteEntryColor(64 + 1));
  EXPECT_EQ(b.Canvas().Pixel(20, 12), PaletteEntryColor(127 + 1));
}

// Cells taller than their row spacing overlap: each row of the column shows
// the last cell that covers it, as the cells drawn one over the other in
// sample order show it (here worked out from the rows the placement gives,
// 5 pixels a sample, cells 13 pixels tall); flipped and rotated alike.
TEST_F(TraceDrawingTest, OverlappingPointCellsShowTheLastCellOfEachRow) {
  std::vector<float> values;
  for (int i = 0; i < 12; ++i) values.push_back(static_cast<float>((i * 1237) % 3200));
  SetDisplay(values);
  for (const bool rotated : {false, true}) {
    PlotSettings.Rotate90Degree = rotated;
    TBitmap b(60, 80);
    TTracePlacement p = Placement();
    p.YPerPixel = 0.2f;
    const int cellHeight = 13, hh = 7, hw = 2;
    DrawPointModeTrace(b.Canvas(), 1, 12, p, 3, cellHeight);
    // The reference: the cells' rectangles in sample order, each over the
    // ones before; sample k at row 5 k.
    TBitmap r(60, 80);
    const TColorIndexMap colours(0, 0, false);
    int top = 5 * 1 - hh;
    for (int k = 1; k <= 12; ++k) {
      const int y = 5 * k;
      r.Canvas().Brush = {PaletteEntryColor(colours.OfElement(k) + 1), TBrushStyle::Solid};
      const int from = std::min(top, y + hh), to = std::max(top, y + hh);
      if (rotated)
        r.Canvas().FillRect(TRect{from, 20 - hw, to, 20 + hw});
      else
        r.Canvas().FillRect(TRect{20 - hw, from, 20 + hw, to});
      top = y - hh;
    }
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 60; ++x)
        ASSERT_EQ(b.Canvas().Pixel(x, y), r.Canvas().Pixel(x, y)) << (rotated ? "rotated " : "") << x << "," << y;
  }
}

// Cells a billion pixels tall (a slice zoomed far in) in a trace of twenty
// thousand samples: the last cell covers the picture, and the trace is
// drawn at once instead of filling the picture once a sample.
TEST_F(TraceDrawingTest, PointCellsFarLargerThanThePictureAreDrawnOnce) {
  Header.SamplesPerTrace = 20000;
  std::vector<float> values(20000);
  for (int i = 0; i < 20000; ++i) values[static_cast<std::size_t>(i)] = static_cast<float>(i % 3200);
  SetDisplay(values);
  TBitmap b(1000, 1000);
  TTracePlacement p = Placement();
  DrawPointModeTrace(b.Canvas(), 1, 20000, p, 5, 1'000'000'000);
  const TColorIndexMap colours(0, 0, false);
  const TColor last = PaletteEntryColor(colours.OfElement(20000) + 1);
  for (int y = 0; y < 1000; y += 37) {
    EXPECT_EQ(b.Canvas().Pixel(20, y), last) << y;
    EXPECT_EQ(b.Canvas().Pixel(40, y), clWhite) << y;
  }
}

// A trace whose baseline lies at the end of the 32-bit range (a zoom of
// almost nothing across): the deflection is added with saturation and the
// wiggle is held to the right edge of the area.
TEST_F(TraceDrawingTest, AWiggleWithItsBaselineAtTheEndOfTheRangeIsHeldToTheArea) {
  Header.WiggleScale = 1;
  Header.WiggleClip = 4;
  SetDisplay({0, 2, 10, 0});
  TBitmap b(120, 40);
  PlotSettings.WiggleColor = clRed;
  TTracePlacement p = Placement();
  p.XPerPixel = 1e-30f;
  DrawWiggleTraceLine(b.Canvas(), 1, 4, p);
  EXPECT_EQ(b.Canvas().Pixel(100, 0), clRed);
  EXPECT_EQ(b.Canvas().Pixel(99, 0), clWhite);
}

TEST_F(TraceDrawingTest, WiggleLineDeflectsAndClips) {
  Header.WiggleScale = 1;
  Header.WiggleClip = 4;
  SetDisplay({0, 2, 10, 0});
  TBitmap b(60, 40);
  PlotSettings.WiggleColor = clRed;
  TTracePlacement p = Placement(); // x0 = 20
  DrawWiggleTraceLine(b.Canvas(), 1, 4, p);
  EXPECT_EQ(b.Canvas().Pixel(20, 0), clRed);   // sample 1 at row 0
  EXPECT_EQ(b.Canvas().Pixel(22, 2), clRed);   // +2 pixels at row 2
  EXPECT_EQ(b.Canvas().Pixel(24, 4), clRed);   // 10 clipped to 4
  EXPECT_EQ(b.Canvas().Pixel(26, 4), clWhite); // never beyond the clip
  EXPECT_EQ(b.Canvas().Pixel(20, 6), clWhite); // the last point is not drawn
}

// Zoomed out vertically over two billion samples (40 rows for all of them):
// the samples past the display buffer are zeros, drawn as the straight line
// at no deflection down the whole picture, by the line, the fill and the
// point cells alike, without a step for each sample.
TEST_F(TraceDrawingTest, ASampleCountOfTwoBillionDrawsTheZeroStretchAtOnce) {
  Header.WiggleScale = 1;
  Header.WiggleClip = 4;
  Header.WiggleFillMode = 1;
  Header.SamplesPerTrace = 4;
  SetDisplay({0, 2, 10, 0});
  TTracePlacement p = Placement(); // x0 = 20
  p.YPerPixel = 2147483647.0f / 40;
  TBitmap b(60, 40);
  PlotSettings.WiggleColor = clRed;
  DrawWiggleTraceLine(b.Canvas(), 1, 2147483647, p);
  for (int y = 1; y < 39; ++y)
    EXPECT_EQ(b.Canvas().Pixel(20, y), clRed) << y;
  EXPECT_EQ(b.Canvas().Pixel(21, 20), clWhite);
  DrawWiggleTraceFill(b.Canvas(), 0, 1, 2147483647, p); // no lobe past the samples
  EXPECT_EQ(b.Canvas().Pixel(21, 20), clWhite);
  // Point cells: the zeros past the buffer take the colour of zero over the
  // rows they cover.
  TBitmap c(60, 40);
  DrawPointModeTrace(c.Canvas(), 1, 2147483647, p, 3, 1);
  EXPECT_EQ(c.Canvas().Pixel(20, 20), PaletteEntryColor(TColorIndexMap(0, 0, false).OfElement(kDisplayBufferSize) + 1));
  EXPECT_EQ(c.Canvas().Pixel(20, 38), c.Canvas().Pixel(20, 20));
}

TEST_F(TraceDrawingTest, WiggleFillCoversOnlyThePositiveLobe) {
  Header.WiggleScale = 1;
  Header.WiggleClip = 20;
  Header.WiggleFillMode = 1;
  Header.SamplesPerTrace = 8;
  PlotSettings.WiggleFillColor = clRed;
  SetDisplay({0, 8, 8, 8, 0, -8, -8, 0});
  TBitmap b(60, 40);
  TTracePlacement p = Placement(); // x0 = 20, 2 rows per sample
  DrawWiggleTraceFill(b.Canvas(), 0, 1, 8, p);
  EXPECT_EQ(b.Canvas().Pixel(24, 4), clRed);    // inside the positive lobe
  EXPECT_EQ(b.Canvas().Pixel(16, 11), clWhite); // the negative lobe stays empty
  EXPECT_EQ(b.Canvas().Pixel(40, 4), clWhite);
  EXPECT_EQ(b.Canvas().Pen.Color, clBlack);
  Header.WiggleFillMode = 2; // both polarities
  DrawWiggleTraceFill(b.Canvas(), 0, 1, 8, p);
  EXPECT_EQ(b.Canvas().Pixel(16, 11), clRed);
}

TEST_F(TraceDrawingTest, WiggleFillInColoursTakesTheLobePeak) {
  Header.WiggleScale = 0.001f;
  Header.WiggleClip = 20;
  Header.WiggleFillMode = 0;
  Header.SamplesPerTrace = 6;
  SetDisplay({0, 4000, 8000, 4000, 0, 0});
  TBitmap b(60, 40);
  DrawWiggleTraceFill(b.Canvas(), 0, 1, 6, Placement());
  EXPECT_EQ(b.Canvas().Pixel(22, 4), PaletteEntryColor(127 + 1));
}

TEST_F(TraceDrawingTest, DisplayPreparationWindowNormalisationAndDecimation) {
  Header.SamplesPerTrace = 8;
  for (int i = 1; i <= 8; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(i);
  ApplyDisplayFiltersToTrace(3, 6, 1, 0, 0, 1); // slot 0 works as slot 1
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[1], 3);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[4], 6);
  EXPECT_EQ(TraceDrawing.DisplayNormMaximum, 0);
  PlotSettings.TraceNormalize = true;
  ApplyDisplayFiltersToTrace(1, 8, 2, 5, 0, 1);
  EXPECT_EQ(TraceDrawing.DisplayNormMaximum, 8);
  EXPECT_FLOAT_EQ(TraceDrawing.DisplayTraceSamples[1], 2.0f / 8);
  EXPECT_FLOAT_EQ(TraceDrawing.DisplayTraceSamples[4], 8.0f / 8);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[5], 0);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[8], 0);
}

// A saturated scroll position gives a first sample of -2^31 + 1 and a last
// of 2^31 - 1: the range's length is computed in 64 bits and only a buffer's
// worth of samples, all before the trace, is filled.
TEST_F(TraceDrawingTest, ASaturatedSampleRangeFillsOneBufferOfZeros) {
  Header.SamplesPerTrace = 8;
  for (int i = 1; i <= 8; ++i) {
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(i);
    TraceWorkBlock(1)[i] = static_cast<float>(i);
  }
  TraceDrawing.DisplayTraceSamples[1] = 5;
  ApplyDisplayFiltersToTrace(-2147483647, 2147483647, 1, 1, 0, 1);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[1], 0);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[kDisplayBufferSize - 1], 0);
  TraceWorkBlock(3)[1] = 5;
  PrepareThreeComponentColorTrace(-2147483647, 2147483647, 1, 1, 0, 1);
  EXPECT_EQ(TraceWorkBlock(3)[1], 0);
  // A range that ends inside the trace still shows its samples.
  ApplyDisplayFiltersToTrace(-2, 4, 1, 1, 0, 1);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[3], 0);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[4], 1);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[7], 4);
}

TEST_F(TraceDrawingTest, DisplayFiltersChangeOnlyTheDisplayCopy) {
  Header.SamplesPerTrace = 8;
  Header.DataFormatCode = 3;
  for (int i = 1; i <= 8; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 5.0f;
  PlotSettings.Dewow = true;
  PlotSettings.DewowWindow = 3;
  ApplyDisplayFiltersToTrace(1, 8, 1, 1, 0, 1);
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(TraceDrawing.DisplayTraceSamples[static_cast<std::size_t>(i)], 0.0f) << i;
  EXPECT_EQ(TraceIo.TraceSamples[4], 5.0f);
  PlotSettings.Dewow = false;
  PlotSettings.EnergyDecay = true;
  for (int j = 1; j <= 8; ++j)
    TraceWorkBlock(2)[j] = static_cast<float>(j);
  ApplyDisplayFiltersToTrace(1, 8, 1, 2, 0, 1);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[3], 15.0f);
  PlotSettings.EnergyDecay = false;
  PlotSettings.TraceGain = true;
  TraceHeaderArrays.PrimaryTraceGains = {2, 0}; // trace t at [t - 1]
  ApplyDisplayFiltersToTrace(1, 8, 1, 1, 0, 1);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[3], 10.0f);
  ApplyDisplayFiltersToTrace(1, 8, 1, 1, 0, 2); // a factor of 0 is not applied
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[3], 5.0f);
}

TEST_F(TraceDrawingTest, ElevationAndReductionShifts) {
  Header.SamplesPerTrace = 8;
  Header.TimeDimension = "ns";
  Header.DistanceDimension = "METER";
  for (int i = 1; i <= 8; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(i);
  Settings.PlotVelocity = 0.1f;
  PlotSettings.UseTraceHeaderElevations = true;
  PlotSettings.ElevationReferenceEdit = "10";
  TraceIo.TraceHeader().ReceiverZ = 9.9;
  TraceIo.TraceHeader().ShotZ = 9.9; // 0.2 m at 0.1 m/ns: 2 samples later
  ApplyDisplayFiltersToTrace(1, 8, 1, 1, 0, 1);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[1], 0.0f);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[3], 1.0f);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[8], 6.0f);
  // Found by the soak: an elevation far off (1e30 in a header) overflowed the
  // shift; every sample is shifted out of the trace, above or below.
  for (const double z : {-1e30, 1e30, 1e300}) {
    SCOPED_TRACE(z);
    TraceIo.TraceHeader().ReceiverZ = TraceIo.TraceHeader().ShotZ = z;
    ApplyDisplayFiltersToTrace(1, 8, 1, 1, 0, 1);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(TraceDrawing.DisplayTraceSamples[static_cast<std::size_t>(i)], 0.0f) << i;
  }
  TraceIo.TraceHeader().ReceiverZ = TraceIo.TraceHeader().ShotZ = 9.9;
  PlotSettings.UseTraceHeaderElevations = false;
  PlotSettings.UseReductionVelocity = true;
  Header.ShotPosition = 0;
  ApplyDisplayFiltersToTrace(1, 8, 1, 1, 0.3f, 1); // 3 samples earlier
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[1], 4.0f);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[5], 8.0f);
  EXPECT_EQ(TraceDrawing.DisplayTraceSamples[6], 0.0f);
}

TEST_F(TraceDrawingTest, ThreeComponentColoursReadTheAngleBlock) {
  PlotWindowState.ThreeComponentMode = true;
  PlotWindowState.ThreeComponentColored = true;
  Header.SamplesPerTrace = 4;
  for (int j = 1; j <= 4; ++j)
    TraceWorkBlock(1)[j] = 32.0f * j;
  PrepareThreeComponentColorTrace(2, 4, 1, 1, 0, 1);
  EXPECT_EQ(TraceWorkBlock(3)[1], 64.0f);
  TraceDrawing.DisplayTraceSamples[1] = -1e6f; // not used with the angle colours
  std::int32_t i = 1, c = 0, first = 1;
  SampleToColorIndex(i, c, first, 0, 0, false);
  EXPECT_EQ(c, 66);
}

TEST_F(TraceDrawingTest, ColourBarShowsTheColoursTopDownWithTitle) {
  TBitmap b(60, 300);
  DrawColorBar(b.Canvas(), clBtnFace, 0, 0, 60, 300, "AMPLITUDE");
  TCanvas& c = b.Canvas();
  const int t = 4 * [&] {
    c.Font = Settings.NumberFont;
    return c.TextHeight("AMPLITUDE");
  }() + 10;
  const double s = (300 - t) / 128.0;
  const int y1 = t / 2 + static_cast<int>(s * 0.5), y128 = t / 2 + static_cast<int>(127.5 * s);
  EXPECT_EQ(c.Pixel(5, y1), PaletteEntryColor(1));
  EXPECT_EQ(c.Pixel(5, y128), PaletteEntryColor(128));
  EXPECT_EQ(c.Pixel(59, 299), clBtnFace);
  EXPECT_EQ(c.Pixel(0, y1), clBtnFace); // the boxes start one pixel in
}
