// The cut image's size in its scroll box (both sides limited) and the
// window combinations of the windows mode.
#include "graphics/Canvas.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "volume3d/CutViewHelpers.h"

#include <gtest/gtest.h>

namespace {

using platform::Dialogs;

TEST(CutViewHelpers, WindowCombinations) {
  // The last text is the one selected, and its two numbers become the counts: five windows end in
  // "2/3", so 2 and 3. Equal splits are listed once (1/1, 2/2), and zero windows give no texts and
  // zero counts.
  const struct {
    int n;
    std::vector<std::string> texts;
    std::string selected;
    int first, second;
  } cases[] = {
      {1, {"1/1"}, "1/1", 1, 1},
      {4, {"4/1", "1/4", "2/2"}, "2/2", 2, 2},
      {5, {"5/1", "1/5", "3/2", "2/3"}, "2/3", 2, 3},
      {0, {}, "", 0, 0},
  };
  for (const auto& c : cases) {
    const TWindowCombinations w = FillWindowCombinations(c.n);
    EXPECT_EQ(w.Texts, c.texts) << c.n;
    EXPECT_EQ(w.Selected, c.selected) << c.n;
    EXPECT_EQ(w.FirstCount, c.first) << c.n;
    EXPECT_EQ(w.SecondCount, c.second) << c.n;
  }
}

// Every test starts from fresh global plot settings and an emptied dialog record, so a zoom or
// message from one test cannot reach the next. Image and Work start at small sizes, which makes a
// resize, or its absence, visible.
struct TSizing : ::testing::Test {
  TImage Image{10, 10}, Work{3, 3};
  TCutImageLayout Layout;
  TRect Rect;
  std::int32_t W = 0, H = 0;
  void SetUp() override {
    PlotSettings = TPlotSettings{};
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    // Four more than 400 and 300: the sizing takes 4 pixels off each side before it applies the
    // zoom.
    Layout.ScrollBoxWidth = 404, Layout.ScrollBoxHeight = 304;
    Layout.AxisMarginLeft = 50, Layout.AxisMarginTop = 30, Layout.AxisMarginRight = 10, Layout.AxisMarginBottom = 5;
  }
};

TEST_F(TSizing, ScaledToTheWindow) {
  PlotSettings.ZoomX = 2, PlotSettings.ZoomY = 1;
  ASSERT_TRUE(SizeCutImage(Image, Work, Layout, Rect, W, H, false));
  EXPECT_EQ(Rect.Left, 50);
  EXPECT_EQ(Rect.Top, 30);
  // (404 - 4) * 2 = 800 pixels wide, less the left and right margins of 50 + 10, counted from the
  // left margin: right edge 790, width 740.
  EXPECT_EQ(Rect.Right, 50 + 800 - 60);
  EXPECT_EQ(Rect.Bottom, 30 + 300 - 35);
  EXPECT_EQ(W, 740);
  EXPECT_EQ(H, 265);
  EXPECT_EQ(Image.Width(), 800);
  EXPECT_EQ(Image.Height(), 300);
  EXPECT_EQ(Work.Width(), 800);
  EXPECT_EQ(Work.Height(), 300);
}

TEST_F(TSizing, PixelsPerTraceClearsTheRotation) {
  PlotSettings.PixelsPerTraceMode = true, PlotSettings.Rotate90Degree = true;
  PlotSettings.WindowScaleX3D = 2, PlotSettings.WindowScaleY3D = 3;
  Layout.ColumnCount = 100, Layout.RowCount = 50;
  ASSERT_TRUE(SizeCutImage(Image, Work, Layout, Rect, W, H, true));
  EXPECT_FALSE(PlotSettings.Rotate90Degree);
  // Columns times pixels per trace, 100 * 2; the zoom and the scroll box do not enter.
  EXPECT_EQ(W, 200);
  EXPECT_EQ(H, 150 - 5);
  // The picture was kept.
  EXPECT_EQ(Image.Width(), 10);
}

// A zoom of -1e30 (typed): the corner lies at the far end of the 32-bit
// range and the data rectangle's size is worked out in 64 bits; no size
// runs past the range.
TEST_F(TSizing, ANegativeHugeZoomKeepsTheSizesInTheirRange) {
  PlotSettings.ZoomX = -1e30f, PlotSettings.ZoomY = -1e30f;
  SizeCutImage(Image, Work, Layout, Rect, W, H, false);
  // A negative zoom puts the far corner before the near one, so the data size is not positive, yet
  // the picture keeps at least one pixel.
  EXPECT_LE(W, 0);
  EXPECT_LE(H, 0);
  EXPECT_GE(Image.Width(), 1);
}

TEST_F(TSizing, WideAndTallBitmapsAreRefused) {
  for (bool tall : {false, true}) {
    Dialogs::Reset();
    TImage image(10, 10), work(3, 3);
    if (tall)
      PlotSettings.ZoomX = 1, PlotSettings.ZoomY = 200;
    else
      PlotSettings.ZoomX = 100, PlotSettings.ZoomY = 1;
    EXPECT_FALSE(SizeCutImage(image, work, Layout, Rect, W, H, false)) << tall;
    // The maximum is 32000 pixels over the side at zoom 1: 32000 / 300 = 106.667 and 32000 / 400 =
    // 80. The zooms here ask for 60000 and 40000.
    EXPECT_EQ(Dialogs::LastText(), tall ? "image size too big - max XScale-value: 106.667"
                                        : "image size too big - max XScale-value: 80")
        << tall;
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.Height(), 10);
  }
}

TEST(CutViewHelpers, SnapToTheNearestNodeHalvesToEven) {
  // Origins 10, -5, 0 and steps 2, 0.5, 4. For example x = 13 is 1.5 steps out, goes to node 2 and
  // gives 14; z = -2.1 goes to node -1, so nodes before the origin count too.
  const TVolumeGrid g{10, -5, 0, 2, 0.5, 4};
  const struct {
    double x, y, z, sx, sy, sz;
  } cases[] = {
      {11, -4.75, 2, 10, -5, 0},     // all half-way: nodes 0 (even)
      {13, -4.25, 6, 14, -4, 8},     // half-way to nodes 2 (even), 2, 2
      {12.9, -4.3, 5.9, 12, -4.5, 4},
      {9.1, -5.2, -2.1, 10, -5, -4},
  };
  for (const auto& c : cases) {
    double x = c.x, y = c.y, z = c.z;
    SnapPointToVolumeGrid(x, y, z, g);
    EXPECT_DOUBLE_EQ(x, c.sx) << c.x;
    EXPECT_DOUBLE_EQ(y, c.sy) << c.y;
    EXPECT_DOUBLE_EQ(z, c.sz) << c.z;
  }
}

} // namespace
