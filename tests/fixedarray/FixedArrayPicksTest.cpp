/*
 * Draws picks into an in-memory image and searches it for pixels of a known colour, and runs the
 * interpolating, nudging and loading of picks on the global pick set. The functions under test
 * take much of their input from global state, so the fixture resets those globals and points the
 * project at a temporary directory before a test starts. A test then appends picks to
 * PickSets.ActualPicks, sets the options it needs, calls one function and checks the image or the
 * pick set. The drawing tests also need Geometry for the window they plot into and Blank for the
 * image, both before the plot call.
 */
#include "analysis2d/PickTools.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayPicks.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/Canvas.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/PickFiles.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Paths.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class FixedArrayPicksTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    FixedArray = TFixedArrayGlobals{};
    FixedArrayPicks = TFixedArrayPickGlobals{};
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    DisplayWindows = TDisplayWindows{};
    PickSets = TPickSetGlobals{};
    PickToolPanel = TPickToolPanel{};
    // The drawing tests expect exact pixels, which an axis margin, a flipped or rotated axis or a
    // reduction velocity would shift.
    PlotSettings.ShowAxis = false;
    PlotSettings.FlipYAxis = PlotSettings.Rotate90Degree = PlotSettings.UseReductionVelocity = false;
    Settings.ProjectDirectory = dir.str();
    Settings.PickUseCode = false;
    Settings.Dialog.PickSymbols = 0;
    platform::CreateDirectories(dir.file("LINEDATA"));
    // Gives the 100 entries different colours, from 0x010000 at index 0 to 0x640000 at index 99,
    // so the colour of a pixel tells which entry was used.
    for (int k = 0; k < 100; ++k) LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k)] = 0x010000u * (k + 1);
  }

  // The line number goes into ShotNo, and 0 stands for a pick that belongs to no line. Distance
  // and trace number are stored as given, so a test that relies on both must pass values that
  // agree.
  static TPickRecord Pick(double distance, double time, std::int32_t trace, std::int32_t code = 0,
                          std::int32_t line = 0) {
    TPickRecord p{};
    p.Distance = distance;
    p.Time = time;
    p.TraceNo = trace;
    p.Code = code;
    p.ShotNo = line;
    return p;
  }
  static void Add(const TPickRecord& p) { AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p); }

  // Window w shows distances 0..100 and times 0..100 over 101 pixels.
  static void Geometry(int w) {
    auto& d = DisplayWindows;
    const auto i = static_cast<std::size_t>(w);
    // With one unit per pixel and a start of 0, a pick at distance 20 and time 30 is expected at
    // pixel (20, 30).
    d.WindowXPerPixel[i] = d.WindowYPerPixel[i] = 1;
    d.WindowDistanceStart[i] = d.WindowTimeStart[i] = 0;
    d.WindowDistanceEnd[i] = d.WindowTimeEnd[i] = 100;
  }
  // Compares colours exactly. Because the result is a set, count() on it gives 0 or 1, which the
  // line window test uses in its sum.
  static std::set<std::pair<int, int>> PixelsOf(const TImage& image, TColor colour) {
    std::set<std::pair<int, int>> at;
    for (int x = 0; x < image.Width(); ++x)
      for (int y = 0; y < image.Height(); ++y)
        if (image.Canvas().Pixel(x, y) == colour) at.insert({x, y});
    return at;
  }
  static void Blank(TImage& image) {
    // 120 pixels leave room beyond the 101 of the window, and the white ground differs from the
    // colours searched for.
    image.SetBounds(120, 120);
    image.Canvas().Brush.Color = clWhite;
    image.Canvas().FillRect(TRect{0, 0, 120, 120});
  }
  std::string WriteLine(const std::string& name, int traces) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = name;
    p.Samples = 50;
    p.Traces = traces;
    p.TraceIncrement = 1;
    return testsupport::WriteSyntheticProfile(p);
  }

  testsupport::TempDir dir;
};

// Codes with the layer-show colours: the code mod 100, up to 0 taken as 100.
TEST_F(FixedArrayPicksTest, TheColourOfACodeFollowsTheLayerShowTable) {
  Settings.PicksColor = 0x123456;
  const TColor c100 = LayerCodeTable.LayerShowColors[99], c1 = LayerCodeTable.LayerShowColors[0];
  // Code 101 leaves 1 and takes index 0. Code 100 leaves 0 and -5 is negative, so both count as
  // 100 and take index 99.
  for (auto [code, colour] : std::vector<std::pair<int, TColor>>{{0, c100}, {100, c100}, {-5, c100}, {101, c1}})
    EXPECT_EQ(FixedArrayPickColour(code, true, true), colour) << code;
  // Both flags must be set for the table to be used; with either one off, the general pick colour
  // is returned.
  EXPECT_EQ(FixedArrayPickColour(101, true, false), 0x123456u);
  EXPECT_EQ(FixedArrayPickColour(101, false, true), 0x123456u);
  // The drawing of 3D picks with "use code" takes each pick's own colour.
  Geometry(kCurrentLineWindow);
  Add(Pick(20, 30, 21, 101, 1));
  Add(Pick(60, 30, 61, -5, 1));
  TImage image;
  Blank(image);
  TFixedArrayPickView view;
  view.UseCodeColours = true;
  PlotFixedArrayPicks(image, false, 1, 2, PickSets.ActualPicks, 2, kCurrentLineWindow, 1, view);
  EXPECT_TRUE(PixelsOf(image, c1).count({20, 30}));
  EXPECT_TRUE(PixelsOf(image, c100).count({60, 30}));
}

// In the slice a 3D pick lies at its distance and its line's cross
// position; only picks in the slice's time window, or all with "view all";
// a line number that names no line is not drawn.
TEST_F(FixedArrayPicksTest, SlicePicksLieAtTheirLinesCrossPosition) {
  auto& f = FixedArray;
  f.FixedArrayLineCount = 3;
  f.FixedArrayLineCrossPositions = {};
  f.FixedArrayLineCrossPositions[1] = 10;
  f.FixedArrayLineCrossPositions[2] = 35;
  f.FixedArrayLineCrossPositions[3] = 90;
  f.CurrentSliceTime = 40;
  // The times 41, 44 and 43 are at most 4 away from the slice time 40, with 44 exactly on the
  // limit; 60 is 20 away.
  f.SliceTimeWindow = 4;
  Geometry(kTimeSliceWindow);
  // The time axis of the slice window carries the cross position, so a start of 5 moves the lines
  // at 10, 35 and 90 to y = 5, 30 and 85.
  DisplayWindows.WindowTimeStart[kTimeSliceWindow] = 5;
  Add(Pick(12, 41, 13, 0, 1));
  Add(Pick(50, 44, 51, 0, 2));
  Add(Pick(70, 43, 71, 0, 3));
  Add(Pick(30, 60, 31, 0, 3));  // outside the slice's time window
  Add(Pick(40, 42, 41, 0, 7));  // no such line
  Add(Pick(45, 42, 46, 0, 0));  // no line
  TFixedArrayPickView view;
  view.PanelColour = 0x00FF00;
  TImage image;
  Blank(image);
  PlotFixedArrayPicks(image, true, 1, PickSets.ActualPickCount, PickSets.ActualPicks, PickSets.ActualPickCount,
                      kTimeSliceWindow, 1, view);
  const auto green = PixelsOf(image, 0x00FF00);
  // x = left margin + round((d - start) / xpp), y = top margin + round((cross - start) / ypp).
  for (auto [x, y] : std::vector<std::pair<int, int>>{{12, 5}, {50, 30}, {70, 85}}) EXPECT_TRUE(green.count({x, y}));
  EXPECT_FALSE(green.count({30, 85}));
  // A pick without a valid line has no expected y, so its whole pixel column is searched.
  for (int y = 0; y < 120; ++y) {
    EXPECT_FALSE(green.count({40, y})) << "the pick of line 7 is drawn";
    EXPECT_FALSE(green.count({45, y})) << "the pick of line 0 is drawn";
  }
  // "view all" on "slices" shows the pick outside the window too.
  view.PickViewAll = 2;
  // The image still holds the first drawing, so only the newly added pixel is checked. The range
  // ends at pick 4, which leaves out the two picks without a valid line.
  PlotFixedArrayPicks(image, true, 1, 4, PickSets.ActualPicks, 4, kTimeSliceWindow, 1, view);
  EXPECT_TRUE(PixelsOf(image, 0x00FF00).count({30, 85}));
  // "FlipYAxis only slices" counts from the slice's end.
  PlotOptionsGlobals.FlipYAxisOnlyTimeSlices = true;
  // A fresh image is needed because the old one already shows this pick at its unflipped place.
  TImage flipped;
  Blank(flipped);
  PlotFixedArrayPicks(flipped, true, 1, 1, PickSets.ActualPicks, 1, kTimeSliceWindow, 1, view);
  EXPECT_TRUE(PixelsOf(flipped, 0x00FF00).count({12, 90}));
}

// In a line window only the line's own picks, unless "view all" is "all".
TEST_F(FixedArrayPicksTest, ALineWindowShowsItsOwnLinesPicks) {
  Geometry(kCurrentLineWindow);
  Add(Pick(20, 30, 21, 0, 2));
  Add(Pick(60, 70, 61, 0, 3));
  TFixedArrayPickView view;
  view.PanelColour = 0x0000FF;
  // Value 2 widens the slices only, so a line window still shows one pick; value 1 shows both.
  for (auto [all, shown] : std::vector<std::pair<int, std::size_t>>{{0, 1}, {2, 1}, {1, 2}}) {
    view.PickViewAll = all;
    TImage image;
  Blank(image);
    PlotFixedArrayPicks(image, false, 1, 2, PickSets.ActualPicks, 2, kCurrentLineWindow, 2, view);
    const auto red = PixelsOf(image, 0x0000FF);
    EXPECT_TRUE(red.count({20, 30}));
    EXPECT_EQ(red.count({60, 70}) + 1, shown) << "view all " << all;
  }
}

TEST_F(FixedArrayPicksTest, InterpolatingAllFillsTheLastGapsUpToTheFirstNeighbours) {
  const std::string file = WriteLine("I.DAT", 20);
  // Walking back from the last pick, the gap between 12 and 6 is filled, then 6 and 5 are
  // neighbours and the filling stops. The gap between 1 and 5 therefore stays open.
  for (int t : {1, 5, 6, 12}) Add(Pick(t - 1, 10, t));
  PickToolPanel.AllUpDown = true;
  // The second argument is the line number given to new picks. The picks added above have 0 there,
  // so a 4 marks an interpolated one.
  InterpolateActualPicks(file, 4);
  std::set<int> traces;
  for (int i = 1; i <= PickSets.ActualPickCount; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    traces.insert(p.TraceNo);
    if (p.TraceNo >= 7 && p.TraceNo <= 11) EXPECT_EQ(p.ShotNo, 4) << "new picks carry the line";
  }
  EXPECT_EQ(traces, (std::set<int>{1, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(FixedArrayPicksTest, NudgingAllWithACodeMovesThatCodeOnly) {
  Header.TimeIncrement = 2;
  Header.TraceIncrement = 0.5f;
  Add(Pick(1, 10, 3, 1));
  Add(Pick(2, 10, 5, 2));
  Add(Pick(3, 10, 7, 1));
  PickToolPanel.AllUpDown = true;
  // Three steps of time increment 2 move a pick by 6, from 10 to 16. Three traces of 0.5 move it
  // by 1.5, from trace 3 at distance 1 to trace 6 at 2.5.
  PickToolPanel.SpeedPickChangeValue = 3;
  Settings.PickUseCode = true;
  PickSets.PickCode = 1;
  ASSERT_TRUE(NudgeActualPicks(TPickArrow::Down));
  ASSERT_TRUE(NudgeActualPicks(TPickArrow::Right));
  const auto& p = PickSets.ActualPicks;
  EXPECT_DOUBLE_EQ(PickAt(p, 1).Time, 16);
  EXPECT_EQ(PickAt(p, 1).TraceNo, 6);
  EXPECT_DOUBLE_EQ(PickAt(p, 1).Distance, 2.5);
  EXPECT_DOUBLE_EQ(PickAt(p, 2).Time, 10);
  EXPECT_EQ(PickAt(p, 2).TraceNo, 5);
  EXPECT_DOUBLE_EQ(PickAt(p, 3).Time, 16);
  // Without "all" the last pick alone.
  PickToolPanel.AllUpDown = false;
  // The last pick goes back by 6, from 16 to 10, while pick 1 keeps its 16 although it has the
  // same code.
  ASSERT_TRUE(NudgeActualPicks(TPickArrow::Up));
  EXPECT_DOUBLE_EQ(PickAt(p, 1).Time, 16);
  EXPECT_DOUBLE_EQ(PickAt(p, 3).Time, 10);
}

TEST_F(FixedArrayPicksTest, AutomaticLoadReadsTheLinesPickFileOrEmptiesTheSet) {
  Add(Pick(1, 10, 2));
  Add(Pick(2, 11, 3));
  bool error = false;
  std::int32_t count = PickSets.ActualPickCount;
  WritePickFile(count, PickSets.ActualPicks, error, "LINE7_B");
  ASSERT_FALSE(error);
  // The set is emptied first, so the two picks found afterwards can only come from the file.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  // No data file line7.dat is created here: its name and the suffix are enough to find the pick
  // file LINE7_B.
  AutoLoadFixedArrayLinePicks(dir.file("ROHDATA/line7.dat"), "_B");
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 2).Time, 11);
  AutoLoadFixedArrayLinePicks(dir.file("ROHDATA/line8.dat"), "_B");
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

} // namespace
