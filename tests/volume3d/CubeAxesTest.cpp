// The cube's axes, titles and tick values (the texts caught as the canvas
// writes them, with their angles), the tick scale table, the orientation
// sketch and the axis titles of the cut views.
#include "graphics/Canvas.h"
#include "model/PlotSettings.h"
#include "platform/Rounding.h"
#include "volume3d/CubeAxes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct TText {
  std::string Text;
  int Angle = 0;
};

bool Numeric(const std::string& t) {
  bool digit = false;
  for (char ch : t) {
    if (std::isdigit(static_cast<unsigned char>(ch))) digit = true;
    else if (ch != ' ' && ch != '.' && ch != '-') return false;
  }
  return digit;
}

class CubeAxesTest : public ::testing::Test {
public:
  void SetUp() override {
    PlotSettings = TPlotSettings{};
    CubeDisplay = TCubeDisplayState{};
    image.SetBounds(400, 400);
    c = TCubeRenderContext{};
    c.Image = &image;
    c.Grid = TCubeGrid3D{20, 20, 20, 0, 0, 0, 1, 1, 1};
    auto& k = c.C;
    k.XMax = k.YMax = k.ZMax = 20;
    k.ScaleX = k.ScaleY = k.ScaleZ = 10;
    image.Canvas().TextSink = [this](int, int, const std::string& text) {
      texts.push_back({text, image.Canvas().FontAngle});
    };
  }
  void Draw(float ax, float ay, float az) {
    c.C.AngleX = ax, c.C.AngleY = ay, c.C.AngleZ = az;
    ComputeCubeGeometry(c, image.Width(), image.Height());
    ComputeCubeFaces(c);
    texts.clear();
    DrawCubeAxes(c, axes, true, false);
  }
  std::vector<int> AnglesOf(bool numbers) const {
    std::vector<int> a;
    for (const TText& t : texts)
      if (Numeric(t.Text) == numbers) a.push_back(t.Angle);
    return a;
  }
  bool Has(const std::string& text, int angle) const {
    for (const TText& t : texts)
      if (t.Text == text && t.Angle == angle) return true;
    return false;
  }

  TImage image;
  TCubeRenderContext c;
  TCubeAxisTexts axes;
  std::vector<TText> texts;
};

TEST_F(CubeAxesTest, SteepZEdgesWriteTheirValuesNinetyDegreesLessThanTheTitle) {
  // Tilted 5 degrees about y the z edges rise at 85 degrees.
  Draw(0, 5, 30);
  ASSERT_TRUE(Has("t[ns]", 850));
  // The 20 values 0..19 of the z axis at -5 degrees, none at the title's.
  int rotated = 0, atTitle = 0;
  for (int a : AnglesOf(true)) rotated += a == -50, atTitle += a == 850;
  EXPECT_GE(rotated, 20);
  EXPECT_EQ(atTitle, 0);
  // Falling as steeply (-85 degrees) the values keep the title's angle.
  Draw(0, 355, 30);
  ASSERT_TRUE(Has("t[ns]", -850));
  int same = 0;
  for (int a : AnglesOf(true)) same += a == -850;
  EXPECT_GE(same, 20);
}

TEST_F(CubeAxesTest, WithoutShowaxisTheTitlesAreArrowsAndNoTicks) {
  axes.ShowAxis = false;
  Draw(20, 0, 30);
  EXPECT_TRUE(AnglesOf(true).empty());
  int arrows = 0;
  for (const TText& t : texts) {
    EXPECT_TRUE(t.Text == "x->" || t.Text == "<-x" || t.Text == "y->" || t.Text == "<-y" || t.Text == "z->" ||
                t.Text == "<-z")
        << t.Text;
    ++arrows;
  }
  EXPECT_GE(arrows, 2);
  EXPECT_EQ(CubeAxisTitle(axes, 0, true), "x->");
  EXPECT_EQ(CubeAxisTitle(axes, 2, false), "<-z");
  axes.ShowAxis = true;
  EXPECT_EQ(CubeAxisTitle(axes, 1, true), "y[m]");
  axes.UseDepthAxis = true;
  EXPECT_EQ(CubeAxisTitle(axes, 2, true), "depth[m]");
}

// A vertical edge: the values start at the minimum end, whichever edge
// (near or far) carries the axis.
TEST_F(CubeAxesTest, VerticalEdgeStartsAtTheMinimumAndRangeZeroHasNoTicks) {
  ComputeCubeGeometry(c, 400, 400);
  texts.clear();
  TCubeAxisTick t;
  t.Axis = 2;
  t.X1 = t.X2 = 100;
  t.Y1 = 300, t.Y2 = 100; // minimum at the lower end
  t.NormalX = -1;
  EXPECT_EQ(DrawCubeAxisTicks(c, axes, t), 20); // 0 .. 19 in steps of 1
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().Text, "   0");
  // The axis of one sample has no range: no ticks.
  c.C.ZMax = c.C.ZMin;
  EXPECT_EQ(DrawCubeAxisTicks(c, axes, t), 0);
}

TEST_F(CubeAxesTest, TickScaleRows) {
  struct {
    double s, r, inc;
    bool exponent, manual;
    int height;
    double e;
    int decimals, width;
  } rows[] = {
      {0, 5, 0, false, false, 1000, 1, 0, 4},
      {0, 300, 0, false, false, 1000, 1, 0, 7},
      {-250, 10, 0, false, false, 1000, 1, 0, 7},
      {0, 1.5, 0, false, false, 1000, 10, 1, 3},
      {0, 0.1, 0, false, false, 1000, 100, 2, 3},
      {0, 0.005, 0, false, false, 1000, 10000, 4, 6},
      {0, 100, 0.05, false, true, 1000, 100, 2, 3},
      {0, 200000, 0, true, false, 1000, 0.001, 0, 1},
      {0, 20000, 0, true, false, 1000, 0.01, 0, 1},
      {0, 2000, 0, true, false, 300, 0.1, 0, 5},
      {0, 2000, 0, true, false, 500, 1, 0, 7},
  };
  for (const auto& row : rows) {
    TCubeAxisTexts a;
    a.AxisWithExponent = row.exponent;
    a.ManualIncrements = row.manual;
    a.DataRectHeight = row.height;
    const TCubeTickScale sc = CubeTickScaleOf(a, row.s, row.r, row.inc);
    EXPECT_DOUBLE_EQ(sc.E, row.e) << row.s << ".." << row.r;
    EXPECT_EQ(sc.Decimals, row.decimals) << row.s << ".." << row.r;
    EXPECT_EQ(sc.Width, row.width) << row.s << ".." << row.r;
  }
}

TEST_F(CubeAxesTest, SketchWithoutCutsShowsOnlyTheOutline) {
  TImage sketch(120, 120);
  const auto coloured = [&] {
    int n = 0;
    for (int x = 0; x < sketch.Width(); ++x)
      for (int y = 0; y < sketch.Height(); ++y) {
        const TColor p = sketch.Canvas().Pixel(x, y);
        n += p != clWhite && p != clBlack;
      }
    return n;
  };
  TSketchState st;
  st.CutCount = 0;
  DrawCubeOrientationSketch(3, true, sketch, st);
  EXPECT_EQ(coloured(), 0);
  const int g = static_cast<int>(120 / 1.707) - 1, d = platform::Round32(0.707 * g);
  EXPECT_EQ(sketch.Canvas().Pixel(0, d + 5), clBlack); // the front square's left edge
  st.CutCount = 10;
  st.View = TSketchView::Slices;
  DrawCubeOrientationSketch(3, true, sketch, st);
  EXPECT_GT(coloured(), 0);
}

// A cut number far beyond the cube (a step of 2147483648 typed into the 3D
// window): each view's frame is drawn beside the cube, no coordinate runs
// past the 32-bit range, and the cube's outline stays.
TEST_F(CubeAxesTest, ASketchOfACutFarBeyondTheCube) {
  TImage sketch(120, 120);
  const int g = static_cast<int>(120 / 1.707) - 1, d = platform::Round32(0.707 * g);
  for (const TSketchView view : {TSketchView::XCuts, TSketchView::Slices, TSketchView::YCuts}) {
    TSketchState st;
    st.CutCount = 10;
    st.View = view;
    for (const std::int32_t cut : {2147483647, -2147483647 - 1}) {
      DrawCubeOrientationSketch(cut, true, sketch, st);
      EXPECT_EQ(sketch.Canvas().Pixel(0, d + 5), clBlack) << static_cast<int>(view) << " " << cut;
    }
  }
}

TEST_F(CubeAxesTest, AxisNamesOfTheCutViews) {
  TViewAxisNames out;
  out.Horizontal = "kept";
  out.DepthAxisAllowed = false;
  out.BothDistances = true;
  TViewAxisInput in;
  Actualize3DAxisNames(in, out); // no volume: only the flags
  EXPECT_EQ(out.Horizontal, "kept");
  EXPECT_TRUE(out.DepthAxisAllowed);
  EXPECT_FALSE(out.BothDistances);
  struct {
    const char* Kind;
    TSketchView View;
    const char *Horizontal, *Vertical;
    bool Depth, Both;
  } rows[] = {
      {"FD-Snapshots 1", TSketchView::XCuts, "T", "D", false, false},
      {"FD-Snapshots 1", TSketchView::YCuts, "X-D", "Z-D", false, true},
      {"FD-Snapshots 1", TSketchView::Slices, "D", "T", true, false},
      {"xyz-data", TSketchView::XCuts, "Y-D", "T", true, false},
      {"xyz-data", TSketchView::Slices, "X-D", "Y-D", false, true},
      {"GPR", TSketchView::YCuts, "D", "T", true, false},
      {"GPR", TSketchView::Slices, "X-D", "Y-D", false, true},
  };
  in.VolumeInRam = true;
  in.DistanceTitle = "D", in.TimeTitle = "T";
  for (const auto& row : rows) {
    in.DataTypeName = row.Kind;
    in.View = row.View;
    TViewAxisNames n;
    Actualize3DAxisNames(in, n);
    EXPECT_EQ(n.Horizontal, row.Horizontal) << row.Kind;
    EXPECT_EQ(n.Vertical, row.Vertical) << row.Kind;
    EXPECT_EQ(n.DepthAxisAllowed, row.Depth) << row.Kind;
    EXPECT_EQ(n.BothDistances, row.Both) << row.Kind;
  }
  // The cube mode makes the vertical title the time title; user titles win.
  in.DataTypeName = "GPR", in.View = TSketchView::Slices, in.CubeMode = true;
  in.UserX = true, in.XTitle = "easting";
  TViewAxisNames n;
  Actualize3DAxisNames(in, n);
  EXPECT_EQ(n.Vertical, "T");
  EXPECT_EQ(n.Horizontal, "easting");
}

} // namespace
