// The rotated cube display on small volumes of known samples: geometry and
// faces, the plot modes, the depth test, the fill scale, cancel, the black
// background and the buffer limit, checked at DIB cells and in the readout
// coordinates; the shading filters against a depth buffer worked out by hand;
// one bright voxel against numpy's rotation matrices.
#include "Volume3DFixture.h"

#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/Palettes.h"
#include "graphics/TraceDrawing.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "platform/Rounding.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "volume3d/CubeRender.h"
#include "volume3d/CubeSamples.h"
#include "processing/TraceLoopWorkers.h"
#include <algorithm>

#include <cmath>
#include <random>
#include <sstream>

using platform::Dialogs;

namespace {

constexpr int kNX = 6, kNY = 4, kNZ = 5;

// With the plot scale 32 a value v takes colour index v + 64: -30..33 here.
std::int16_t SampleAt(int x, int y, int z) { return static_cast<std::int16_t>((x - 1) * 10 + (y - 1) * 3 + (z - 1) - 30); }

class CubeRenderTest : public ::testing::Test {
public:
  void SetUp() override {
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    ProcessingStatus = TProcessingStatusChannel{};
    PlotSettings = TPlotSettings{};
    Header.PlotScale = 32;
    Header.AmplitudeZeroLevel = 0;
    Palettes = TPaletteGlobals{};
    ResetStandardPalettes(false);
    SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
    CubeDisplay = TCubeDisplayState{};
    volume.Allocate(kNX, kNY, kNZ);
    for (int x = 1; x <= kNX; ++x)
      for (int y = 1; y <= kNY; ++y)
        for (int z = 1; z <= kNZ; ++z) volume.At(x, y, z) = SampleAt(x, y, z);
    image.SetBounds(200, 160);
    q = TCubeRenderRequest{};
    q.Image = &image;
    q.Surface = &surface;
    q.AppPalette = &palette;
    q.Volume = &volume;
    q.VolumeInRam = true;
    q.Grid = TCubeGrid3D{kNX, kNY, kNZ, 10, 20, 0, 2, 3, 0.5f};
    auto& k = q.Controls;
    k.XMin = k.YMin = k.ZMin = 1;
    k.XMax = kNX, k.YMax = kNY, k.ZMax = kNZ;
  }

  // The colour index + 10 the DIB holds for a value.
  static std::uint8_t IndexOf(float v) {
    return static_cast<std::uint8_t>(TColorIndexMap(0, 0, false, false).Clamped(v) - PlotSettings.ColorIndexBase + 10);
  }
  // DIB byte at cell (column px, row from the top r).
  std::uint8_t Cell(int px, int r) const { return surface.ReadPixel(px, surface.Height() - r - 1); }

  TCubeRenderResult Render() {
    TCubeRenderResult r;
    RenderCubeDisplay(q, r);
    return r;
  }

  T3DSmallIntArray volume;
  TImage image;
  TDIBSurface surface{1, 1};
  std::unique_ptr<TPalette> palette;
  TCubeRenderRequest q;
};

// Angles 0, 0, 0 at 100 %: a sample projects to (x, z) with depth y, so the
// front face is y = min and its samples land at (x - xmin, z - zmin).
TEST_F(CubeRenderTest, FrontFaceAtZeroAnglesLandsOnItsSamples) {
  q.Controls.Planes = TCubePlanes::Front;
  const TCubeRenderResult r = Render();
  ASSERT_TRUE(r.DataDrawn);
  const auto& d = CubeDisplay;
  EXPECT_EQ(d.CubeExtentWidth, kNX - 1);
  EXPECT_EQ(d.CubeExtentHeight, kNZ - 1);
  EXPECT_EQ(d.CubeFrontCorner, 4); // of the four nearest corners the highest number
  EXPECT_EQ(surface.Width(), kNX);
  EXPECT_EQ(surface.Height(), kNZ);
  for (int x = 2; x <= kNX - 1; ++x)
    for (int z = 2; z <= kNZ - 1; ++z) {
      EXPECT_EQ(Cell(x - 1, z - 1), IndexOf(SampleAt(x, 1, z))) << x << "," << z;
      const double* cell = d.CubePixelCoordinates.Trace(x - 1, z - 1);
      EXPECT_DOUBLE_EQ(cell[0], (x - 1) * 2.0 + 10);
      EXPECT_DOUBLE_EQ(cell[1], 20);
      EXPECT_DOUBLE_EQ(cell[2], (z - 1) * 0.5);
      EXPECT_DOUBLE_EQ(cell[3], SampleAt(x, 1, z));
    }
  // Row and column 0 of the DIB are never written.
  EXPECT_EQ(Cell(0, 2), 0);
}

TEST_F(CubeRenderTest, EdgeCasesOfTheRender) {
  struct TCase {
    const char* Name;
    std::function<void(TCubeControls&)> Set;
    std::function<void(CubeRenderTest&, const TCubeRenderResult&)> Check;
  };
  const std::vector<TCase> cases{
      {"keep corner: the front corner stays where it was",
       [](TCubeControls& k) {
         k.KeepCornerPoint = true;
         CubeDisplay.CubeFrontCorner = 7;
         k.AngleZ = 40;
       },
       [](CubeRenderTest&, const TCubeRenderResult&) { EXPECT_EQ(CubeDisplay.CubeFrontCorner, 7); }},
      {"without keep corner it follows the rotation",
       [](TCubeControls& k) {
         CubeDisplay.CubeFrontCorner = 7;
         k.AngleZ = 180;
       },
       // Turned by 180 degrees about z, the y = max corners come to the front.
       [](CubeRenderTest&, const TCubeRenderResult&) { EXPECT_GE(CubeDisplay.CubeFrontCorner, 5); }},
      {"fill scale 150 %: the DIB is two thirds of the cube",
       [](TCubeControls& k) { k.FillScale = 150; },
       [](CubeRenderTest& t, const TCubeRenderResult&) {
         EXPECT_EQ(t.surface.Width(), platform::Round32(kNX / 1.5));
         EXPECT_EQ(t.surface.Height(), platform::Round32(kNZ / 1.5));
       }},
      {"full along y without hide: the largest magnitude wins",
       [](TCubeControls& k) {
         k.Planes = TCubePlanes::Full;
         k.FullDirection = 2;
         k.Hide = false;
       },
       [](CubeRenderTest& t, const TCubeRenderResult& r) {
         EXPECT_EQ(r.CutsPlotted, kNY);
         EXPECT_EQ(t.Cell(3, 2), IndexOf(SampleAt(4, kNY, 3)));
       }},
      {"full along y with hide: the nearest wins",
       [](TCubeControls& k) {
         k.Planes = TCubePlanes::Full;
         k.FullDirection = 2;
       },
       [](CubeRenderTest& t, const TCubeRenderResult&) { EXPECT_EQ(t.Cell(3, 2), IndexOf(SampleAt(4, 1, 3))); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    c.Set(q.Controls);
    const TCubeRenderResult r = Render();
    EXPECT_TRUE(r.DataDrawn);
    c.Check(*this, r);
  }
}

TEST_F(CubeRenderTest, FlipZSwapsFacesFiveAndSix) {
  TCubeRenderContext c;
  c.C = q.Controls;
  c.C.AngleX = 30, c.C.AngleZ = 20;
  ComputeCubeGeometry(c, 200, 160);
  ComputeCubeFaces(c);
  const bool five = c.Faces[5].Drawn, six = c.Faces[6].Drawn;
  EXPECT_NE(five, six);
  c.C.FlipZ = true;
  ComputeCubeFaces(c);
  EXPECT_EQ(c.Faces[5].Drawn, !five);
  EXPECT_EQ(c.Faces[6].Drawn, !six);
  // "back" draws exactly the faces "front" leaves out.
  c.C.FlipZ = false;
  c.C.Planes = TCubePlanes::Back;
  ComputeCubeFaces(c);
  EXPECT_EQ(c.Faces[5].Drawn, !five);
  // Exactly one corner is hidden in a proper view.
  int hidden = 0;
  for (int i = 1; i <= 8; ++i) hidden += c.Corners[static_cast<std::size_t>(i)].Hidden;
  EXPECT_EQ(hidden, 1);
}

TEST_F(CubeRenderTest, CuttingInactiveOrOneSizeZeroPlotsOnlyTheFaces) {
  q.Controls.AngleX = 25, q.Controls.AngleZ = 35;
  q.Controls.Planes = TCubePlanes::Front;
  Render();
  const std::vector<std::uint8_t> faces(surface.Bits(), surface.Bits() + surface.Size());
  q.Controls.CutActive = true;
  q.Controls.CutSizeX = 2, q.Controls.CutSizeY = 2, q.Controls.CutSizeZ = 0;
  Render();
  EXPECT_EQ(std::vector<std::uint8_t>(surface.Bits(), surface.Bits() + surface.Size()), faces);
  q.Controls.CutActive = false;
  q.Controls.CutSizeZ = 2;
  Render();
  EXPECT_EQ(std::vector<std::uint8_t>(surface.Bits(), surface.Bits() + surface.Size()), faces);
  // Active with three sizes: the notch changes the picture.
  q.Controls.CutActive = true;
  Render();
  EXPECT_NE(std::vector<std::uint8_t>(surface.Bits(), surface.Bits() + surface.Size()), faces);
}

TEST_F(CubeRenderTest, SingleCutsFromTheListAndTheScrolledCut) {
  q.Controls.Planes = TCubePlanes::Single;
  q.Controls.YCuts = "2";
  Render();
  // The y = 2 cut is the only one plotted: every cell shows it.
  EXPECT_EQ(Cell(2, 2), IndexOf(SampleAt(3, 2, 3)));
  q.Controls.Planes = TCubePlanes::Scroll;
  q.Controls.YCuts = "";
  q.Controls.ScrollDirection = 2;
  q.Controls.ScrollPosition = 3;
  Render();
  EXPECT_EQ(Cell(2, 2), IndexOf(SampleAt(3, 3, 3)));
}

TEST_F(CubeRenderTest, CancelAfterTheThirdCutOfFull) {
  q.Controls.Planes = TCubePlanes::Full;
  q.Controls.FullDirection = 1;
  q.Controls.FullShowBox = true;
  q.Controls.Actualize = false;
  int pumped = 0;
  ProcessingStatus.OnProcessMessages = [&] {
    if (++pumped == 3) ProcessingStatus.CancelButtonClick();
  };
  const TCubeRenderResult r = Render();
  EXPECT_EQ(r.CutsPlotted, 3);
  EXPECT_FALSE(ProcessingStatus.Visible());
  EXPECT_EQ(ProcessingStatus.Memo1.Strings(0), "3D-cube full display");
  EXPECT_EQ(ProcessingStatus.Memo1.Strings(2), "plotting cut no: 3 of 6 cuts");
}

TEST_F(CubeRenderTest, BlackBackgroundLeavesThePaletteAsItWas) {
  const TPaletteRecord before = Palettes.ColorPalettes[static_cast<std::size_t>(Palettes.ColorPaletteIndex)];
  const auto active = Palettes.PaletteColors;
  q.Controls.BlackBackground = true;
  Render();
  const TPaletteRecord& after = Palettes.ColorPalettes[static_cast<std::size_t>(Palettes.ColorPaletteIndex)];
  EXPECT_EQ(after.Red, before.Red);
  EXPECT_EQ(after.Green, before.Green);
  EXPECT_EQ(after.Blue, before.Blue);
  EXPECT_EQ(Palettes.PaletteColors, active);
  // The background became black.
  EXPECT_EQ(image.Canvas().Pixel(1, 1), clBlack);
}

TEST_F(CubeRenderTest, OutlineOnlyDrawsNoDataAndNoVolumeDrawsNothing) {
  q.OutlineOnly = true;
  TCubeRenderResult r = Render();
  EXPECT_FALSE(r.DataDrawn);
  EXPECT_TRUE(CubeDisplay.CubePixelCoordinates.Empty());
  q.OutlineOnly = false;
  q.VolumeInRam = false;
  CubeDisplay.CubeExtentWidth = -7;
  r = Render();
  EXPECT_FALSE(r.DataDrawn);
  EXPECT_EQ(CubeDisplay.CubeExtentWidth, -7);
}

// A magnification and scale that would ask for gigabytes of buffers is
// refused with the message; only the outline is drawn.
TEST_F(CubeRenderTest, HugeBuffersAreRefused) {
  q.Controls.ScaleX = q.Controls.ScaleY = q.Controls.ScaleZ = 30000;
  Header.SamplesPerTrace = 77;
  const TCubeRenderResult r = Render();
  EXPECT_TRUE(r.Refused);
  EXPECT_FALSE(r.DataDrawn);
  EXPECT_EQ(Dialogs::LastText(), kCubeBitmapTooBigMessage);
  EXPECT_EQ(Header.SamplesPerTrace, 77);
}

TEST_F(CubeRenderTest, NonInteractiveRendersReportTheirPointCount) {
  q.Interactive = false;
  q.Controls.Planes = TCubePlanes::Single;
  q.Controls.ZCuts = "2";
  const TCubeRenderResult r = Render();
  ASSERT_EQ(r.MemoLines.size(), 1u);
  EXPECT_EQ(r.MemoLines[0], "plot " + std::to_string(kNX * kNY) + " points");
}

// ---------------------------------------------------------------- samples

TEST_F(CubeRenderTest, ValueRangesOfTheDisplay) {
  TCubeControls k;
  k.ValueMin = 10, k.ValueMax = 100;
  struct {
    TCubeValueRange Range;
    float V;
    bool In;
  } rows[] = {{TCubeValueRange::All, -5, true},      {TCubeValueRange::Inside, 10, true},
              {TCubeValueRange::Inside, 101, false}, {TCubeValueRange::Outside, 50, false},
              {TCubeValueRange::Outside, 5, true},   {TCubeValueRange::Isoline, 90, true},
              {TCubeValueRange::Isoline, 110, true}, {TCubeValueRange::Isoline, 89, false},
              {TCubeValueRange::Isoline, 111, false}};
  for (const auto& row : rows) {
    k.ValueRange = row.Range;
    EXPECT_EQ(ValueInDisplayRange(k, row.V, false), row.In) << row.V;
  }
  EXPECT_FALSE(ValueInDisplayRange(k, 0, true));
  EXPECT_TRUE(ValueInDisplayRange(k, 1, true));
}

TEST_F(CubeRenderTest, APlaneIsThickenedOnlyInFull) {
  q.Controls.ScaleX = q.Controls.ScaleY = q.Controls.ScaleZ = 3;
  q.Controls.Planes = TCubePlanes::Single;
  q.Controls.XCuts = "3";
  q.Interactive = false;
  TCubeRenderResult r = Render();
  // One sample thick in x: rx = 0, ry = rz = 1.
  ASSERT_FALSE(r.MemoLines.empty());
  EXPECT_EQ(r.MemoLines[0], "plot " + std::to_string(kNY * kNZ * 9) + " points");
  q.Controls.Planes = TCubePlanes::Full;
  q.Controls.FullDirection = 1;
  r = Render();
  ASSERT_FALSE(r.MemoLines.empty());
  EXPECT_EQ(r.MemoLines[0], "plot " + std::to_string(kNY * kNZ * 27) + " points");
}

TEST_F(CubeRenderTest, PickModeSkipsZeroAndColoursByCode) {
  LayerCodeTable.LayerShowColors.fill(0);
  LayerCodeTable.LayerShowColors[99] = 0x123456; // code 99 takes colour 100
  T3DSmallIntArray picks;
  picks.Allocate(kNX, kNY, kNZ);
  picks.At(3, 1, 3) = 99;
  picks.At(4, 1, 3) = 100; // wins the cell, leaves no colour
  TCubeRenderContext c;
  c.C = q.Controls;
  c.Grid = q.Grid;
  c.Image = &image;
  c.Surface = &surface;
  c.Interactive = false;
  ComputeCubeGeometry(c, 200, 160);
  c.BufferColumns = CubeDisplay.CubeExtentWidth + 2, c.BufferRows = CubeDisplay.CubeExtentHeight + 2;
  c.DepthBuffer.assign(static_cast<std::size_t>(c.BufferColumns * c.BufferRows), kCubeEmptyDepth);
  c.ColorBuffer.assign(c.DepthBuffer.size(), 0);
  c.DibWidth = kNX, c.DibHeight = kNZ;
  surface.Resize(kNX, kNZ);
  c.Box = TCutBox{1, kNX, 1, kNY, 1, kNZ};
  PlotCutIntoCube(c, picks, true, false);
  EXPECT_EQ(c.Color(2, 2), 0x123456u);
  EXPECT_EQ(c.Color(3, 2), 0u);
  EXPECT_LT(c.Depth(3, 2), kCubeEmptyDepth);
  // Zero samples were never plotted.
  EXPECT_EQ(c.Depth(2, 3), kCubeEmptyDepth);
}

TEST_F(CubeRenderTest, ContourIsCompleteUnderInside) {
  q.Controls.Planes = TCubePlanes::Single;
  q.Controls.YCuts = "1";
  q.Controls.Contour = true;
  q.Controls.ValueRange = TCubeValueRange::Inside;
  q.Controls.ValueMin = q.Controls.ValueMax = -1; // no value inside
  Render();
  // The edge x = max of the y = 1 box is black; inside is empty.
  for (int r = 1; r <= kNZ - 2; ++r) EXPECT_EQ(Cell(kNX - 1, r), 1) << r;
  EXPECT_EQ(Cell(2, 2), 0);
}

// ---------------------------------------------------------------- shading

// A 4 x 2 extent: depth 0 everywhere but 6 at cell (4, 2). By hand: cell
// (3, 2) has the one straight neighbour 6 -> 6 / (4 x 2/3 + 4) = 0.9; cell
// (4, 2): 4 diagonals x 6 x 2/3 + 4 straight x 6 = 40 -> 6.0; the median of
// {0.9, 6} (position 2 div 2) is 0.9.
TEST_F(CubeRenderTest, ShadingFiltersOnAHandMadeDepthBuffer) {
  struct {
    TCubeShadingFilter Filter;
    float Shade3, Shade4, Max;
  } rows[] = {
      {TCubeShadingFilter::No, 0.9f, 6.0f, 6.0f},
      {TCubeShadingFilter::Sqrt, std::sqrt(0.9f), std::sqrt(6.0f), std::sqrt(6.0f)},
      {TCubeShadingFilter::Ln, std::log(1.9f), std::log(7.0f), std::log(6.0f)},
      // a = |0.9 - 0.9| = 0, b = 5.1: k = 0, the larger shade falls to the median.
      {TCubeShadingFilter::Med1, 0.9f, 0.9f, 0.9f},
      {TCubeShadingFilter::Med2, 0.9f, 1.8f, 1.8f},
  };
  for (const auto& row : rows) {
    TCubeRenderContext c;
    CubeDisplay.CubeExtentWidth = 4, CubeDisplay.CubeExtentHeight = 2;
    c.BufferColumns = 6, c.BufferRows = 4;
    c.DepthBuffer.assign(24, kCubeEmptyDepth);
    c.ShadeBuffer.assign(24, 0);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 3; ++j) c.Depth(i, j) = 0;
    c.Depth(4, 2) = 6;
    c.C.ShadingFilter = row.Filter;
    const float maxShade = ComputeCubeShades(c);
    EXPECT_NEAR(c.Shade(3, 2), row.Shade3, 1e-5) << int(row.Filter);
    EXPECT_NEAR(c.Shade(4, 2), row.Shade4, 1e-5) << int(row.Filter);
    EXPECT_NEAR(maxShade, row.Max, 1e-5) << int(row.Filter);
    EXPECT_EQ(c.Shade(2, 2), 0.0f);
  }
}

TEST_F(CubeRenderTest, ShadedFullDisplayPaintsGreyByDepthSteps) {
  q.Controls.Planes = TCubePlanes::Full;
  q.Controls.FullDirection = 3;
  q.Controls.Shading = true;
  q.Controls.ShadingColor = TCubeShadingColor::Gray;
  q.Controls.AngleX = 30;
  const TCubeRenderResult r = Render();
  ASSERT_TRUE(r.DataDrawn);
  // Somewhere inside the cube a grey pixel was painted.
  const TRect& rect = CubeDisplay.CubeImageRect;
  int grey = 0;
  for (int x = rect.Left; x < rect.Right; ++x)
    for (int y = rect.Top; y < rect.Bottom; ++y) {
      const TColor p = image.Canvas().Pixel(x, y);
      const unsigned red = p & 0xFF, green = (p >> 8) & 0xFF, blue = (p >> 16) & 0xFF;
      grey += red == green && green == blue && red > 0 && red < 255;
    }
  EXPECT_GT(grey, 0);
}

// ---------------------------------------------------------------- numpy

// One bright voxel with random angles lands where numpy's rotation matrices
// (about z, then y, then x) put it, within one pixel.
TEST_F(CubeRenderTest, OneBrightVoxelAgainstNumpy) {
  testsupport::TempDir dir;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(0, 360);
  std::uniform_int_distribution<int> at(2, 4);
  std::ostringstream script;
  script << "import numpy as np\n"
            "def rot(ax, ay, az):\n"
            "  a, b, c = np.radians([ax, ay, az])\n"
            "  rz = np.array([[np.cos(c), np.sin(c), 0], [-np.sin(c), np.cos(c), 0], [0, 0, 1]])\n"
            "  ry = np.array([[np.cos(b), 0, -np.sin(b)], [0, 1, 0], [np.sin(b), 0, np.cos(b)]])\n"
            "  rx = np.array([[1, 0, 0], [0, np.cos(a), np.sin(a)], [0, -np.sin(a), np.cos(a)]])\n"
            "  return rx @ ry @ rz\n"
            "corners = np.array([[x, y, z] for x in (1, 6) for y in (1, 4) for z in (1, 5)], float)\n"
            "def place(ax, ay, az, p):\n"
            "  r = rot(ax, ay, az)\n"
            "  c = corners @ r.T\n"
            "  q = r @ np.array(p, float)\n"
            "  print(int(np.rint(q[0] - c[:, 0].min())), int(np.rint(q[2] - c[:, 2].min())))\n";
  struct TTrial {
    float ax, ay, az;
    int x, y, z;
  };
  std::vector<TTrial> trials;
  for (int t = 0; t < 6; ++t) {
    trials.push_back({angle(random), angle(random), angle(random), at(random), at(random) - 1, at(random)});
    const TTrial& p = trials.back();
    script << "place(" << p.ax << ", " << p.ay << ", " << p.az << ", [" << p.x << ", " << p.y << ", " << p.z << "])\n";
  }
  const std::string file = dir.file("voxel.py");
  testsupport::WriteText(file, script.str());
  const std::string out = volume3dtest::RunPythonScript(file);
  if (out.empty()) GTEST_SKIP() << "/usr/bin/python3 with numpy not available";
  const std::vector<double> expected = volume3dtest::Numbers(out);
  ASSERT_EQ(expected.size(), 2 * trials.size());
  for (std::size_t t = 0; t < trials.size(); ++t) {
    const TTrial& p = trials[t];
    SetUp();
    volume.Clear();
    volume.At(p.x, p.y, p.z) = 20000;
    q.Controls.AngleX = p.ax, q.Controls.AngleY = p.ay, q.Controls.AngleZ = p.az;
    q.Controls.Planes = TCubePlanes::Full;
    q.Controls.ValueRange = TCubeValueRange::Inside;
    q.Controls.ValueMin = 10000, q.Controls.ValueMax = 30000;
    Render();
    int foundX = -1, foundR = -1;
    for (int x = 0; x < surface.Width(); ++x)
      for (int r = 0; r < surface.Height(); ++r)
        if (Cell(x, r) != 0) foundX = x, foundR = r;
    SCOPED_TRACE(testing::Message() << "angles " << p.ax << " " << p.ay << " " << p.az);
    ASSERT_GE(foundX, 0) << "voxel not drawn";
    EXPECT_NEAR(foundX, expected[2 * t], 1);
    EXPECT_NEAR(foundR, expected[2 * t + 1], 1);
    // The readout of that cell names the voxel.
    const double* cell = CubeDisplay.CubePixelCoordinates.Trace(foundX, foundR);
    EXPECT_DOUBLE_EQ(cell[0], (p.x - 1) * 2.0 + 10);
    EXPECT_DOUBLE_EQ(cell[3], 20000);
  }
}

} // namespace

// ---------------------------------------------------------------- picks

namespace {

TPickRecord PickAtSample(const TCubeGrid3D& g, int x, int y, int z) {
  TPickRecord p{};
  p.ShotX = g.OriginX + (x - 1) * double(g.IncrementX);
  p.ShotY = g.OriginY + (y - 1) * double(g.IncrementY);
  p.Time = g.OriginZ + (z - 1) * double(g.IncrementZ);
  return p;
}

} // namespace

TEST_F(CubeRenderTest, PicksLieOnTheVisibleSurfaceAndFindModeTakesTheNearest) {
  q.Controls.Planes = TCubePlanes::Front; // at angles 0 the face y = 1
  TotalLineGraphRecord picks;
  std::int32_t count = 0;
  AppendPick(picks, count, PickAtSample(q.Grid, 3, 1, 3)); // on the face
  AppendPick(picks, count, PickAtSample(q.Grid, 4, 3, 3)); // behind it: not plotted
  AppendPick(picks, count, PickAtSample(q.Grid, 5, 1, 3)); // on the face
  q.Picks.Picks = &picks;
  q.Picks.Count = count;
  Render();
  TCubePickInput in = q.Picks;
  in.Grid = q.Grid;
  TCubePickHit hit;
  EXPECT_EQ(Plot3DPicksIntoCube(in, nullptr, 0, 0, hit), 2);
  const TPoint p1 = CubePixelOfPosition(in, 3, 1, 3), p3 = CubePixelOfPosition(in, 5, 1, 3);
  Plot3DPicksIntoCube(in, nullptr, p3.x + 1, p3.y, hit);
  EXPECT_EQ(hit.Number, 3);
  EXPECT_EQ(hit.X, p3.x);
  // Equally far from both: the first is kept.
  Plot3DPicksIntoCube(in, nullptr, (p1.x + p3.x) / 2, p1.y, hit);
  EXPECT_EQ(hit.Number, 1);
  // Drawn through the render with "picks" on: the marker's pixels change.
  const TColor before = image.Canvas().Pixel(p1.x, p1.y);
  q.Controls.Picks = true;
  Render();
  EXPECT_NE(image.Canvas().Pixel(p1.x, p1.y), before);
  // At fill scale 150 % the lookup is scaled into the smaller DIB cells:
  // cube pixel (2, 2) of pick 1 is cell (1, 1) of the 4 x 3 DIB.
  q.Controls.FillScale = 150;
  Render();
  std::int32_t i = 0, j = 0;
  ASSERT_TRUE(CubeCellUnderPixel(in, p1.x, p1.y, i, j));
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 1);
  // An outline-only render after a fresh start leaves no cells: no picks.
  CubeDisplay = TCubeDisplayState{};
  q.OutlineOnly = true;
  Render();
  EXPECT_EQ(Plot3DPicksIntoCube(in, nullptr, 0, 0, hit), 0);
  EXPECT_EQ(hit.Number, 0);
}

// ---------------------------------------------------------------- cores

TEST_F(CubeRenderTest, CoresAreHiddenBehindTheDataAndClampedAtTheBottom) {
  TCoreTableGlobals cores;
  const auto core = [&](int slot, int ySample) {
    TCoreRecord& r = cores.CoreTable[static_cast<std::size_t>(slot)];
    r.CorePosition = 10 + 2.0 * 2; // x sample 3
    r.CoreY = 20 + 3.0 * (ySample - 1);
    r.CoreLayerCount = 1;
    r.LayerClass[0] = 2;
    r.LayerThickness[0] = 1;
    r.LayerVelocity[0] = 0.1f; // two-way time 20, far below the last sample
  };
  q.Controls.Planes = TCubePlanes::Single;
  q.Controls.YCuts = "3";
  q.Controls.Cores = true;
  q.Cores.Cores = &cores;
  core(0, 1); // in front of the cut
  TCubeRenderResult r = Render();
  EXPECT_GT(r.CorePieces, 0);
  EXPECT_FLOAT_EQ(cores.CoreTable[0].LayerBottomTime[0], 20);
  EXPECT_FLOAT_EQ(cores.CoreTable[0].LayerMeanVelocity[0], 0.1f);
  cores = TCoreTableGlobals{};
  core(0, 4); // behind it, ending at sample 3 (two-way time 1)
  cores.CoreTable[0].LayerVelocity[0] = 2;
  r = Render();
  EXPECT_EQ(r.CorePieces, 0);
  // A layer velocity of 0 takes the adaptation velocity.
  cores = TCoreTableGlobals{};
  core(0, 1);
  cores.CoreTable[0].LayerVelocity[0] = 0;
  q.Cores.AdaptationVelocity = 0.5f;
  Render();
  EXPECT_FLOAT_EQ(cores.CoreTable[0].LayerVelocity[0], 0.5f);
  EXPECT_FLOAT_EQ(cores.CoreTable[0].LayerBottomTime[0], 4);
  // Outline only: no buffers, no cores.
  q.OutlineOnly = true;
  r = Render();
  EXPECT_EQ(r.CorePieces, 0);
}

// A deep volume at half the fill (two cuts share each row of cells, so ties
// are many): the picture read trace by trace is that of the cut-by-cut
// order, whichever cut the display starts at.
TEST_F(CubeRenderTest, FullAlongZTraceByTraceKeepsTheCutOrderInADeepVolume) {
  constexpr int kDeep = 140;
  // The first cut 1 or 2 moves the block edges against the pairs of cuts.
  for (auto [angle, first] : {std::pair{0.0f, 1}, std::pair{0.0f, 2}, std::pair{33.0f, 1}, std::pair{33.0f, 2}}) {
    SetUp();
    volume.Allocate(kNX, kNY, kDeep);
    for (int x = 1; x <= kNX; ++x)
      for (int y = 1; y <= kNY; ++y)
        for (int z = 1; z <= kDeep; ++z) volume.At(x, y, z) = static_cast<std::int16_t>((z % 7) * 9 + x - 30);
    q.Grid = TCubeGrid3D{kNX, kNY, kDeep, 10, 20, 0, 2, 3, 0.5f};
    auto& k = q.Controls;
    k.ZMin = first, k.ZMax = kDeep;
    k.Planes = TCubePlanes::Full;
    k.FullDirection = 3;
    k.FillScale = 200;
    k.AngleX = angle, k.AngleZ = angle / 2;
    k.Hide = true;
    Render(); // in blocks of cuts
    const std::vector<std::uint8_t> blocked(surface.Bits(), surface.Bits() + surface.Size());
    k.FullShowBox = true; // cut by cut
    EXPECT_EQ(Render().CutsPlotted, kDeep - first + 1);
    EXPECT_EQ(std::vector<std::uint8_t>(surface.Bits(), surface.Bits() + surface.Size()), blocked) << angle << " " << first;
  }
}

// On the worker pool the full display along z gives the bytes, depths and
// read-out of one worker, with and without "hide".
TEST_F(CubeRenderTest, FullAlongZOnOneWorkerAndOnFourGivesTheSameBytes) {
  constexpr int kSide = 100;
  struct TPicture {
    std::vector<std::uint8_t> Bytes;
    std::vector<double> Readout;
  };
  const auto render = [&](std::int32_t workers, bool hide) {
    SetUp();
    volume.Allocate(kSide, kSide, kSide);
    for (int x = 1; x <= kSide; ++x)
      for (int y = 1; y <= kSide; ++y)
        for (int z = 1; z <= kSide; ++z) volume.At(x, y, z) = static_cast<std::int16_t>((x * 7 + y * 13 + z * 3) % 61 - 30);
    q.Grid = TCubeGrid3D{kSide, kSide, kSide, 10, 20, 0, 2, 3, 0.5f};
    auto& k = q.Controls;
    k.XMax = k.YMax = k.ZMax = kSide;
    k.Planes = TCubePlanes::Full;
    k.FullDirection = 3;
    k.AngleX = 25, k.AngleY = 10, k.AngleZ = 40;
    k.Hide = hide;
    SetTraceLoopWorkerCount(workers);
    Render();
    SetTraceLoopWorkerCount(0);
    const auto& pc = CubeDisplay.CubePixelCoordinates;
    return TPicture{std::vector<std::uint8_t>(surface.Bits(), surface.Bits() + surface.Size()),
                    std::vector<double>(pc.Data(), pc.Data() + pc.Size())};
  };
  for (bool hide : {true, false}) {
    const TPicture one = render(1, hide), four = render(4, hide);
    EXPECT_EQ(one.Bytes, four.Bytes) << hide;
    EXPECT_EQ(one.Readout, four.Readout) << hide;
    EXPECT_GT(std::count_if(one.Bytes.begin(), one.Bytes.end(), [](std::uint8_t b) { return b >= 10; }), 1000) << hide;
  }
}

// The full display along z read trace by trace gives the picture, readout
// and depth of the cut-by-cut order, ties included (angles 0: a whole row of
// points shares each depth).
TEST_F(CubeRenderTest, FullAlongZTraceByTraceEqualsCutByCut) {
  for (float angle : {0.0f, 33.0f}) {
    for (bool hide : {true, false}) {
      SetUp();
      q.Controls.Planes = TCubePlanes::Full;
      q.Controls.FullDirection = 3;
      q.Controls.AngleX = angle, q.Controls.AngleZ = angle / 2;
      q.Controls.Hide = hide;
      Render(); // trace by trace
      const std::vector<std::uint8_t> blocked(surface.Bits(), surface.Bits() + surface.Size());
      const std::vector<double> readout(CubeDisplay.CubePixelCoordinates.Data(),
                                        CubeDisplay.CubePixelCoordinates.Data() + CubeDisplay.CubePixelCoordinates.Size());
      q.Controls.FullShowBox = true; // reported cut by cut
      const TCubeRenderResult r = Render();
      EXPECT_EQ(r.CutsPlotted, kNZ);
      EXPECT_EQ(std::vector<std::uint8_t>(surface.Bits(), surface.Bits() + surface.Size()), blocked) << angle << hide;
      EXPECT_EQ(std::vector<double>(CubeDisplay.CubePixelCoordinates.Data(),
                                    CubeDisplay.CubePixelCoordinates.Data() + CubeDisplay.CubePixelCoordinates.Size()),
                readout)
          << angle << hide;
    }
  }
}
