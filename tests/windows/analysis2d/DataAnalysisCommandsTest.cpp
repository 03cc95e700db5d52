// The 2D window's keys, file buttons and menu commands, pressed on the real
// controls of the window that start-up creates.
#include "ImportFixture.h"
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PlotScaleZoom.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/shell/GlobalSettingsForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QSlider>
#include <QToolButton>

#include <filesystem>
#include <functional>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

// Queued dialog handlers return a plain int, so the modal-result constants are cast once here and
// in Cancel() rather than in every handler.
int Ok() { return static_cast<int>(platform::mrOk); }
int Cancel() { return static_cast<int>(platform::mrCancel); }

// Matches the whole text of a recorded message, so a message that merely contains the text does
// not count.
bool Shown(const std::string& text) {
  for (const auto& m : Dialogs::Shown())
    if (m.Text == text) return true;
  return false;
}

// The next run of the 2D window's open dialog: these files with this filter.
void ChooseWithFilter(const std::vector<std::string>& files, int filter) {
  // The handler runs later, when the window opens its dialog, so it holds copies of both
  // arguments. An empty list turns into a cancelled dialog, but the filter index is set even then.
  Dialogs::QueueModal("OpenFileDialog1", [files, filter] {
    DataAnalysisState.OpenFileDialog1.Files = files;
    DataAnalysisState.OpenFileDialog1.FilterIndex = filter;
    return files.empty() ? Cancel() : Ok();
  });
}

// The program started in a layout, with the 2D window shown as the main
// window shows it.
class DataAnalysisCommandsTest : public ::testing::Test {
protected:
  // Has to run before any other helper: Window() dereferences a window made here, and Raw() and
  // Processed() write below the project directory chosen here. The globals are reset before the
  // environment and the windows are built, so nothing from an earlier test carries over.
  void Start(const std::string& title = "Korvex2DLite") {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<ShellEnvironment>(title);
    CreateStartupWindows();
    // A prefix test: rfind with start position 0 can match only at the beginning. "Korvex2DLite"
    // takes the compact branch, while "Korvexw" and "Tamridon Velspane" take the other one.
    if (title.rfind("Korvex2DLite", 0) == 0) {
      Settings.CompactLayout = true;
      Settings.ProgramDataDirectory = env->Program();
      Settings.ProjectDirectory = env->Program();
      // In this branch the project lives in the program folder of the environment, so ROHDATA and
      // PROCDATA have to be created before a test writes lines into them.
      CreateProjectSubdirectories(Settings.ProjectDirectory);
    } else {
      Settings.ProjectDirectory = project.dir.str();
    }
    Window().show();
  }
  // The environment goes first and the globals are cleared after it, which leaves the next test a
  // clean start even if it never calls Start().
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  // Writes a synthetic line file into ROHDATA and returns its path. The folder is looked up at
  // each call, so a test that changes the project directory also changes where later lines go.
  std::string Raw(const std::string& name, const window2dtest::TLine& line = {}) {
    return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), name, line);
  }
  std::string Processed(const std::string& name, const window2dtest::TLine& line = {}) {
    return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), name, line);
  }
  // The answer is queued before the menu item is triggered, because the open dialog runs inside
  // trigger() and takes the answer waiting at that moment.
  void OpenPrimary(const std::string& file) {
    window2dtest::ChooseFiles({file});
    Window().rohdata1->trigger();
  }

  // Declared before env, so it is destroyed after it and the project folder outlasts the
  // environment.
  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
};

// ---------------------------------------------------------------- start-up

TEST(DataAnalysisStartup, ThePaletteOfTheSettingsFileSurvivesTheFirstActivation) {
  ShellEnvironment env("Korvex2DLite");
  // The settings file must exist before the start-up windows are created, since that is when the
  // palette is read; the assertion after it confirms that the value arrived.
  testsupport::WriteText(env.File("Korvexw.Ini"), "[plot options]\r\ncolor palette=1\r\n");
  CreateStartupWindows();
  ASSERT_EQ(Palettes.ColorPaletteIndex, 1);
  // Activating the main window runs the 2D window as a modal. The handler shows and activates it
  // for the first time, which is the step that could overwrite the palette, then cancels so that
  // FormActivate returns.
  Dialogs::QueueModal("DataAnalysis", [] {
    Windows.DataAnalysis->show();
    Windows.DataAnalysis->FormActivate();
    return Cancel();
  });
  Windows.KorvexWin->FormActivate();
  EXPECT_EQ(Palettes.ColorPaletteIndex, 1);
  // The 2D and the 3D palette index are separate variables, and both must keep the value from the
  // settings file.
  EXPECT_EQ(PlotOptionsGlobals.Kor3DPaletteIndex, 1);
}

// ---------------------------------------------------------------- keys

TEST_F(DataAnalysisCommandsTest, KeysReachTheWindowBeforeItsControls) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT"));
  // ">" in the focused plot-scale edit steps the scale and never reaches it.
  Window().PlotscaleEdit->setFocus();
  Window().PlotscaleEdit->setText("32");
  // Read after the edit's text is set, so that only the two key presses lie between this value and
  // the ones compared with it.
  const float before = Header.PlotScale;
  QTest::keyClick(Window().PlotscaleEdit, '>');
  EXPECT_FLOAT_EQ(Header.PlotScale, before * 1.2f);
  EXPECT_FALSE(Window().PlotscaleEdit->text().contains('>'));
  QTest::keyClick(Window().PlotscaleEdit, '<');
  // The steps are not inverse to each other: up multiplies by 1.2 and down by 0.8, so one of each
  // leaves 0.96 of the starting scale.
  EXPECT_FLOAT_EQ(Header.PlotScale, before * 1.2f * 0.8f);
  // Other characters pass.
  QTest::keyClick(Window().PlotscaleEdit, 'x');
  EXPECT_TRUE(Window().PlotscaleEdit->text().contains('x'));

  // Escape cancels, also with the phase follower idle.
  ProcessingStatus.CancelRequested = false;
  QTest::keyClick(&Window(), Qt::Key_Escape);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  // Both follower flags are raised so that the second Escape has something to clear; with the
  // follower idle, the first Escape could only show the cancel request.
  PickMode.PhaseFollowerActiveEnabled = PickMode.PhaseFollowerActiveDown = true;
  QTest::keyClick(&Window(), Qt::Key_Escape);
  EXPECT_FALSE(PickMode.PhaseFollowerActiveEnabled);
  EXPECT_FALSE(PickMode.PhaseFollowerActiveDown);
  // Escape cancels; it does not close the window.
  EXPECT_TRUE(Window().isVisible());
  EXPECT_TRUE(env->ExitCodes.empty());
}

TEST_F(DataAnalysisCommandsTest, FunctionKeysOpenThePlotOptionsAndShowOneLine) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT"));
  window2dtest::ChooseFiles({Raw("LINE2.DAT")});
  Window().rohdata2->trigger();
  // Makes sure a second line is really shown, otherwise the check after F3 would pass without the
  // key doing anything.
  ASSERT_TRUE(PlotSettings.ShowSecondLine);
  QTest::keyClick(&Window(), Qt::Key_F3);
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  EXPECT_FALSE(DisplayWindows.VerticalSplit);
  EXPECT_FALSE(DisplayWindows.HorizontalSplit);

  // The plot options window already exists from start-up and is merely hidden, so F2 has to show
  // it, not create it.
  ASSERT_TRUE(Windows.PlotOptions);
  EXPECT_FALSE(Windows.PlotOptions->isVisible());
  QTest::keyClick(&Window(), Qt::Key_F2);
  EXPECT_TRUE(Windows.PlotOptions->isVisible());
  Windows.PlotOptions->hide();
}

// ---------------------------------------------------------------- open by the last way

struct TLoadCase {
  // Goes into the FilterIndex of the open dialog. Filter 3 has two rows because its two file
  // extensions lead to different input scalings.
  int Filter;
  const char* File;
  // The format code expected in MainWindowState while the import dialog is running.
  int Format;
  // The format name expected in the settings after the click, even though the import itself is
  // cancelled.
  const char* NameAfter;
};

// Lines that came from the plan view's line choice leave "int." on the
// repeat button, which opens that choice again.
TEST_F(DataAnalysisCommandsTest, TheIntButtonOpensTheLineChoiceAgain) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT"));
  // The caption is changed in the state and then copied to the button by SyncControlsFromState(),
  // the same path the other caption tests use. The click is then handled according to that
  // caption.
  DataAnalysisState.Controls.SpeedButton8Caption = "int.";
  Window().SyncControlsFromState();
  ASSERT_EQ(Window().SpeedButton8->text().toStdString(), "int.");
  QTest::mouseClick(Window().SpeedButton8, Qt::LeftButton);
  ASSERT_TRUE(Windows.IntChoiceForm);
  EXPECT_TRUE(Windows.IntChoiceForm->isVisible());
  EXPECT_TRUE(Window().interactivechoice1->isChecked());
  Windows.IntChoiceForm->close();
}

TEST_F(DataAnalysisCommandsTest, LoadPresetsTheImportOfEveryInstrumentFilter) {
  const TLoadCase cases[] = {{1, "A.SGY", 20, "SEGY"},          {2, "A.SG2", 21, "SEG2"},
                             {3, "A.RD3", 8, "MALA RD3"},       {3, "A.RD7", 8, "MALA RD7"},
                             {4, "A.DZT", 1, "RADAN"},          {5, "A.DT1", 5, "PULSEEKKO"},
                             {6, "A.HDR", 14, "UTSI"},          {7, "A.DT", 19, "IDS"},
                             {8, "A.IPRB", 48, "IMPULSERADAR"}, {9, "A.GPR", 10, "GEOSCAN32"}};
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    Dialogs::Reset();
    DataImportControls = TDataImportControls{};
    // The starting values are the opposite of what some presets must produce: both boxes are
    // checked so that an unchecked one can only come from the preset, and a scaling of 5 is
    // neither of the two values expected for filter 3.
    DataImportControls.SwapBytesBoolean.Checked = DataImportControls.ReadCoordinates.Checked = true;
    Header.InputScaling = 5;
    const std::string file = platform::JoinPath(env->Program(), c.File);
    ChooseWithFilter({file}, c.Filter);
    // Stays -1 if the import dialog never runs, which matches no row of the table and so fails the
    // case.
    int format = -1;
    TDataImportControls seen;
    float scaling = 0;
    // The import dialog runs; here it imports nothing.
    Dialogs::QueueModal("DataImport", [&] {
      format = MainWindowState.SelectedImportFormatCode;
      seen = DataImportControls;
      scaling = Header.InputScaling;
      return Cancel();
    });
    QTest::mouseClick(Window().SpeedButton8, Qt::LeftButton);
    EXPECT_EQ(format, c.Format);
    EXPECT_EQ(Settings.ImportFormatName, c.NameAfter);
    if (c.Filter == 1) {
      EXPECT_TRUE(seen.IEEEBoolean.Checked && seen.ControlFormatBoolean.Checked);
    }
    if (c.Filter == 2 || c.Filter == 7) {
      EXPECT_FALSE(seen.SwapBytesBoolean.Checked);
    }
    if (c.Filter == 7) {
      EXPECT_FALSE(seen.ReadCoordinates.Checked);
    }
    if (c.Filter == 4) {
      EXPECT_TRUE(seen.ReadMarkerEvent.Checked);
    }
    if (c.Filter == 3) {
      // Index 4 is the last character of the extension: "A.RD7" has '7' there and expects 0.0001,
      // "A.RD3" has '3' and expects 1.
      EXPECT_FLOAT_EQ(scaling, c.File[4] == '7' ? 0.0001f : 1.0f);
    }
    // Nothing came in: no primary line, and no panel for it.
    EXPECT_TRUE(Header.DataFileNames[1].empty());
    EXPECT_EQ(Header.TraceCount, 0);
    EXPECT_EQ(Header.SamplesPerTrace, 0);
    EXPECT_EQ(std::count(Dialogs::ModalsRun().begin(), Dialogs::ModalsRun().end(),
                         "Korvexw2DLiteGeometry_Processing"),
              0);
    // The flag must be down again after a cancelled import, or a later import would still count as
    // started by this button.
    EXPECT_FALSE(DataAnalysisState.ImportFromLoadButton);
  }
  // The next "load" starts with the filter of the last format.
  int shownFilter = 0;
  // The dialog is cancelled at once; the handler only records the filter index that the window had
  // set before opening it.
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    shownFilter = DataAnalysisState.OpenFileDialog1.FilterIndex;
    return Cancel();
  });
  Window().import1->trigger();
  // The last row of the table used filter 9, so that is the index to be offered again, here
  // through the menu item instead of the button.
  EXPECT_EQ(shownFilter, 9);
}

TEST_F(DataAnalysisCommandsTest, LoadOfAProcessedProfileWorksOnACopyInRohdata) {
  Start();
  // The file lies in PROCDATA and is chosen with filter 10, which leads past the import dialog and
  // opens the line directly.
  const std::string line = Processed("LINE7.03T");
  ChooseWithFilter({line}, 10);
  QTest::mouseClick(Window().SpeedButton8, Qt::LeftButton);
  const std::string copy =
      platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "KORVEX2DLITE.DAT");
  EXPECT_EQ(Settings.ImportFormatName, "KORVEXW");
  // The opened and the generated file are both the copy, while the line name further down remains
  // that of the chosen file. Code that needs the user's name for the line must therefore not take
  // it from DataFileNames.
  EXPECT_EQ(Header.DataFileNames[1], copy);
  EXPECT_EQ(ProjectTree.GeneratedDataFileName, copy);
  EXPECT_EQ(ProjectNameInputs.ActualLineName, "LINE7.03T");
  EXPECT_FALSE(DataAnalysisState.LineFromInstrumentImport);
  const auto traces = testsupport::ReadSyntheticProfile(copy, true);
  EXPECT_EQ(traces.size(), 10u);
  // The original stays as it was.
  EXPECT_EQ(testsupport::ReadSyntheticProfile(line, true).size(), 10u);
}

TEST_F(DataAnalysisCommandsTest, ACancelledLoadOpensNothing) {
  Start();
  // An empty file list makes the queued dialog return cancel. Filter 4 is an instrument filter, so
  // with a file chosen the import dialog would have run.
  ChooseWithFilter({}, 4);
  QTest::mouseClick(Window().SpeedButton8, Qt::LeftButton);
  EXPECT_TRUE(Header.DataFileNames[1].empty());
  EXPECT_EQ(std::count(Dialogs::ModalsRun().begin(), Dialogs::ModalsRun().end(), "DataImport"), 0);
}

TEST_F(DataAnalysisCommandsTest, TheFullLayoutsButtonsOpenByTheirCaptions) {
  Start("Korvexw");
  Window().FormShow();
  // "raw" of the primary line.
  const std::string raw = Raw("LINE1.DAT");
  window2dtest::ChooseFiles({raw});
  QTest::mouseClick(Window().SpeedButton24, Qt::LeftButton);
  EXPECT_EQ(Header.DataFileNames[1], raw);
  // The second-line button opens as its caption says, "procf" with the
  // name filter whatever "proc" says.
  const std::string processed = Processed("LINE2.03T");
  DataAnalysisState.Controls.SpeedButton25Caption = "procf";
  Window().SyncControlsFromState();
  // Two answers are needed, in this order: the name to filter by is asked for first, then the open
  // dialog runs with a filter built from it.
  Dialogs::QueueInput(std::string("LINE2"));
  std::string filter;
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    // Read inside the handler, since this is the filter the dialog is shown with. The typed name
    // ends up after the bar, as in "procdata - filter |LINE2".
    filter = DataAnalysisState.OpenFileDialog1.Filter;
    DataAnalysisState.OpenFileDialog1.Files = {processed};
    return Ok();
  });
  QTest::mouseClick(Window().SpeedButton25, Qt::LeftButton);
  EXPECT_EQ(filter, "procdata - filter |LINE2");
  EXPECT_EQ(Header.DataFileNames[2], processed);
  // The mode is remembered as "second" followed by the caption, which sets it apart from a mode of
  // the primary line.
  EXPECT_EQ(DataAnalysisState.LastSecondOpenMode, "secondprocf");
  // "import" runs the import dialog.
  DataAnalysisState.Controls.SpeedButton24Caption = "import";
  Window().SyncControlsFromState();
  QTest::mouseClick(Window().SpeedButton24, Qt::LeftButton);
  EXPECT_TRUE(Windows.DataImport->isVisible());
  Windows.DataImport->hide();
}

// ---------------------------------------------------------------- lines

TEST_F(DataAnalysisCommandsTest, SaveAsKorvexFileWritesTheLineIntoProcdata) {
  Start();
  Window().FormShow();
  OpenPrimary(Raw("LINE1.DAT"));
  ProjectNameInputs.ActualLineName = "/somewhere/profile3.dzt";
  std::string proposed;
  // The typed name tries to climb out of the folder with "../", which is the case the path built
  // below checks.
  Dialogs::QueueInput(std::string("../SAVED"));
  // This action has two jobs. In the compact layout it saves the line, as its text below says; in
  // the full layout with three lines it rotates them, as the swap test shows.
  Window().SecondToPrimary->trigger();
  const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA");
  // The typed name stays inside PROCDATA.
  const std::string data = platform::JoinPath(folder, platform::SafeFileNameComponent("../SAVED") + ".dat");
  ASSERT_TRUE(std::filesystem::exists(data));
  // A saved line is a pair of files, the traces in .dat and the header in .par, and both must be
  // written.
  EXPECT_TRUE(std::filesystem::exists(platform::ChangeFileExt(data, ".par")));
  const auto back = testsupport::ReadSyntheticProfile(data, true);
  EXPECT_EQ(back.size(), 10u);
  EXPECT_EQ(Window().SecondToPrimary->text().toStdString(), "save as Korvex file");
  // Cancelled: nothing more is written.
  const auto entries = std::distance(std::filesystem::directory_iterator(folder), {});
  // An input without a value is how a cancelled question is queued, as opposed to an empty string
  // that the user confirmed.
  Dialogs::QueueInput(std::nullopt);
  Window().SecondToPrimary->trigger();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), entries);
}

TEST_F(DataAnalysisCommandsTest, TheSwapButtonsRotateAndSwapTheShownLines) {
  Start("Korvexw");
  Window().FormShow();
  const std::string a = Raw("A.DAT"), b = Raw("B.DAT"), c = Raw("C.DAT");
  // One line: nothing happens.
  OpenPrimary(a);
  // With a single line there is nothing to swap, and the click must not empty the primary slot.
  QTest::mouseClick(Window().SpeedButton15, Qt::LeftButton);
  EXPECT_EQ(Header.DataFileNames[1], a);
  // Two lines: "2<->1" swaps, "2.->1." puts the second into the first.
  window2dtest::ChooseFiles({b});
  Window().rohdata2->trigger();
  QTest::mouseClick(Window().SpeedButton15, Qt::LeftButton);
  EXPECT_EQ(Header.DataFileNames[1], b);
  EXPECT_EQ(Header.DataFileNames[2], a);
  // After the swap the second slot holds A, so moving it to the first brings A back there and
  // switches the second line off.
  QTest::mouseClick(Window().SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(Header.DataFileNames[1], a);
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  // Three lines A, B, C: B, C, A.
  window2dtest::ChooseFiles({a, b, c});
  Window().rohdata14->trigger();
  ASSERT_EQ(DisplayWindows.DisplayedLineCount, 3);
  // Every line moves up one place and the first goes to the end: 1 takes B, 2 takes C and 3 takes
  // A.
  Window().SecondToPrimary->trigger();
  EXPECT_EQ(Header.DataFileNames[1], b);
  EXPECT_EQ(Header.DataFileNames[2], c);
  EXPECT_EQ(Header.DataFileNames[3], a);
}

// ---------------------------------------------------------------- menus

TEST_F(DataAnalysisCommandsTest, ViewAndGlobalMenuItemsAct) {
  Start("Korvexw");
  Window().FormShow();
  OpenPrimary(Raw("LINE1.DAT"));
  // Amplitudes: a toggle, but not to be unchecked while picking.
  Window().ShowAmplitudes->trigger();
  EXPECT_TRUE(Settings.DataAnalysis.ShowAmplitudes);
  DataAnalysisState.Controls.SpeedPick = true;
  // Triggering a checkable action flips its check mark before the window can react. While picking,
  // the mark must therefore be put back as well as the setting kept, and both are checked.
  Window().ShowAmplitudes->trigger();
  EXPECT_TRUE(Settings.DataAnalysis.ShowAmplitudes);
  EXPECT_TRUE(Window().ShowAmplitudes->isChecked());
  DataAnalysisState.Controls.SpeedPick = false;
  Window().ShowAmplitudes->trigger();
  EXPECT_FALSE(Settings.DataAnalysis.ShowAmplitudes);
  // Colour bars: the bar beside box 1 comes and the box gets narrower.
  const int wide = DataAnalysisBox(1).Image->Width();
  Window().ShowColorBars->trigger();
  EXPECT_TRUE(Settings.DataAnalysis.ShowColorBars);
  EXPECT_LT(DataAnalysisBox(1).Image->Width(), wide);
  // Trace-header distances and the cursors.
  Window().TraceHeaderDistancies1->trigger();
  EXPECT_TRUE(CursorCoordinates.TraceHeaderDistancies1);
  // The large cross counts as a cross cursor too, so its parent item is checked with it and the
  // arrow is unchecked.
  Window().LargeCross1->trigger();
  EXPECT_TRUE(Window().LargeCross1->isChecked());
  EXPECT_TRUE(Window().Cross11->isChecked());
  EXPECT_FALSE(Window().Arrow1->isChecked());
  EXPECT_EQ(Window().cursor().shape(), Qt::CrossCursor);
  Window().Arrow1->trigger();
  EXPECT_EQ(Window().SavedCursor.shape(), Qt::ArrowCursor);
  EXPECT_FALSE(Window().Cross11->isChecked());
  // Language and global settings.
  Window().german1->trigger();
  EXPECT_EQ(Settings.AxisLanguage, 1);
  Window().english1->trigger();
  EXPECT_EQ(Settings.AxisLanguage, 0);
  Window().globalsettings1->trigger();
  EXPECT_TRUE(Windows.GlobalSettingsForm->isVisible());
  Windows.GlobalSettingsForm->hide();
  // Clipboard.
  Window().Image1ToClipBoard1->trigger();
  // Compares only the sizes of the two pictures, not their pixels.
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(),
            DataAnalysisBox(1).Image->Picture().Picture().size());
  // The printer set-up opens.
  Window().printer1->trigger();
  EXPECT_EQ(platform::Dialogs::ModalsRun().back(), "PrinterSetup");
}

TEST_F(DataAnalysisCommandsTest, EditFileHeaderWithoutALineSaysSo) {
  Start("Korvexw");
  Window().FormShow();
  // No line was opened before this click, so the window has to answer with a message instead of
  // opening the header.
  QTest::mouseClick(Window().SpeedButton14, Qt::LeftButton);
  EXPECT_TRUE(Shown("no file loaded"));
}

TEST_F(DataAnalysisCommandsTest, PaletteBoxKeepsTheChoiceAndDrawsWithIt) {
  Start("Korvexw");
  Window().FormShow();
  OpenPrimary(Raw("LINE1.DAT"));
  QComboBox* box = Window().PredefinedPalettes;
  const int blueGrayRed = box->findText("BlueGrayRed");
  ASSERT_GE(blueGrayRed, 0);
  box->setCurrentIndex(blueGrayRed);
  // Qt sends activated only when a user picks an entry, not for setCurrentIndex(), so the signal
  // is sent by hand to reach the window's handler.
  emit box->activated(blueGrayRed);
  EXPECT_EQ(box->currentText().toStdString(), "BlueGrayRed");
  // Box entries count from 0 and palette indices from 1, so entry 0 is palette 1.
  EXPECT_EQ(Palettes.ColorPaletteIndex, blueGrayRed + 1);
  // Some drawn pixel has a colour (a grey picture has r = g = b everywhere).
  const QImage& picture = DataAnalysisBox(1).Image->Picture().Picture();
  bool coloured = false;
  for (int y = 0; y < picture.height() && !coloured; y += 3)
    for (int x = 0; x < picture.width() && !coloured; x += 3) {
      const QRgb p = picture.pixel(x, y);
      coloured = qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
    }
  EXPECT_TRUE(coloured);
  // The plot options show the same palette.
  QTest::keyClick(&Window(), Qt::Key_F2);
  // The box in the plot options has the same object name as the one in the 2D window; searching
  // from the plot options window finds the right one.
  auto* options = Windows.PlotOptions->findChild<QComboBox*>("PredefinedPalettes");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->currentText().toStdString(), "BlueGrayRed");
  Windows.PlotOptions->hide();
}

// Whether some pixel of box 1 has a colour (a grey picture has r = g = b).
bool Box1Coloured() {
  const QImage& picture = DataAnalysisBox(1).Image->Picture().Picture();
  // Looking at every third pixel in each direction is enough to find colour and keeps the scan
  // short. An empty picture counts as not coloured.
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) {
      const QRgb p = picture.pixel(x, y);
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return true;
    }
  return false;
}

TEST_F(DataAnalysisCommandsTest, PaletteChosenInThePlotOptionsStaysThroughEveryReplot) {
  Start("Korvexw");
  Window().FormShow();
  OpenPrimary(Raw("LINE1.DAT"));
  // Without a grey start, finding colour later would not prove that the chosen palette was used.
  ASSERT_FALSE(Box1Coloured()) << "the line starts in a grey palette";
  QTest::keyClick(&Window(), Qt::Key_F2);
  ASSERT_TRUE(Windows.PlotOptions->isVisible());
  auto* options = Windows.PlotOptions->findChild<QComboBox*>("PredefinedPalettes");
  ASSERT_NE(options, nullptr);
  const int blueGrayRed = options->findText("BlueGrayRed");
  // Rejects -1, which means the entry is missing, and also entry 0, the first one in the list.
  ASSERT_GT(blueGrayRed, 0);
  options->setCurrentIndex(blueGrayRed);
  emit options->activated(blueGrayRed);
  for (const char* button : {"Update", "ClosePlotOptions"}) {
    SCOPED_TRACE(button);
    auto* b = Windows.PlotOptions->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr);
    // Opens the dialog again if the button before it closed it, since a click needs a visible
    // button.
    if (!b->isVisible()) QTest::keyClick(&Window(), Qt::Key_F2);
    QTest::mouseClick(b, Qt::LeftButton);
    // Lets queued events run first, so that a late redraw with another palette would be caught by
    // the checks.
    QApplication::processEvents();
    EXPECT_EQ(Palettes.ColorPaletteIndex, blueGrayRed + 1);
    EXPECT_EQ(Window().PredefinedPalettes->currentText().toStdString(), "BlueGrayRed") << "the tool bar follows";
    EXPECT_TRUE(Box1Coloured());
  }
  // The 2D window active again, replotted, reset, reloaded: the palette stays.
  QEvent activation(QEvent::ActivationChange);
  Window().activateWindow();
  // The event is sent directly because activateWindow() is only a request, which the window system
  // may ignore in a test run.
  QApplication::sendEvent(&Window(), &activation);
  Window().FormActivate(TDataAnalysisSender::None);
  Window().Reset1->trigger();
  Window().Plot1->trigger();
  QTest::mouseClick(Window().SpeedButton6, Qt::LeftButton);
  OpenPrimary(Raw("LINE2.DAT"));
  QApplication::processEvents();
  EXPECT_EQ(Palettes.ColorPaletteIndex, blueGrayRed + 1);
  EXPECT_EQ(Window().PredefinedPalettes->currentText().toStdString(), "BlueGrayRed");
  EXPECT_TRUE(Box1Coloured());
  // And the dialog opened again shows it.
  QTest::keyClick(&Window(), Qt::Key_F2);
  // The pointer found at the start is used again, which relies on closing having hidden the dialog
  // and not destroyed it.
  EXPECT_EQ(options->currentText().toStdString(), "BlueGrayRed");
  Windows.PlotOptions->hide();
}

TEST_F(DataAnalysisCommandsTest, PlotOptionsUpdateRedrawsTheLine) {
  Start("Korvexw");
  Window().FormShow();
  OpenPrimary(Raw("LINE1.DAT"));
  // Brings the picture to a defined state first, so that the difference found below comes from the
  // new scale.
  Window().Reset1->trigger();
  // A deep copy, as Picture() gives access to the live image that the redraw changes.
  const QImage before = DataAnalysisBox(1).Image->Picture().Picture().copy();
  QTest::keyClick(&Window(), Qt::Key_F2);
  ASSERT_TRUE(Windows.PlotOptions->isVisible());
  // The plot scale of the dialog is raised and "update" pressed.
  auto* scale = Windows.PlotOptions->findChild<QLineEdit*>("PlotscaleEdit");
  ASSERT_NE(scale, nullptr);
  scale->setText("1000");
  // setText() does not send textEdited, so the signal is sent by hand to make the dialog treat the
  // value as typed.
  emit scale->textEdited("1000");
  auto* update = Windows.PlotOptions->findChild<QAbstractButton*>("Update");
  ASSERT_NE(update, nullptr);
  QTest::mouseClick(update, Qt::LeftButton);
  EXPECT_NE(DataAnalysisBox(1).Image->Picture().Picture(), before);
  Windows.PlotOptions->hide();
}

TEST_F(DataAnalysisCommandsTest, SplitButtonsChangeTheLayout) {
  Start("Korvexw");
  Window().FormShow();
  OpenPrimary(Raw("A.DAT"));
  window2dtest::ChooseFiles({Raw("B.DAT")});
  Window().rohdata2->trigger();
  QTest::mouseClick(Window().HorizontalSplit, Qt::LeftButton);
  EXPECT_TRUE(DisplayWindows.HorizontalSplit);
  EXPECT_TRUE(Window().HorizontalSplit->isChecked());
  // A horizontal split puts box 2 to the right of box 1, a vertical split puts it below.
  EXPECT_GT(DataAnalysisBox(2).Left, DataAnalysisBox(1).Left);
  QTest::mouseClick(Window().VerticalSplit, Qt::LeftButton);
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  EXPECT_GT(DataAnalysisBox(2).Top, DataAnalysisBox(1).Top);
  QTest::mouseClick(Window().OverlaySplit, Qt::LeftButton);
  EXPECT_TRUE(DisplayWindows.OverlaySplit);
  QTest::mouseClick(Window().NoSplit, Qt::LeftButton);
  EXPECT_FALSE(DisplayWindows.OverlaySplit || DisplayWindows.VerticalSplit || DisplayWindows.HorizontalSplit);
  // Leaving the split also switches the second line off, so there is no box left for it.
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  // "&ManualZoom" arms the rectangle zoom, "&SmoothZoom" shows the track bar.
  Window().ManualZoom1->trigger();
  EXPECT_TRUE(PlotScaleZoom.ManualZoomActive);
  Window().SmoothZoom1->trigger();
  EXPECT_TRUE(Window().TrackBar1->isEnabled());
  EXPECT_FALSE(Window().TrackBar1->isHidden());
}

TEST_F(DataAnalysisCommandsTest, TheCrossholeLoadOpensTheLinesAndTakesTheirFolder) {
  Start("Tamridon Velspane");
  // The layout is set through the flags after Start(), since this title only makes Start() use the
  // test's own project folder.
  Settings.CrossholeLayout = true;
  Settings.CompactLayout = false;
  Window().FormShow();
  const std::string a = Raw("A.DAT"), b = Raw("B.DAT");
  window2dtest::ChooseFiles({a, b});
  QTest::mouseClick(Window().SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(Header.DataFileNames[1], a);
  EXPECT_EQ(Header.DataFileNames[2], b);
  EXPECT_EQ(Settings.ImportDirectory, platform::ExtractFileDir(a));
  // The project directory moves to the folder of the chosen files. A Raw() call after this point
  // would write below that folder, so both lines are created before the click.
  EXPECT_EQ(Settings.ProjectDirectory, Settings.ImportDirectory);
  EXPECT_EQ(Window().import1->text().toStdString(), "load");
}

} // namespace

namespace {

// Moving the smooth-zoom track bar narrows the shown distance range by its
// factor once "Plot" replots; the track bar goes away with that replot.
TEST_F(DataAnalysisCommandsTest, SmoothZoomShowsOnTheNextPlot) {
  Start("Korvexw");
  Window().FormShow();
  OpenPrimary(Raw("A.DAT"));
  // Reads the range of window 1 afresh at each call, so the same expression serves before and
  // after the replot.
  const auto shown = [] {
    return DisplayWindows.WindowDistanceEnd[1] - DisplayWindows.WindowDistanceStart[1];
  };
  const double whole = shown();
  ASSERT_GT(whole, 0);
  Window().SmoothZoom1->trigger();
  QSlider* bar = Window().TrackBar1;
  ASSERT_TRUE(bar->isVisible());
  bar->setFocus();
  // Position 50: factor 2.
  for (int i = 0; i < 5; ++i)
    QTest::keyClick(bar, Qt::Key_PageUp);
  // Five page steps from 0 reach 50 with Qt's default step of 10; another step size would change
  // the factor expected below.
  ASSERT_EQ(bar->value(), 50);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 2.0f);
  // The factor is stored as soon as the bar moves, but the shown range stays as it is until the
  // replot.
  EXPECT_DOUBLE_EQ(shown(), whole);
  QTest::mouseClick(Window().SpeedButton6, Qt::LeftButton);
  // The tolerance is one trace spacing.
  EXPECT_NEAR(shown(), whole / 2, Header.TraceIncrement);
  EXPECT_TRUE(bar->isHidden());
  // A further plot keeps the zoom.
  QTest::mouseClick(Window().SpeedButton6, Qt::LeftButton);
  // The factor must not be applied a second time: the range stays at half the line and does not
  // shrink to a quarter.
  EXPECT_NEAR(shown(), whole / 2, Header.TraceIncrement);
}

} // namespace
