/*
 * Checks what drawing a profile leaves behind in its box: the info caption, the visible window
 * range, the amplitude scale, the increments, the component choice and the palette. The tests set
 * global plot options, call PlotSlotProfile for a slot and then read the box, DisplayWindows and
 * Header. Box 1 is the primary line, and plotting another box must leave the shared zoom, scale
 * and header values as the primary line needs them. Box sizes are generated before a two-line
 * plot, because the boxes must be laid out before they are drawn into.
 */
#include "WindowTestFixture.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotDrawing.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "graphics/DIBSurface.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using window2dtest::TLine;
using window2dtest::WriteLine;

class SlotDrawingTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    ResetDataAnalysisSlots();
  }
  // Two lines side by side, both drawn.
  void ShowTwoLines() {
    // Only slot 1 is plotted by name here; the tests that examine box 2 plot slot 2 again after
    // changing an option.
    Header.DataFileNames[1] = Raw("A.DAT");
    Header.DataFileNames[2] = Raw("B.DAT");
    DisplayWindows.VerticalSplit = true;
    PlotSettings.ShowSecondLine = true;
    GenerateBoxSizes(true);
    PlotSlotProfile(1, Header.DataFileNames[1], true, true, false, true);
  }
};

TEST_F(SlotDrawingTest, TheInfoLineNamesTheLineOfTheEdition) {
  Header.DataFileNames[1] = Raw("LINE1.DAT");
  PlotSlotProfile(1, Header.DataFileNames[1], true, true, false, true);
  EXPECT_EQ(DataAnalysisBox(1).Info.Caption, "1. " + Header.DataFileNames[1] + " / traces: 10 / samples: 20");
  EXPECT_TRUE(DataAnalysisBox(1).Info.Visible);

  // The compact layout shows the entered line name in place of the file path. ShowFileInfoLabel
  // alone refreshes the caption, without a new plot.
  Settings.CompactLayout = true;
  ProjectNameInputs.ActualLineName = "survey line 7";
  ShowFileInfoLabel(1);
  EXPECT_EQ(DataAnalysisBox(1).Info.Caption, "1. survey line 7 / traces: 10 / samples: 20");
}

TEST_F(SlotDrawingTest, ALongPathInANarrowBoxIsShortened) {
  Header.DataFileNames[1] = Raw("line1.dat");
  PlotSlotProfile(1, Header.DataFileNames[1], true, true, false, true);
  // At 100 pixels per character no full path fits the box. Even the shortened caption of 44
  // characters would need 4400 pixels, so the label's width is held to that of the image.
  DataAnalysisHooks.InfoLabelTextWidth = [](const std::string& text) {
    return 100 * static_cast<int>(text.size());
  };
  ShowFileInfoLabel(1);
  EXPECT_EQ(DataAnalysisBox(1).Info.Caption, "1. /.../LINE1.DAT / traces: 10 / samples: 20");
  EXPECT_EQ(DataAnalysisBox(1).Info.Width, DataAnalysisBox(1).Image->Width());
  // A relative path keeps its first character before the dots, and the file name is put in
  // capitals.
  EXPECT_EQ(ShortenedInfoName("rel/x.dat"), "r/.../X.DAT");
}

TEST_F(SlotDrawingTest, SecondaryBoxesIgnoreTheZoomWhenAskedAndBoxOneKeepsIt) {
  ShowTwoLines();
  PlotSettings.ZoomX = 2;
  PlotSettings.ZoomY = 2;
  // The limits are read at the time of the call, so after each plot they are those of the box just
  // drawn.
  const auto fullX = [](int w) { return DisplayWindows.PlotXMax[w] - DisplayWindows.PlotXMin[w]; };
  struct Case {
    int choice;
    double xShare;
    double yShare;
  };
  // At zoom 2 a zoomed axis shows half of its range and an unzoomed one all of it. Choice 0 keeps
  // both zooms, 1 drops both, 2 keeps only x and 3 keeps only y.
  for (const Case& c : {Case{0, 0.5, 0.5}, Case{1, 1, 1}, Case{2, 0.5, 1}, Case{3, 1, 0.5}}) {
    SCOPED_TRACE(c.choice);
    PlotOptionsGlobals.SecondaryZoomBox = c.choice;
    PlotSlotProfile(2, Header.DataFileNames[2], false, true, false, false);
    EXPECT_NEAR(DisplayWindows.WindowDistanceRange[2], c.xShare * fullX(2), 1e-4);
    const double fullY = DisplayWindows.PlotYMax[2] - DisplayWindows.PlotYMin[2];
    EXPECT_NEAR(DisplayWindows.WindowTimeRange[2], c.yShare * fullY, 1.0);
    // Ignoring the zoom for box 2 must not change the shared factors, since box 1 is drawn from
    // them as well.
    EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 2);
    EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 2);
  }
  // The last choice, 3, is still set and would drop the x zoom in a secondary box; box 1 shows
  // half its range all the same.
  PlotSlotProfile(1, Header.DataFileNames[1], false, true, false, false);
  EXPECT_NEAR(DisplayWindows.WindowDistanceRange[1], 0.5 * fullX(1), 1e-4);
}

TEST_F(SlotDrawingTest, AnIndividualScaleAppliesToItsBoxOnly) {
  ShowTwoLines();
  const float primary = Header.PlotScale;
  PlotOptionsGlobals.IndividualScale = true;
  DataAnalysisState.Controls.ManScaling[2] = 50;
  PlotSlotProfile(2, Header.DataFileNames[2], false, true, false, false);
  EXPECT_FLOAT_EQ(Header.PlotScale, primary);
  // Box 2 was drawn with half the amplitude scale: its colours differ
  // from those of the same data at the primary scale.
  const QImage halfScaled = DataAnalysisBox(2).Image->Picture().Picture().copy();
  PlotOptionsGlobals.IndividualScale = false;
  PlotSlotProfile(2, Header.DataFileNames[2], false, true, false, false);
  EXPECT_NE(DataAnalysisBox(2).Image->Picture().Picture(), halfScaled);
  // An individual scale of 100 equals the primary scale, so switching the option on or off must
  // give the same picture, pixel for pixel.
  DataAnalysisState.Controls.ManScaling[2] = 100;
  PlotOptionsGlobals.IndividualScale = true;
  PlotSlotProfile(2, Header.DataFileNames[2], false, true, false, false);
  const QImage fullScaled = DataAnalysisBox(2).Image->Picture().Picture().copy();
  PlotOptionsGlobals.IndividualScale = false;
  PlotSlotProfile(2, Header.DataFileNames[2], false, true, false, false);
  EXPECT_EQ(DataAnalysisBox(2).Image->Picture().Picture(), fullScaled);
}

TEST_F(SlotDrawingTest, WhatEachBoxWasDrawnWithIsKept) {
  // The second line gets increments that differ from the primary line's, so that a value stored
  // for the wrong box would show up.
  TLine wide;
  wide.TraceIncrement = 0.5f;
  wide.TimeIncrement = 0.25f;
  Header.DataFileNames[1] = Raw("A.DAT");
  Header.DataFileNames[2] = Raw("B.DAT", wide);
  DisplayWindows.VerticalSplit = true;
  PlotSettings.ShowSecondLine = true;
  GenerateBoxSizes(true);
  PlotSlotProfile(1, Header.DataFileNames[1], true, true, false, true);
  PlotSlotProfile(2, Header.DataFileNames[2], false, true, false, false);
  EXPECT_FLOAT_EQ(DataAnalysisState.WindowTraceIncrement[1], 1.0f);
  EXPECT_FLOAT_EQ(DataAnalysisState.WindowTraceIncrement[2], 0.5f);
  EXPECT_FLOAT_EQ(DataAnalysisState.WindowTimeIncrement[2], 0.25f);
  // Box 2 reads its own header and then the primary one's again.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
}

TEST_F(SlotDrawingTest, ComponentSortingShowsEveryThirdTraceFromTheBoxComponent) {
  Header.DataFileNames[1] = Raw("A.DAT");
  // Box 3 shows the same file as box 1; only the choice of traces differs. With every third trace
  // from 3, the boxes of a ten-trace line show traces 3, 6 and 9; from 1 they show 1, 4, 7 and 10.
  Header.DataFileNames[3] = Header.DataFileNames[1];
  DisplayWindows.DisplayedLineCount = 3;
  PlotWindowState.ThreeComponentMode = true;
  PlotWindowState.ThreeCompSortBox = 1;
  struct Case {
    int view;
    int first;
  };
  // Box 3 of views "xyz", "xz", "yz", "z".
  for (const Case& c : {Case{0, 3}, Case{2, 3}, Case{3, 3}, Case{6, 3}, Case{4, 1}}) {
    SCOPED_TRACE(c.view);
    PlotWindowState.ThreeCompView = c.view;
    PlotSlotProfile(3, Header.DataFileNames[3], false, true, false, false);
    EXPECT_EQ(Header.PlotEveryNthTrace, 3);
    EXPECT_EQ(Header.PlotFirstTrace, c.first);
  }
  EXPECT_EQ(DataAnalysisBox(3).Info.Caption, "z-component of " + Header.DataFileNames[3]);
}

TEST_F(SlotDrawingTest, TheAppPaletteKeepsItsOuterEntriesWhite) {
  for (int slot : {1, 3, 5}) {
    SCOPED_TRACE(slot);
    // The palette is built from the active colour tables, so the slot's tables must be selected
    // first.
    SetActiveColorTablesFromSlot(slot);
    std::unique_ptr<TPalette> palette;
    TDIBSurface surface(4, 4);
    CreateDataAnalysisAppPalette(palette, &surface);
    ASSERT_TRUE(palette);
    const auto& e = palette->LogPalette.palPalEntry;
    for (int i : {0, 5, 9, 246, 250, 255})
      EXPECT_EQ(e[i], (TPaletteEntry{255, 255, 255, PC_RESERVED})) << i;
    // The 236 entries from 10 to 245 hold the colour table shifted by ten: entry 100 shows table
    // colour 90. The ten entries at each end are the ones Windows sets aside for its static
    // colours.
    for (int i : {10, 100, 245})
      EXPECT_EQ(e[i],
                (TPaletteEntry{PaletteRed(i - 10), PaletteGreen(i - 10), PaletteBlue(i - 10), PC_RESERVED}))
          << i;
  }
}

} // namespace
