/*
 * Drives the open, import, replot and reset commands of the data analysis window and checks the
 * state they leave. A test queues the answers of the dialogs, calls LoadDataClick with the sender
 * of a menu command, and then reads Header, Settings, DisplayWindows and the boxes. The sender
 * decides the folder, the filter and the slot, while the plot mode decides whether a second line
 * goes beside the first or over it. All this state is global, so the fixture sets it up anew for
 * each test, and dialog answers must be queued before the click that uses them.
 */
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "model/DisplayWindows.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace {

using S = TDataAnalysisSender;
using window2dtest::ChooseFiles;
using window2dtest::NonWhitePixels;
using window2dtest::TLine;
using window2dtest::WriteLine;

// Starts each test with a fresh project and emptied slots. The slots are reset after the base
// fixture has run, because that sets up the globals they rely on.
class SlotLoadingTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    // The window has been shown: its boxes are laid out and empty.
    ResetDataAnalysisSlots();
  }
  // Queues the file as the dialog's answer and then clicks. The sender decides the slot, so with
  // rohdata2 the file becomes the second line in spite of the method's name.
  void OpenPrimary(const std::string& file, S sender = S::rohdata1) {
    ChooseFiles({file});
    LoadDataClick(sender);
  }
  // Collects the texts of the dialogs shown so far. An empty result means that nothing was
  // reported to the user.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform::Dialogs::Shown())
      texts.push_back(m.Text);
    return texts;
  }
};

TEST_F(SlotLoadingTest, ARawLineOpensIntoBoxOneWithItsInfoLine) {
  const std::string file = Raw("LINE1.DAT");
  OpenPrimary(file);
  const auto& dialog = DataAnalysisState.OpenFileDialog1;
  EXPECT_TRUE(platform::SamePath(dialog.InitialDir, project.dir.file("ROHDATA")));
  EXPECT_EQ(dialog.Filter, "rohdata(*.dat)|*.dat");
  EXPECT_FALSE(dialog.AllowMultiSelect);
  EXPECT_EQ(Header.DataFileNames[1], file);
  // The base name has neither folder nor extension.
  EXPECT_EQ(ProjectTree.DataFileBaseName, "LINE1");
  EXPECT_TRUE(DataAnalysisBox(1).ImageVisible);
  // Text and axes alone could leave a few dark pixels, so a high count is asked for as a sign that
  // the traces were drawn.
  EXPECT_GT(NonWhitePixels(1), 1000);
  EXPECT_EQ(DataAnalysisBox(1).Info.Caption, "1. " + file + " / traces: 10 / samples: 20");
  EXPECT_EQ(Settings.DataAnalysis.RecentFiles[0], file);
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  EXPECT_EQ(Header.TraceCount, 10);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SlotLoadingTest, TheOpenCommandsUseTheirFolderAndFilter) {
  const std::string proc = Processed("LINE1.03T");
  OpenPrimary(proc, S::procdata1);
  EXPECT_TRUE(platform::SamePath(DataAnalysisState.OpenFileDialog1.InitialDir, project.dir.file("PROCDATA")));
  EXPECT_EQ(DataAnalysisState.OpenFileDialog1.Filter, "procdata(*.??t)|*.??t");
  EXPECT_EQ(DataAnalysisState.Controls.SpeedButton8Caption, "proc");

  // The filter command asks for a pattern first and opens the file dialog afterwards, so both
  // answers have to be waiting before the click.
  platform::Dialogs::QueueInput("LINE*");
  OpenPrimary(proc, S::procdatafilter1);
  EXPECT_EQ(DataAnalysisState.OpenFileDialog1.Filter, "procdata - filter |LINE*");
  EXPECT_EQ(Settings.FileNameFilter, "LINE*");
  EXPECT_EQ(DataAnalysisState.Controls.SpeedButton8Caption, "procf");

  // The secondary filter starts from the primary one; a cancelled query
  // gives the plain processed filter.
  platform::Dialogs::QueueInput(std::nullopt);
  // An empty choice stands for a cancelled file dialog. The filters are set before that dialog
  // runs, so they can be checked although no file is opened.
  ChooseFiles({});
  LoadDataClick(S::procdatafilter2);
  EXPECT_EQ(Settings.SecondFileNameFilter, "LINE*");
  EXPECT_EQ(DataAnalysisState.OpenFileDialog1.Filter, "procdata(*.??t)|*.??t");
}

TEST_F(SlotLoadingTest, ACancelledOpenChangesNothing) {
  const std::string file = Raw("LINE1.DAT");
  OpenPrimary(file);
  // The pick shows that a cancelled primary open does not empty the picks, as a completed one
  // does.
  TPickRecord pick{};
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, pick);
  const int pixels = NonWhitePixels(1);
  // Raw, processed, second-line and four-line commands are all cancelled in turn, since each
  // prepares different settings before its dialog.
  for (S sender : {S::rohdata1, S::procdata1, S::rohdata2, S::rohdata14}) {
    ChooseFiles({});
    LoadDataClick(sender);
  }
  EXPECT_EQ(Header.DataFileNames[1], file);
  EXPECT_EQ(PickSets.ActualPickCount, 1);
  EXPECT_EQ(Header.TraceCount, 10);
  EXPECT_EQ(Header.SamplesPerTrace, 20);
  EXPECT_EQ(NonWhitePixels(1), pixels);
  // The caption still names the raw open, although a processed one was tried and cancelled in
  // between.
  EXPECT_EQ(DataAnalysisState.Controls.SpeedButton25Caption, "raw");
  // One dialog for the first open and four cancelled ones make five, which proves that the
  // cancelled commands did reach their dialog.
  EXPECT_EQ(platform::Dialogs::ModalsRun().size(), 5u);
}

// The pick is added between two primary opens, so the second open must be what removes it.
TEST_F(SlotLoadingTest, APrimaryOpenEmptiesThePicksUnless3DPicksStay) {
  OpenPrimary(Raw("LINE1.DAT"));
  TPickRecord pick{};
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, pick);
  OpenPrimary(Raw("LINE2.DAT"));
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

// In point mode two lines cannot share a box without one covering the other, so the boxes are
// split and each line gets its own caption and picture.
TEST_F(SlotLoadingTest, ASecondLineInPointModeGoesSideBySide) {
  OpenPrimary(Raw("LINE1.DAT"));
  const std::string second = Raw("LINE2.DAT");
  OpenPrimary(second, S::rohdata2);
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  EXPECT_EQ(Header.DataFileNames[2], second);
  EXPECT_TRUE(DataAnalysisBox(2).ImageVisible);
  EXPECT_GT(NonWhitePixels(2), 1000);
  EXPECT_EQ(DataAnalysisBox(2).Info.Caption, "2. " + second + " / traces: 10 / samples: 20");
  EXPECT_EQ(DataAnalysisState.LastSecondOpenMode, "secondraw");
  // The header globals describe the primary line again.
  EXPECT_EQ(Header.ParameterFileName, ParameterFileNameOf(Header.DataFileNames[1]));

  // A new primary line keeps the second one while the boxes are split.
  OpenPrimary(Raw("LINE3.DAT"));
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  EXPECT_TRUE(DataAnalysisBox(2).ImageVisible);
}

// Wiggle traces leave the background free, so the second line can be drawn over the first. Box 2
// then stays hidden, and its line is found in box 1 by colour.
TEST_F(SlotLoadingTest, ASecondLineInWiggleModeIsOverlaidInBoxOne) {
  TLine wiggle;
  wiggle.PlotMode = "Wigglemode";
  OpenPrimary(Raw("LINE1.DAT", wiggle));
  ASSERT_EQ(Header.PlotMode, "Wigglemode");
  TLine second = wiggle;
  // The samples run through -80, -40, 0, 40 and 80, so the second line swings to both sides of
  // zero and differs from the first.
  second.Sample = [](int t, int i) { return static_cast<float>(((t + i) % 5) * 40 - 80); };
  OpenPrimary(Raw("LINE2.DAT", second), S::rohdata2);
  EXPECT_TRUE(DisplayWindows.OverlaySplit);
  EXPECT_FALSE(DisplayWindows.VerticalSplit);
  EXPECT_FALSE(DataAnalysisBox(2).ImageVisible);
  // The second line is drawn in the secondary wiggle colour on white and
  // combined into box 1.
  const QImage& box1 = DataAnalysisBox(1).Image->Picture().Picture();
  const QRgb secondary = qRgb(0xFF, 0, 0);
  int red = 0;
  // Setting the alpha bits on each pixel leaves only the colour to compare. More than 20 matches
  // are wanted, so a few stray pixels do not pass for a drawn line.
  for (int y = 0; y < box1.height(); ++y)
    for (int x = 0; x < box1.width(); ++x)
      if ((box1.pixel(x, y) | 0xFF000000) == secondary) ++red;
  EXPECT_GT(red, 20);
  // Red on white is used for the overlay only. The shared colours must be black on white
  // afterwards, or the next primary line would be drawn in the wrong colour.
  EXPECT_EQ(PlotSettings.WiggleColor, 0u);
  EXPECT_EQ(PlotSettings.BackgroundColor, 0xFFFFFFu);

  // Without a split a new primary line drops the overlay line.
  DisplayWindows.OverlaySplit = false;
  OpenPrimary(Raw("LINE3.DAT", wiggle));
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
}

TEST_F(SlotLoadingTest, OpenFourLinesTakesTheFirstFourInAlphabeticalOrder) {
  // Five names in mixed order show both the sorting and the limit: A to D fill slots 1 to 4 and E
  // is left out.
  std::vector<std::string> files;
  for (const char* name : {"E.DAT", "C.DAT", "A.DAT", "D.DAT", "B.DAT"})
    files.push_back(Raw(name));
  ChooseFiles(files);
  LoadDataClick(S::rohdata14);
  EXPECT_TRUE(DataAnalysisState.OpenFileDialog1.AllowMultiSelect);
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 4);
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(platform::ExtractFileName(Header.DataFileNames[static_cast<std::size_t>(n)]),
              std::string(1, static_cast<char>('A' + n - 1)) + ".DAT");
    EXPECT_TRUE(DataAnalysisBox(n).ImageVisible);
    EXPECT_GT(NonWhitePixels(n), 500);
  }
  EXPECT_EQ(DataAnalysisBox(4).Info.Caption.substr(0, 3), "4. ");

  // One chosen file shows alone.
  ChooseFiles({Raw("F.DAT")});
  // The line count falls back to 2, its value without a four-line view, and box 3 is hidden again.
  // The second open mode still follows the sender, here the processed one.
  LoadDataClick(S::procdata14);
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 2);
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  EXPECT_FALSE(DataAnalysisBox(3).ImageVisible);
  EXPECT_EQ(DataAnalysisState.LastSecondOpenMode, "secondproc");
}

TEST_F(SlotLoadingTest, AProfileWithAnImpossibleHeaderIsRefusedAndLeavesTheSlotEmpty) {
  TLine broken;
  // A trace increment of 0 would put all traces at the same distance, so no distance axis can be
  // built from it.
  broken.TraceIncrement = 0;
  const std::string file = Raw("BAD.DAT", broken);
  // The bytes are read before the open, so the comparison at the end shows that refusing a profile
  // does not rewrite it.
  const auto before = testsupport::ReadAllBytes(file);
  OpenPrimary(file);
  EXPECT_FALSE(Messages().empty());
  EXPECT_TRUE(Header.DataFileNames[1].empty());
  // A refused file must not enter the recent list, where it would be offered again.
  EXPECT_EQ(Settings.DataAnalysis.RecentFiles[0], "");
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);
}

TEST_F(SlotLoadingTest, ARecentFileTakesItsProjectAlong) {
  const std::string file = Raw("LINE1.DAT");
  // The project is pointed elsewhere first, so only the file's own path can bring it back: ROHDATA
  // is a data folder and its parent becomes the project. The file is passed to the click, so no
  // dialog answer is queued.
  Settings.ProjectDirectory = "/elsewhere";
  LoadDataClick(S::RecentFile, file);
  EXPECT_TRUE(platform::SamePath(Settings.ProjectDirectory, project.dir.str()));
  EXPECT_EQ(Header.DataFileNames[1], file);
  EXPECT_GT(NonWhitePixels(1), 1000);

  // A profile lying in the project folder itself keeps that folder.
  const std::string direct = WriteLine(project.dir.str(), "DIRECT.DAT");
  LoadDataClick(S::RecentFile, direct);
  EXPECT_TRUE(platform::SamePath(Settings.ProjectDirectory, project.dir.str()));
  EXPECT_TRUE(platform::DirectoryExists(project.dir.file("LINEDATA")));

  // A recent file that is gone is reported and leaves the project alone.
  LoadDataClick(S::RecentFile, "/gone/ROHDATA/X.DAT");
  EXPECT_TRUE(platform::SamePath(Settings.ProjectDirectory, project.dir.str()));
  EXPECT_FALSE(Messages().empty());
  // Slot 1 held DIRECT.DAT until now. Unlike a cancelled dialog, a failed recent open leaves it
  // empty.
  EXPECT_TRUE(Header.DataFileNames[1].empty());
}

TEST_F(SlotLoadingTest, ReplotsKeepOrResetTheZoom) {
  OpenPrimary(Raw("LINE1.DAT"));
  PlotSettings.ZoomX = 2;
  DataAnalysisState.PlotRebuildRequested = true;
  // This replot clears the rebuild request and keeps the zoom: at ZoomX 2 the window covers half
  // of the plotted distance.
  SpeedButton6Click();
  EXPECT_FALSE(DataAnalysisState.PlotRebuildRequested);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 2);
  EXPECT_NEAR(DisplayWindows.WindowDistanceRange[1],
              (DisplayWindows.PlotXMax[1] - DisplayWindows.PlotXMin[1]) / 2, 1e-4);
  // Reset1 puts the zoom back to 1, so the window covers the whole distance again. The scroll
  // bar's maximum is the zoom times ScrollSize, hence one ScrollSize here and three after the
  // replot at zoom 3.
  Reset1Click(S::Reset1);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Max, Settings.ScrollSize);
  EXPECT_NEAR(DisplayWindows.WindowDistanceRange[1], DisplayWindows.PlotXMax[1] - DisplayWindows.PlotXMin[1],
              1e-4);
  // The plot options window replots without touching the zoom.
  PlotSettings.ZoomX = 3;
  Reset1Click(S::PlotOptions);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 3);
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Max, 3 * Settings.ScrollSize);
}

TEST_F(SlotLoadingTest, CrossingsAreComputedOncePerOpen) {
  TLine a;
  // Line A runs along y = 5 with x = t - 1, and line B along x = 3 with y = t - 1. They meet at
  // (3, 5), which is trace 4 of A and trace 6 of B.
  a.Receiver = [](int t, double& x, double& y) { x = t - 1.0, y = 5; };
  TLine b;
  b.Receiver = [](int t, double& x, double& y) { x = 3, y = t - 1.0; };
  // The option must be on before the open, because the open is where the crossings are searched.
  DataAnalysisState.Controls.crossingpoints1 = true;
  ChooseFiles({Raw("A.DAT", a), Raw("B.DAT", b)});
  LoadDataClick(S::rohdata14);
  ASSERT_EQ(DataAnalysisState.CrossingPointCount, 2);
  EXPECT_TRUE(DataAnalysisState.CrossingPointsComputed);
  // Replots draw the crossings found at the open; they do not search again.
  DataAnalysisState.CrossingPoints[0].Trace = 7;
  SpeedButton6Click();
  Reset1Click(S::Reset1);
  EXPECT_EQ(DataAnalysisState.CrossingPoints[0].Trace, 7);
  // The next open searches anew.
  ChooseFiles({Raw("A.DAT", a), Raw("B.DAT", b)});
  LoadDataClick(S::rohdata14);
  EXPECT_EQ(DataAnalysisState.CrossingPoints[0].Trace, 4);
}

TEST_F(SlotLoadingTest, AnImportResultBecomesThePrimaryOrTheSecondLine) {
  ProjectTree.ImportDataFileName = Raw("IMPORT.DAT");
  // An import opens without a file dialog. It takes its file from ImportDataFileName and its slot
  // from ImportTargetSlot, so both have to be set before the click.
  DataAnalysisState.ImportTargetSlot = 1;
  LoadDataClick(S::import1);
  EXPECT_EQ(Header.DataFileNames[1], ProjectTree.ImportDataFileName);
  EXPECT_GT(NonWhitePixels(1), 1000);
  DataAnalysisState.ImportTargetSlot = 2;
  ProjectTree.ImportDataFileName = Raw("IMPORT2.DAT");
  LoadDataClick(S::import1);
  EXPECT_EQ(Header.DataFileNames[2], ProjectTree.ImportDataFileName);
}

TEST_F(SlotLoadingTest, ResetEmptiesEverySlot) {
  OpenPrimary(Raw("LINE1.DAT"));
  ResetDataAnalysisSlots();
  // A line is opened first, so there is something to clear. Every slot's name is checked, not just
  // the one that was filled.
  for (const auto& name : Header.DataFileNames)
    EXPECT_TRUE(name.empty());
  EXPECT_EQ(Header.TraceCount, 0);
  EXPECT_EQ(Header.SamplesPerTrace, 0);
  EXPECT_FALSE(DataAnalysisBox(1).ImageVisible);
  // The bitmaps must still exist after a reset: the slots lose their files, but boxes 1 to 4 keep
  // a surface to draw the next profile on.
  for (int n = 1; n <= 4; ++n)
    ASSERT_TRUE(DataAnalysisState.BoxBitmaps[static_cast<std::size_t>(n)]);
}

} // namespace
