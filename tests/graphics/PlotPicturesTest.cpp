// Whole pictures of the screen plot, of its incremental scroll steps and of
// the off-screen rendering of a small profile, compared pixel by pixel with
// the pictures kept in data/pictures (drawn by the plain drawing routines the
// faster paths replace). A scroll step does not show what a full plot of
// the scrolled view shows (the cells of the exposed strip are stretched over
// the strip alone), so its pictures are kept too.
// KORVEX_WRITE_PLOT_PICTURES=<folder> writes the pictures drawn instead of
// comparing them.
#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PlotChecks.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// A decaying wave train dipping across the profile: colours over the whole
// scale and wiggle lobes of both signs.
float WaveSample(int t, int i) {
  return static_cast<float>(70.0 * std::exp(-i / 60.0) * std::sin(0.45 * i - 0.2 * t));
}

struct TPictureCase {
  std::string Name;
  int Traces, Samples, Width, Height;
  std::function<void()> Options;
  bool Offscreen = false;
};

void WiggleOptions(int fillMode) {
  Header.PlotMode = "Wigglemode";
  Header.ShowWiggleInPointMode = true;
  Header.WiggleFillMode = fillMode;
  Header.WiggleScale = 0.1f;
  Header.WiggleClip = 12;
  PlotSettings.WiggleColor = clBlack;
  PlotSettings.WiggleFillColor = clRed;
  PlotSettings.BackgroundColor = clWhite;
}

const TPictureCase kCases[] = {
    {"point", 40, 64, 160, 120, [] {}},
    {"point_decimated", 300, 200, 120, 90, [] {}},
    {"point_rotated", 40, 64, 120, 160, [] { PlotSettings.Rotate90Degree = true; }},
    {"point_interpolated", 20, 30, 160, 120, [] { PlotSettings.AutoInterpolation = true; }},
    {"point_range", 40, 64, 160, 120, [] { PlotSettings.UseBackgroundColorFor0Value = true; }},
    {"point_wiggle", 30, 64, 150, 120,
     [] {
       Header.ShowWiggleInPointMode = true;
       Header.WiggleFillMode = 1;
       Header.WiggleScale = 0.1f;
       Header.WiggleClip = 6;
     }},
    {"wiggle", 30, 64, 150, 120, [] { WiggleOptions(100); }},
    {"wiggle_fill", 30, 64, 150, 120, [] { WiggleOptions(1); }},
    {"wiggle_fill_negative", 30, 64, 150, 120, [] { WiggleOptions(-1); }},
    {"wiggle_fill_coloured", 30, 64, 150, 120, [] { WiggleOptions(0); }},
    {"wiggle_decimated", 300, 200, 150, 90, [] { WiggleOptions(1); }},
    {"offscreen_point", 40, 64, 164, 124, [] {}, true},
    {"offscreen_point_wiggle", 30, 64, 154, 124,
     [] {
       Header.ShowWiggleInPointMode = true;
       Header.WiggleFillMode = 1;
       Header.WiggleScale = 0.1f;
       Header.WiggleClip = 6;
     },
     true},
    {"offscreen_wiggle_fill", 30, 64, 154, 124, [] { WiggleOptions(1); }, true},
    {"offscreen_wiggle_fill_coloured", 30, 64, 154, 124, [] { WiggleOptions(0); }, true},
};

std::string PicturePath(const std::string& folder, const std::string& name) {
  return folder + "/" + name + ".png";
}

// The first differing pixel and the number of differing pixels, or the
// size mismatch; empty when the pictures agree.
std::string Difference(const QImage& drawn, const QImage& kept) {
  if (drawn.size() != kept.size())
    return "size " + std::to_string(drawn.width()) + " x " + std::to_string(drawn.height()) + ", kept " +
           std::to_string(kept.width()) + " x " + std::to_string(kept.height());
  int count = 0;
  std::string first;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if ((drawn.pixel(x, y) & 0xFFFFFFu) != (kept.pixel(x, y) & 0xFFFFFFu)) {
        if (count++ == 0) first = "first at " + std::to_string(x) + ", " + std::to_string(y);
      }
  return count == 0 ? std::string() : std::to_string(count) + " pixels differ, " + first;
}

class PlotPicturesTest : public ::testing::TestWithParam<TPictureCase> {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    Settings.ProgramDataDirectory = dir_.str();
    PlotSettings.ShowAxis = false;
  }
  std::string Profile(const TPictureCase& c) {
    plottest::TProfileLayout layout;
    layout.Traces = c.Traces;
    layout.Samples = c.Samples;
    layout.Sample = WaveSample;
    return plottest::WriteProfile(dir_.str(), "PICTURE.DAT", layout);
  }
  testsupport::TempDir dir_;
};

QImage DrawPicture(const TPictureCase& c, std::string file) {
  if (c.Offscreen) {
    bool failed = true;
    CheckPlotParameters(failed, file, 1);
    EXPECT_FALSE(failed);
    c.Options();
    TImage image;
    RenderProfileBitmap(0, image, nullptr, TImageContainer{c.Width, c.Height}, false, false, false, file, 1,
                        false);
    return image.Canvas().Picture().copy();
  }
  c.Options();
  plottest::TPlotWindow window(c.Width, c.Height);
  window.Plot(file);
  return window.Image.Canvas().Picture().copy();
}

} // namespace

// Compares drawn with the kept picture of that name (or writes it).
void ExpectKeptPicture(const QImage& drawn, const std::string& name) {
  if (const char* folder = std::getenv("KORVEX_WRITE_PLOT_PICTURES")) {
    EXPECT_TRUE(drawn.save(QString::fromStdString(PicturePath(folder, name)), "PNG")) << name;
    return;
  }
  const QImage kept(
      QString::fromStdString(PicturePath(KORVEX_SOURCE_DIR "/tests/graphics/data/pictures", name)));
  ASSERT_FALSE(kept.isNull()) << "no kept picture " << name;
  EXPECT_EQ(Difference(drawn, kept), "") << name;
}

TEST_P(PlotPicturesTest, PictureIsTheKeptOne) {
  const TPictureCase& c = GetParam();
  const QImage drawn = DrawPicture(c, Profile(c));
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  ExpectKeptPicture(drawn, c.Name);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlotPicturesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.Name; });

// A zoomed view scrolled step by step, both ways, in each plot mode.
class ScrollPicturesTest : public PlotPicturesTest {};

TEST_P(ScrollPicturesTest, EveryScrollStepShowsTheKeptPicture) {
  const TPictureCase& c = GetParam();
  const std::string file = Profile(c);
  c.Options();
  PlotSettings.ZoomX = 4;
  plottest::TPlotWindow window(c.Width, c.Height);
  window.Plot(file);
  auto& d = DisplayWindows;
  const double step = d.WindowHorScrollStep[1];
  ASSERT_GT(step, 0);
  for (int k : {1, 3, 6, 4}) {
    d.WindowHorScrollOffset[1] = k * 3 * step;
    TPlotProfileRequest r = window.Request(file);
    r.FullReplot = false;
    r.ReadHeader = false;
    PlotProfile(r);
    ExpectKeptPicture(window.Image.Canvas().Picture(), c.Name + "_scroll" + std::to_string(k));
  }
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
}

INSTANTIATE_TEST_SUITE_P(Modes, ScrollPicturesTest,
                         ::testing::Values(kCases[0], kCases[1], kCases[2], kCases[5], kCases[6], kCases[7],
                                           kCases[9]),
                         [](const auto& info) { return info.param.Name; });
