/*
 * Exercises the two checks that run before a plot: one judges the values already in Header, the
 * other reads a data file's header and sets the ranges of the given window. Both report through a
 * bool passed in by the caller, and some refusals also show a dialog, so the tests look at both.
 * Header, PlotSettings and DisplayWindows are shared globals, which the fixture resets before each
 * test.
 */
#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "graphics/PlotChecks.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class PlotChecksTest : public ::testing::Test {
protected:
  void SetUp() override { plottest::ResetPlotGlobals(); }
  testsupport::TempDir dir_;
};

} // namespace

TEST_F(PlotChecksTest, ProfileCheckRefusesMissingProfilesAndBadIncrements) {
  struct {
    std::string data, parameter;
    float ti, dt;
    std::string message;
  } const cases[] = {
      {"", "x.PAR", 1, 1, "no profile loaded"},
      {"x.DAT", "", 1, 1, "no profile loaded"},
      {"x.DAT", "x.PAR", 0, 1, "traceincrement <= 0"},
      {"x.DAT", "x.PAR", 1, -1, "timeincrement <= 0"},
  };
  for (const auto& c : cases) {
    platform::Dialogs::Reset();
    Header.ParameterFileName = c.parameter;
    Header.TraceIncrement = c.ti;
    Header.TimeIncrement = c.dt;
    bool failed = false;
    std::string data = c.data;
    CheckProfileBeforePlot(failed, data);
    EXPECT_TRUE(failed) << c.message;
    ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
    EXPECT_EQ(platform::Dialogs::Shown()[0].Text, c.message);
    EXPECT_EQ(platform::Dialogs::Shown()[0].Buttons, platform::mbAbort);
  }
  bool failed = false;
  std::string data = "x.DAT";
  // Header still holds x.PAR from the last case, so valid increments are all it lacks to pass.
  Header.TraceIncrement = Header.TimeIncrement = 1;
  CheckProfileBeforePlot(failed, data);
  EXPECT_FALSE(failed);
}

TEST_F(PlotChecksTest, PlotParametersReadTheHeaderAndSetTheBlock) {
  const std::string file = plottest::WriteProfile(dir_.str(), "LINE.DAT", {});
  // Emptied after the write, so the trace count of 10 expected below has to come from reading the
  // file.
  Header = THeaderGlobals{};
  Header.DataFileNames[3] = file;
  PlotSettings.ZoomX = 0;
  bool failed = true;
  std::string data = file;
  CheckPlotParameters(failed, data, 3);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Header.TraceCount, 10);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  const auto& d = DisplayWindows;
  EXPECT_FLOAT_EQ(d.WindowActXStart[3], d.PlotXMin[3]);
  EXPECT_FLOAT_EQ(d.WindowBlockXEnd[3], d.PlotXMax[3]);
  // The last of the 10 traces lies at 9 x 1 = 9, and the view runs half a trace further, to 9.5.
  EXPECT_FLOAT_EQ(d.WindowActXEnd[3], 9.5f);
  EXPECT_EQ(d.PlotBlockCount, 1);
}

TEST_F(PlotChecksTest, PlotParametersFailures) {
  bool failed = false;
  std::string empty;
  CheckPlotParameters(failed, empty, 1);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  std::string missing = dir_.file("NONE.DAT");
  CheckPlotParameters(failed, missing, 1);
  EXPECT_TRUE(failed);
  plottest::TProfileLayout bad;
  bad.TimeIncrement = 0;
  std::string file = plottest::WriteProfile(dir_.str(), "BAD.DAT", bad);
  platform::Dialogs::Reset();
  CheckPlotParameters(failed, file, 1);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "timeincrement <= 0");
  file = plottest::WriteProfile(dir_.str(), "FAR.DAT", {});
  platform::Dialogs::Reset();
  Header.ManualPlotRange = true; // a user range of more than 1e9 traces
  // At a trace increment of 1 this is about 2e10 traces; the refusal sets the flag but shows no
  // dialog.
  DisplayWindows.PlotXMax[1] = 2e10f;
  CheckPlotParameters(failed, file, 1);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // ManualPlotRange stays on, so passing now shows that the size of the range was refused, not the
  // manual mode.
  DisplayWindows.PlotXMax[1] = 20;
  CheckPlotParameters(failed, file, 1);
  EXPECT_FALSE(failed);
}
