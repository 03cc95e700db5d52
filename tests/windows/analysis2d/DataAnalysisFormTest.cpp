/*
 * Tests the 2D window as a whole: its menus and layouts, its size, the palette, the exit question
 * and the wrapping of its tool rows. A test usually fills the global settings first and then asks
 * the fixture for the window, which is built at that first request. It runs the window's handlers
 * directly or shows the window for real, and compares widgets and global state with what is
 * expected. Files are opened by queuing a choice before the menu entry or load routine runs, and
 * layout tests let Qt process its events before they measure anything.
 */
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotLoading.h"
#include "graphics/PlotOptionsState.h"
#include "datafile/FileHeader.h"
#include "graphics/Palettes.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/StartupState.h"
#include "shell/SystemRoutines.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using window2dtest::ChooseFiles;
using window2dtest::WriteLine;

// Unlike a fixture that builds its window in SetUp, this one leaves the moment to the test, so
// settings can be in place before the constructor runs.
class DataAnalysisFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    Settings.ProjectDirectory = project.dir.str();
    // The screen size is kept in this global, and some tests replace it with sizes of their own; a
    // fresh object keeps one test's screen out of the next.
    SystemRoutines = TSystemRoutineGlobals{};
  }
  void TearDown() override {
    // The window is destroyed while the globals it works with still hold its state; only then are
    // they reset.
    window.reset();
    window2dtest::ResetWindowGlobals();
  }
  // Builds the window on first use and returns the same one afterwards, so a second FormShow in a
  // test acts on a window that already has a state.
  TDataAnalysis& Window() {
    if (!window) window = std::make_unique<TDataAnalysis>();
    return *window;
  }
  // Hidden actions are left out and a separator becomes "-", so the result reads like the menu the
  // user sees.
  std::vector<std::string> FileMenuTexts() {
    std::vector<std::string> texts;
    for (QAction* a : Window().File1->actions())
      if (a->isVisible()) texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return texts;
  }
  std::string Raw(const std::string& name) {
    return WriteLine(platform::JoinPath(project.dir.str(), "ROHDATA"), name);
  }
  window2dtest::TProject project;
  std::unique_ptr<TDataAnalysis> window;
};

TEST_F(DataAnalysisFormTest, TheFullLayoutListsTheRecentFilesBehindExit) {
  // Empty places in the list are skipped but keep their number: the third entry is shown as "&3"
  // although only one stands before it.
  Settings.DataAnalysis.RecentFiles = {"/p/ROHDATA/A.DAT", "", "/p/PROCDATA/B.03T", ""};
  Window().FormShow();
  auto texts = FileMenuTexts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
            (std::vector<std::string>{"&Exit", "-", "&1 /p/ROHDATA/A.DAT", "&3 /p/PROCDATA/B.03T"}));
  EXPECT_TRUE(Window().Open14Line1->menuAction()->isVisible());

  // Opening a line puts it on top; the menu follows.
  const std::string file = Raw("LINE1.DAT");
  ChooseFiles({file});
  Window().rohdata1->trigger();
  texts = FileMenuTexts();
  // Three files now follow the separator, so the third text from the end is the top entry.
  EXPECT_EQ(texts[texts.size() - 3], "&1 " + file);

  // With no recent files the menu ends behind the entry after "&Exit".
  Settings.DataAnalysis.RecentFiles = {};
  Window().RebuildRecentFileMenu();
  texts = FileMenuTexts();
  EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()), (std::vector<std::string>{"&Exit", "-"}));
}

// A project folder named with letters beyond ASCII: the file line and the
// recent-files menu show the name as the file system has it (UTF-8), not
// its bytes read as Windows-1252 ("Ã¤" for "ä").
TEST_F(DataAnalysisFormTest, AFolderNamedBeyondAsciiIsShownAsNamed) {
  // The name is written as byte escapes, so the path holds the same bytes whatever encoding the
  // compiler assumes for the source.
  const std::string folder = platform::JoinPath(project.dir.str(), "Mein Projekt \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F");
  Settings.ProjectDirectory = folder;
  std::filesystem::create_directories(platform::JoinPath(folder, "ROHDATA"));
  const std::string file = WriteLine(platform::JoinPath(folder, "ROHDATA"), "LINE1.DAT");
  ChooseFiles({file});
  Window().rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], file);
  const QString shown = Window().ImageInfos[1]->text();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("Mein Projekt \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F/ROHDATA/")))
      << shown.toStdString();
  EXPECT_EQ(shown, QString::fromUtf8("1. " + file + " / traces: 10 / samples: 20"));
  // Every action is compared, because only the text matters here and not its place in the menu.
  bool listed = false;
  for (QAction* a : Window().File1->actions())
    listed = listed || a->text() == QString::fromUtf8("&1 " + file);
  EXPECT_TRUE(listed);
}

TEST_F(DataAnalysisFormTest, TheCompactLayoutHidesTheFullEditionsCommands) {
  Settings.CompactLayout = true;
  StartupState.ApplicationTitle = "Korvex2DLite";
  // A recent file is stored on purpose: the menu must still end with the separator, so the compact
  // layout does not list it.
  Settings.DataAnalysis.RecentFiles = {"/p/ROHDATA/A.DAT", "", "", ""};
  Window().FormShow();
  EXPECT_EQ(Window().windowTitle().toStdString(), "Korvex2DLite ver. from 16.11.2020");
  const auto texts = FileMenuTexts();
  EXPECT_EQ(texts.back(), "-");
  EXPECT_FALSE(Window().Open14Line1->menuAction()->isVisible());
  EXPECT_FALSE(Window().SecondProfile1->menuAction()->isVisible());
  EXPECT_TRUE(Window().VerticalSplit->isHidden());
  EXPECT_TRUE(Window().OverlaySplit->isHidden());
  EXPECT_EQ(Window().SpeedButton8->text().toStdString(), "load");
  EXPECT_EQ(Window().import1->text().toStdString(), "load");
  EXPECT_TRUE(Window().NoSplit->isChecked());
}

// Values of an earlier line are planted in the header, and none of them may survive the showing of
// the window.
TEST_F(DataAnalysisFormTest, ShowingTheWindowResetsEverySlot) {
  Header.DataFileNames[1] = "/x/ROHDATA/OLD.DAT";
  Header.TraceCount = 17;
  Header.SamplesPerTrace = 5;
  Window().FormShow();
  for (const auto& name : Header.DataFileNames)
    EXPECT_TRUE(name.empty());
  EXPECT_EQ(Header.TraceCount, 0);
  EXPECT_EQ(Header.SamplesPerTrace, 0);
  EXPECT_TRUE(Window().Images[1]->isHidden());
  EXPECT_GT(DataAnalysisBox(1).Image->Width(), 100);
  // The plot area is 11 pixels narrower than the window: a width of 900 gives 889.
  EXPECT_EQ(DataAnalysisState.LastPlotAreaWidth, Window().width() - 1 - 10);
}

TEST_F(DataAnalysisFormTest, AStoredSizeIsClampedToTheScreenAndTheScreenSizeMaximises) {
  // The screen size comes from these globals and not from the real display, so the limits are the
  // same on every machine.
  SystemRoutines.ScreenWidthPixels = 1000;
  SystemRoutines.ScreenHeightPixels = 700;
  Settings.DataAnalysis.DataAnalysisWindowWidth = 900;
  Settings.DataAnalysis.DataAnalysisWindowHeight = 5000;
  Window().FormShow();
  EXPECT_EQ(Window().width(), 900);
  // The stored height of 5000 is cut to the screen's 700, while the width of 900 fits and stays. A
  // height beyond the screen is not enough to maximise the window.
  EXPECT_EQ(Window().height(), 700);
  EXPECT_FALSE(Window().windowState() & Qt::WindowMaximized);
  // Now the width goes beyond the screen's 1000 as well, and the window is maximised.
  Settings.DataAnalysis.DataAnalysisWindowWidth = 3000;
  Window().FormShow();
  EXPECT_TRUE(Window().windowState() & Qt::WindowMaximized);
}

TEST_F(DataAnalysisFormTest, TheCommandLineProfileOpensWithItsProject) {
  const std::string file = Raw("LINE1.DAT");
  // Points somewhere else, so the project can only be found from the path of the file, whose
  // folder ROHDATA lies directly in it.
  Settings.ProjectDirectory = "/elsewhere";
  MainWindowState.CommandLineOpenMode = 1;
  StartupState.CommandLineArguments = {file};
  SystemRoutines.ScreenWidthPixels = 1920;
  SystemRoutines.ScreenHeightPixels = 1080;
  Settings.DataAnalysis.DataAnalysisWindowWidth = 1600;
  Settings.DataAnalysis.DataAnalysisWindowHeight = 900;
  Window().FormShow();
  // Compared as paths and not as text, since two spellings may name the same folder.
  EXPECT_TRUE(platform::SamePath(Settings.ProjectDirectory, project.dir.str()));
  EXPECT_EQ(Header.DataFileNames[1], file);
  // The request is used up by the first showing, so a later one does not open the file again.
  EXPECT_EQ(MainWindowState.CommandLineOpenMode, 0);
  EXPECT_GT(window2dtest::NonWhitePixels(1), 1000);
  EXPECT_EQ(Window().ImageInfos[1]->text().toStdString(), "1. " + file + " / traces: 10 / samples: 20");
}

TEST_F(DataAnalysisFormTest, ActivationShowsTheBoxesAndRestoresThePalette) {
  Window().FormShow();
  ChooseFiles({Raw("LINE1.DAT")});
  LoadDataClick(TDataAnalysisSender::rohdata1);
  PlotOptionsGlobals.Kor3DPaletteIndex = 2;
  // A delay of 0 is raised to 2 by the activation.
  Settings.PlotDelay = 0;
  Window().FormActivate();
  EXPECT_EQ(Palettes.ColorPaletteIndex, 2);
  EXPECT_EQ(Settings.PlotDelay, 2);
  EXPECT_EQ(DataAnalysisState.LastActivatedWindow, 10);
  EXPECT_FALSE(Window().Images[1]->isHidden());
  EXPECT_TRUE(Window().Image0->isHidden());
  ASSERT_TRUE(DataAnalysisState.AppPalette);
  // Colour 0 of the plot palette sits at entry 10 of the logical palette, so the plot colours do
  // not start at its beginning.
  EXPECT_EQ(DataAnalysisState.AppPalette->LogPalette.palPalEntry[10].peRed, PaletteRed(0));
  // The modelling window asked for a replot at the next activation.
  DataAnalysisState.ReplotOnActivate = true;
  PlotSettings.ZoomX = 2;
  Window().FormActivate();
  EXPECT_FALSE(DataAnalysisState.ReplotOnActivate);
  // The replot starts from the full section, so the zoom of 2 set above returns to 1, and the flag
  // is cleared to keep the next activation from replotting again.
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
}

TEST_F(DataAnalysisFormTest, ChoosingAPaletteMakesItActiveAndReplots) {
  Window().FormShow();
  ChooseFiles({Raw("LINE1.DAT")});
  LoadDataClick(TDataAnalysisSender::rohdata1);
  Window().FormActivate();
  ASSERT_GE(Window().PredefinedPalettes->count(), 5);
  // copy() gives the image its own pixels, so the replot cannot change the picture it is compared
  // with.
  const QImage before = DataAnalysisBox(1).Image->Picture().Picture().copy();
  // The list counts from 0 and the palettes from 1: entry 4 of the list selects palette 5. That is
  // why at least five entries are required above.
  Window().PredefinedPalettesChange(4);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 5);
  EXPECT_EQ(PlotOptionsGlobals.Kor3DPaletteIndex, 5);
  // The active colours lie in one flat array, one channel after the other. Red is the third block,
  // so its value for colour 1 is at twice the channel length plus 1.
  EXPECT_EQ(Palettes.PaletteColors[2 * kPaletteChannelLength + 1],
            static_cast<std::uint8_t>(Palettes.ColorPalettes[5].Red[1]));
  EXPECT_NE(DataAnalysisBox(1).Image->Picture().Picture(), before);
}

TEST_F(DataAnalysisFormTest, ExitAsksFirst) {
  Window().show();
  // The answer has to be queued before the call, because the question is asked and answered inside
  // it.
  platform::Dialogs::QueueAnswer(platform::mrNo);
  Window().exit3Click();
  EXPECT_EQ(platform::Dialogs::LastText(), "do you really want to exit?");
  EXPECT_TRUE(Window().isVisible());
  platform::Dialogs::QueueAnswer(platform::mrYes);
  Window().exit3Click();
  EXPECT_FALSE(Window().isVisible());
  // Closing also stores the window's size, from which the next start can restore it.
  EXPECT_EQ(Settings.DataAnalysis.DataAnalysisWindowWidth, Window().width());
}

TEST_F(DataAnalysisFormTest, TheFileInfoItemShowsAndHidesTheInfoLine) {
  Window().FormShow();
  ChooseFiles({Raw("LINE1.DAT")});
  LoadDataClick(TDataAnalysisSender::rohdata1);
  EXPECT_FALSE(Window().ImageInfos[1]->isHidden());
  Window().ImageInfo1->setChecked(false);
  // setChecked() does not emit triggered(), so the handler is called by hand, after the check mark
  // has changed.
  Window().ImageInfo1Click();
  EXPECT_FALSE(DataAnalysisState.Controls.ImageInfo1);
  // A height of 0 gives the space of the info line back to the box.
  EXPECT_EQ(BoxLayout.FileInfoHeight, 0);
}

} // namespace

TEST_F(DataAnalysisFormTest, TheToolRowWrapsSoEveryButtonStaysInANarrowWindow) {
  // The 2D window carries more tool buttons than fit a laptop screen in one
  // row; none may lie outside the window where nobody can press it.
  Window().show();
  Window().resize(3000, 600);
  // The row is laid out anew while events are handled; without this call the height read next
  // could be the old one.
  QApplication::processEvents();
  const int oneRow = Window().Panel1->height();
  Window().resize(640, 600);
  QApplication::processEvents();
  const QRect row = Window().Panel1->rect();
  EXPECT_LE(Window().Panel1->width(), Window().width());
  int lowest = 0;
  for (QToolButton* button : Window().Panel1->findChildren<QToolButton*>()) {
    // A hidden button may keep a position from an earlier layout, which says nothing about the
    // visible row.
    if (button->isHidden()) continue;
    EXPECT_TRUE(row.contains(button->geometry())) << button->objectName().toStdString();
    // Measured inside the tool row, so the row's own y is added before it is compared with a
    // height in the window.
    lowest = std::max(lowest, button->geometry().bottom());
  }
  EXPECT_GT(Window().Panel1->height(), oneRow); // it took further rows
  // The boxes start below the taller tool row.
  EXPECT_GE(DataAnalysisState.ToolPanelsHeight, Window().Panel1->y() + lowest);

  Window().resize(3000, 600);
  QApplication::processEvents();
  EXPECT_EQ(Window().Panel1->height(), oneRow); // back to one row
}

TEST_F(DataAnalysisFormTest, TheModePanelsWrapSoEveryControlStaysInTheWindow) {
  // The pick, layer-show and 3-component panels hold more controls than a
  // laptop screen shows in a row. Pressed in a window of 1024 and then of
  // 800 pixels, every control of the panel must lie inside the window, and
  // the boxes must start below the panels.
  ChooseFiles({Raw("LINE1.DAT")});
  Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  Window().rohdata1->trigger();
  ASSERT_FALSE(Header.DataFileNames[1].empty());
  const std::pair<QToolButton*, QWidget*> modes[] = {{Window().SpeedPick, Window().PickPanel},
                                                     {Window().SpeedLayerShow, Window().LayerShowPanel},
                                                     {Window().Speed3Comp, Window().ThreeCompPanel}};
  // Lists the names of the visible controls that are not wholly inside the window. Each position
  // is first mapped into window coordinates, since a control may sit in a nested widget.
  const auto controlsOutside = [this](QWidget* panel) {
    std::vector<std::string> outside;
    for (QWidget* w : panel->findChildren<QWidget*>())
      if (w->isVisibleTo(&Window()) && !Window().rect().contains(QRect(w->mapTo(&Window(), QPoint()), w->size())))
        outside.push_back(w->objectName().toStdString());
    return outside;
  };
  for (int width : {1024, 800}) {
    Window().resize(width, 700);
    QApplication::processEvents();
    for (const auto& [button, panel] : modes) {
      QTest::mouseClick(button, Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_TRUE(panel->isVisible()) << button->objectName().toStdString();
      // The panel's rows must not widen the window past the size asked for.
      EXPECT_LE(Window().width(), width) << button->objectName().toStdString();
      // The height the panel was built with, kept as a property, is the measure for whether the
      // panel has grown by wrapping.
      const int oneRowHeight = panel->property("builtHeight").toInt();
      int lowest = 0;
      // Only direct children are searched, so their geometry is already in window coordinates and
      // the lowest edge needs no mapping.
      for (QWidget* p : Window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (p->isVisible() && p != Window().Panel1 && p->objectName().endsWith("Panel"))
          lowest = std::max(lowest, p->geometry().bottom());
      for (QWidget* p : {panel, Window().findChild<QWidget*>("PickVelocityPanel")})
        if (p->isVisible()) EXPECT_EQ(controlsOutside(p), std::vector<std::string>{}) << width;
      EXPECT_GE(DataAnalysisState.ToolPanelsHeight, lowest) << button->objectName().toStdString() << width;
      // Growth is demanded only for the pick panel at 800 pixels; elsewhere the controls just have
      // to fit.
      if (width == 800 && panel == Window().PickPanel) EXPECT_GT(panel->height(), oneRowHeight);
      // The second click leaves the mode again, so the next one is measured without this panel in
      // the way.
      QTest::mouseClick(button, Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_FALSE(panel->isVisible()) << button->objectName().toStdString();
    }
  }
}

TEST_F(DataAnalysisFormTest, AFirstStartGivesTheBoxesMostOfTheWindow) {
  // Without a stored size the window must not open as a strip whose boxes
  // are a few pixels tall below the tool rows.
  Window().SetFirstStartSize();
  const QRect screen = Window().screen()->availableGeometry();
  EXPECT_LE(Window().width(), screen.width());
  // Three quarters of the usable screen height, but no more than 800 is demanded: a height of 1000
  // asks for 750, one of 1200 would give 900 and asks for 800.
  EXPECT_GE(Window().height(), std::min(screen.height() * 3 / 4, 800));
  EXPECT_GE(Window().height(), Window().sizeHint().height());
}
