// The default plot and print settings, applied over settings that a session
// has changed.
#include "model/PlotDefaults.h"

#include "datafile/FileHeader.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"

#include <gtest/gtest.h>

namespace {

// The tests change three global objects in place. Resetting them after each test, even a failed
// one, keeps scrambled values from reaching the next.
class PlotDefaultsTest : public ::testing::Test {
protected:
  void TearDown() override {
    PlotSettings = TPlotSettings{};
    PrintSettings = TPrintSettings{};
    Header = THeaderGlobals{};
  }
};

// Every setting the defaults cover, turned away from its default.
void ScramblePlotSettings() {
  TPlotSettings& p = PlotSettings;
  // The list holds pointers so that the loop writes to the members themselves. These flags are
  // false by default, hence true here.
  for (bool* flag :
       {&p.AutoInterpolation, &p.ShowSecondLine, &p.ShowDepthAxis, &p.PixelsPerTraceMode, &p.TraceNormalize,
        &p.ColorEditRemove, &p.ColorEditInterpolate, &p.UserZAxisName, &p.UserDepthAxisName,
        &p.UseTraceHeaderDistances, &p.Rotate90Degree, &p.FlipYAxis, &p.UseReductionVelocity, &p.AGCGain,
        &p.EnergyDecay, &p.Dewow, &p.TraceGain, &p.StripePreviewActive})
    *flag = true;
  // These two are true by default, so they are turned off instead.
  p.ShowAxis = p.ColorEditChange = false;
  p.DataScale = 3, p.AGCWindow = 4, p.DewowWindow = 5;
  p.AxisLabelHeight = p.AxisLabelWidth = p.AxisLabelSize3D = 7;
  p.ZoomX = p.ZoomY = p.WindowScaleX3D = p.WindowScaleY3D = 2;
  p.TickNumber = 9, p.PlotScaleNorm = 8;
  p.BackgroundColor = p.TotalBackgroundColor = 0x00123456;
  // Part of the plot settings lives in the global Header, so SetDefaultPlotSettings has to reset
  // fields in both objects.
  Header.PlotMode = "Wigglemode";
  Header.ManualPlotRange = Header.ShowWiggleInPointMode = Header.UserXAxisName = Header.UserYAxisName = true;
  Header.WiggleScale = 3, Header.WiggleFillMode = 1, Header.WiggleScaleNorm = 1, Header.PlotEveryNthTrace = 3;
}

TEST_F(PlotDefaultsTest, PlotSettingsReturnToTheirDefaults) {
  // Scrambling comes first because fresh globals could already hold the defaults. A setting that
  // the call passes over then keeps its wrong value and fails below.
  ScramblePlotSettings();
  SetDefaultPlotSettings();
  const TPlotSettings& p = PlotSettings;

  EXPECT_EQ(Header.PlotMode, "Pointmode");
  EXPECT_TRUE(p.ShowAxis);
  EXPECT_TRUE(p.ColorEditChange);
  // This list copies values, so it must be built after the call. It mirrors the flags set in
  // ScramblePlotSettings plus four from Header; a new flag with default false belongs in both
  // places, or the check proves nothing for it.
  for (bool flag : {p.AutoInterpolation,
                    p.ShowSecondLine,
                    p.ShowDepthAxis,
                    p.PixelsPerTraceMode,
                    p.TraceNormalize,
                    p.ColorEditRemove,
                    p.ColorEditInterpolate,
                    p.UserZAxisName,
                    p.UserDepthAxisName,
                    p.UseTraceHeaderDistances,
                    p.Rotate90Degree,
                    p.FlipYAxis,
                    p.UseReductionVelocity,
                    p.AGCGain,
                    p.EnergyDecay,
                    p.Dewow,
                    p.TraceGain,
                    p.StripePreviewActive,
                    Header.ManualPlotRange,
                    Header.ShowWiggleInPointMode,
                    Header.UserXAxisName,
                    Header.UserYAxisName})
    EXPECT_FALSE(flag);
  EXPECT_EQ(p.DataScale, 1.0f);
  EXPECT_EQ(p.AGCWindow, 0.0f);
  EXPECT_EQ(p.DewowWindow, 0.0f);
  EXPECT_EQ(p.AxisLabelHeight, 40);
  EXPECT_EQ(p.AxisLabelWidth, 50);
  EXPECT_EQ(p.AxisLabelSize3D, 50);
  for (float zoom : {p.ZoomX, p.ZoomY, p.WindowScaleX3D, p.WindowScaleY3D})
    EXPECT_EQ(zoom, 1.0f);
  EXPECT_EQ(p.TickNumber, 5);
  EXPECT_EQ(p.PlotScaleNorm, 1.0f);
  // The expected value needs the f suffix: 0.01 has no exact binary form, and the double 0.01
  // differs from the float one.
  EXPECT_EQ(Header.WiggleScale, 0.01f);
  EXPECT_EQ(Header.WiggleFillMode, 50);
  EXPECT_EQ(Header.WiggleScaleNorm, 4);
  EXPECT_EQ(Header.PlotEveryNthTrace, 1);
  EXPECT_EQ(p.BackgroundColor, 0x00FFFFFFu);
  EXPECT_EQ(p.TotalBackgroundColor, 0x00FFFFFFu);
}

TEST_F(PlotDefaultsTest, PrintSettingsReturnToTheirDefaults) {
  // A reference to the global, so the checks after the call read the new values through the same
  // name.
  TPrintSettings& s = PrintSettings;
  s.PrintComment = s.PrintFrame = s.PrintLandscape = s.PageBlocking = true;
  s.PrintXScaleOutput = s.PrintYScaleOutput = true;
  // True by default, so the scrambled value is false, the opposite of the six flags above.
  s.PrintFileName = s.PrintAutomaticCenter = false;
  s.PrintXScale = s.PrintYScale = 5;
  s.PrintXAxisLength = s.PrintYAxisLength = s.PrintUpperBorder = s.PrintLeftBorder = 3;
  s.PageBlockLength = 1;
  s.PrinterJobTitle = "other";
  SetDefaultPrintSettings();

  for (bool flag : {s.PrintComment, s.PrintFrame, s.PrintLandscape, s.PageBlocking, s.PrintXScaleOutput,
                    s.PrintYScaleOutput})
    EXPECT_FALSE(flag);
  EXPECT_TRUE(s.PrintFileName);
  EXPECT_TRUE(s.PrintAutomaticCenter);
  // Exact comparison works for these lengths and scales, since values such as 1000, 1.5 and 200
  // are exact in a float.
  EXPECT_EQ(s.PrintXScale, 1000.0f);
  EXPECT_EQ(s.PrintYScale, 1000.0f);
  EXPECT_EQ(s.PrintXAxisLength, 10.0f);
  EXPECT_EQ(s.PrintYAxisLength, 8.0f);
  EXPECT_EQ(s.PrintUpperBorder, 1.0f);
  EXPECT_EQ(s.PrintLeftBorder, 1.5f);
  EXPECT_EQ(s.PageBlockLength, 200.0f);
  EXPECT_EQ(s.PrinterJobTitle, "korvexw output");
}

} // namespace
