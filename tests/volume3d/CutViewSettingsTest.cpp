// The 3D window's palette, the palette box with its amplitude scale, the
// point-mode question, the listed file's header and the axis mapping of the
// cut views.
#include "datafile/FileHeader.h"
#include "graphics/DIBSurface.h"
#include "graphics/Palettes.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "volume3d/CutViewHelpers.h"
#include "volume3d/CutViewSettings.h"

#include <gtest/gtest.h>

namespace {

using platform::Dialogs;

// Checks the settings of the 3D window by setting globals, calling the function under test and
// comparing what it returns or leaves behind. Palettes, Header and PlotSettings are shared between
// the tests, so a test assigns the values it depends on before it acts. The last test sets no
// globals: it turns a volume point into the axes of a cut, then feeds that result back to recover
// the point.
TEST(CutViewSettings, PaletteEntriesOfTheThreeDWindow) {
  Palettes = TPaletteGlobals{};
  for (int i = 0; i < kPaletteColorsSize; ++i) Palettes.PaletteColors[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
  std::unique_ptr<TPalette> palette;
  TDIBSurface surface(4, 4);
  Create3DAppPalette(palette, 0, &surface);
  ASSERT_NE(palette, nullptr);
  const auto& e = palette->LogPalette.palPalEntry;
  EXPECT_EQ(e[0], (TPaletteEntry{255, 255, 255, 1}));
  EXPECT_EQ(e[1], (TPaletteEntry{0, 0, 0, 1}));
  for (int i = 2; i <= 9; ++i) EXPECT_EQ(e[static_cast<std::size_t>(i)], (TPaletteEntry{255, 255, 255, 1})) << i;
  // Table slot c lands in palette entry c + 10, so slots 0 to 235 fill entries 10 to 245. The list
  // includes both limits, where a wrong offset would first touch the fixed entries.
  for (int c : {0, 1, 100, 235}) {
    const auto& p = e[static_cast<std::size_t>(c + 10)];
    // Blue is the first table, green the second, red the third.
    EXPECT_EQ(p.peBlue, static_cast<std::uint8_t>(c * 7)) << c;
    EXPECT_EQ(p.peGreen, static_cast<std::uint8_t>((kPaletteChannelLength + c) * 7)) << c;
    EXPECT_EQ(p.peRed, static_cast<std::uint8_t>((2 * kPaletteChannelLength + c) * 7)) << c;
    EXPECT_EQ(p.peFlags, 1) << c;
  }
  for (int i = 246; i <= 255; ++i)
    EXPECT_EQ(e[static_cast<std::size_t>(i)], SystemPaletteEntries()[static_cast<std::size_t>(i)]) << i;
  // A second call replaces the palette.
  const TPalette* first = palette.get();
  Create3DAppPalette(palette, 0, nullptr);
  EXPECT_NE(palette.get(), first);
}

TEST(CutViewSettings, PaletteBoxAndTheAmplitudeScaleOfEachMode) {
  Palettes = TPaletteGlobals{};
  Palettes.PaletteCount = 3;
  Palettes.ColorPalettes[1].Name = "grey";
  Palettes.ColorPalettes[2].Name = "rainbow";
  Palettes.ColorPalettes[3].Name = "seismic";
  Palettes.ColorPaletteIndex = 2;
  Header = THeaderGlobals{};
  PlotSettings = TPlotSettings{};
  // The four scales differ, so picking the wrong one cannot give the right text. Both wiggle
  // scales sit in Header, while the point scales are split between Header and PlotSettings.
  Header.WiggleScale = 1.23456789f;
  Header.WiggleScaleNorm = 4;
  Header.PlotScale = 25000.5f;
  PlotSettings.PlotScaleNorm = 0.125f;
  const struct {
    const char* mode;
    bool normalised;
    const char* shown;
  } cases[] = {
      {"Wigglemode", true, "4"},
      {"Wigglemode", false, "1.234568"},
      {"Pointmode", true, "0.125"},
      {"Pointmode", false, "25000.5"},
  };
  for (const auto& c : cases) {
    Header.PlotMode = c.mode;
    PlotSettings.TraceNormalize = c.normalised;
    const T3DPaletteAndScale s = ActualizePaletteAndAmplitudeScale(false);
    EXPECT_EQ(s.AmplitudeScaleText, c.shown) << c.mode << c.normalised;
    EXPECT_TRUE(s.PaletteListFilled);
    EXPECT_EQ(s.PaletteNames, (std::vector<std::string>{"grey", "rainbow", "seismic"}));
    EXPECT_EQ(s.PaletteText, "rainbow");
  }
  // From the automatic-scale box only the scale is shown.
  const T3DPaletteAndScale fromBox = ActualizePaletteAndAmplitudeScale(true);
  EXPECT_FALSE(fromBox.PaletteListFilled);
  EXPECT_TRUE(fromBox.PaletteNames.empty());
  // The last row of the loop left Pointmode without normalisation in the globals, hence
  // Header.PlotScale appears here. Reordering the rows changes this expectation.
  EXPECT_EQ(fromBox.AmplitudeScaleText, "25000.5");
  Palettes.ColorPaletteIndex = 0;
  EXPECT_EQ(ActualizePaletteAndAmplitudeScale(false).PaletteText, "");
}

TEST(CutViewSettings, PointModeQuestionAskedOncePerRun) {
  Dialogs::EnableTestMode();
  const std::string question =
      "Pointmode scale not set to XYScaledPlot mode - do you wish to reset the pointmode scale?";
  for (int answer : {platform::mrYes, platform::mrNo}) {
    Dialogs::Reset();
    PlotSettings = TPlotSettings{};
    PlotSettings.PixelsPerTraceMode = true, PlotSettings.PixelsPerSampleMode = true;
    PointmodeScaleQuestionPending = true;
    Dialogs::QueueAnswer(answer);
    CheckPointmodeScaleSetting();
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::LastText(), question);
    // Yes switches both pixel modes off and No leaves both on, so the flags equal the test for
    // mrNo.
    EXPECT_EQ(PlotSettings.PixelsPerTraceMode, answer == platform::mrNo);
    EXPECT_EQ(PlotSettings.PixelsPerSampleMode, answer == platform::mrNo);
    EXPECT_FALSE(PointmodeScaleQuestionPending);
    // Later calls ask nothing, whatever the scale.
    PlotSettings.PixelsPerTraceMode = true;
    CheckPointmodeScaleSetting();
    EXPECT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_TRUE(PlotSettings.PixelsPerTraceMode);
  }
  // With the window's scale the first call asks nothing and ends the question.
  Dialogs::Reset();
  PlotSettings = TPlotSettings{};
  PointmodeScaleQuestionPending = true;
  // Default plot settings count as the window's scale. The pending flag drops although nothing was
  // asked, so a pixel mode chosen later raises no question.
  CheckPointmodeScaleSetting();
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_FALSE(PointmodeScaleQuestionPending);
}

TEST(CutViewSettings, ListedFileHeaderByTheNamingRule) {
  Dialogs::EnableTestMode();
  Dialogs::Reset();
  testsupport::TempDir dir;
  ResetFileHeaderGlobals();
  Header.TraceCount = 77;
  Header.SamplesPerTrace = 33;
  Header.OutputParameterFileName = dir.file("VOL.PAR");
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  Header.OutputParameterFileName = dir.file("VOL.05R");
  Header.SamplesPerTrace = 44;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  // The list holds data file names, and the extension decides which header is read: DAT leads to
  // PAR and 05T to 05R.
  const std::vector<std::string> listed{dir.file("VOL.DAT"), "", dir.file("VOL.05T")};
  const struct {
    int index;
    bool read;
    std::int32_t samples;
  } cases[] = {{1, true, 33}, {3, true, 44}, {2, false, -1}, {0, false, -1}, {4, false, -1}};
  // Indices count from 1, so 1 and 3 name files, 2 hits the empty entry, and 0 and 4 fall outside
  // the list of three.
  for (const auto& c : cases) {
    Header.SamplesPerTrace = -1;
    std::string input = "before";
    EXPECT_EQ(ReadListed3DFileHeader(listed, c.index, 0, input), c.read) << c.index;
    EXPECT_EQ(Header.SamplesPerTrace, c.samples) << c.index;
    if (c.read) {
      EXPECT_EQ(input, listed[static_cast<std::size_t>(c.index - 1)]);
      EXPECT_EQ(Header.FourthParameterFileName, Header.ParameterFileName);
      EXPECT_EQ(Header.TraceCount, 77);
    } else {
      EXPECT_EQ(input, "before");
    }
  }
  // Index 3 was read before the three refused indices, so its name still standing shows that a
  // refusal leaves the parameter file name alone.
  EXPECT_EQ(Header.ParameterFileName, dir.file("VOL.05R"));
}

TEST(CutViewHelpers, VolumePointInTheAxesOfEachCutView) {
  // The last three values are the increments 2, 3 and 0.5 along x, y and z. A cut's thickness is
  // the count of 3 times the increment along its depth axis: 1.5 for a slice, 6 for an x cut, 9
  // for a y cut.
  const TVolumeGrid g{0, 0, 0, 2, 3, 0.5};
  const struct {
    TCutView view;
    double h, v, d, thickness, increment;
  } cases[] = {
      {TCutView::Slice, 10, 20, 30, 3 * 0.5, 0.5},
      {TCutView::XCut, 20, 30, 10, 3 * 2.0, 2.0},
      {TCutView::YCut, 10, 30, 20, 3 * 3.0, 3.0},
  };
  for (const auto& c : cases) {
    const TCutAxesPoint p = MapVolumeAxesToCutAxes(c.view, 10, 20, 30, g, 3);
    EXPECT_DOUBLE_EQ(p.Horizontal, c.h);
    EXPECT_DOUBLE_EQ(p.Vertical, c.v);
    EXPECT_DOUBLE_EQ(p.Depth, c.d);
    EXPECT_DOUBLE_EQ(p.Thickness, c.thickness);
    double x = 0, y = 0, z = 0, increment = 0;
    MapCutAxesToVolumeAxes(c.view, x, y, z, p.Horizontal, p.Vertical, p.Depth, increment, g);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    EXPECT_DOUBLE_EQ(z, 30);
    EXPECT_DOUBLE_EQ(increment, c.increment);
  }
  // Half the thickness away lies in the cut, a little farther does not.
  EXPECT_TRUE(LiesInCut(10.75, 10, 1.5));
  // Half of 1.5 is 0.75, so the limits are 9.25 and 10.75, and both belong to the cut. These
  // numbers are exact in binary, which lets the test demand the boundary itself.
  EXPECT_TRUE(LiesInCut(9.25, 10, 1.5));
  EXPECT_FALSE(LiesInCut(10.7501, 10, 1.5));
  EXPECT_FALSE(LiesInCut(9.2499, 10, 1.5));
}

} // namespace
