// The finishing passes of a cut image drawn into a real image: where the
// axis bands and axes go for each y-axis orientation, the frame, the colour
// bar, the crossing cuts and the isolines of the cut in memory (with the
// header globals as before).
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "graphics/Canvas.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "volume3d/CutImageFinishing.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor kData = 0x0000FF00;
constexpr TColor kBand = 0x00C0FFEE;

struct TFinishing : ::testing::Test {
  // Margins 40 / 30 / 25 / 20 around a data area of 110 x 105 pixels.
  TImage Image{180, 150};
  TCutFinishRequest Q;
  void SetUp() override {
    platform::Dialogs::EnableTestMode();
    platform::Dialogs::Reset();
    ResetFileHeaderGlobals();
    Settings = TSettings{};
    PlotSettings = TPlotSettings{};
    PlotSettings.TotalBackgroundColor = kBand;
    Image.Canvas().Brush = {kData, TBrushStyle::Solid};
    Image.Canvas().FillRect(TRect{0, 0, 180, 150});
    Q = TCutFinishRequest{};
    Q.Image = &Image;
    Q.AxisMarginLeft = 40, Q.AxisMarginRight = 30, Q.AxisMarginTop = 25, Q.AxisMarginBottom = 20;
    Q.DataRect = TRect{40, 25, 150, 130};
    Q.DataWidth = 110, Q.DataHeight = 105;
    Q.ViewXStart = 0, Q.ViewXEnd = 110, Q.ViewYStart = 0, Q.ViewYEnd = 105;
    Q.XUnitsPerPixel = 1, Q.YUnitsPerPixel = 1;
  }
  // Pixels of the colour in the rectangle, and pixels changed from the data colour.
  int Count(const TRect& r, TColor colour) const {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += Image.Canvas().Pixel(x, y) == colour;
    return n;
  }
  int Changed(const TRect& r) const { return (r.Right - r.Left) * (r.Bottom - r.Top) - Count(r, kData); }
};

// Inside the frame line: the top and bottom bands over the data columns, the
// left and right bands.
const TRect kTopBand{41, 1, 150, 25}, kBottomBand{41, 131, 150, 149}, kLeftBand{1, 26, 40, 130},
    kRightBand{151, 26, 179, 130}, kInside{41, 26, 150, 130};

TEST_F(TFinishing, AxisBandsFollowTheYAxisOrientation) {
  const struct {
    bool flip, xyz;
    TCutView view;
    bool axisAtBottom;
  } cases[] = {
      {false, false, TCutView::XCut, false},
      {true, false, TCutView::XCut, true},
      {true, true, TCutView::Slice, false},
      {true, true, TCutView::XCut, false},
  };
  for (const auto& c : cases) {
    SetUp();
    PlotSettings.FlipYAxis = c.flip;
    Q.XyzCutsLayout = c.xyz;
    Q.View = c.view;
    FinishCutImage(Q);
    const TRect& axisBand = c.axisAtBottom ? kBottomBand : kTopBand;
    const TRect& otherBand = c.axisAtBottom ? kTopBand : kBottomBand;
    // The band across from the axis is not painted (numbers at the ends of
    // the vertical axis may reach into it).
    EXPECT_EQ(Count(otherBand, kBand), 0) << c.flip << c.xyz;
    EXPECT_EQ(Count(axisBand, kData), 0) << c.flip << c.xyz;
    EXPECT_GT(Count(axisBand, kBand), 0);
    EXPECT_GT(Count(axisBand, clBlack), 0) << "numbers of the horizontal axis";
    EXPECT_EQ(Count(kLeftBand, kData), 0);
    EXPECT_GT(Count(kLeftBand, clBlack), 0) << "numbers of the vertical axis";
    // No depth axis: the right band is left alone; no grid: the data stay.
    EXPECT_EQ(Changed(kRightBand), 0);
    EXPECT_EQ(Changed(kInside), 0);
    // The frame encloses data and bands.
    EXPECT_EQ(Image.Canvas().Pixel(0, 75), clBlack);
    EXPECT_EQ(Image.Canvas().Pixel(179, 75), clBlack);
    EXPECT_EQ(Image.Canvas().Pixel(90, 0), clBlack);
    EXPECT_EQ(Image.Canvas().Pixel(90, 149), clBlack);
  }
}

TEST_F(TFinishing, DepthAxisTakesTheRightBandExceptInSlices) {
  PlotSettings.ShowDepthAxis = true;
  Settings.PlotVelocity = 0.1f;
  Q.View = TCutView::YCut;
  FinishCutImage(Q);
  EXPECT_EQ(Count(kRightBand, kData), 0);
  EXPECT_GT(Count(kRightBand, clBlack), 0);
  SetUp();
  PlotSettings.ShowDepthAxis = true;
  Q.View = TCutView::Slice;
  FinishCutImage(Q);
  // The band is painted but no axis is drawn in it.
  EXPECT_EQ(Count(kRightBand, clBlack), 0);
  EXPECT_GT(Count(kRightBand, kBand), 0);
}

TEST_F(TFinishing, WithoutAxesOnlyTheFrame) {
  PlotSettings.ShowAxis = false;
  FinishCutImage(Q);
  EXPECT_EQ(Changed(kTopBand), 0);
  EXPECT_EQ(Changed(kLeftBand), 0);
  EXPECT_EQ(Image.Canvas().Pixel(0, 75), clBlack);
}

TEST_F(TFinishing, ColourBarOnlyWhenShown) {
  for (bool shown : {false, true}) {
    TImage bar(60, 120);
    bar.Canvas().Brush = {kData, TBrushStyle::Solid};
    bar.Canvas().FillRect(TRect{0, 0, 60, 120});
    Q.ColorBarImage = &bar;
    Q.ShowColorBars = shown;
    FinishCutImage(Q);
    int background = 0, green = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 60; ++x) {
        background += bar.Canvas().Pixel(x, y) == clBtnFace;
        green += bar.Canvas().Pixel(x, y) == kData;
      }
    EXPECT_EQ(green == 60 * 120, !shown);
    EXPECT_EQ(background > 0, shown);
  }
}

TEST_F(TFinishing, CrossingCutsOfTheXyzLayout) {
  PlotSettings.ShowAxis = false;
  Q.XyzCutsLayout = true;
  Q.View = TCutView::XCut;
  Q.TrackHorizontal = 50, Q.TrackVertical = 30;
  FinishCutImage(Q);
  EXPECT_EQ(Image.Canvas().Pixel(45, 25 + 30), clBlack);
  EXPECT_EQ(Image.Canvas().Pixel(140, 25 + 30), clBlack);
  EXPECT_EQ(Image.Canvas().Pixel(40 + 50, 100), clBlack);
  EXPECT_EQ(Image.Canvas().Pixel(60, 100), kData);
  SetUp();
  PlotSettings.ShowAxis = false;
  Q.TrackHorizontal = 50, Q.TrackVertical = 30;
  FinishCutImage(Q);
  EXPECT_EQ(Changed(kInside), 0) << "no crossing lines outside the xyz layout";
}

TEST_F(TFinishing, IsolinesOfTheCutLeaveTheHeaderAsItWas) {
  // 11 columns of 11 rows, value 10 u + 5 in column u: contours run down.
  std::vector<std::int32_t> cut(11 * 11);
  for (int u = 0; u < 11; ++u)
    for (int k = 0; k < 11; ++k) cut[static_cast<std::size_t>(u * 11 + k)] = 10 * u + 5;
  for (bool on : {false, true}) {
    SetUp();
    Q.CutValues = cut.data();
    Q.CutRowStride = 11;
    Q.ColumnCount = 11, Q.RowCount = 11;
    Q.CutHorizontalStart = 0, Q.CutHorizontalIncrement = 10;
    Q.CutVerticalStart = 0, Q.CutVerticalIncrement = 10;
    PlotSettings.ShowAxis = false;
    PlotSettings.IsolinesIncrementEdit = "20";
    PlotSettings.IsolinesStartEdit = "10";
    PlotSettings.IsolinesEndEdit = "100";
    PlotSettings.ShowIsolines = on;
    Header.PlotMode = "Pointmode";
    Header.TraceCount = 999;
    Header.SamplesPerTrace = 512;
    ProfileRange.ProfileStart = -7;
    FinishCutImage(Q);
    EXPECT_EQ(Changed(kInside) > 0, on);
    EXPECT_EQ(Header.TraceCount, 999);
    EXPECT_EQ(Header.SamplesPerTrace, 512);
    EXPECT_EQ(ProfileRange.ProfileStart, -7);
  }
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

} // namespace

// The header markers of a line drawn from its file: trace 4 (marker 7, 10
// units a trace) at column 40 + 30; every code with MarkerFlag 1, only
// comments (101 and above) without it, nothing when markers are not shown.
TEST_F(TFinishing, FileTraceMarkersAtTheirTraces) {
  testsupport::TempDir dir;
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Traces = 12, p.Samples = 4, p.TraceIncrement = 10, p.TimeIncrement = 1;
  p.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 4 ? 7 : 0; };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  ASSERT_FALSE(file.empty());
  struct {
    bool Show;
    int Flag;
    bool Drawn;
  } cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
  for (const auto& c : cases) {
    SetUp();
    PlotSettings.ShowAxis = false;
    PlotSettings.ShowMarker = c.Show;
    PlotSettings.ShowHeadermarker = true;
    Header.ParameterFileName = ParameterFileNameOf(file);
    ReadFileHeaderRecord(1, 0, 0);
    Header.MarkerFlag = c.Flag;
    Q.FromFile = true, Q.DataFileName = file;
    FinishCutImage(Q);
    const TRect box{64, 25, 77, 36};
    EXPECT_EQ(Changed(box) > 0, c.Drawn) << c.Show << " " << c.Flag;
    EXPECT_EQ(Changed(TRect{41, 25, 150, 130}) - Changed(box), 0) << "nothing elsewhere";
  }
}

// With the image effects window holding the picture the finishing does not
// show it again.
TEST_F(TFinishing, TheImageIsShownUnlessTheEffectsHoldIt) {
  for (const bool effects : {false, true}) {
    SetUp();
    int repaints = 0;
    Image.OnRepaint = [&] { ++repaints; };
    Q.EffectsDown = effects;
    FinishCutImage(Q);
    EXPECT_EQ(repaints, effects ? 0 : 1);
  }
}
