// The cores drawn into a vertical cut: only cores within half the cut's
// thickness, none in slices, a layer without velocity taking the adaptation
// velocity, and the selection naming core and layer in that order.
#include "graphics/Canvas.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/CoreTable.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "volume3d/CutCores.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor kBackground = 0x00123456;

struct TCores : ::testing::Test {
  TImage Image{200, 100};
  TCoreCutPlacement P;
  void SetUp() override {
    Header = THeaderGlobals{};
    Header.TimeAxisIsTime = false; // depth data: the bars stand at their depths
    PlotSettings = TPlotSettings{};
    Settings = TSettings{};
    Settings.CoreBarSize = 6;
    Settings.ShowBorder = 0;
    Settings.ShowLabel = 0;
    PlotOptionsGlobals.AdaptationVelocity = 0.1f;
    for (std::size_t i = 0; i < LayerCodeTable.LayerShowColors.size(); ++i)
      LayerCodeTable.LayerShowColors[i] = static_cast<std::uint32_t>(0x00010000 * (i + 1) + 0x40);
    ClearCoreTable();
    Image.Canvas().Brush = {kBackground, TBrushStyle::Solid};
    Image.Canvas().FillRect(TRect{0, 0, 200, 100});
    P.View = TCutView::XCut;
    P.Grid = TVolumeGrid{0, 0, 0, 2, 1, 0.5};
    P.CutCoordinate = 10;
    P.YUnitsPerPixel = 0.1f;
    P.AxisMarginLeft = 10, P.AxisMarginRight = 10, P.AxisMarginBottom = 10;
    P.TopOffset = 5;
  }
  // A core at (x, y) with layers 2 and 3 thick, classes 3 and 5, the second
  // without velocity.
  void AddCore(int slot, double x, double y) {
    TCoreRecord& c = CoreTables.CoreTable[static_cast<std::size_t>(slot - 1)];
    c.CoreName = "CORE1";
    c.CorePosition = x, c.CoreY = y;
    c.CoreLayerCount = 2;
    c.LayerThickness[0] = 2, c.LayerThickness[1] = 3;
    c.LayerClass[0] = 3, c.LayerClass[1] = 5;
    c.LayerVelocity[0] = 0.12f, c.LayerVelocity[1] = 0;
  }
  TColor At(int x, int y) const { return Image.Canvas().Pixel(x, y); }
  TColor Class(int c) const { return LayerCodeTable.LayerShowColors[static_cast<std::size_t>(c - 1)]; }
};

TEST_F(TCores, LayersOfACoreInTheCutAtTheirDepths) {
  AddCore(1, 11, 20); // exactly half the thickness (2) across the cut
  const TCoreHit hit = PlotCoresInto3DCut(Image, P, 0, 0, false);
  EXPECT_EQ(hit.Core, 0);
  // Column: y = 20 at one unit per pixel, plus the left margin; rows: depth
  // 0..2 and 2..5 at 0.1 per pixel, plus the top offset.
  EXPECT_EQ(At(30, 5 + 10), Class(3));
  EXPECT_EQ(At(30, 5 + 35), Class(5));
  EXPECT_EQ(At(30, 5 + 55), kBackground);
  EXPECT_EQ(At(40, 5 + 10), kBackground);
  // The layer without velocity took the adaptation velocity and keeps it.
  EXPECT_FLOAT_EQ(CoreTables.CoreTable[0].LayerVelocity[1], 0.1f);
  EXPECT_GT(CoreTables.CoreTable[0].LayerMeanVelocity[1], 0.0f);
}

TEST_F(TCores, OnlyCoresWithinHalfTheThicknessAndNoneInSlices) {
  const struct {
    TCutView view;
    double x;
    bool drawn;
  } cases[] = {{TCutView::XCut, 11.0, true},
               {TCutView::XCut, 8.999, false},
               {TCutView::XCut, 11.001, false},
               {TCutView::Slice, 10.0, false}};
  for (const auto& c : cases) {
    SetUp();
    AddCore(1, c.x, 20);
    P.View = c.view;
    PlotCoresInto3DCut(Image, P, 0, 0, false);
    EXPECT_EQ(At(30, 15) == Class(3), c.drawn) << c.x;
  }
  // Rotated views take no cores.
  SetUp();
  AddCore(1, 10, 20);
  PlotSettings.Rotate90Degree = true;
  PlotCoresInto3DCut(Image, P, 0, 0, false);
  EXPECT_EQ(At(30, 15), kBackground);
}

TEST_F(TCores, SelectionNamesCoreThenLayerAndTakesItsVelocity) {
  AddCore(3, 10, 20);
  const TCoreHit hit = PlotCoresInto3DCut(Image, P, 30, 5 + 12, true);
  EXPECT_EQ(hit.Core, 3);
  EXPECT_EQ(hit.Layer, 1);
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.12f);
  // Outside every bar: no hit.
  const TCoreHit none = PlotCoresInto3DCut(Image, P, 100, 50, true);
  EXPECT_EQ(none.Core, 0);
  EXPECT_EQ(none.Layer, 0);
}

} // namespace
