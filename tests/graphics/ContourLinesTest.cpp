#include "graphics/ContourLines.h"

#include "PlotFixture.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

TVariantFloatArray Grid(int traces, int samples, const std::function<float(int i, int j)>& value) {
  TVariantFloatArray g;
  g.Traces = traces;
  g.Samples = samples;
  g.Values.resize(static_cast<std::size_t>(traces) * static_cast<std::size_t>(samples));
  for (int i = 0; i < traces; ++i)
    for (int j = 0; j < samples; ++j)
      g.At(i, j) = value(i, j);
  return g;
}

std::vector<float> Steps(int n, float step) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    v[static_cast<std::size_t>(k)] = k * step;
  return v;
}

std::vector<TIsolineSegment> Segments(const TVariantFloatArray& d, const std::vector<float>& z,
                                      const std::vector<float>& p, const std::vector<float>& t) {
  std::vector<TIsolineSegment> out;
  ComputeIsolines(d, z, p, t, [&](const TIsolineSegment& s) { out.push_back(s); });
  return out;
}

struct TRecordingSink : TIsolineLineSink {
  struct TCall {
    char Kind; // 'M', 'L' or 'T'
    TPoint At;
    std::string Text;
  };
  std::vector<TCall> Calls;
  void MoveTo(int x, int y) override { Calls.push_back({'M', {x, y}, {}}); }
  void LineTo(int x, int y) override { Calls.push_back({'L', {x, y}, {}}); }
  void CentredText(int x, int y, const std::string& text) override { Calls.push_back({'T', {x, y}, text}); }
  int Count(char kind) const {
    int n = 0;
    for (const auto& c : Calls)
      n += c.Kind == kind;
    return n;
  }
};

class ContourLinesTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    Header.TraceIncrement = 1;
    Header.TimeIncrement = 1;
    Header.StartTime = 0;
    ProfileRange.ProfileStart = 0;
    // One pixel per trace and per sample, data area at (0, 0).
    View.XPerPixel = 0.1f;
    View.YPerPixel = 0.1f;
    View.Clip = {0, 0, 1000, 1000};
  }
  TIsolineView View;
};

TEST(IsolineLevelsTest, CountsFromStartEndAndStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    float Start, End, Step;
    std::vector<float> Levels;
  };
  const TCase cases[] = {
      {0, 100, 25, {0, 25, 50, 75, 100}},
      {0, 99, 25, {0, 25, 50, 75}},
      {-10, 10, 10, {-10, 0, 10}},
      {5, 5, 1, {5}},
      // Degenerate options give no levels (and no endless loop).
      {0, 100, 0, {}},
      {0, 100, -5, {}},
      {10, 0, 1, {}},
      {10, 9.5f, 1, {}},
      {0, nan, 1, {}},
      {0, 100, nan, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsolineLevels(c.Start, c.End, c.Step), c.Levels) << c.Start << " " << c.End << " " << c.Step;
}

TEST(IsolineLevelsTest, StopsAtTheLevelCounterLimit) {
  const std::vector<float> z = IsolineLevels(0, 1e9f, 1);
  ASSERT_EQ(z.size(), static_cast<std::size_t>(kMaxIsolineLevels));
  EXPECT_EQ(z.back(), 65000.0f);
}

TEST_F(ContourLinesTest, OptionsComeFromTheEditsWithClipRangeDefaults) {
  PlotSettings.ClipMinValue = -20;
  PlotSettings.ClipMaxValue = 80;
  TIsolineOptions o = ReadIsolineOptions();
  EXPECT_EQ(o.Increment, 0);
  EXPECT_EQ(o.Start, -20);
  EXPECT_EQ(o.End, 80);

  PlotSettings.IsolinesIncrementEdit = "12.5";
  PlotSettings.ShowIsolineValues = true;
  o = ReadIsolineOptions();
  EXPECT_EQ(o.Increment, 12.5f);
  EXPECT_EQ(o.LabelStep, 12.5f);
  EXPECT_TRUE(o.ShowLabels);

  PlotSettings.IsolineValuesIncrementEdit = "50";
  PlotSettings.IsolinesStartEdit = "-";
  PlotSettings.IsolinesEndEdit = "60";
  o = ReadIsolineOptions();
  EXPECT_EQ(o.LabelStep, 50);
  EXPECT_EQ(o.Start, -20);
  EXPECT_EQ(o.End, 60);

  PlotSettings.IsolinesStartEdit = "abc";
  EXPECT_THROW(ReadIsolineOptions(), EConvertError);
}

TEST_F(ContourLinesTest, SegmentEndsLieOnTheLevelOfALinearField) {
  // A plane is interpolated exactly by the triangles, so every end point
  // must carry the level's value.
  const auto field = [](float x, float y) { return 1 + 2 * x + 3 * y; };
  const TVariantFloatArray d = Grid(5, 6, [&](int i, int j) { return field(i * 2.0f, j * 0.5f); });
  const std::vector<float> z = {5.5f, 10, 20.3f};
  const auto segs = Segments(d, z, Steps(5, 2), Steps(6, 0.5f));
  std::map<int, int> perLevel;
  for (const auto& s : segs) {
    ++perLevel[s.Level];
    const float level = z[static_cast<std::size_t>(s.Level)];
    EXPECT_NEAR(field(s.X1, s.Y1), level, 1e-3) << s.Level;
    EXPECT_NEAR(field(s.X2, s.Y2), level, 1e-3) << s.Level;
  }
  EXPECT_EQ(perLevel.size(), 3u);
}

TEST_F(ContourLinesTest, SplitsACellAtTheCrossing) {
  // Trace 0 at 1, trace 1 at 3: level 2 runs down the middle of the cell.
  const TVariantFloatArray d = Grid(2, 2, [](int i, int) { return i == 0 ? 1.0f : 3.0f; });
  const auto segs = Segments(d, {2}, {0, 10}, {0, 4});
  ASSERT_EQ(segs.size(), 2u);
  for (const auto& s : segs) {
    EXPECT_FLOAT_EQ(s.X1, 5);
    EXPECT_FLOAT_EQ(s.X2, 5);
  }
  EXPECT_FLOAT_EQ(std::min(segs[0].Y2, segs[1].Y2), 0);
  EXPECT_FLOAT_EQ(std::max(segs[0].Y2, segs[1].Y2), 4);
}

TEST_F(ContourLinesTest, ALevelAtTheCellMinimumGivesNoSegmentThere) {
  // Traces at 1, 2, 3: level 2 is the maximum of cell 0 and the minimum of
  // cell 1; only cell 0 draws it (along trace 1).
  const TVariantFloatArray d = Grid(3, 2, [](int i, int) { return 1.0f + i; });
  const auto segs = Segments(d, {2}, {0, 1, 2}, {0, 1});
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_FLOAT_EQ(segs[0].X1, 1);
  EXPECT_FLOAT_EQ(segs[0].X2, 1);
}

TEST_F(ContourLinesTest, CellsWithAZeroSampleGiveNoSegment) {
  const auto value = [](int i, int j) { return 1.0f + 2 * i + 3 * j; };
  const auto inHole = [](const TIsolineSegment& s) {
    const float mx = (s.X1 + s.X2) / 2, my = (s.Y1 + s.Y2) / 2;
    return mx > 1 && mx < 3 && my > 1 && my < 3;
  };
  const std::vector<float> z = IsolineLevels(2.5f, 30, 1);
  const auto whole = Segments(Grid(5, 5, value), z, Steps(5, 1), Steps(5, 1));
  ASSERT_TRUE(std::any_of(whole.begin(), whole.end(), inHole));

  const auto holed = Segments(Grid(5, 5, [&](int i, int j) { return i == 2 && j == 2 ? 0.0f : value(i, j); }),
                              z, Steps(5, 1), Steps(5, 1));
  EXPECT_FALSE(holed.empty());
  EXPECT_FALSE(std::any_of(holed.begin(), holed.end(), inHole));
}

TEST_F(ContourLinesTest, DegenerateInputsDrawNothing) {
  TRecordingSink sink;
  TIsolineOptions o;
  o.Increment = 10, o.Start = 0, o.End = 100;
  TraceIsolines(TVariantFloatArray{}, o, View, sink);
  TraceIsolines(Grid(1, 10, [](int, int j) { return j + 1.0f; }), o, View, sink);
  TraceIsolines(Grid(10, 1, [](int i, int) { return i + 1.0f; }), o, View, sink);
  // A declared size that the values do not fill.
  TVariantFloatArray broken;
  broken.Traces = 4, broken.Samples = 4;
  TraceIsolines(broken, o, View, sink);
  const TVariantFloatArray ramp = Grid(10, 10, [](int i, int) { return 5.0f + 10 * i; });
  for (float step : {0.0f, -10.0f}) {
    TIsolineOptions bad = o;
    bad.Increment = step;
    TraceIsolines(ramp, bad, View, sink);
  }
  TIsolineOptions reversed = o;
  reversed.Start = 100, reversed.End = 0;
  TraceIsolines(ramp, reversed, View, sink);
  EXPECT_TRUE(sink.Calls.empty());
  // The same grid with sound options does draw.
  TraceIsolines(ramp, o, View, sink);
  EXPECT_GT(sink.Count('L'), 0);
}

TEST_F(ContourLinesTest, LabelsOnlyMultiplesOfTheLabelStepAtEveryTraceCountMinusOneSegment) {
  // Horizontal contours over 5 traces: label every 4th segment of a level.
  const TVariantFloatArray d = Grid(5, 10, [](int, int j) { return 1.0f + 12 * j; });
  TIsolineOptions o;
  o.Increment = 25, o.Start = 25, o.End = 100, o.LabelStep = 50, o.ShowLabels = true;
  const std::vector<float> z = IsolineLevels(o.Start, o.End, o.Increment);
  const auto segs = Segments(d, z, Steps(5, 1), Steps(10, 1));

  std::vector<TRecordingSink::TCall> expected;
  std::map<int, int> counter;
  for (const auto& s : segs) {
    if (++counter[s.Level] % 4 != 0) continue;
    const float level = z[static_cast<std::size_t>(s.Level)];
    if (level != 50 && level != 100) continue;
    expected.push_back({'T', MapIsolinePoint(View, s.X2, s.Y2), IsolineLabelText(level)});
  }
  ASSERT_GE(expected.size(), 2u);

  TRecordingSink sink;
  TraceIsolines(d, o, View, sink);
  std::vector<TRecordingSink::TCall> labels;
  for (const auto& c : sink.Calls)
    if (c.Kind == 'T') labels.push_back(c);
  ASSERT_EQ(labels.size(), expected.size());
  for (std::size_t n = 0; n < labels.size(); ++n) {
    EXPECT_EQ(labels[n].At, expected[n].At);
    EXPECT_EQ(labels[n].Text, expected[n].Text);
  }
  EXPECT_EQ(IsolineLabelText(50), "50");
  EXPECT_EQ(IsolineLabelText(-75.4f), "-75");

  // A label step that rounds to 0 labels nothing; labels off neither.
  for (auto change :
       std::vector<std::function<void(TIsolineOptions&)>>{[](TIsolineOptions& x) { x.LabelStep = 0.3f; },
                                                          [](TIsolineOptions& x) { x.ShowLabels = false; }}) {
    TIsolineOptions other = o;
    change(other);
    TRecordingSink quiet;
    TraceIsolines(d, other, View, quiet);
    EXPECT_EQ(quiet.Count('T'), 0);
    EXPECT_GT(quiet.Count('L'), 0);
  }
}

TEST_F(ContourLinesTest, DrawsOnlySegmentsWithBothEndsInTheClipRectangle) {
  const TVariantFloatArray d = Grid(8, 8, [](int i, int j) { return 1.0f + 3 * i + 2 * j; });
  TIsolineOptions o;
  o.Increment = 2.5f, o.Start = 2, o.End = 40, o.LabelStep = 5, o.ShowLabels = true;
  View.Clip = {0, 0, 35, 45};
  const auto segs = Segments(d, IsolineLevels(o.Start, o.End, o.Increment), Steps(8, 1), Steps(8, 1));
  int moves = 0, lines = 0;
  for (const auto& s : segs) {
    const TPoint a = MapIsolinePoint(View, s.X1, s.Y1), b = MapIsolinePoint(View, s.X2, s.Y2);
    const bool aIn = PointInRect(View.Clip, a.x, a.y), bIn = PointInRect(View.Clip, b.x, b.y);
    moves += aIn;
    lines += aIn && bIn;
  }
  ASSERT_GT(lines, 0);
  ASSERT_LT(lines, static_cast<int>(segs.size()));

  TRecordingSink sink;
  TraceIsolines(d, o, View, sink);
  EXPECT_EQ(sink.Count('M'), moves);
  EXPECT_EQ(sink.Count('L'), lines);
  for (std::size_t n = 0; n < sink.Calls.size(); ++n) {
    const auto& c = sink.Calls[n];
    EXPECT_TRUE(PointInRect(View.Clip, c.At.x, c.At.y)) << c.Kind << " " << c.At.x << "," << c.At.y;
    if (c.Kind == 'L') {
      EXPECT_EQ(sink.Calls[n - 1].Kind, 'M');
    }
  }
}

TEST_F(ContourLinesTest, MapsByRotationAndFlips) {
  View = {};
  View.Left = 10, View.Top = 20;
  View.XStart = 0, View.XEnd = 100, View.YStart = 0, View.YEnd = 50;
  View.XPerPixel = 0.5f, View.YPerPixel = 0.25f;
  struct TCase {
    bool Rotate, FlipX, FlipY;
    double X, Y;
    TPoint Pixel;
  };
  const TCase cases[] = {
      {false, false, false, 10, 2.5, {30, 30}},
      {false, true, false, 10, 2.5, {190, 30}},
      {false, false, true, 10, 2.5, {30, 210}},
      {true, false, false, 10, 2.5, {20, 40}},
      {true, true, true, 10, 2.5, {20, 40}},
      {false, false, false, 0.25, 0, {10, 20}},
      {false, false, false, 0.75, 0.375, {12, 22}},
      // Far off the picture (a saturated position): held at +-2^28.
      {false, false, false, 1e30, -1e30, {platform::kFarPixel, -platform::kFarPixel}},
      {true, false, false, 1e30, 1e30, {platform::kFarPixel, platform::kFarPixel}},
  };
  for (const auto& c : cases) {
    PlotSettings.Rotate90Degree = c.Rotate;
    PlotSettings.FlipXAxis = c.FlipX;
    PlotSettings.FlipYAxis = c.FlipY;
    EXPECT_EQ(MapIsolinePoint(View, c.X, c.Y), c.Pixel) << c.Rotate << c.FlipX << c.FlipY << " " << c.X;
  }
}

int CountPixels(const TBitmap& b, TColor color) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      n += b.Canvas().Pixel(x, y) == color;
  return n;
}

TEST_F(ContourLinesTest, DrawsOnTheCanvasInPointModeOnly) {
  const TVariantFloatArray d = Grid(6, 6, [](int i, int) { return 5.0f + 10 * i; });
  Settings.SymbolFont.Color = clRed;
  PlotSettings.IsolinesIncrementEdit = "10";
  PlotSettings.IsolinesStartEdit = "0";
  PlotSettings.IsolinesEndEdit = "100";
  View.XPerPixel = View.YPerPixel = 0.125f;
  View.Clip = {0, 0, 59, 59};

  TBitmap bitmap(60, 60);
  Header.PlotMode = "Wigglemode";
  DrawIsolinesOfGrid(bitmap.Canvas(), d, View);
  EXPECT_EQ(CountPixels(bitmap, clRed), 0);

  Header.PlotMode = "Pointmode";
  PlotSettings.IsolinesEndEdit = "x1";
  DrawIsolinesOfGrid(bitmap.Canvas(), d, View);
  EXPECT_EQ(CountPixels(bitmap, clRed), 0);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);

  PlotSettings.IsolinesEndEdit = "100";
  DrawIsolinesOfGrid(bitmap.Canvas(), d, View);
  // Vertical lines at traces 0.5 .. 4.5, 8 pixels apart: each of the 5 cells
  // of a line draws two 4-pixel segments from its centre outwards, whose end
  // pixel on the cell border stays undrawn, so 7 pixels a cell.
  EXPECT_EQ(CountPixels(bitmap, clRed), 5 * 5 * 7);
  EXPECT_EQ(bitmap.Canvas().Pixel(4, 20), clRed);
  EXPECT_EQ(bitmap.Canvas().Pixel(6, 20), clWhite);
  EXPECT_EQ(bitmap.Canvas().Pen.Color, clBlack);
  EXPECT_EQ(bitmap.Canvas().Pen.Width, 1);
}

TEST_F(ContourLinesTest, ReadsTheProfileFromItsDataFile) {
  testsupport::TempDir dir;
  plottest::TProfileLayout layout;
  layout.Traces = 6, layout.Samples = 6;
  layout.Sample = [](int t, int) { return 10.0f * t - 5; };
  const std::string file = plottest::WriteProfile(dir.str(), "LINE.DAT", layout);
  Header = THeaderGlobals{};
  Settings.SymbolFont.Color = clRed;
  PlotSettings.IsolinesIncrementEdit = "10";
  PlotSettings.IsolinesStartEdit = "10";
  PlotSettings.IsolinesEndEdit = "40";

  TBitmap bitmap(60, 60);
  DrawIsolines(bitmap.Canvas(), "", 0, 0, 5, 0, 5, 0.125f, 0.125f, 0, {0, 0, 59, 59});
  EXPECT_EQ(CountPixels(bitmap, clRed), 0);

  DrawIsolines(bitmap.Canvas(), file, 0, 0, 5, 0, 5, 0.125f, 0.125f, 0, {0, 0, 59, 59});
  EXPECT_EQ(Header.ParameterFileName, ParameterFileNameOf(file));
  EXPECT_EQ(Header.FourthParameterFileName, Header.ParameterFileName);
  EXPECT_EQ(Header.TraceCount, 6);
  // Traces hold 5, 15, 25, ...: levels 10..40 cross halfway between
  // neighbours, at columns 4, 12, 20, 28; level 50 is not asked for.
  for (int column : {4, 12, 20, 28})
    EXPECT_EQ(bitmap.Canvas().Pixel(column, 20), clRed) << column;
  EXPECT_EQ(bitmap.Canvas().Pixel(36, 20), clWhite);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

} // namespace

// Rising levels are found a cell at a time; the segments and their order
// (level after level, samples from the last cell row, traces from the
// first) are those of the walk of every level over every cell, which
// levels out of order still take: the same levels with two neighbours
// exchanged give the same segments once the two levels' groups are put
// back in place. Sixty-five thousand levels over a grid then cost their
// crossings only.
TEST_F(ContourLinesTest, RisingLevelsGiveTheSegmentsOfTheWalkOfEveryLevel) {
  const TVariantFloatArray d = Grid(30, 40, [](int i, int j) {
    const float v = std::sin(i * 0.37f) * 40 + std::cos(j * 0.23f) * 25 + static_cast<float>((i * 7 + j * 3) % 5);
    return v == 0 ? 0.5f : v;
  });
  const std::vector<float> p = Steps(30, 1.0f), t = Steps(40, 0.5f);
  std::vector<float> z;
  for (int k = 0; k < 300; ++k) z.push_back(-70.0f + k * 0.47f);
  std::vector<float> swapped = z;
  std::swap(swapped[100], swapped[101]);
  const std::vector<TIsolineSegment> fast = Segments(d, z, p, t);
  std::vector<TIsolineSegment> walk = Segments(d, swapped, p, t);
  ASSERT_GT(fast.size(), 1000u);
  // Back to the rising order: level 100 of the swapped list is level 101.
  for (TIsolineSegment& s : walk)
    if (s.Level == 100 || s.Level == 101) s.Level = 201 - s.Level;
  std::stable_sort(walk.begin(), walk.end(), [](const auto& a, const auto& b) { return a.Level < b.Level; });
  ASSERT_EQ(fast.size(), walk.size());
  for (std::size_t n = 0; n < fast.size(); ++n) {
    ASSERT_EQ(fast[n].Level, walk[n].Level) << n;
    ASSERT_EQ(fast[n].X1, walk[n].X1) << n;
    ASSERT_EQ(fast[n].Y1, walk[n].Y1) << n;
    ASSERT_EQ(fast[n].X2, walk[n].X2) << n;
    ASSERT_EQ(fast[n].Y2, walk[n].Y2) << n;
  }
  // The most levels the edits can ask for, over a 400 x 400 grid of a
  // narrow range: only the few levels in that range cross any cell.
  const TVariantFloatArray wide = Grid(400, 400, [](int i, int j) { return 1.0f + 0.001f * ((i + j) % 7); });
  std::vector<float> many;
  for (int k = 0; k < kMaxIsolineLevels; ++k) many.push_back(-30.0f + k * 0.001f);
  const std::vector<TIsolineSegment> few = Segments(wide, many, Steps(400, 1.0f), Steps(400, 1.0f));
  EXPECT_GT(few.size(), 0u);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // The same levels over cells that span a thousand each: 65 001 levels
  // crossing 160 000 cells are refused with the message, and nothing is
  // traced, where tracing them took minutes.
  const TVariantFloatArray steep = Grid(400, 400, [](int i, int j) { return ((i + j) % 2 ? 1000.0f : -1000.0f); });
  const std::vector<TIsolineSegment> none = Segments(steep, many, Steps(400, 1.0f), Steps(400, 1.0f));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(platform::Dialogs::LastText(), kTooManyIsolinesMessage);
}
