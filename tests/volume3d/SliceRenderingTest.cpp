// The cut renderer drawn into real images: geometry (first column,
// interpolation factors, decimation steps, units per pixel), the pixels of
// point mode, the interpolation weights of cut and file mode, the messages,
// equalization and stretching (also rotated) without a bitmap file.
#include "Volume3DFixture.h"
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/TraceDrawing.h"
#include "model/PlotSettings.h"
#include "volume3d/SliceRendering.h"

#include <QImage>

#include <filesystem>

namespace {

using platform::Dialogs;
using volume3dtest::HasMessage;

// Entry i shows red i (entry 0 white), so a pixel's red tells its entry.
TLogPalette256 TestPalette() {
  TLogPalette256 pal;
  for (int i = 1; i < 256; ++i)
    pal.palPalEntry[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 0x55, 0};
  pal.palPalEntry[0] = {255, 255, 255, 0};
  return pal;
}

struct TCutCase {
  int C = 8, R = 4;
  std::function<std::int32_t(int u, int k)> Value = [](int u, int k) { return 4 * u + k; };
  double ViewX0 = 0, ViewX1 = 7, ViewY0 = 0, ViewY1 = 3;
  double X0 = 0, Y0 = 0, DX = 1, DY = 1;
  TRect Rect{0, 0, 8, 4};
  // No cut array at all (for calls refused before any column is read).
  bool NoValues = false;
  // Values a column holds apart in the array (0: R).
  int Stride = 0;
};

struct TRenderer {
  TImage Image;
  TDIBSurface Surface{1, 1};
  TLogPalette256 Palette = TestPalette();
  std::vector<std::int32_t> Cut;
  TSliceRenderRequest Request;
  TSliceRenderResult Result;
  int ScrollBoxHeight = 500;

  TRenderer() {
    volume3dtest::ResetVolumeTestGlobals();
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    // Amplitude v shows colour index v + 64.
    Header.PlotScale = 32;
    Header.AmplitudeZeroLevel = 0;
    Header.PlotMode = "Pointmode";
  }
  void Render(const TCutCase& k) {
    const int stride = k.Stride > 0 ? k.Stride : k.R;
    Cut.assign(k.NoValues ? 0 : static_cast<std::size_t>(k.C) * stride, 0);
    for (int u = 1; u <= k.C && !k.NoValues; ++u)
      for (int r = 1; r <= std::min(k.R, stride); ++r) Cut[static_cast<std::size_t>((u - 1) * stride + r - 1)] = k.Value(u, r);
    Image.SetBounds(std::max(1, k.Rect.Right + 1), std::max(1, k.Rect.Bottom + 1));
    auto& q = Request;
    q.Image = &Image;
    q.Surface = &Surface;
    q.Palette = &Palette;
    q.DataFileName = "CUT";
    q.CutValues = k.NoValues ? nullptr : Cut.data();
    q.CutRowStride = stride;
    q.ColumnCount = k.C;
    q.RowCount = k.R;
    q.ViewXStart = k.ViewX0, q.ViewXEnd = k.ViewX1, q.ViewYStart = k.ViewY0, q.ViewYEnd = k.ViewY1;
    q.DataXStart = k.X0, q.DataYStart = k.Y0, q.DataXIncrement = k.DX, q.DataYIncrement = k.DY;
    q.DataRect = k.Rect;
    q.ScrollBoxWidth = 500, q.ScrollBoxHeight = ScrollBoxHeight;
    RenderSliceImage(q, Result);
  }
  // Palette entry shown at image pixel (x, y).
  int Entry(int x, int y) const { return static_cast<int>(Image.Canvas().Pixel(x, y) & 0xFF); }
  // Surface pixel of bitmap column x, row y counted from the top.
  int Bit(int x, int y) const { return Surface.ReadPixel(x, Surface.Height() - 1 - y); }
};

TEST(SliceRendering, FirstColumnOfAView) {
  struct {
    double view, start, inc;
    int i0;
  } cases[] = {{0, 0, 1, 0}, {2, 0, 1, 3}, {2.5, 0, 1, 3}, {-1, 0, 1, -1}, {10, 10, 0.5, 0}, {11, 10, 0.5, 3}};
  for (const auto& c : cases) EXPECT_EQ(SliceFirstColumn(c.view, c.start, c.inc), c.i0) << c.view;
  // A view far off the data, or an increment of 0, gives the outermost
  // column a 32-bit index names instead of an undefined cast.
  EXPECT_EQ(SliceFirstColumn(1e300, 0, 1), INT32_MAX);
  EXPECT_EQ(SliceFirstColumn(-1e300, 0, 1), INT32_MIN);
  EXPECT_EQ(SliceFirstColumn(5, 0, 0), INT32_MAX);
  EXPECT_EQ(SliceFirstColumn(0, 0, 0), 0);
  EXPECT_EQ(SliceFirstColumn(2147483646.5, 0, 1), INT32_MAX);
}

TEST(SliceRendering, PointModePixelsAndUnitsPerPixel) {
  TRenderer t;
  t.Render(TCutCase{});
  ASSERT_TRUE(t.Result.Drawn);
  EXPECT_EQ(t.Result.FirstColumn, 0);
  EXPECT_EQ(t.Result.Columns, 8);
  EXPECT_EQ(t.Result.Rows, 4);
  EXPECT_EQ(t.Result.BitmapWidth, 8);
  EXPECT_FLOAT_EQ(t.Result.XUnitsPerPixel, 7.0f / 8.0f);
  EXPECT_FLOAT_EQ(t.Result.YUnitsPerPixel, 3.0f / 4.0f);
  // Column u row k: amplitude 4u + k, index 4u + k + 64, entry + 10.
  for (int u = 1; u <= 8; ++u)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(t.Entry(u - 1, k - 1), 4 * u + k + 74) << u << " " << k;
  // The frame outside the data rectangle is untouched.
  EXPECT_EQ(t.Image.Canvas().Pixel(8, 4), clWhite);
}

TEST(SliceRendering, AViewStartingLaterBeginsAtItsColumn) {
  TRenderer t;
  TCutCase k;
  k.ViewX0 = 2; // two increments after the data start: i0 = 3, column 4 first
  k.ViewX1 = 7;
  k.Rect = {0, 0, 5, 4};
  t.Render(k);
  ASSERT_TRUE(t.Result.Drawn);
  EXPECT_EQ(t.Result.FirstColumn, 3);
  EXPECT_EQ(t.Result.Columns, 5);
  for (int u = 4; u <= 8; ++u) EXPECT_EQ(t.Entry(u - 4, 0), 4 * u + 1 + 74);
}

TEST(SliceRendering, InterpolationFactorsAndSteps) {
  struct TCase {
    const char* name;
    bool autoInterpolation;
    TCutCase cut;
    int fh, fv, columnStep, rowStep;
  };
  TCutCase hundred;
  hundred.C = 100, hundred.R = 2, hundred.ViewX1 = 99, hundred.ViewY1 = 1, hundred.Rect = {0, 0, 398, 1};
  TCutCase tall;
  tall.C = 2, tall.R = 30000, tall.ViewX1 = 1, tall.ViewY1 = 9, tall.Rect = {0, 0, 1, 29};
  TCutCase wide;
  wide.C = 3000, wide.R = 700, wide.ViewX1 = 2999, wide.ViewY1 = 699, wide.Rect = {0, 0, 1000, 500};
  const TCase cases[] = {
      {"100 columns over 399 pixels", true, hundred, 3, 1, 1, 1},
      {"30000 rows, Fv 3 limited", true, tall, 1, 2, 1, 1},
      {"3000 x 700 over 1001 x 501", false, wide, 1, 1, 2, 1},
  };
  for (const auto& c : cases) {
    TRenderer t;
    PlotSettings.AutoInterpolation = c.autoInterpolation;
    t.Render(c.cut);
    ASSERT_TRUE(t.Result.Drawn) << c.name;
    EXPECT_EQ(t.Result.InterpolationX, c.fh) << c.name;
    EXPECT_EQ(t.Result.InterpolationY, c.fv) << c.name;
    EXPECT_EQ(t.Result.ColumnStep, c.columnStep) << c.name;
    EXPECT_EQ(t.Result.RowStep, c.rowStep) << c.name;
    // The header is as before the call.
    EXPECT_EQ(Header.SamplesPerTrace, 0) << c.name;
  }
}

TEST(SliceRendering, NeighbourColumnsInterpolatedInCutMode) {
  TRenderer t;
  PlotSettings.AutoInterpolation = true;
  TCutCase k;
  k.C = 3, k.R = 1, k.ViewX1 = 2, k.ViewY1 = 0, k.Rect = {0, 0, 11, 1};
  k.Value = [](int u, int) { return u == 2 ? 40 : 0; };
  t.Render(k);
  ASSERT_TRUE(t.Result.Drawn);
  ASSERT_EQ(t.Result.InterpolationX, 4);
  ASSERT_EQ(t.Result.Columns, 9);
  // Column 1 twice, then weights 0, 1/4, 2/4, 3/4 towards column 2.
  const int expected[] = {0, 0, 0, 10, 20, 30, 40};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(t.Bit(c, 0), expected[c] + 74) << c;
}

TEST(SliceRendering, FileModeExtrapolatesTheFirstColumns) {
  testsupport::TempDir dir;
  TRenderer t;
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Traces = 3, p.Samples = 1, p.TraceIncrement = 1, p.TimeIncrement = 1;
  p.Sample = [](int tr, int) { return tr == 2 ? 40.0f : 0.0f; };
  p.Parameters = [] { Header.PlotScale = 32; };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  ASSERT_FALSE(file.empty());
  PlotSettings.AutoInterpolation = true;
  TCutCase k;
  k.C = 3, k.R = 1, k.ViewX1 = 2, k.ViewY1 = 0, k.Rect = {0, 0, 11, 1};
  // The file gives the geometry and the traces.
  t.Image.SetBounds(12, 2);
  auto& q = t.Request;
  q.FromFile = true, q.DataFileName = file;
  q.Image = &t.Image, q.Surface = &t.Surface, q.Palette = &t.Palette;
  q.ViewXStart = 0, q.ViewXEnd = 2, q.ViewYStart = 0, q.ViewYEnd = 0;
  q.DataRect = k.Rect;
  q.ScrollBoxWidth = 100, q.ScrollBoxHeight = 100;
  RenderSliceImage(q, t.Result);
  ASSERT_TRUE(t.Result.Drawn);
  ASSERT_EQ(t.Result.InterpolationX, 4);
  // -2/4 and -1/4 towards trace 2, then 0, 1/4, 2/4, 3/4.
  const int expected[] = {-20, -10, 0, 10, 20, 30, 40};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(t.Bit(c, 0), expected[c] + 74) << c;
}

TEST(SliceRendering, FileModeColumnsHoldTheColourIndexesOfTheirTraces) {
  testsupport::TempDir dir;
  TRenderer t;
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Traces = 6, p.Samples = 5, p.TraceIncrement = 1, p.TimeIncrement = 1;
  p.Sample = [](int tr, int i) { return static_cast<float>(7 * tr - 11 * i); };
  p.Parameters = [] { Header.PlotScale = 32; };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  const auto traces = testsupport::ReadSyntheticProfile(file);
  ASSERT_EQ(traces.size(), 6u);
  Header.PlotScale = 32;
  auto& q = t.Request;
  t.Image.SetBounds(7, 6);
  q.Image = &t.Image, q.Surface = &t.Surface, q.Palette = &t.Palette;
  q.FromFile = true, q.DataFileName = file;
  q.ViewXStart = 0, q.ViewXEnd = 5, q.ViewYStart = 0, q.ViewYEnd = 4;
  q.DataRect = {0, 0, 6, 5};
  q.ScrollBoxWidth = 100, q.ScrollBoxHeight = 100;
  RenderSliceImage(q, t.Result);
  ASSERT_TRUE(t.Result.Drawn);
  ASSERT_EQ(t.Result.InterpolationX, 1);
  for (int tr = 1; tr <= 6; ++tr) {
    for (int i = 1; i <= 5; ++i)
      TraceDrawing.DisplayTraceSamples[static_cast<std::size_t>(i)] = traces[static_cast<std::size_t>(tr - 1)].Samples[static_cast<std::size_t>(i)];
    for (std::int32_t i = 1; i <= 5; ++i) {
      std::int32_t ci = 0, first = 1, at = i;
      SampleToColorIndex(at, ci, first, 0, 0, false);
      EXPECT_EQ(t.Bit(tr - 1, i - 1), ci + 10) << tr << " " << i;
    }
  }
}

TEST(SliceRendering, RefusalsAndMessages) {
  struct TCase {
    const char* message;
    std::function<void(TCutCase&, TRenderer&)> change;
  };
  const TCase cases[] = {
      {"plot range <= 0", [](TCutCase& k, TRenderer&) { k.ViewX1 = -3; }},
      {"window too small", [](TCutCase&, TRenderer& t) { t.ScrollBoxHeight = 4; }},
      {"bitmap too big - decrease plot size",
       [](TCutCase& k, TRenderer&) {
         // 4001 x 2500: stride 4004, 10,010,000 bytes.
         k.C = 4001, k.R = 2500, k.ViewX1 = 4000, k.ViewY1 = 2499, k.Rect = {0, 0, 4000, 2499};
         k.NoValues = true;
       }},
  };
  for (const auto& c : cases) {
    TRenderer t;
    TCutCase k;
    c.change(k, t);
    t.Render(k);
    EXPECT_FALSE(t.Result.Drawn) << c.message;
    EXPECT_TRUE(HasMessage(c.message)) << c.message;
    EXPECT_EQ(Dialogs::Shown().size(), 1u) << c.message;
  }
}

// A view of 1e30 either way (a typed range): the column and row counts are
// held to the 64-bit range before their casts, and a view many times the
// cut is refused at once (it walked billions of empty columns).
TEST(SliceRendering, AViewOfAHugeRangeIsRefused) {
  for (const bool acrossX : {false, true}) {
    TRenderer t;
    TCutCase k;
    if (acrossX)
      k.ViewX0 = -1e30, k.ViewX1 = 1e30;
    else
      k.ViewY0 = -1e30, k.ViewY1 = 1e30;
    t.Render(k);
    EXPECT_FALSE(t.Result.Drawn) << (acrossX ? "across" : "down");
    EXPECT_TRUE(HasMessage("bitmap too big - decrease plot size")) << (acrossX ? "across" : "down");
  }
}

// A data rectangle laid out far off the picture (a saturated box, as a huge
// typed scale gives): its widths are computed without wrapping and nothing
// of it is drawn on the picture.
TEST(SliceRendering, ARectangleAtTheEndsOfTheIntRangeIsHeldInRange) {
  TRenderer t;
  PlotSettings.AutoInterpolation = true;
  TCutCase k;
  k.Rect = TRect{-2147483647 - 1, -2147483647 - 1, 100, 50};
  t.Render(k);
  // The rectangle's width, held to 2^28 + 101 pixels, over the 8 columns.
  EXPECT_GT(t.Result.InterpolationX, (1 << 28) / 8 - 2);
  EXPECT_LT(t.Result.InterpolationX, (1 << 28) / 8 + 20);
}

TEST(SliceRendering, BackgroundForZeroValuesFillsEveryPixel) {
  for (bool background : {false, true}) {
    TRenderer t;
    PlotSettings.UseBackgroundColorFor0Value = background;
    TCutCase k;
    k.Value = [](int, int) { return 0; };
    // Two rows below the data are reached by no column.
    k.ViewY1 = 5, k.Rect = {0, 0, 8, 6};
    t.Render(k);
    ASSERT_TRUE(t.Result.Drawn);
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(t.Entry(x, 0), background ? 10 : 74);
      EXPECT_EQ(t.Entry(x, 5), background ? 10 : 255) << "uncovered, white without the option";
    }
  }
}

TEST(SliceRendering, ContrastStretchAndEqualizationOfIndexes) {
  std::vector<std::uint8_t> b{20, 50, 80, 255};
  double lo = 0, hi = 0;
  StretchColorIndexes(b, lo, hi);
  EXPECT_EQ(lo, 20);
  EXPECT_EQ(hi, 80);
  // (50 - 20) * 127 / 60 + 20 = 83.5 rounds to even; 80 gives 147, clamped.
  EXPECT_EQ(b, (std::vector<std::uint8_t>{20, 84, 127, 127}));
  std::vector<std::uint8_t> e{20, 80, 20, 80, 255};
  EqualizeColorIndexes(e, lo, hi);
  // Cumulative 1/2 and 1 over the span 20..80.
  EXPECT_EQ(e, (std::vector<std::uint8_t>{50, 80, 50, 80, 255}));
}

TEST(SliceRendering, StretchedCutThroughTheBufferAlsoRotated) {
  TCutCase k;
  // Amplitudes -44..16: indexes 20..80.
  k.Value = [](int u, int r) { return (u + r) % 2 == 0 ? -44 : 16; };
  k.Rect = {0, 0, 8, 8};
  k.ViewY1 = 7, k.R = 8;
  TRenderer plain;
  plain.Request.ContrastStretching = true;
  plain.Render(k);
  ASSERT_TRUE(plain.Result.Drawn);
  EXPECT_EQ(plain.Result.HistogramMinIndex, 20);
  EXPECT_EQ(plain.Result.HistogramMaxIndex, 80);
  for (int u = 1; u <= 8; ++u)
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(plain.Entry(u - 1, r - 1), ((u + r) % 2 == 0 ? 20 : 127) + 10);
  EXPECT_FALSE(std::filesystem::exists("dummy3.bmp"));

  TRenderer rotated;
  PlotSettings.Rotate90Degree = true;
  rotated.Request.ContrastStretching = true;
  rotated.Render(k);
  ASSERT_TRUE(rotated.Result.Drawn);
  EXPECT_EQ(rotated.Result.HistogramMaxIndex, 80);
  // Rotated: the cut's rows run across, its columns down.
  for (int u = 1; u <= 8; ++u)
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(rotated.Bit(r - 1, u - 1), plain.Bit(u - 1, r - 1)) << u << " " << r;
}

TEST(SliceRendering, WiggleModeDrawsTheTracesAtTheirColumns) {
  for (bool signal : {false, true}) {
    TRenderer t;
    Header.PlotMode = "Wigglemode";
    Header.WiggleFillMode = 50;
    Header.WiggleScale = 1;
    TCutCase k;
    k.C = 5, k.R = 40, k.ViewX1 = 4, k.ViewY1 = 39, k.Rect = {0, 0, 100, 80};
    // Column 3 carries a positive lobe in rows 10..30.
    k.Value = [signal](int u, int r) { return signal && u == 3 && r >= 10 && r <= 30 ? 500 : 0; };
    t.Render(k);
    ASSERT_TRUE(t.Result.Drawn);
    int drawn = 0, farFromTrace = 0;
    // Column 3 lies at 2 increments of 4 / 100 units per pixel: pixel 50.
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        if (t.Image.Canvas().Pixel(x, y) != clWhite) {
          ++drawn;
          if (x < 45 || y < 10 || y > 70) ++farFromTrace;
        }
    if (signal) {
      EXPECT_GT(drawn, 0);
      EXPECT_EQ(farFromTrace, 0);
    } else {
      EXPECT_EQ(drawn, 0);
    }
  }
}

TEST(SliceRendering, UpwardYAxisMirrorsAllButTheXyzCuts) {
  struct {
    bool flip, xyz, slice, mirrored;
  } cases[] = {{false, false, false, false}, {false, true, true, false}, {true, false, false, true},
               {true, false, true, true},    {true, true, false, false}, {true, true, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(CutImageMirrored(c.flip, c.xyz, c.slice), c.mirrored);
    TRenderer t;
    PlotSettings.FlipYAxis = c.flip;
    t.Request.XyzCutsLayout = c.xyz;
    t.Request.ShowsSlice = c.slice;
    t.Render(TCutCase{});
    ASSERT_TRUE(t.Result.Drawn);
    // Row k of column u shows 4u + k + 74; mirrored, row 1 is at the bottom.
    for (int u = 1; u <= 8; ++u)
      for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(t.Entry(u - 1, c.mirrored ? 4 - k : k - 1), 4 * u + k + 74) << c.flip << c.xyz << c.slice;
  }
}

} // namespace

// Point mode with wiggles: the picture first, then each data column's
// wiggle in the wiggle colour (black here, a colour no palette entry has)
// at its own position; without the option no black pixel.
TEST(SliceRendering, WigglesOverThePointModePicture) {
  for (bool wiggles : {false, true}) {
    TRenderer t;
    Header.ShowWiggleInPointMode = wiggles;
    Header.WiggleScale = 1;
    PlotSettings.WiggleColor = 0x000000;
    TCutCase k;
    k.C = 5, k.R = 40, k.ViewX1 = 4, k.ViewY1 = 39, k.Rect = {0, 0, 100, 80};
    // Column 3 carries a positive lobe in rows 10..30.
    k.Value = [](int u, int r) { return u == 3 && r >= 10 && r <= 30 ? 500 : 0; };
    t.Render(k);
    ASSERT_TRUE(t.Result.Drawn);
    int black = 0, deflected = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        if (t.Image.Canvas().Pixel(x, y) == 0x000000) {
          ++black;
          // Column 3 lies at 2 increments of 4 / 100 units per pixel: pixel
          // 50; its lobe swings to the right of it.
          if (x > 52 && y >= 10 && y <= 70) ++deflected;
        }
    if (wiggles) {
      EXPECT_GT(black, 5 * 60) << "the five baselines";
      EXPECT_GT(deflected, 0);
    } else {
      EXPECT_EQ(black, 0);
    }
  }
}

// The energy-decay gain of the data file: traces decaying as exp(-k / 8)
// are shown as even columns (the mean amplitude falls monotonically, so
// its running median is the curve itself); without it the column fades.
TEST(SliceRendering, EnergyDecayEvensOutADecayingTrace) {
  testsupport::TempDir dir;
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Traces = 4, p.Samples = 40, p.TraceIncrement = 1, p.TimeIncrement = 1;
  p.Sample = [](int, int i) { return static_cast<float>(3000 * std::exp(-i / 8.0)); };
  p.Parameters = [] { Header.PlotScale = 32; };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  ASSERT_FALSE(file.empty());
  for (bool decay : {false, true}) {
    TRenderer t;
    PlotSettings.EnergyDecay = decay;
    PlotSettings.DataScale = 0.01f;
    auto& q = t.Request;
    t.Image.SetBounds(5, 41);
    q.Image = &t.Image, q.Surface = &t.Surface, q.Palette = &t.Palette;
    q.FromFile = true, q.DataFileName = file;
    q.ViewXStart = 0, q.ViewXEnd = 3, q.ViewYStart = 0, q.ViewYEnd = 39;
    q.DataRect = {0, 0, 4, 40};
    q.ScrollBoxWidth = 100, q.ScrollBoxHeight = 100;
    RenderSliceImage(q, t.Result);
    ASSERT_TRUE(t.Result.Drawn);
    int lowest = 255, highest = 0;
    for (int i = 0; i < 40; ++i) lowest = std::min(lowest, t.Bit(1, i)), highest = std::max(highest, t.Bit(1, i));
    if (decay) {
      EXPECT_LE(highest - lowest, 1) << lowest << " " << highest;
      EXPECT_LT(highest, 137) << "not clipped";
      EXPECT_GT(lowest, 74) << "above the zero level";
    } else {
      EXPECT_GT(highest - lowest, 20) << lowest << " " << highest;
    }
  }
}

// A cut taller than its columns' stride (the rows of a volume deeper than the
// cut buffer) draws the rows beyond the stride as zeros, as a cut whose
// columns hold those zeros does, and reads nothing past the array.
TEST(SliceRendering, RowsBeyondTheColumnStrideAreDrawnAsZeros) {
  for (const bool interpolated : {false, true}) {
    SCOPED_TRACE(interpolated ? "interpolated" : "one pixel a value");
    PlotSettings.AutoInterpolation = interpolated;
    TCutCase tall;
    tall.C = 3, tall.R = 6, tall.Stride = 2;
    tall.ViewX1 = 2, tall.ViewY1 = 5;
    tall.Rect = interpolated ? TRect{0, 0, 8, 17} : TRect{0, 0, 2, 5};
    tall.Value = [](int u, int k) { return 10 * u + k; };
    TCutCase zeros = tall;
    zeros.Stride = 6;
    zeros.Value = [](int u, int k) { return k <= 2 ? 10 * u + k : 0; };
    TRenderer a, b;
    a.Render(tall);
    b.Render(zeros);
    ASSERT_TRUE(a.Result.Drawn);
    ASSERT_TRUE(b.Result.Drawn);
    ASSERT_EQ(a.Surface.Width(), b.Surface.Width());
    ASSERT_EQ(a.Surface.Height(), b.Surface.Height());
    ASSERT_GE(a.Surface.Height(), 6);
    for (int y = 0; y < a.Surface.Height(); ++y)
      for (int x = 0; x < a.Surface.Width(); ++x) EXPECT_EQ(a.Bit(x, y), b.Bit(x, y)) << x << "," << y;
    // The first rows hold the values, the rows below them zero's colour.
    EXPECT_NE(a.Bit(0, 0), a.Bit(0, a.Surface.Height() - 1));
  }
  PlotSettings.AutoInterpolation = false;
}
