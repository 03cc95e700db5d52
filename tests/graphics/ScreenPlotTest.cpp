#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "graphics/PlotAxes.h"
#include "graphics/PlotComposition.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TracePass.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

using plottest::SurfaceColorOfIndex;

namespace {

// 10 traces of 20 samples, trace increment and sample interval 1: trace t
// carries (t - 5) x 10 in its first ten samples and 60 more below, so that
// at the plot scale of 32 its colour index is 64 + (t - 5) x 10 (+ 60).
int ExpectedIndex(int t, int i) {
  if (t < 1 || t > 10 || i > 20) return 64;
  return std::clamp(64 + (t - 5) * 10 + (i > 10 ? 60 : 0), 0, 127);
}

class ScreenPlotTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    PlotSettings.ShowAxis = false;
    plottest::TProfileLayout layout;
    layout.Sample = [](int t, int i) { return static_cast<float>((t - 5) * 10 + (i > 10 ? 60 : 0)); };
    layout.Trace = [](int t, TTraceHeaderRecord& h) { h.ReceiverX = t * 10.0; };
    file_ = plottest::WriteProfile(dir_.str(), "LINE1.DAT", layout);
  }
  // Centre pixel of trace t and sample i in a 100 x 80 data area without
  // axes (10 pixels per trace, 80 / 21 pixels per sample).
  static int CellX(int t) { return 10 * (t - 1) + 5; }
  static int CellY(int i) { return static_cast<int>((i - 0.5) * 80.0 / 21.0); }
  TColor At(int x, int y) const { return window_.Image.Canvas().Pixel(x, y); }

  testsupport::TempDir dir_;
  std::string file_;
  plottest::TPlotWindow window_{100, 80};
};

} // namespace

TEST_F(ScreenPlotTest, GeometryOfAFullPlot) {
  window_.Plot(file_);
  const auto& d = DisplayWindows;
  EXPECT_DOUBLE_EQ(d.WindowDistanceStart[1], -0.5);
  EXPECT_DOUBLE_EQ(d.WindowDistanceEnd[1], 9.5);
  EXPECT_FLOAT_EQ(d.WindowXPerPixel[1], 0.1f);
  EXPECT_FLOAT_EQ(d.WindowYPerPixel[1], 0.25f);
  EXPECT_EQ(d.WindowFirstTrace[1], 0);
  EXPECT_EQ(d.WindowLastTrace[1], 10);
  EXPECT_EQ(d.WindowFirstSample[1], 1);
  EXPECT_EQ(d.WindowLastSample[1], 21);
  EXPECT_EQ(d.WindowViewIntB[1], 0);
  EXPECT_EQ(d.WindowViewIntC[1], 10);
  EXPECT_EQ(window_.Bitmap.Width(), 100);
  EXPECT_EQ(window_.Bitmap.Height(), 80);
  EXPECT_EQ(window_.Display.Width(), 10); // one column per trace in the view
  EXPECT_EQ(window_.Display.Height(), 21);
}

TEST_F(ScreenPlotTest, PointModeCellsTakeThePaletteColourOfTheirSample) {
  window_.Plot(file_);
  for (int t : {1, 2, 5, 8, 10})
    for (int i : {3, 15})
      EXPECT_EQ(At(CellX(t), CellY(i)), SurfaceColorOfIndex(ExpectedIndex(t, i))) << t << " " << i;
  EXPECT_EQ(At(CellX(4), CellY(21)), SurfaceColorOfIndex(64)); // below the last sample
}

TEST_F(ScreenPlotTest, FlipsMirrorTheImageAndYWinsOverX) {
  PlotSettings.FlipXAxis = true;
  window_.Plot(file_);
  EXPECT_EQ(At(99 - CellX(2), CellY(3)), SurfaceColorOfIndex(ExpectedIndex(2, 3)));
  PlotSettings.FlipYAxis = true;
  window_.Plot(file_);
  EXPECT_EQ(At(CellX(2), 79 - CellY(3)), SurfaceColorOfIndex(ExpectedIndex(2, 3)));
  EXPECT_EQ(At(CellX(2), 79 - CellY(15)), SurfaceColorOfIndex(ExpectedIndex(2, 15)));
}

TEST_F(ScreenPlotTest, RotationRunsTheTracesDownAndTimeAcross) {
  PlotSettings.Rotate90Degree = true;
  window_.Plot(file_);
  const auto& d = DisplayWindows;
  EXPECT_FLOAT_EQ(d.WindowXPerPixel[1], 0.125f);
  EXPECT_FLOAT_EQ(d.WindowYPerPixel[1], 0.2f);
  EXPECT_EQ(window_.Display.Width(), 21);
  EXPECT_EQ(window_.Display.Height(), 10);
  for (int t : {1, 4, 9})
    for (int i : {2, 16}) {
      const int x = static_cast<int>((i - 0.5) * 100.0 / 21.0), y = 8 * (t - 1) + 4;
      EXPECT_EQ(At(x, y), SurfaceColorOfIndex(ExpectedIndex(t, i))) << t << " " << i;
    }
}

TEST_F(ScreenPlotTest, RotationIsClearedByThePixelsPerTraceModeAndTheTwoColumnDisplay) {
  int clicks = 0;
  PlotOptionHandlers.Rotate90DegreeClick = [&] { ++clicks; };
  PlotSettings.Rotate90Degree = true;
  PlotWindowState.Add2ColumData = true;
  window_.Plot(file_);
  EXPECT_FALSE(PlotSettings.Rotate90Degree);
  EXPECT_EQ(clicks, 1);
  PlotWindowState.Add2ColumData = false;
  PlotSettings.FlipXAxis = true;
  PlotWindowState.SpeedPick = true;
  window_.Plot(file_);
  EXPECT_FALSE(PlotSettings.FlipXAxis);
}

TEST_F(ScreenPlotTest, WiggleModeDrawsEveryNthTraceOnItsBaseline) {
  plottest::TProfileLayout layout;
  layout.Sample = [](int t, int i) { return t == 5 && i == 10 ? 50.0f : 0.0f; };
  const std::string file = plottest::WriteProfile(dir_.str(), "WIGGLE.DAT", layout);
  Header.PlotMode = "Wigglemode";
  Header.ShowWiggleInPointMode = true;
  Header.WiggleFillMode = 100;
  Header.WiggleScale = 0.1f;
  Header.WiggleClip = 20;
  Header.PlotEveryNthTrace = 3;
  Header.PlotFirstTrace = 2;
  PlotSettings.WiggleColor = clRed;
  window_.Plot(file);
  for (int t : {2, 5, 8})
    EXPECT_EQ(At(10 * t - 5, 60), clRed) << t;
  for (int t : {1, 3, 4, 6})
    EXPECT_EQ(At(10 * t - 5, 60), clWhite) << t;
  EXPECT_EQ(At(50, 36), clRed); // sample 10 of trace 5 deflected by 5 pixels
}

TEST_F(ScreenPlotTest, WiggleFillInPointModeShowsOverTheColours) {
  Header.ShowWiggleInPointMode = true;
  Header.WiggleFillMode = 100;
  Header.WiggleScale = 0;
  PlotSettings.WiggleColor = clBlack;
  window_.Plot(file_);
  EXPECT_EQ(At(CellX(3), CellY(5)), clBlack); // the baseline of trace 3
  EXPECT_EQ(At(CellX(3) + 2, CellY(5)), SurfaceColorOfIndex(ExpectedIndex(3, 5)));
}

TEST_F(ScreenPlotTest, AxesMarginsIncrementsAndOverlaidSecondLine) {
  PlotSettings.ShowAxis = true;
  PlotSettings.ShowDepthAxis = true;
  plottest::TPlotWindow window(200, 120); // data area 100 x 80
  window.Plot(file_);
  const auto& d = DisplayWindows;
  EXPECT_EQ(d.AxisMarginLeft, 50);
  EXPECT_EQ(d.AxisMarginTop, 40);
  EXPECT_EQ(d.AxisMarginRight, 50);
  EXPECT_FLOAT_EQ(d.WindowAxisIncrementX[1], 1);
  EXPECT_FLOAT_EQ(d.WindowAxisIncrementY[1], 10);
  const TCanvas& c = window.Image.Canvas();
  EXPECT_EQ(c.Pixel(100, 35), clBlack); // distance axis above the data
  EXPECT_EQ(c.Pixel(45, 80), clBlack);  // time axis left of it
  EXPECT_EQ(c.Pixel(155, 80), clBlack); // depth axis right of it
  EXPECT_EQ(c.Pixel(50 + CellX(3), 40 + CellY(3)), SurfaceColorOfIndex(ExpectedIndex(3, 3)));
  plottest::TPlotWindow second(200, 120);
  DisplayWindows.DisplayedLineCount = 2;
  second.Plot(file_, 2);
  EXPECT_EQ(second.Image.Canvas().Pixel(100, 35), clWhite);
  DisplayWindows.VerticalSplit = true;
  second.Plot(file_, 2);
  EXPECT_EQ(second.Image.Canvas().Pixel(100, 35), clBlack);
}

TEST_F(ScreenPlotTest, ColourBarAndOverviewRectangle) {
  TPlotProfileRequest r = window_.Request(file_);
  r.ShowColorBar = true;
  r.OverviewXMin = 0, r.OverviewXMax = 10, r.OverviewYMin = 0, r.OverviewYMax = 40;
  PlotProfile(r);
  EXPECT_EQ(window_.ColorBar.Canvas().Pixel(59, 299), clBtnFace);
  EXPECT_EQ(window_.Overview.Canvas().Pixel(10, 5), clBlack);
  EXPECT_EQ(window_.Overview.Canvas().Pixel(10, 20), clWhite);
  EXPECT_EQ(window_.Overview.Canvas().Pixel(39, 5), clWhite);
}

TEST_F(ScreenPlotTest, HeaderAndCommentMarkersAboveTheirTraces) {
  plottest::TProfileLayout layout;
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    if (t == 4) h.Marker = 1;
    if (t == 7) h.Marker = 101;
  };
  layout.MarkerFlag = 1;
  const std::string file = plottest::WriteProfile(dir_.str(), "MARK.DAT", layout);
  Settings.ProjectDirectory = dir_.str();
  testsupport::WriteText(dir_.file("COMMENT.FIL"), "construction change here\n");
  PlotSettings.ShowMarker = PlotSettings.ShowHeadermarker = PlotSettings.ShowCommentMarker = true;
  window_.Plot(file);
  EXPECT_EQ(TracePass.MarkerCount, 2);
  EXPECT_EQ(At(30, 5), clBlack);  // box border of trace 4 (column 35)
  EXPECT_EQ(At(35, 5), clWhite);  // its white inside
  EXPECT_EQ(At(65, 5), clYellow); // the comment box of trace 7
  EXPECT_EQ(At(65, 60), clBlack); // the construction-change line
}

TEST_F(ScreenPlotTest, IncrementalScrollShiftsAndDrawsOnlyTheExposedStrip) {
  window_.Plot(file_);
  window_.Image.Canvas().SetPixel(50, 40, clRed);
  TPlotProfileRequest r = window_.Request(file_);
  r.FullReplot = false;
  PlotProfile(r); // no shift: nothing is drawn
  EXPECT_EQ(At(50, 40), clRed);
  DisplayWindows.WindowHorScrollOffset[1] = 2.0; // two traces to the right
  PlotProfile(r);
  EXPECT_EQ(DisplayWindows.WindowViewIntA[1], -20);
  EXPECT_EQ(DisplayWindows.WindowPlotFirstTrace[1], 9);
  EXPECT_EQ(DisplayWindows.WindowPlotLastTrace[1], 13);
  EXPECT_EQ(At(CellX(3) - 20, CellY(3)), SurfaceColorOfIndex(ExpectedIndex(3, 3)));
  EXPECT_EQ(At(CellX(10) - 20, CellY(15)), SurfaceColorOfIndex(ExpectedIndex(10, 15)));
  EXPECT_EQ(At(95, CellY(3)), clWhite);         // beyond the last trace: an empty column
  DisplayWindows.WindowHorScrollOffset[1] = 50; // wider than the image: full plot
  PlotProfile(r);
  EXPECT_EQ(DisplayWindows.WindowPlotFirstTrace[1], DisplayWindows.WindowFirstTrace[1]);
  EXPECT_EQ(DisplayWindows.WindowPlotLastTrace[1], DisplayWindows.WindowLastTrace[1] + 1);
  EXPECT_EQ(At(50, 40), clWhite); // redrawn whole: no trace of the file is in view
}

TEST_F(ScreenPlotTest, SurfaceSizingDecimatesSamplesToTheDataArea) {
  plottest::TProfileLayout layout;
  layout.Samples = 1000;
  layout.Traces = 5;
  const std::string file = plottest::WriteProfile(dir_.str(), "LONG.DAT", layout);
  plottest::TPlotWindow window(100, 400);
  window.Plot(file);
  EXPECT_EQ(window.Display.Height(), 500); // 1001 samples over 401 rows: every second
  PlotSettings.Rotate90Degree = true;
  plottest::TPlotWindow wide(400, 100);
  wide.Plot(file);
  EXPECT_EQ(wide.Display.Width(), 1001);
}

TEST_F(ScreenPlotTest, TraceHeaderDistancesShowEveryTraceAndNegativeTimesSnapLower) {
  PlotSettings.UseTraceHeaderDistances = true;
  PlotSettings.ZoomX = 4;
  window_.Plot(file_);
  EXPECT_EQ(DisplayWindows.WindowFirstTrace[1], 1);
  EXPECT_EQ(DisplayWindows.WindowLastTrace[1], 10);
  Header.TimeIncrement = 1;
  EXPECT_DOUBLE_EQ(SnapToSampleGrid(-2.4), -3);
  EXPECT_DOUBLE_EQ(SnapToSampleGrid(2.4), 2);
  // A time far beyond the sample numbers (a vertical zoom of almost
  // nothing) saturates instead of stepping past the range.
  EXPECT_LE(SnapToSampleGrid(-1e30), -9e18);
  EXPECT_GE(SnapToSampleGrid(1e30), 9e18);
}

// A vertical zoom of almost nothing over a range that starts before the
// first sample: the visible samples run to the end of the 32-bit range,
// and the pass's sample count is held to it instead of overflowing.
TEST_F(ScreenPlotTest, AVerticalZoomOfAlmostNothingBeforeTheFirstSample) {
  PlotSettings.ZoomY = 1e-20f;
  Header.PlotMode = "Wigglemode";
  // A range that starts before the first sample.
  Header.ManualPlotRange = true;
  DisplayWindows.PlotXMin[1] = -0.5f, DisplayWindows.PlotXMax[1] = 9.5f;
  DisplayWindows.PlotYMin[1] = -100, DisplayWindows.PlotYMax[1] = 100;
  window_.Plot(file_);
  EXPECT_EQ(DisplayWindows.WindowLastSample[1], 2147483647);
  EXPECT_LT(DisplayWindows.WindowFirstSample[1], 1);
}

TEST_F(ScreenPlotTest, TooManySamplesInPointModeIsReportedAndPlotsOneSample) {
  Header.ManualPlotRange = true;
  DisplayWindows.PlotXMin[1] = -0.5f, DisplayWindows.PlotXMax[1] = 9.5f;
  DisplayWindows.PlotYMin[1] = 0, DisplayWindows.PlotYMax[1] = 70000;
  DisplayWindows.PlotXRange[1] = 10, DisplayWindows.PlotYRange[1] = 70000;
  window_.Plot(file_);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "max. number of samples to plot reached - please reduce max. time");
  EXPECT_EQ(DisplayWindows.WindowLastSample[1], DisplayWindows.WindowFirstSample[1]);
}

TEST_F(ScreenPlotTest, BadIncrementsStopThePlot) {
  plottest::TProfileLayout layout;
  layout.TraceIncrement = 0;
  const std::string file = plottest::WriteProfile(dir_.str(), "BAD.DAT", layout);
  window_.Image.Canvas().SetPixel(5, 5, clRed);
  window_.Plot(file);
  EXPECT_EQ(platform::Dialogs::LastText(), "traceincrement <= 0");
  EXPECT_EQ(At(5, 5), clRed);
  TPlotProfileRequest r = window_.Request("");
  PlotProfile(r); // no file: nothing at all
  EXPECT_EQ(At(5, 5), clRed);
}

TEST_F(ScreenPlotTest, TracePassKeepsElevationLineEndsAndReceiverFlags) {
  plottest::TProfileLayout layout;
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ReceiverZ = t == 4 ? -3.0 : -5.0;
    h.ReceiverX = t * 10.0;
  };
  const std::string file = plottest::WriteProfile(dir_.str(), "ELEV.DAT", layout);
  PlotSettings.UseTraceHeaderEvalationLevel = PlotSettings.ElevationAxis = true;
  PlotWindowState.PickUse3DPicks = true;
  int changes = 0;
  PlotOptionHandlers.ElevationReferenceEditChange = [&] { ++changes; };
  window_.Plot(file);
  EXPECT_EQ(PlotSettings.ElevationReferenceEdit, "-3");
  EXPECT_GT(changes, 0);
  const auto& e = TracePass.ProjectLineEnds;
  EXPECT_DOUBLE_EQ(e[0][2999], 10);
  EXPECT_DOUBLE_EQ(e[1][2999], 100);
  EXPECT_NEAR(TracePass.LineCoordinateTraceSpacing, 90.0 / 11, 1e-9);
  EXPECT_FALSE(TracePass.NoReceiverXYCoordinates);
  plottest::TProfileLayout zOnly;
  zOnly.Trace = [](int, TTraceHeaderRecord& h) { h.ReceiverZ = 2; };
  window_.Plot(plottest::WriteProfile(dir_.str(), "ZONLY.DAT", zOnly));
  EXPECT_TRUE(TracePass.NoReceiverXYCoordinates);
  EXPECT_FALSE(TracePass.NoReceiverCoordinates);
}

TEST_F(ScreenPlotTest, EnergyDecayCurveIsBuiltAndTheEditTableCountKept) {
  EditValueTable.EditValueCount = 3;
  PlotSettings.EnergyDecay = true;
  window_.Plot(file_);
  EXPECT_EQ(EditValueTable.EditValueCount, 3);
  EXPECT_GT(TraceWorkBlock(1)[5], 0.0f);
  EXPECT_FALSE(TracePass.EnergyDecayRecompute);
}

TEST(PointModeTransferTest, MinimumColourStaysSharpWhileColoursBlend) {
  plottest::ResetPlotGlobals();
  for (bool ignore : {false, true}) {
    PlotSettings.AutoInterpolation = true;
    PlotSettings.IgnoreMinColorForAutointerpolation = ignore;
    TDIBSurface work(2, 2), display(8, 8);
    work.SetPixel(0, 0, 10), work.SetPixel(0, 1, 10);
    work.SetPixel(1, 0, 50), work.SetPixel(1, 1, 50);
    TBitmap bitmap(8, 8);
    TPlotProfileRequest r;
    r.WindowNumber = 1;
    r.WorkSurface = &work;
    r.DisplaySurface = &display;
    r.ProfileBitmap = &bitmap;
    DisplayWindows.WindowTraceInterpolation[1] = 4;
    DisplayWindows.WindowSampleInterpolation[1] = 4;
    TransferPointModeImage(r, TPlotDataRect{0, 0, 8, 8});
    const std::vector<int> blended{10, 10, 10, 20, 30, 50, 50, 50}, sharp{10, 10, 10, 10, 50, 50, 50, 50};
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(display.ReadPixel(x, 4), (ignore ? sharp : blended)[static_cast<std::size_t>(x)])
          << ignore << x;
    EXPECT_EQ(display.ReadPixel(3, 0), 0); // row 0 is not written
  }
}

TEST(TraceHeaderClearingTest, EverythingZeroButTheGain) {
  TTraceHeaderRecord a{}, b{};
  a.TraceNumber = 5, a.Distance = 3, a.Spare[10] = 7, b.Marker = 3;
  ClearTraceHeaderPair(a, b);
  EXPECT_EQ(a.TraceNumber, 0);
  const double distance = a.Distance; // a packed field: read by value
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(a.Spare[10], 0);
  EXPECT_EQ(b.Marker, 0);
  const float gainA = a.Gain, gainB = b.Gain;
  EXPECT_EQ(gainA, 1.0f);
  EXPECT_EQ(gainB, 1.0f);
  TraceIo.TraceHeader().Marker = 4;
  TraceIo.TraceSamples16()[65000] = 9;
  ClearCurrentTraceHeaderAndSamples();
  EXPECT_EQ(TraceIo.TraceHeader().Marker, 0);
  const float gain = TraceIo.TraceHeader().Gain;
  EXPECT_EQ(gain, 1.0f);
  EXPECT_EQ(TraceIo.TraceSamples16()[65000], 0);
}

TEST_F(ScreenPlotTest, AutoInterpolationMagnifiesTheSurfaceToTheDataArea) {
  PlotSettings.AutoInterpolation = true;
  window_.Plot(file_);
  EXPECT_EQ(DisplayWindows.WindowTraceInterpolation[1], 10);
  EXPECT_EQ(DisplayWindows.WindowSampleInterpolation[1], 3);
  EXPECT_EQ(window_.Display.Width(), 100);
  EXPECT_EQ(window_.Display.Height(), 63);
  for (int t : {2, 6, 9})
    EXPECT_EQ(At(CellX(t), 20), SurfaceColorOfIndex(ExpectedIndex(t, 5))) << t;
}

TEST_F(ScreenPlotTest, TraceHeaderDistancesDrawCellsOnTheBitmap) {
  PlotSettings.UseTraceHeaderDistances = true;
  window_.Plot(file_);
  EXPECT_EQ(DisplayWindows.WindowTraceInterpolation[1], 12);
  // Cells are canvas drawing: colour index c takes table element c + 1.
  EXPECT_EQ(At(CellX(3), 18), PaletteEntryColor(ExpectedIndex(3, 5) + 1));
  EXPECT_EQ(At(CellX(8), 60), PaletteEntryColor(ExpectedIndex(8, 15) + 1));
}

TEST_F(ScreenPlotTest, RotatedWigglesRunAcrossTheImage) {
  plottest::TProfileLayout layout;
  const std::string file = plottest::WriteProfile(dir_.str(), "FLAT.DAT", layout);
  Header.PlotMode = "Wigglemode";
  Header.ShowWiggleInPointMode = true;
  Header.WiggleFillMode = 100;
  PlotSettings.Rotate90Degree = true;
  PlotSettings.WiggleColor = clRed;
  window_.Plot(file);
  for (int t : {2, 7})
    EXPECT_EQ(At(50, 8 * t - 4), clRed) << t;
  EXPECT_EQ(At(50, 8), clWhite);
}

TEST_F(ScreenPlotTest, FlippedAndRotatedAxisLayouts) {
  PlotSettings.ShowAxis = true;
  PlotSettings.FlipYAxis = true;
  plottest::TPlotWindow flipped(150, 120); // bottom band 40: data area 100 x 80 at the top
  flipped.Plot(file_);
  EXPECT_EQ(DisplayWindows.AxisMarginTop, 0);
  EXPECT_EQ(DisplayWindows.AxisMarginBottom, 40);
  EXPECT_EQ(flipped.Image.Canvas().Pixel(100, 85), clBlack); // distance axis below
  EXPECT_EQ(flipped.Image.Canvas().Pixel(45, 40), clBlack);
  PlotSettings.FlipYAxis = false;
  PlotSettings.Rotate90Degree = true;
  plottest::TPlotWindow rotated(150, 120);
  rotated.Plot(file_);
  EXPECT_EQ(rotated.Image.Canvas().Pixel(45, 80), clBlack);  // distance runs down the left
  EXPECT_EQ(rotated.Image.Canvas().Pixel(100, 35), clBlack); // time across the top
  EXPECT_FLOAT_EQ(DisplayWindows.WindowAxisIncrementY[1], 10);
}

TEST_F(ScreenPlotTest, TraceLabelsAtMultiplesOfTheLabelInterval) {
  PlotSettings.ShowAxis = true;
  TImage image(300, 200);
  Header.ParameterFileName = ParameterFileNameOf(file_);
  ReadFileHeaderRecord(1, 1, 0);
  // Traces at 0..9 over 200 pixels from x = 50; labels every 5 at the top.
  DrawTraceTimeOfDayLabels(file_, 50, 40, false, false, false, true, image.Canvas(), 5, 0.05f, -0.5f, 150,
                           200);
  auto inkNear = [&](int column) {
    int ink = 0;
    for (int y = 40; y < 190; ++y)
      for (int x = column - 8; x <= column + 8; ++x)
        ink += image.Canvas().Pixel(x, y) != clWhite;
    return ink;
  };
  EXPECT_GT(inkNear(50 + 10), 10);  // distance 0
  EXPECT_GT(inkNear(50 + 110), 10); // distance 5
  EXPECT_EQ(inkNear(50 + 70), 0);   // distance 3
  PlotSettings.FlipXAxis = true;    // no labels on a mirrored axis
  TImage other(300, 200);
  DrawTraceTimeOfDayLabels(file_, 50, 40, false, false, false, true, other.Canvas(), 5, 0.05f, -0.5f, 150,
                           200);
  EXPECT_EQ(other.Canvas().Pixel(60, 60), clWhite);
}

// A profile whose writer still holds its records is drawn from them: the
// same picture as from the file (point mode and wiggles, every trace or a
// decimated pass), and a trace changed only in memory is the one that shows.
TEST_F(ScreenPlotTest, RecordsHeldInMemoryDrawTheProfileAsItsFileDoes) {
  const std::vector<unsigned char> records = testsupport::ReadAllBytes(file_);
  Header.ParameterFileName = ParameterFileNameOf(file_);
  ReadFileHeaderRecord(1, 1, 0);
  // Trace 3 of the held records made as loud as trace 10 (the samples of a
  // format-3 record follow its 158 bytes of header and sample 0).
  const auto length = static_cast<std::size_t>(TraceRecordLength());
  std::vector<unsigned char> louder = records;
  std::copy(records.begin() + 9 * length + 158, records.begin() + 10 * length, louder.begin() + 2 * length + 158);
  const auto picture = [&](const std::vector<unsigned char>* held) {
    TPlotProfileRequest r = window_.Request(file_);
    r.Records = held;
    PlotProfile(r);
    const QImage& q = window_.Image.Picture().Picture();
    return std::vector<unsigned char>(q.constBits(), q.constBits() + q.sizeInBytes());
  };
  for (const bool wiggles : {true, false}) {
    SCOPED_TRACE(wiggles ? "wiggles over colours, every second trace" : "colours");
    Header.ShowWiggleInPointMode = wiggles;
    Header.PlotEveryNthTrace = wiggles ? 2 : 1;
    Header.WiggleScale = 0.5f;
    const std::vector<unsigned char> fromFile = picture(nullptr);
    EXPECT_EQ(picture(&records), fromFile);
    EXPECT_NE(picture(&louder), fromFile);
  }
  EXPECT_EQ(At(CellX(3), CellY(5)), SurfaceColorOfIndex(ExpectedIndex(10, 5)));
  EXPECT_EQ(At(CellX(4), CellY(5)), SurfaceColorOfIndex(ExpectedIndex(4, 5)));
  // Held records cut short end the pass where they end, as a short file does.
  louder.resize(5 * length);
  picture(&louder);
  EXPECT_EQ(At(CellX(5), CellY(5)), SurfaceColorOfIndex(ExpectedIndex(5, 5)));
  EXPECT_NE(At(CellX(7), CellY(5)), SurfaceColorOfIndex(ExpectedIndex(7, 5)));
}

// Pixels per trace at a trace scale of 0 open the window over every trace
// number: the pass steps the traces to about a column a pixel instead of
// asking for a surface of two billion columns.
TEST_F(ScreenPlotTest, PixelsPerTraceAtAScaleOfNoneDrawAColumnAPixel) {
  PlotSettings.PixelsPerTraceMode = true;
  PlotSettings.WindowScaleX3D = 0;
  window_.Plot(file_);
  EXPECT_EQ(DisplayWindows.WindowPlotLastTrace[1], 2147483647);
  EXPECT_GE(window_.Display.Width(), 1);
  EXPECT_LE(window_.Display.Width(), 2 * window_.Image.Width());
}

// Zoomed out so far that the picture spans more trace numbers than an int
// holds: the pass neither overflows nor walks four billion numbers off the
// profile.
TEST_F(ScreenPlotTest, AZoomSpanningBillionsOfTracesDrawsTheProfileAtOnce) {
  PlotSettings.ZoomX = 1e-12f;
  TPlotProfileRequest r = window_.Request(file_);
  r.KeepScrollPosition = true;
  DisplayWindows.WindowHorScrollOffset[1] = -5e12; // the profile in the picture's middle
  PlotProfile(r);
  const auto& d = DisplayWindows;
  EXPECT_LT(d.WindowPlotFirstTrace[1], -2000000000);
  EXPECT_EQ(d.WindowPlotLastTrace[1], 2147483647);
  // Every number in view is in the picture, decimated by the trace step to
  // about one column per pixel.
  EXPECT_GE(window_.Display.Width(), 100);
  EXPECT_LE(window_.Display.Width(), 202);
}
