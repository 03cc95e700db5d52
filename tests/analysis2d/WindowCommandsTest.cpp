/*
 * Checks the window's commands that act on global state alone: typed plot scales, the resets of
 * picking, hyperbola adaptation and GPS synchronization, and the step keys. A test first puts
 * values into the globals, calls the command and then reads the globals back, or the value passed
 * to a hook. Since these globals are shared, the fixture resets them around each test, and a hook
 * set by a test has to be removed by it.
 */
#include "analysis2d/InteractionModes.h"
#include "analysis2d/WindowCommands.h"

#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "graphics/PlotOptionsState.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

class WindowCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    PickMode = TPickModeGlobals{};
    Adaptation = TAdaptationGlobals{};
    GpsSynchronization = TGpsSynchronizationGlobals{};
  }
  void TearDown() override { window2dtest::ResetWindowGlobals(); }
};

TEST_F(WindowCommandsTest, PlotScaleEditWritesTheScaleOfThePlotMode) {
  // The first three fields are the input; the rest are the four scales expected afterwards,
  // whether or not the text changes them.
  struct Case {
    const char* mode;
    bool normalized;
    const char* text;
    float pointScale, pointNorm, wiggleScale;
    int wiggleNorm;
  };
  // Plot mode and normalization together choose the one scale that is written. The others must
  // keep their start values 1, 1, 0 and 4, set again for each row below.
  const Case cases[] = {
      {"Pointmode", false, "2.5", 2.5f, 1, 0, 4},
      {"Pointmode", true, "3", 1, 3, 0, 4},
      {"Wigglemode", false, "0.5", 1, 1, 0.5f, 4},
      {"Wigglemode", true, "7", 1, 1, 0, 7},
      // Texts that are no number yet, or none at all, change nothing.
      {"Pointmode", false, "-", 1, 1, 0, 4},
      {"Pointmode", false, "", 1, 1, 0, 4},
      {"Pointmode", false, "1x", 1, 1, 0, 4},
      {"Wigglemode", true, ",", 1, 1, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " '" + c.text + "'");
    Header.PlotMode = c.mode;
    Header.PlotScale = 1;
    Header.WiggleScale = 0;
    Header.WiggleScaleNorm = 4;
    PlotSettings.PlotScaleNorm = 1;
    PlotSettings.TraceNormalize = c.normalized;
    PlotscaleEditChange(c.text);
    EXPECT_FLOAT_EQ(Header.PlotScale, c.pointScale);
    EXPECT_FLOAT_EQ(PlotSettings.PlotScaleNorm, c.pointNorm);
    EXPECT_FLOAT_EQ(Header.WiggleScale, c.wiggleScale);
    EXPECT_EQ(Header.WiggleScaleNorm, c.wiggleNorm);
  }
}

TEST_F(WindowCommandsTest, ModeResetsGiveTheirDefaults) {
  Settings.PlotVelocity = 0.12f;
  Settings.PickUseCode = true;
  // The values set before each reset differ from the defaults, so a reset that does nothing would
  // fail.
  PickMode.PhaseFollowerChosen = true;
  PickMode.PhaseFollowerActiveEnabled = PickMode.PhaseFollowerActiveDown = true;
  PickSets.PickCode = 7;
  SetInitialPickValues();
  EXPECT_FLOAT_EQ(PickMode.PickVelocity, 0.12f);
  EXPECT_EQ(PickSets.PickCode, 0);
  EXPECT_EQ(PickMode.PhaseFollowerNthTrace, 1);
  EXPECT_EQ(PickMode.PhaseFollowerMaxDiff, 5);
  EXPECT_FALSE(PickMode.PhaseFollowerActiveEnabled || PickMode.PhaseFollowerActiveDown);
  EXPECT_TRUE(PickMode.AutoStopEnabled && PickMode.AutoStartEnabled && PickMode.LastPickStopEnabled);
  // The box for using codes is on because Settings.PickUseCode was set above; it follows the
  // setting.
  EXPECT_TRUE(PickMode.PickUseCodeBox && PickMode.ChangePickCodeEnabled);

  Adaptation.AdaptationWidth = 3;
  Adaptation.AdaptationAngle = 10;
  ResetHyperbolaAdaptationParameters();
  // The velocity comes from the same setting as the pick velocity, 0.12, not from a fixed default.
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.12f);
  EXPECT_EQ(Adaptation.AdaptationWidth, 50);
  EXPECT_FLOAT_EQ(Adaptation.AdaptationAngle, 90);
  EXPECT_FLOAT_EQ(Adaptation.AdaptationChangePercent, 10);
  EXPECT_FLOAT_EQ(Adaptation.AdaptationValue7, 1);

  GpsSynchronization.ActivatePortDown = GpsSynchronization.SerialPortOpen = true;
  StopGpsSynchronization();
  EXPECT_FALSE(GpsSynchronization.ActivatePortDown || GpsSynchronization.SerialPortOpen);
}

TEST_F(WindowCommandsTest, StepKeysGoToTheAdaptationWhileItIsOn) {
  float change = 0;
  // The hook holds a reference to the local variable, so it must not outlive this test.
  WindowCommandHooks.ChangeAdaptationParameter = [&](float f) { change = f; };
  Adaptation.AdaptationActive = true;
  // A blank as the result means the key was used up; a key with no step meaning, such as 'x',
  // comes back unchanged.
  EXPECT_EQ(DataAnalysisKeyPress('>'), ' ');
  EXPECT_FLOAT_EQ(change, 0.1f);
  EXPECT_EQ(DataAnalysisKeyPress('<'), ' ');
  EXPECT_FLOAT_EQ(change, -0.1f);
  EXPECT_EQ(DataAnalysisKeyPress('x'), 'x');
  WindowCommandHooks = TWindowCommandHooks{};
}

} // namespace
