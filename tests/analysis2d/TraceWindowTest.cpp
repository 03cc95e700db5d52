// The trace window's drawing and read-out without a window: the spectra of
// the visible part, the taper, the width steps with "normalize" off, a
// second line from a file, "window too small for secondary file", the
// read-out texts and where docking puts the window.
#include "analysis2d/TraceWindow.h"

#include "WindowTestFixture.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/Canvas.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

class TraceWindowTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    WiggleWindow = TWiggleWindowGlobals{};
    Header.SamplesPerTrace = 500;
    Header.TimeIncrement = 0.1f;
    Header.StartTime = 0;
    DisplayWindows.AxisMarginTop = 20;
    bitmap.SetSize(200, 300);
  }
  void TearDown() override {
    WiggleWindow = TWiggleWindowGlobals{};
    window2dtest::ResetWindowGlobals();
  }
  void FillTrace(float value) {
    for (int i = 1; i <= Header.SamplesPerTrace; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = value;
  }
  TBitmap bitmap;
};

TEST_F(TraceWindowTest, SpectraOf500SamplesUse512PointsAndShow250Values) {
  FillTrace(0);
  for (int i = 1; i <= 500; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = std::sin(i * 0.7f);
  WiggleWindow.Choice = TWiggleChoice::AmplitudeSpectrum;
  ActualizeWiggleImage(bitmap.Canvas(), {0, 49.9f, 10, 1});
  const float df = 1000.0f / (512 * 0.1f);
  EXPECT_EQ(WiggleWindow.WiggleSampleCount, 250);
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleSampleInterval, df);
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleYEnd, 249 * df);
  FillTrace(0);
  for (int i = 1; i <= 500; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = std::sin(i * 0.7f);
  WiggleWindow.SpectrumScale = 2;
  ActualizeWiggleImage(bitmap.Canvas(), {0, 49.9f, 10, 1});
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleYEnd, 249 * df / 2);
  // The phase spectrum is not scaled.
  WiggleWindow.Choice = TWiggleChoice::PhaseSpectrum;
  ActualizeWiggleImage(bitmap.Canvas(), {0, 49.9f, 10, 1});
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleYEnd, 249 * df);
  EXPECT_GT(WiggleWindow.WiggleYScale, 0);
}

TEST_F(TraceWindowTest, AmplitudeSpectrumTapersTheFirstFiveSamples) {
  // A single sample k gives a flat amplitude 2/N * taper(k) away from the
  // zero frequency.
  for (int k : {1, 3, 5, 8}) {
    FillTrace(0);
    TraceIo.TraceSamples[static_cast<std::size_t>(k)] = 1;
    const TTraceSpectrum sp = VisibleTraceSpectrum(TraceIo.TraceSamples, 0, 49.9f, true);
    ASSERT_EQ(sp.Points, 512);
    const double taper = k <= 5 ? 0.5 - 0.5 * std::cos(k * 1.5707 / 5) : 1.0;
    EXPECT_NEAR(sp.Values[2], 2.0 / 512 * taper, 1e-6) << k;
    EXPECT_NEAR(sp.Values[40], 2.0 / 512 * taper, 1e-6) << k;
  }
  // Samples outside the visible range count as zero.
  FillTrace(0);
  TraceIo.TraceSamples[300] = 1;
  EXPECT_NEAR(VisibleTraceSpectrum(TraceIo.TraceSamples, 0, 10, true).Values[2], 0, 1e-9);
  Header.TimeIncrement = 0;
  EXPECT_TRUE(VisibleTraceSpectrum(TraceIo.TraceSamples, 0, 10, true).Values.empty());
}

TEST_F(TraceWindowTest, ManualScaleStepsAndAZeroTraceKeepsTheScale) {
  FillTrace(0);
  TraceIo.TraceSamples[100] = 4;
  ActualizeWiggleImage(bitmap.Canvas(), {0, 49.9f, 10, 1});
  const float normalized = WiggleWindow.WiggleXScale;
  EXPECT_FLOAT_EQ(normalized, (200 - 10) / 8.0f);
  // A trace of zeros keeps the previous scale.
  FillTrace(0);
  ActualizeWiggleImage(bitmap.Canvas(), {0, 49.9f, 10, 1});
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleXScale, normalized);
  WiggleWindow.TraceNormalize = false;
  WiggleWindow.WiggleManualScale = 10;
  RedrawWiggleTrace(bitmap.Canvas());
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleXScale, 10);
}

TEST_F(TraceWindowTest, TheWiggleIsDrawnWithTheCursorLine) {
  FillTrace(0);
  TraceIo.TraceSamples[250] = 1;
  ActualizeWiggleImage(bitmap.Canvas(), {0, 49.9f, 25, 1});
  const QImage& p = bitmap.Picture();
  const int yCursor = static_cast<int>(std::nearbyint((25 / 0.1 + 1) * WiggleWindow.WiggleYScale)) + 20;
  EXPECT_EQ(p.pixel(30, yCursor) & 0xFFFFFF, 0xFF0000u) << "red cursor line";
  EXPECT_EQ(p.pixel(3, 100) & 0xFFFFFF, 0x00FFFFu) << "aqua background";
  // The peak at sample 250 reaches the right edge of the column.
  const int yPeak = static_cast<int>(std::nearbyint(250 * WiggleWindow.WiggleYScale)) + 20;
  bool black = false;
  for (int x = 180; x < 200; ++x)
    black = black || (p.pixel(x, yPeak) & 0xFFFFFF) == 0;
  EXPECT_TRUE(black);
}

TEST_F(TraceWindowTest, ASecondLineIsDrawnSideBySideOrReportedTooSmall) {
  window2dtest::TLine line;
  line.Traces = 4;
  line.Samples = 20;
  const std::string file = Raw("SECOND.DAT", line);
  WiggleWindow.Choice = TWiggleChoice::SecondLine;
  WiggleWindow.OpenFileName = file;
  // A range longer than the file: the missing samples lie at zero.
  ActualizeWiggleImage(bitmap.Canvas(), {0, 40, 0, 1});
  EXPECT_EQ(WiggleWindow.WiggleTraceCount, 4);
  EXPECT_EQ(WiggleWindow.WiggleColumnWidth, 48);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  line.Traces = 400;
  WiggleWindow.OpenFileName = Raw("WIDE.DAT", line);
  ActualizeWiggleImage(bitmap.Canvas(), {0, 40, 0, 1});
  EXPECT_EQ(platform::Dialogs::LastText(), "window too small for secondary file");
  EXPECT_EQ(WiggleWindow.Choice, TWiggleChoice::CurrentTrace);
  // A file that is not there leaves the background without a message.
  platform::Dialogs::Reset();
  platform::Dialogs::EnableTestMode();
  WiggleWindow.Choice = TWiggleChoice::SecondLine;
  WiggleWindow.OpenFileName = project.Raw("MISSING.DAT");
  ActualizeWiggleImage(bitmap.Canvas(), {0, 40, 0, 1});
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(TraceWindowTest, ReadoutTextsFollowTheChoice) {
  WiggleWindow.WiggleXScale = 2;
  WiggleWindow.WiggleYScale = 4;
  WiggleWindow.WiggleColumnWidth = 100;
  WiggleWindow.WiggleSampleInterval = 0.5f;
  WiggleWindow.WiggleYStart = 1000;
  auto lines = WiggleReadout(77, 60);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "A: 11.000");
  EXPECT_EQ(lines[1], "t: 1005.0");
  WiggleWindow.Choice = TWiggleChoice::AmplitudeSpectrum;
  WiggleWindow.WiggleYStart = 0;
  lines = WiggleReadout(9, 24);
  EXPECT_EQ(lines[0], "A: 2.00000");
  EXPECT_EQ(lines[1], "f: 0.50000");
  WiggleWindow.WiggleXScale = 0;
  EXPECT_TRUE(WiggleReadout(9, 24).empty());
}

TEST_F(TraceWindowTest, DockingBesideOrOverThe2DWindow) {
  TWiggleDockInput in;
  in.AutoSize = true;
  in.AutoDock = true;
  in.Width = 262;
  in.Height = 473;
  in.ImageHeight = 300;
  in.AnalysisLeft = 10;
  in.AnalysisTop = 20;
  in.AnalysisWidth = 800;
  in.AnalysisImageTop = 90;
  in.AnalysisImageHeight = 500;
  in.BoxLeft = 5;
  in.BoxWidth = 600;
  in.ScrollBarWidth = 16;
  in.ScreenWidth = 1920;
  TWiggleDockResult r = WiggleDockPlacement(in);
  EXPECT_EQ(r.Left, 810);
  EXPECT_FALSE(r.Over);
  EXPECT_EQ(r.Height, 673);
  EXPECT_EQ(r.Top, 20);
  in.ScreenWidth = 1000;
  r = WiggleDockPlacement(in);
  EXPECT_EQ(r.Left, 10 + 5 + 600 + 16 + 10);
  EXPECT_TRUE(r.Over);
  in.AutoSize = false;
  r = WiggleDockPlacement(in);
  EXPECT_EQ(r.PanelHeight, 100);
  EXPECT_FALSE(r.Move);
  EXPECT_EQ(DockBox(2, true), 2);
  EXPECT_EQ(DockBox(2, false), 1);
  EXPECT_EQ(DockBox(3, false), 3);
  EXPECT_EQ(DockBox(4, true), 4);
}

} // namespace

// A visible range far beyond the trace (the 2D window at almost no vertical
// zoom): the rows outside the samples are zero, one straight line through
// the column's centre, drawn from its ends; the rows past the 32-bit range
// neither overflow nor ask for a point each. The wiggle passes every row of
// the picture below the title.
TEST_F(TraceWindowTest, AVisibleRangeFarBeyondTheTraceDrawsItsZeroLineFromTheEnds) {
  FillTrace(0);
  TraceIo.TraceSamples[250] = 1;
  const auto everyRowHasInk = [this](const char* what) {
    const QImage& p = bitmap.Picture();
    for (int y = 21; y < p.height() - 1; ++y) {
      bool black = false;
      // The wiggle, or the cursor line drawn over it.
      for (int x = 0; x < p.width(); ++x) {
        const unsigned c = p.pixel(x, y) & 0xFFFFFF;
        black = black || c == 0 || c == 0xFF0000u;
      }
      ASSERT_TRUE(black) << what << ": row " << y;
    }
  };
  // Half a trace of zeros above the samples and half below.
  ActualizeWiggleImage(bitmap.Canvas(), {-25, 75, 10, 1});
  everyRowHasInk("a range twice the trace");
  ActualizeWiggleImage(bitmap.Canvas(), {-1e30f, 1e30f, 10, 1});
  everyRowHasInk("a range of 1e30");
  EXPECT_GT(WiggleWindow.WiggleYScale, 0);
}
