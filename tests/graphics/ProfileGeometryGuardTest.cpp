// The view geometry of the screen plot with increments that give no trace
// or sample positions: nothing is divided by them, nothing is drawn, and
// the refusal is shown once.
#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class ProfileGeometryGuardTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    PlotSettings.ShowAxis = false;
  }
  std::string Profile(float traceIncrement, float timeIncrement) {
    plottest::TProfileLayout layout;
    layout.TraceIncrement = traceIncrement;
    layout.TimeIncrement = timeIncrement;
    layout.Sample = [](int t, int i) { return static_cast<float>(t + i); };
    return plottest::WriteProfile(dir_.str(), "LINE.DAT", layout);
  }
  testsupport::TempDir dir_;
};

} // namespace

TEST_F(ProfileGeometryGuardTest, IncrementsWithoutPositionsGiveAnEmptyBitmapAndOneMessage) {
  // NaN compares false with everything, so a plain "<= 0" test would let it through; the cases
  // expect it to be refused with the same message as zero.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    float ti, dt;
    const char* message;
  } const cases[] = {
      {0, 1, "traceincrement <= 0"},
      {nan, 1, "traceincrement <= 0"},
      {1, 0, "timeincrement <= 0"},
      {1, nan, "timeincrement <= 0"},
  };
  for (const auto& c : cases) {
    // Each case starts from clean globals, which also empties the dialog record, so the count of
    // one below belongs to this case alone. The axis has to be switched off again after the reset.
    plottest::ResetPlotGlobals();
    PlotSettings.ShowAxis = false;
    const std::string file = Profile(c.ti, c.dt);
    plottest::TPlotWindow window(100, 80);
    TScrollBar hor, ver;
    // Given a real size first, so that the width and height of 0 below show that the call emptied
    // the bitmap.
    window.Bitmap.SetSize(100, 80);
    PrepareProfileImage(window.Image, window.Bitmap, &hor, file, 1, false, &ver);
    EXPECT_EQ(window.Bitmap.Width(), 0) << c.message;
    EXPECT_EQ(window.Bitmap.Height(), 0) << c.message;
    EXPECT_EQ(DisplayWindows.WindowXPerPixel[1], 0) << c.message;
    ASSERT_EQ(platform::Dialogs::Shown().size(), 1u) << c.message;
    EXPECT_EQ(platform::Dialogs::Shown()[0].Text, c.message);

    // The full plot stops at the first refusal and leaves the image alone.
    platform::Dialogs::Reset();
    // A marker pixel: any clearing or redrawing of the image would be expected to replace the red.
    window.Image.Canvas().SetPixel(5, 5, clRed);
    window.Plot(file);
    EXPECT_EQ(platform::Dialogs::Shown().size(), 1u) << c.message;
    EXPECT_EQ(window.Image.Canvas().Pixel(5, 5), clRed) << c.message;
  }
}

TEST_F(ProfileGeometryGuardTest, ScrollWithAZeroIncrementShowsNoTraces) {
  const std::string file = Profile(1, 1);
  plottest::TPlotWindow window(100, 80);
  window.Plot(file);
  ASSERT_EQ(DisplayWindows.WindowLastTrace[1], 10);
  // The increments are zeroed only after a valid full plot, so the scroll starts from a working
  // view of 10 traces. The scroll call takes no file name, and the zeros are set in Header alone
  // while the file keeps its increments of 1.
  Header.TraceIncrement = 0;
  Header.TimeIncrement = 0;
  TScrollBar hor, ver;
  hor.Position = 5;
  DisplayWindows.WindowHorScrollOffset[1] = 2;
  bool needsFullPlot = false;
  PrepareScrolledProfileImage(window.Image, window.Bitmap, &hor, 1, false, needsFullPlot, &ver);
  const auto& d = DisplayWindows;
  // A first number above the last is an empty range, so a loop from first to last runs zero times.
  EXPECT_GT(d.WindowFirstTrace[1], d.WindowLastTrace[1]);
  EXPECT_GT(d.WindowFirstSample[1], d.WindowLastSample[1]);
  // A floating-point division by the zero increment would give infinity or NaN, and either would
  // fail here.
  EXPECT_TRUE(std::isfinite(d.WindowDistanceStart[1]));
}
