// Core bars over a box: where they hang (elevation), what they carry beside
// them (quality) and on top (label), and that they stay in the data area.
#include "WindowTestFixture.h"

#include "analysis2d/CoreDrawing.h"
#include "analysis2d/DataAnalysisState.h"
#include "interpretation/CoreTable.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr std::uint32_t kLayerColour = 0x00AA00u;

class CoreDrawingTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    ClearCoreTable();
    LayerCodeTable.LayerShowColors[0] = kLayerColour;
    TDisplayWindows& d = DisplayWindows;
    d.AxisMarginLeft = 20;
    d.AxisMarginTop = 10;
    d.AxisMarginRight = 10;
    d.AxisMarginBottom = 0;
    d.WindowXPerPixel[1] = 0.1f;
    d.WindowYPerPixel[1] = 1;
    d.WindowDistanceStart[1] = 0;
    d.WindowDistanceEnd[1] = 17;
    d.WindowTimeStart[1] = -10;
    d.WindowTimeEnd[1] = 130;
    Settings.CoreBarSize = 10;
    Settings.ShowBorder = 0;
    Settings.ShowLabel = 0;
    Settings.Dialog.CoreQuality = 0;
    DataAnalysisBox(1).Image->SetBounds(200, 150);
    TCanvas& c = DataAnalysisBox(1).Image->Canvas();
    c.Brush.Color = clWhite;
    c.FillRect({0, 0, 200, 150});
  }
  void TearDown() override {
    ClearCoreTable();
    window2dtest::ResetWindowGlobals();
  }
  // One core of one layer (class 1) at the given position.
  static TCoreRecord& Core(double position, float thickness, const std::string& name = "CORE") {
    TCoreRecord& core = CoreTables.CoreTable[0];
    core.CoreName = name;
    core.CorePosition = position;
    core.CoreLayerCount = 1;
    core.LayerClass[0] = 1;
    core.LayerThickness[0] = thickness;
    core.LayerVelocity[0] = 0.1f;
    return core;
  }
  static void Draw() {
    std::int32_t core = 0, layer = 0;
    PlotCoresIntoImage(*DataAnalysisBox(1).Image, 1, 0, 0, false, core, layer, false);
  }
  static std::uint32_t At(int x, int y) {
    return DataAnalysisBox(1).Image->Canvas().Picture().pixel(x, y) & 0xFFFFFFu;
  }
  // The rows of column x in the layer colour: first and last, -1 for none.
  static std::pair<int, int> BarRows(int x) {
    int first = -1, last = -1;
    for (int y = 0; y < 150; ++y)
      if (At(x, y) == kLayerColour) {
        if (first < 0) first = y;
        last = y;
      }
    return {first, last};
  }
};

TEST_F(CoreDrawingTest, ACoreHangsFromItsElevationOnlyWhenTheDepthAxisIsShown) {
  // Position 5 is pixel column 70; depth d is row d + 20.
  Core(5, 10).CoreElevation = 20;
  struct TCase {
    bool depthAxis, elevationAxis;
    const char* reference;
    int top;
  };
  for (const TCase& c :
       {TCase{false, false, "0", 20}, TCase{true, false, "0", 40}, TCase{true, true, "25", 25}}) {
    SetUp();
    Core(5, 10).CoreElevation = 20;
    PlotSettings.ShowDepthAxis = c.depthAxis;
    PlotSettings.ElevationAxis = c.elevationAxis;
    PlotSettings.ElevationReferenceEdit = c.reference;
    Draw();
    const auto rows = BarRows(70);
    EXPECT_EQ(rows.first, c.top) << c.depthAxis << c.elevationAxis;
    EXPECT_NEAR(rows.second, c.top + 10, 1) << c.depthAxis << c.elevationAxis;
  }
}

TEST_F(CoreDrawingTest, TheQualityBarStandsBesideTheLayerInItsQualityColour) {
  struct TCase {
    std::int32_t mode, quality;
    std::uint32_t beside;
  };
  // Colours as stored on the canvas (red 0x0000FF is blue-first in the image).
  for (const TCase& c :
       {TCase{1, 2, 0xFFFF00u}, TCase{1, 3, 0xFF0000u}, TCase{1, 1, 0xFFFFFFu}, TCase{0, 3, 0xFFFFFFu}}) {
    SetUp();
    Settings.Dialog.CoreQuality = c.mode;
    Core(5, 40).QualityClass[0] = static_cast<std::int16_t>(c.quality);
    Draw();
    // The layer bar spans columns 65..75, the quality bar the next ten.
    EXPECT_EQ(At(70, 40), kLayerColour);
    EXPECT_EQ(At(80, 40), c.beside) << c.mode << " " << c.quality;
  }
}

TEST_F(CoreDrawingTest, BarsStayInsideTheDataArea) {
  // A core whose top lies above the shown time range starts at the margin.
  DisplayWindows.WindowTimeStart[1] = 15;
  Core(5, 40);
  Draw();
  EXPECT_EQ(BarRows(70).first, DisplayWindows.AxisMarginTop);
  // One half in the left margin is cut at the data area; one wholly left of
  // it draws nothing.
  SetUp();
  Core(0, 40);
  Draw();
  EXPECT_EQ(At(17, 40), 0xFFFFFFu);
  EXPECT_EQ(At(22, 40), kLayerColour);
  SetUp();
  Core(-2, 40);
  Draw();
  for (int x = 0; x < 200; ++x)
    ASSERT_NE(At(x, 40), kLayerColour) << x;
}

TEST_F(CoreDrawingTest, TheLabelIsTheNameBehindTheBlockHead) {
  const auto inked = [] {
    int n = 0;
    for (int y = 20; y < 40; ++y)
      for (int x = 40; x < 100; ++x)
        n += At(x, y) != kLayerColour && At(x, y) != 0xFFFFFFu;
    return n;
  };
  Core(5, 60, "CORE B17");
  Draw();
  EXPECT_EQ(inked(), 0); // labels off
  SetUp();
  Settings.ShowLabel = 1;
  Core(5, 60, "CORE B17");
  Draw();
  EXPECT_GT(inked(), 0);
  // A head of just "CORE" has no label to show.
  SetUp();
  Settings.ShowLabel = 1;
  Core(5, 60, "CORE");
  Draw();
  EXPECT_EQ(inked(), 0);
}

} // namespace
