/*
 * Starts the program's windows in a test environment and checks the main window in its compact,
 * full and crosshole layouts. A ShellEnvironment comes first, since its name argument leads to the
 * layout, then CreateStartupWindows fills the Windows registry, and then handlers, menu actions or
 * FormActivate are driven as a user would. Modal windows are answered by functions queued in
 * Dialogs, which also records the windows run and the messages shown. Results are read from the
 * global settings, the registry, the recorded exit codes and files in the environment's directory.
 * Two further tests cover number formatting and the assignment of cores to traces.
 */
#include "support/ShellTestSupport.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "datafile/TraceRecord.h"
#include "interpretation/CoreTable.h"
#include "platform/TextFile.h"
#include "shell/SettingsFile.h"
#include "windows/graphics/DIBPaintBoxWidget.h"
#include "windows/refraction/TravelTimeAnalysisForm.h"
#include "windows/velocity/KorNmoForm.h"
#include "windows/shell/AboutBox.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <QAction>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

// Counts the recorded runs with exactly this name. The loop over command-line arguments relies on
// the record starting empty for each new ShellEnvironment.
int ModalRuns(const std::string& name) {
  const auto& runs = Dialogs::ModalsRun();
  return static_cast<int>(std::count(runs.begin(), runs.end(), name));
}

// The whole message text has to match, not a part of it.
bool Shown(const std::string& text) {
  for (const auto& m : Dialogs::Shown())
    if (m.Text == text) return true;
  return false;
}

// What a user does with the 2D window shown modally: closes it again.
void CloseDataAnalysisWhenShown() {
  // The window is looked up when the function runs, not when it is queued, so this may be called
  // before the window to be closed exists.
  Dialogs::QueueModal("DataAnalysis", [] {
    Windows.DataAnalysis->reject();
    return static_cast<int>(platform::mrCancel);
  });
}

// Keeps menu bar order and the ampersand that marks the shortcut letter, so expected texts must
// include it.
std::vector<std::string> VisibleTopLevelMenuItems(QMainWindow* window) {
  std::vector<std::string> items;
  for (QAction* a : window->menuBar()->actions())
    if (a->isVisible()) items.push_back(a->text().toStdString());
  return items;
}

TEST(MainWindow, CompactLayoutIsASmallHostThatOpensTheDataAnalysisWindow) {
  ShellEnvironment env("Korvex2DLite");
  CreateStartupWindows();
  TKorvexWin* win = Windows.KorvexWin;
  EXPECT_EQ(VisibleTopLevelMenuItems(win), std::vector<std::string>{"&Exit"});
  EXPECT_TRUE(win->Memo1->isHidden());
  EXPECT_TRUE(win->KorvexwGroupBox->isHidden());
  EXPECT_EQ(win->width(), 320);
  EXPECT_EQ(win->height(), 2 * win->menuBar()->sizeHint().height());

  // The first activation sets the project directory, creates both data directories, makes ROHDATA
  // the current one and runs the 2D window. No closing function is queued here, so the ending of
  // the program is left to the next test.
  win->FormActivate();
  EXPECT_EQ(ModalRuns("DataAnalysis"), 1);
  EXPECT_EQ(Settings.ProjectDirectory, env.Program());
  EXPECT_TRUE(platform::DirectoryExists(env.File("PROCDATA")));
  EXPECT_TRUE(platform::DirectoryExists(env.File("ROHDATA")));
  EXPECT_TRUE(platform::SamePath(platform::CurrentDirectory(), env.File("ROHDATA")));
  EXPECT_FALSE(Settings.FirstActivation);
}

TEST(MainWindow, ClosingTheCompactDataAnalysisWindowWritesTheSettingsAndEndsTheProgram) {
  ShellEnvironment env("Korvex2DLite_");
  CreateStartupWindows();
  // The width is changed before the run so that it can be followed through closing: from the
  // window into Settings, and from there into the settings file.
  Windows.DataAnalysis->resize(700, 500);
  CloseDataAnalysisWhenShown();
  Windows.KorvexWin->FormActivate();
  EXPECT_EQ(env.ExitCodes, std::vector<int>{0});
  EXPECT_EQ(Settings.DataAnalysis.DataAnalysisWindowWidth, 700);
  TIniText ini;
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(env.File("Korvexw.Ini"), lines));
  EXPECT_EQ(TIniText(lines).ReadString("data-analysis window", "width"), "700");
  // The program is ending: a further activation opens nothing.
  Windows.KorvexWin->FormActivate();
  EXPECT_EQ(ModalRuns("DataAnalysis"), 1);
}

TEST(MainWindow, ASettingsFileThatCannotBeWrittenIsReportedAndTheProgramEnds) {
  ShellEnvironment env;
  // A directory that already bears the file's name makes the write fail. The program must still
  // end, but with exit code 1 instead of 0, and the directory must be left in place.
  std::filesystem::create_directory(env.File("Korvexw.Ini"));
  CreateStartupWindows();
  CloseDataAnalysisWhenShown();
  Windows.KorvexWin->FormActivate();
  EXPECT_TRUE(Shown(kSettingsNotUpdatedMessage));
  EXPECT_EQ(env.ExitCodes, std::vector<int>{1});
  EXPECT_TRUE(platform::DirectoryExists(env.File("Korvexw.Ini")));
}

TEST(MainWindow, FullLayoutOpensTheFileNamedOnTheCommandLine) {
  struct Case {
    const char* argument;
    int format;
    int openMode;
    bool dewow;
    const char* modal;
  };
  // The extension alone decides. Case does not matter, as 01T and 01t show, and two digits before
  // the T are required, so 1T and A1T are not recognised. An unrecognised or absent argument leads
  // to the project directory window instead of the 2D window.
  const Case cases[] = {
      {"/data/LINE1.dt1", 5, 0, true, "DataAnalysis"},
      {"/data/LINE1.DT", 19, 0, true, "DataAnalysis"},
      {"/data/LINE1.DZT", 1, 0, false, "DataAnalysis"},
      {"/data/LINE1.sgy", 20, 0, false, "DataAnalysis"},
      {"/data/LINE1.DAT", 0, 1, false, "DataAnalysis"},
      {"/data/LINE1.01T", 0, 2, false, "DataAnalysis"},
      {"/data/LINE1.01t", 0, 2, false, "DataAnalysis"},
      {"/data/LINE1.1T", 0, 0, false, "Projectdirectory"},
      {"/data/LINE1.A1T", 0, 0, false, "Projectdirectory"},
      {"/data/LINE1.HD", 0, 0, false, "Projectdirectory"},
      {"/data/LINE1.SEGY2", 0, 0, false, "Projectdirectory"},
      {"", 0, 0, false, "Projectdirectory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    ShellEnvironment env("Korvexw");
    // Set before the windows are created. The empty row leaves the argument list untouched, which
    // stands for a start without a file.
    if (*c.argument) StartupState.CommandLineArguments = {c.argument};
    CreateStartupWindows();
    // -1 appears in no row, so a queued function that never ran shows up as a mismatch.
    int seenFormat = -1;
    int seenMode = -1;
    // The codes are captured while the 2D window runs, which is when the import has to find them,
    // rather than after FormActivate has returned.
    Dialogs::QueueModal("DataAnalysis", [&] {
      seenFormat = MainWindowState.SelectedImportFormatCode;
      seenMode = MainWindowState.CommandLineOpenMode;
      return static_cast<int>(platform::mrCancel);
    });
    Windows.KorvexWin->FormActivate();
    EXPECT_EQ(ModalRuns(c.modal), 1);
    EXPECT_FALSE(Settings.FirstActivation);
    // Rows that end in the project directory window never run the capturing function, so their
    // format and mode columns are not compared.
    if (std::string(c.modal) == "DataAnalysis") {
      EXPECT_EQ(seenFormat, c.format);
      EXPECT_EQ(seenMode, c.openMode);
    }
    // The dt1 and DT rows switch on dewow and energy decay together, with a dewow window of 2; for
    // the other rows both must be off.
    EXPECT_EQ(PlotSettings.Dewow, c.dewow);
    EXPECT_EQ(PlotSettings.EnergyDecay, c.dewow);
    if (c.dewow) {
      EXPECT_FLOAT_EQ(PlotSettings.DewowWindow, 2);
    }
    // A later activation does not open anything again.
    Windows.KorvexWin->FormActivate();
    EXPECT_EQ(ModalRuns("DataAnalysis") + ModalRuns("Projectdirectory"), 1);
    // Unlike in the compact layout, the end of the 2D window does not end the program here.
    EXPECT_TRUE(env.ExitCodes.empty());
  }
}

TEST(MainWindow, ClosingTheFullLayoutWritesTheSettingsFile) {
  ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  // close() returns true when the window accepts the close event; writing the settings and ending
  // with code 0 happen on that path.
  EXPECT_TRUE(Windows.KorvexWin->close());
  EXPECT_EQ(env.ExitCodes, std::vector<int>{0});
  EXPECT_TRUE(platform::FileExists(env.File("Korvexw.Ini")));
}

TEST(MainWindow, ModuleWindowsAreCreatedOnFirstUseAndRaiseTheirButtonsWhenClosed) {
  ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  TKorvexWin* win = Windows.KorvexWin;
  win->CMPvelocityanalysis1Click();
  ASSERT_NE(Windows.KorNmoForm, nullptr);
  // A plain pointer that is good only until close(), which frees the window. From then on the test
  // looks at the registry entry alone.
  TKorNmoForm* nmo = Windows.KorNmoForm;
  EXPECT_TRUE(win->ButtonCMPVelAnalysis->isChecked());
  // Disabled by hand so that the enabled state after closing can only come from the close itself.
  win->CMPvelocityanalysis1->setEnabled(false);
  nmo->close();
  EXPECT_FALSE(win->ButtonCMPVelAnalysis->isChecked());
  EXPECT_TRUE(win->CMPvelocityanalysis1->isEnabled());
  EXPECT_EQ(Windows.KorNmoForm, nullptr); // freed when closed
  win->CMPvelocityanalysis1Click();
  ASSERT_NE(Windows.KorNmoForm, nullptr); // made anew on the next use
  (void)nmo;

  win->traveltimeanalysis1Click();
  ASSERT_NE(Windows.TravelTimeAnalysisForm, nullptr);
  EXPECT_TRUE(win->ButtonTravelTimeAnalysis->isChecked());
  Windows.TravelTimeAnalysisForm->close();
  EXPECT_EQ(Windows.TravelTimeAnalysisForm, nullptr); // made anew on the next use
  EXPECT_FALSE(win->ButtonTravelTimeAnalysis->isChecked());

  win->N2Ddataanalysis1Click();
  EXPECT_TRUE(win->Button2Ddataanalysis->isChecked());
  EXPECT_TRUE(Windows.DataAnalysis->isVisible());
  // Crosshole testing waits until the 2D window opened from the menu is closed.
  win->seismiccrossholetesting1Click();
  // The refusal consists of the message alone: no modal run is recorded and the open 2D window
  // stays as it is.
  EXPECT_TRUE(Shown("2D-datanalysis menu must be first closed"));
  EXPECT_EQ(ModalRuns("DataAnalysis"), 0);
  Windows.DataAnalysis->close();
  EXPECT_FALSE(win->Button2Ddataanalysis->isChecked());
  EXPECT_TRUE(env.ExitCodes.empty()); // the full layout goes on

  // Replaced by a new 2D window: the old one is gone or is another object
  // (a new window may well be allocated where the old one was).
  QPointer<TDataAnalysis> before = Windows.DataAnalysis.data();
  // The QPointer taken above becomes null when its window is deleted, so addresses are compared
  // only while the old object still exists.
  win->seismiccrossholetesting1Click();
  EXPECT_EQ(ModalRuns("DataAnalysis"), 1);
  ASSERT_TRUE(Windows.DataAnalysis);
  EXPECT_TRUE(before.isNull() || before.data() != Windows.DataAnalysis.data());
  // The crosshole layout must not remain switched on after the run, because the full layout
  // continues.
  EXPECT_FALSE(Settings.CrossholeLayout);
  win->globalsettings1Click();
  EXPECT_TRUE(Windows.GlobalSettingsForm->isVisible());
}

TEST(MainWindow, FullLayoutShowsModuleItemsByTheModuleFlags) {
  ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  TKorvexWin* win = Windows.KorvexWin;
  // The flags are changed after startup, so ShowModuleMenuItems has to be called again before the
  // items follow them.
  Settings.ThreeDModulesOn = false;
  Settings.TravelTimeModuleOn = false;
  win->ShowModuleMenuItems();
  // One flag governs both 3D items and the matching button, the other the travel time item.
  // Modelling depends on neither and stays visible, and all five top-level menus remain.
  EXPECT_FALSE(win->N3Ddatainterpretation1->isVisible());
  EXPECT_FALSE(win->Scan3D1->isVisible());
  EXPECT_FALSE(win->traveltimeanalysis1->isVisible());
  EXPECT_TRUE(win->modelling1->isVisible());
  EXPECT_TRUE(win->Button3Ddatainterpretation->isHidden());
  EXPECT_FALSE(win->ButtonModelling->isHidden());
  EXPECT_EQ(VisibleTopLevelMenuItems(win).size(), 5u);
}

TEST(MainWindow, CrossholeStartBoxChoosesTheCompactEdition) {
  ShellEnvironment env("Tamridon Velspane");
  CreateStartupWindows();
  TKorvexWin* win = Windows.KorvexWin;
  EXPECT_FALSE(win->TamridVelsp_StartBox->isHidden());
  EXPECT_TRUE(win->Image1->isHidden());
  win->FormActivate(); // nothing happens in the crosshole layout
  EXPECT_EQ(ModalRuns("DataAnalysis"), 0);
  win->show();
  // Lets the pending show and layout events run, so that the geometry checked below is the final
  // one.
  QApplication::processEvents();
  // Both choices lie whole inside the box, which fills the window.
  const auto choices = win->TamridVelsp_2DLite_Choice->buttons();
  ASSERT_EQ(choices.size(), 2);
  // geometry() is relative to the parent and rect() to the box itself, so the comparison holds for
  // choices that are direct children of the box.
  for (QAbstractButton* choice : choices)
    EXPECT_TRUE(win->TamridVelsp_StartBox->rect().contains(choice->geometry()))
        << choice->text().toStdString();
  EXPECT_EQ(win->TamridVelsp_StartBox->size(), win->centralWidget()->size());
  // A mouse event at the button's centre rather than a call to its handler. The choice replaces
  // the crosshole layout with the compact one, renames the program and its help file, and goes
  // straight on to run the 2D window.
  QTest::mouseClick(win->TamridVelsp_2DLite_Choice->button(1), Qt::LeftButton);
  EXPECT_TRUE(Settings.CompactLayout);
  EXPECT_FALSE(Settings.CrossholeLayout);
  EXPECT_EQ(StartupState.ApplicationTitle, "Korvex2DLite");
  EXPECT_EQ(StartupState.HelpFileName, env.File("Korvex2DLite.CHM"));
  EXPECT_EQ(ModalRuns("DataAnalysis"), 1);
  EXPECT_FALSE(Settings.FirstActivation);
}

TEST(MainWindow, LanguageMenusFollowTheAxisLanguageOfExistingWindows) {
  ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  SyncLanguageMenus(lm3DInterpretation); // no 3D window yet: nothing happens
  Windows.KorvexWin->N3Ddatainterpretation1Click();
  // Here 1 stands for German and 0 for English. Setting the value does not touch the menus; they
  // change when SyncLanguageMenus is called for their window.
  Settings.AxisLanguage = 1;
  SyncLanguageMenus(lm3DInterpretation);
  EXPECT_TRUE(Windows.Kor3DAnalysis->german1->isChecked());
  EXPECT_FALSE(Windows.Kor3DAnalysis->english1->isChecked());
  SyncLanguageMenus(lmDataAnalysis);
  EXPECT_TRUE(Windows.DataAnalysis->german1->isChecked());
  // The opposite direction: choosing the item writes the setting and also moves the check marks,
  // without a separate sync call.
  Windows.DataAnalysis->english1->trigger();
  EXPECT_EQ(Settings.AxisLanguage, 0);
  EXPECT_TRUE(Windows.DataAnalysis->english1->isChecked());
  EXPECT_FALSE(Windows.DataAnalysis->german1->isChecked());
}

TEST(MainWindow, AppPaletteTakesTheActiveColourTables) {
  ShellEnvironment env;
  CreateStartupWindows();
  std::unique_ptr<TPalette> palette;
  Windows.KorvexWin->CreateAppPalette(palette, 0);
  ASSERT_TRUE(palette);
  const auto& e = palette->LogPalette.palPalEntry;
  // Entry 0 is white, 1 to 9 and 246 to 255 are the system's colours, and 10 to 245 hold the
  // active colour table shifted by 10. The loops test both ends of each range.
  EXPECT_EQ(e[0], (TPaletteEntry{255, 255, 255, PC_RESERVED}));
  for (int i : {1, 9, 246, 255})
    EXPECT_EQ(e[i], SystemPaletteEntries()[i]);
  for (int i : {10, 100, 245})
    EXPECT_EQ(e[i],
              (TPaletteEntry{PaletteRed(i - 10), PaletteGreen(i - 10), PaletteBlue(i - 10), PC_RESERVED}));
  // The main window's drawing surface shows the new palette.
  const TRGBQuad& shown = Windows.KorvexWin->dpb->DIBSurface().ColorTable()[100];
  // Entry 100 shows colour 90 of the table, because of the shift by 10.
  EXPECT_EQ(shown.rgbRed, PaletteRed(90));
  EXPECT_EQ(shown.rgbBlue, PaletteBlue(90));
}

TEST(MainWindow, FontItemsTakeWhatTheFontDialogReturns) {
  ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  TKorvexWin* win = Windows.KorvexWin;
  // The queued function plays the dialog: it leaves the chosen font in FontDialog1Font, and the
  // menu handler copies it into the settings when the result is mrOk.
  Dialogs::QueueModal("FontDialog1", [win] {
    win->FontDialog1Font = platform::TFontValue{"Liberation Serif", 120, platform::fsBold, 0xFF};
    return static_cast<int>(platform::mrOk);
  });
  win->Textfont1Click();
  EXPECT_EQ(Settings.TextFont, (platform::TFontValue{"Liberation Serif", 120, platform::fsBold, 0xFF}));
  // Cancelled: the font stays.
  const platform::TFontValue before = Settings.ReportFont;
  // The dialog's font is altered before cancelling, so a handler that ignored the result would be
  // caught.
  Dialogs::QueueModal("FontDialog1", [win] {
    win->FontDialog1Font.Size = 3;
    return static_cast<int>(platform::mrCancel);
  });
  win->ReportFont1Click();
  EXPECT_EQ(Settings.ReportFont, before);
}

TEST(MainWindow, InfoAndAboutShowTheMachinesFigures) {
  ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  Windows.KorvexWin->info1Click();
  ASSERT_FALSE(Dialogs::Shown().empty());
  const std::string info = Dialogs::LastText();
  EXPECT_EQ(info.rfind("used memory: ", 0), 0u);
  // The prefix is 13 characters long, so the number starts at index 13. stoull stops at the first
  // character that is not a digit and throws if there is none.
  EXPECT_GT(std::stoull(info.substr(13)), 0u);

  Windows.KorvexWin->About1Click();
  EXPECT_EQ(ModalRuns("AboutBox"), 1);
  TAboutBox* box = Windows.AboutBox;
  EXPECT_EQ(box->windowTitle().toStdString(), "About Korvex2DLite");
  EXPECT_EQ(box->Label1->text().toStdString(), "Korvex2DLite themes");
  EXPECT_TRUE(box->Label15->isHidden());
  // Depth, memory and disk space differ from machine to machine, so the test compares with the
  // same function's result or checks the unit at the end.
  EXPECT_EQ(box->ColorsAvailable->text().toStdString(), ColorsAvailableText(Settings.ScreenBitsPerPixel));
  EXPECT_TRUE(box->PhysMem->text().endsWith(" KB"));
  EXPECT_TRUE(box->FreeDiskSpace->text().endsWith(" KB"));
  // right() is one less than the true edge, hence the 1; the 2 is the space beyond the panel.
  EXPECT_EQ(box->width(), box->ControlPanel->geometry().right() + 1 + 2);
}

TEST(AboutBox, NumbersAndColourDepths) {
  platform::SetDecimalSeparator('.');
  EXPECT_EQ(FormatThousands(8388608), "8,388,608");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  EXPECT_EQ(FormatThousands(0), "0");
  // The grouping sign is the opposite of the decimal separator: a comma with a decimal point, a
  // point with a decimal comma. The separator is global, so it is put back afterwards.
  platform::SetDecimalSeparator(',');
  EXPECT_EQ(FormatThousands(8388608), "8.388.608");
  platform::SetDecimalSeparator('.');
  struct Case {
    int bits;
    const char* text;
  };
  // The rows sit on both sides of each step: below 8 bits gives 16, 8 to 15 gives 256, 16 to 23
  // High Color, and from 24 on True Color.
  for (const Case& c : {Case{4, "16"}, Case{7, "16"}, Case{8, "256"}, Case{15, "256"}, Case{16, "High Color"},
                        Case{23, "High Color"}, Case{24, "True Color"}, Case{32, "True Color"}})
    EXPECT_EQ(ColorsAvailableText(c.bits), c.text) << c.bits;
}

TEST(MainWindow, CorePositionsFromTraceHeadersThroughTheGlobalSettings) {
  ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  // Three traces whose receivers lie at x = 0, 10, 20 (y = 0).
  Header.DataFormatCode = 2;
  Header.SamplesPerTrace = 4;
  Header.TraceCount = 3;
  const std::string data = env.File("LINE.DAT");
  {
    platform::TBinaryFile file(data);
    // TraceRecordLength() takes no arguments, so the sample format and count are put into Header
    // before the file is created with that record length.
    ASSERT_TRUE(file.Create(TraceRecordLength()));
    TSampleArray samples{};
    for (int t = 0; t < 3; ++t) {
      TTraceRecord16 record{};
      record.Header.TraceNumber = t + 1;
      record.Header.ReceiverX = 10.0 * t;
      // Starts as true, so a write that does not report success fails the test.
      bool failed = true;
      WriteTraceRecord(file, samples.data(), record, 4, data, TraceRecordLength(), failed);
      ASSERT_FALSE(failed);
    }
  }
  Header.DataFileNames[1] = data;
  CoreTables = TCoreTableGlobals{};
  // A cleared table counts as not loaded; giving cores a layer count of 1 is enough to change
  // that.
  EXPECT_FALSE(GlobalSettingsFormGlobals.CoreTableLoaded());
  CoreTables.CoreTable[0].CoreLayerCount = 1;
  // The distances from 12 to the receivers at 0, 10 and 20 are 12, 2 and 8. Trace numbers count
  // from 1, so the receiver at 10 belongs to trace 2.
  CoreTables.CoreTable[0].CorePosition = 12; // nearest: trace 2
  CoreTables.CoreTable[1].CoreLayerCount = 1;
  // From 15 both 10 and 20 are 5 away; a later trace has to be strictly nearer to replace an
  // earlier one.
  CoreTables.CoreTable[1].CorePosition = 15; // equally near traces 2 and 3: the first wins
  CoreTables.CoreTable[2].CoreLayerCount = 1;
  CoreTables.CoreTable[2].CorePosition = 100; // nearest: trace 3
  EXPECT_TRUE(GlobalSettingsFormGlobals.CoreTableLoaded());
  GlobalSettingsFormGlobals.AssignCorePositionsFromTraceHeaders();
  EXPECT_EQ(CoreTables.CoreTable[0].CoreNearestTrace, 2);
  EXPECT_EQ(CoreTables.CoreTable[1].CoreNearestTrace, 2);
  EXPECT_EQ(CoreTables.CoreTable[2].CoreNearestTrace, 3);
  EXPECT_DOUBLE_EQ(CoreTables.CoreTable[0].CorePosition, 12); // positions stay
  // A file that cannot be read leaves the table as it was.
  Header.DataFileNames[1] = env.File("MISSING.DAT");
  GlobalSettingsFormGlobals.AssignCorePositionsFromTraceHeaders();
  EXPECT_EQ(CoreTables.CoreTable[2].CoreNearestTrace, 3);
  // The table is global and would otherwise carry these cores into later tests.
  CoreTables = TCoreTableGlobals{};
}

} // namespace

// Triggers the menu action itself instead of calling a handler, so the link between the item and
// the dialog is tested too.
TEST(MainWindow, PrinterSetupMenuOpensThePrinterSetUp) {
  ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  Windows.KorvexWin->printer1->trigger();
  EXPECT_EQ(ModalRuns("PrinterSetup"), 1);
  EXPECT_TRUE(Dialogs::Shown().empty()) << "no notice instead of the dialog";
}
