/*
 * Checks how a relative step changes the plot scales kept in the Header and PlotSettings globals,
 * and how the file header of a display slot is loaded back into Header. The scale tests start from
 * cleared globals and pick the scale to be stepped through the plot mode and TraceNormalize. The
 * slot tests reset Header themselves and then compare it with what the load left there.
 */
#include "datafile/SlotHeader.h"

#include "datafile/FileHeader.h"
#include "model/PlotSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StepPlotScaleTest : public ::testing::Test {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    PlotSettings = TPlotSettings{};
  }
};

TEST_F(StepPlotScaleTest, PointModeScalesTheActiveScaleGeometrically) {
  Header.PlotMode = "Pointmode";
  Header.PlotScale = 2;
  for (int i = 0; i < 10; ++i)
    StepPlotScale(0.2f);
  EXPECT_NEAR(Header.PlotScale, 2 * std::pow(1.2, 10), 1e-3);

  PlotSettings.TraceNormalize = true;
  PlotSettings.PlotScaleNorm = 1;
  // With TraceNormalize on, the step goes to PlotScaleNorm instead: 1 * (1 - 0.2) = 0.8.
  StepPlotScale(-0.2f);
  EXPECT_FLOAT_EQ(PlotSettings.PlotScaleNorm, 0.8f);
  EXPECT_NEAR(Header.PlotScale, 2 * std::pow(1.2, 10), 1e-3); // untouched
}

TEST_F(StepPlotScaleTest, WiggleModeScalesWiggleScale) {
  Header.PlotMode = "Wigglemode";
  Header.WiggleScale = 5;
  StepPlotScale(0.2f);
  EXPECT_FLOAT_EQ(Header.WiggleScale, 6.0f);
}

// The integer norm has to move even where rounding would hold it: 1 stepped by 0.2 gives 1.2 but
// must become 2, and 2 gives 2.4 but must become 3. Halving 2147483647 gives 1073741823.5 and
// 1073741824 is expected, so the result is rounded, not cut off.
TEST_F(StepPlotScaleTest, NormalisedWiggleScaleStepsAsIntegerNeverBelowOne) {
  Header.PlotMode = "Wigglemode";
  PlotSettings.TraceNormalize = true;
  struct Case {
    int start;
    float step;
    int expected;
  };
  // A norm at the int's limits (a header or the 3D window's amplitude spin
  // box) stepped once more saturates instead of overflowing.
  for (const Case& c : {Case{1, -0.2f, 1}, Case{1, 0.2f, 2}, Case{2, 0.2f, 3}, Case{10, 0.2f, 12},
                        Case{10, -0.2f, 8}, Case{3, -0.2f, 2}, Case{-2147483647 - 1, -0.2f, 1},
                        Case{-2147483647 - 1, 0.2f, 1}, Case{2147483647, 0.2f, 2147483647},
                        Case{2000000000, 0.5f, 2147483647}, Case{2147483647, -0.5f, 1073741824}}) {
    Header.WiggleScaleNorm = c.start;
    StepPlotScale(c.step);
    EXPECT_EQ(Header.WiggleScaleNorm, c.expected) << c.start << " " << c.step;
  }
}

TEST(LoadFileHeaderOfSlotTest, EmptySlotChangesNothing) {
  Header = THeaderGlobals{};
  Header.ParameterFileName = "keep.PAR";
  Header.TraceCount = 17;
  LoadFileHeaderOfSlot(2);
  EXPECT_EQ(Header.ParameterFileName, "keep.PAR");
  EXPECT_EQ(Header.TraceCount, 17);
  EXPECT_FALSE(Header.HeaderReadFailed);
}

} // namespace

#include "support/TempDir.h"

namespace {

TEST(LoadFileHeaderOfSlotTest, ReadsTheSlotsOwnParameterFile) {
  testsupport::TempDir dir;
  Header = THeaderGlobals{};
  const std::string data = dir.file("X.DAT");
  Header.ParameterFileName = dir.file("X.PAR");
  Header.TraceCount = 42;
  Header.SamplesPerTrace = 256;
  ASSERT_TRUE(WriteFileHeaderRecord(true));

  // Clearing Header drops the values just written, so 42 and 256 must come from X.PAR, which is
  // found through the data file name; X.DAT itself is not created here.
  Header = THeaderGlobals{};
  Header.DataFileNames[3] = data;
  LoadFileHeaderOfSlot(3);
  EXPECT_FALSE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.TraceCount, 42);
  EXPECT_EQ(Header.SamplesPerTrace, 256);
  EXPECT_EQ(Header.ParameterFileName, dir.file("X.PAR"));
  EXPECT_EQ(Header.FourthParameterFileName, Header.ParameterFileName);
}

} // namespace
