// The pick mode of the 2D window, pressed on its real buttons and menu item
// with the open dialog and the questions answered through the dialog facade.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PickCommands.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "graphics/Canvas.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickFreeFormat.h"
#include "model/PickSets.h"
#include "interpretation/PickReading.h"
#include "interpretation/PickSaveDialog.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/interpretation/PickSaveForm.h"
#include "windows/shell/InputQueryForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace {

using platform::Dialogs;

// A click on a check box's indicator (its label may end before the middle
// of the widget).
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

void ChooseWithFilter(const std::vector<std::string>& files, int filter) {
  Dialogs::QueueModal("OpenFileDialog1", [files, filter] {
    DataAnalysisState.OpenFileDialog1.Files = files;
    DataAnalysisState.OpenFileDialog1.FilterIndex = filter;
    return static_cast<int>(platform::mrOk);
  });
}

// Pixels where box 1's picture differs from its clean work copy.
int PixelsOverWork() {
  const QImage& shown = DataAnalysisBox(1).Image->Picture().Picture();
  const QImage& work = DataAnalysisBox(1).Work->Picture().Picture();
  if (shown.size() != work.size()) return -1;
  int n = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) != work.pixel(x, y)) ++n;
  return n;
}

std::vector<std::int32_t> Traces(const TotalLineGraphRecord& set, std::int32_t count) {
  std::vector<std::int32_t> v;
  for (std::int32_t i = 1; i <= count; ++i)
    v.push_back(PickAt(set, i).TraceNo);
  return v;
}

class DataAnalysisPicksTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "LINEDATA");
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    Window().show();
    // A desktop's size: the pick panel's rows and up to four boxes fit.
    Window().resize(1600, 1000);
    window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE1.DAT")});
    Window().rohdata1->trigger();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  // A binary pick file of picks on the given traces of the line (distance
  // trace - 1, time 5) with the layer number given.
  std::string PickFile(const std::string& name, const std::vector<int>& traces, int layer = 1,
                       bool traceNumbersFit = true) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    set.LineGraphHeader.LayerNumber = layer;
    for (int t : traces) {
      TPickRecord p{};
      p.TraceNo = traceNumbersFit ? t : t + 3;
      p.Distance = t - 1;
      p.Time = 5 + t;
      p.Code = t % 2;
      AppendPick(set, count, p);
    }
    bool error = false;
    const std::string kept = PickFiles.LastPickFileName;
    WritePickFile(count, set, error, name);
    const std::string path = PickFiles.LastPickFileName;
    PickFiles.LastPickFileName = kept;
    return path;
  }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
};

TEST_F(DataAnalysisPicksTest, LoadedPicksAppearInBoxOneAndLeaveWithTheMode) {
  EXPECT_TRUE(Window().PickPanel->isHidden());
  Press(Window().SpeedPick);
  ASSERT_TRUE(PickPanelState.SpeedPickDown);
  EXPECT_FALSE(Window().PickPanel->isHidden());

  // Two files at once: the first replaces, the second is appended; the set
  // is sorted by trace number and drawn over the work copy.
  const std::string first = PickFile("A", {8, 2});
  const std::string second = PickFile("B", {5});
  ChooseWithFilter({first, second}, 1);
  Press(Window().LoadPick);
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{2, 5, 8}));
  EXPECT_EQ(PickFiles.LastPickFileName, first);
  EXPECT_GT(PixelsOverWork(), 0);

  // "refresh" reads the last primary file again.
  Press(Window().RefreshPick);
  EXPECT_EQ(PickSets.ActualPickCount, 2);

  // Leaving through the menu item discards the picks and the panel.
  Window().Pick1->trigger();
  EXPECT_FALSE(Window().SpeedPick->isChecked());
  EXPECT_TRUE(Window().PickPanel->isHidden());
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

TEST_F(DataAnalysisPicksTest, ResetSortControlAndCodesActOnTheCurrentPicks) {
  Window().Pick1->trigger();
  ASSERT_TRUE(Window().SpeedPick->isChecked());
  ChooseWithFilter({PickFile("C", {4, 4, 1, 9, 4})}, 1);
  Press(Window().LoadPick);
  ASSERT_EQ(PickSets.ActualPickCount, 5);

  Press(Window().RemoveDoublePicksButton);
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{1, 4, 9}));

  PickSets.PickCode = 7;
  Window().MinRangeEdit->setText("2.5");
  Window().MaxRangeEdit->setText("3.9");
  Press(Window().PickCodeApplyOnRange); // traces 3..4
  EXPECT_EQ(+PickAt(PickSets.ActualPicks, 2).Code, 7);
  EXPECT_EQ(+PickAt(PickSets.ActualPicks, 1).Code, 1);
  Window().MinRangeEdit->setText("x");
  Press(Window().PickCodeApplyOnRange);
  EXPECT_EQ(Dialogs::LastText(), "'x' is not a valid floating point value");
  PickSets.PickCode = 3;
  Press(Window().PickCodeApplyOnAll);
  for (std::int32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(+PickAt(PickSets.ActualPicks, i).Code, 3);

  // "x-flip" mirrors along the line (distance 0..9, 10 traces).
  Press(Window().XFlipPicks);
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{10, 7, 2}));
  EXPECT_DOUBLE_EQ(+PickAt(PickSets.ActualPicks, 1).Distance, 9.0);
  Press(Window().SortPicksButton);
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{2, 7, 10}));

  // "reset" asks; No keeps the picks, Yes clears them and box 1.
  Dialogs::QueueAnswer(platform::mrNo);
  Press(Window().ResetPick);
  EXPECT_EQ(Dialogs::LastText(), "you want to reset all picks ?");
  EXPECT_EQ(PickSets.ActualPickCount, 3);
  Dialogs::QueueAnswer(platform::mrYes);
  Press(Window().ResetPick);
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  EXPECT_EQ(PixelsOverWork(), 0);
}

TEST_F(DataAnalysisPicksTest, SecondaryPicksTakeTheirLayerAsCodeAndAreDrawnOnReplot) {
  Press(Window().SpeedPick);
  Settings.PickUseCode = false;
  ChooseWithFilter({PickFile("SEC", {3, 1}, 3)}, 1);
  Press(Window().LoadSecPicks);
  ASSERT_EQ(PickSets.SecondaryPickCount, 2);
  EXPECT_EQ(Traces(PickSets.SecondaryPicks, 2), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(+PickAt(PickSets.SecondaryPicks, 1).Code, 2);
  // Secondary picks become part of the clean picture; nothing lies over it.
  EXPECT_EQ(PixelsOverWork(), 0);
  // "sec.files" releases "sec.picks".
  Tick(Window().PickAutoLoadSecFiles);
  EXPECT_FALSE(Window().LoadSecPicks->isChecked());
  EXPECT_EQ(PickSets.SecondaryPickCount, 0);

  // Two-column picks through their filter come from ASCII.
  testsupport::WriteText(project.dir.file("ASCII/two.txt"), "2 6\n6 7\n");
  ChooseWithFilter({project.dir.file("ASCII/two.txt")}, 2);
  Press(Window().LoadPick);
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{3, 7}));
  EXPECT_GT(PixelsOverWork(), 0);
  EXPECT_EQ(DataAnalysisState.OpenFileDialog1.InitialDir, project.dir.file("LINEDATA"));
  ChooseWithFilter({}, 2);
  Press(Window().LoadPick);
  EXPECT_EQ(DataAnalysisState.OpenFileDialog1.InitialDir, project.dir.file("ASCII"));
}

TEST_F(DataAnalysisPicksTest, DisagreeingTraceNumbersRaiseTheCheckPanel) {
  Press(Window().SpeedPick);
  Dialogs::QueueModal("InputQueryForm", [] {
    InputQuery.InputQueryForm->PickTraceCheckUpdateTraceNo->click();
    return static_cast<int>(platform::mrOk);
  });
  ChooseWithFilter({PickFile("OFF", {2, 6}, 1, false)}, 1);
  Press(Window().LoadPick);
  const auto& modals = Dialogs::ModalsRun();
  EXPECT_NE(std::find(modals.begin(), modals.end(), "InputQueryForm"), modals.end());
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{2, 6}));
}

TEST_F(DataAnalysisPicksTest, TravelTimePicturesDrawTheCurrentPicks) {
  ASSERT_TRUE(OffscreenOverlayHooks.DrawCurrentPicks);
  TPickRecord p{};
  p.Distance = 4;
  p.Time = 10;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  p.Distance = 6;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  PickSets.ActualPicks.LineGraphHeader.PickColor = 0x0000FF;
  TImage picture(DataAnalysisBox(1).Image->Width(), DataAnalysisBox(1).Image->Height());
  picture.Canvas().Brush.Color = clWhite;
  OffscreenOverlayHooks.DrawCurrentPicks(picture.Canvas(), 1);
  int red = 0;
  const QImage& q = picture.Picture().Picture();
  for (int y = 0; y < q.height(); ++y)
    for (int x = 0; x < q.width(); ++x)
      if (qRed(q.pixel(x, y)) == 255 && qGreen(q.pixel(x, y)) == 0) ++red;
  EXPECT_GT(red, 2);
}

} // namespace

namespace {

TEST_F(DataAnalysisPicksTest, LeavingWithAutomaticSaveWritesTheLinesPickFile) {
  Press(Window().SpeedPick);
  ChooseWithFilter({PickFile("SRC", {2, 4})}, 1);
  Press(Window().LoadPick);
  TPickSave& dialog = *Windows.PickSave;
  Press(Window().SavePick);
  ASSERT_TRUE(dialog.isVisible());
  Tick(dialog.AutoSaveCheck);
  Tick(dialog.AutoSaveKorvexWin);
  dialog.close();
  // "No" discards the picks unsaved.
  Dialogs::QueueAnswer(platform::mrNo);
  Press(Window().SpeedPick);
  EXPECT_EQ(Dialogs::LastText(), "do you wish to save the actual picks using the automatic filename?");
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("LINEDATA/LINE1.PCK")));
  // "Yes" writes them under the line's name first.
  Press(Window().SpeedPick);
  ChooseWithFilter({project.dir.file("LINEDATA/SRC.PCK")}, 1);
  Press(Window().LoadPick);
  Dialogs::QueueAnswer(platform::mrYes);
  Press(Window().SpeedPick);
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  TotalLineGraphRecord saved;
  std::int32_t count = 0;
  bool error = false;
  ReadPickFile(count, saved, error, project.dir.file("LINEDATA/LINE1.PCK"), true, false, false, 0, false);
  ASSERT_FALSE(error);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(+saved.LineGraphHeader.LayerNumber, 1);
  EXPECT_TRUE(dialog.AutomaticName->isChecked());
}

} // namespace

namespace {

TEST_F(DataAnalysisPicksTest, OpeningAnotherLineOffersToSaveThePicksOfTheFirst) {
  Press(Window().SpeedPick);
  ChooseWithFilter({PickFile("SRC", {3})}, 1);
  Press(Window().LoadPick);
  PickSaveControls.AutoSaveCheck = PickSaveControls.AutoSaveKorvexWin = true;
  Dialogs::QueueAnswer(platform::mrYes);
  window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE2.DAT")});
  Window().rohdata1->trigger();
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("LINEDATA/LINE1.PCK")));
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  EXPECT_EQ(Header.DataFileNames[1], project.dir.file("ROHDATA/LINE2.DAT"));
}

} // namespace

namespace {

TEST_F(DataAnalysisPicksTest, MousePicksAreWhatSaveWrites) {
  Press(Window().SpeedPick);
  for (auto [distance, time] : {std::pair{2.0, 4.0}, std::pair{6.0, 9.0}}) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, time);
    QTest::mouseClick(Window().Images[1], Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  }
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  Press(Window().SavePick);
  ASSERT_NE(Windows.PickSave, nullptr);
  TPickSave& dialog = *Windows.PickSave;
  ASSERT_TRUE(dialog.isVisible());
  // The dialog keeps its boxes from earlier saves.
  for (QCheckBox* box : {dialog.AutoSaveCheck, dialog.AutoSaveKorvexWin})
    if (!box->isChecked()) Tick(box);
  dialog.close();
  const std::vector<TPickRecord> set(PickSets.ActualPicks.LineGraphValues.begin(),
                                     PickSets.ActualPicks.LineGraphValues.begin() + 2);
  platform::Dialogs::QueueAnswer(platform::mrYes);
  Press(Window().SpeedPick);
  TotalLineGraphRecord back;
  std::int32_t count = 0;
  bool error = false;
  ReadPickFile(count, back, error, project.dir.file("LINEDATA/LINE1.PCK"), true, false, false, 0, false);
  ASSERT_FALSE(error);
  ASSERT_EQ(count, 2);
  for (std::int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(PickAt(back, i).TraceNo, set[static_cast<std::size_t>(i - 1)].TraceNo);
    EXPECT_DOUBLE_EQ(PickAt(back, i).Time, set[static_cast<std::size_t>(i - 1)].Time);
    EXPECT_DOUBLE_EQ(PickAt(back, i).Distance, set[static_cast<std::size_t>(i - 1)].Distance);
  }
}

} // namespace

namespace {

TEST_F(DataAnalysisPicksTest, AnOpenedLineBringsItsOwnPicksWithAutomaticLoading) {
  Press(Window().SpeedPick);
  Tick(Window().PickAutoLoad);
  ASSERT_TRUE(PickPanelState.PickAutoLoad);
  QTest::keyClicks(Window().PickAutoLoadPostPosition, "_P");
  PickFile("LINE2_P", {4, 3});
  // The line's pick file is read, sorted and drawn.
  window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE2.DAT")});
  Window().rohdata1->trigger();
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(PickFiles.LastPickFileName, project.dir.file("LINEDATA/LINE2_P.PCK"));
  EXPECT_GT(PixelsOverWork(), 0);
  // A line without a pick file starts without picks, without a message.
  Dialogs::Reset();
  window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE3.DAT")});
  Window().rohdata1->trigger();
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  // Unchecked, the picks of the line before go as before.
  Tick(Window().PickAutoLoad);
  window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE2.DAT")});
  Window().rohdata1->trigger();
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

TEST_F(DataAnalysisPicksTest, FreeFormatFilesLoadWithTheSavedLayout) {
  Settings.ProgramDataDirectory = project.dir.str();
  FreeAsciiFormat = TFreeAsciiFormat{};
  for (int c : {kFreeTraceNumber, kFreeTravelTimes})
    FreeAsciiColumnClick(FreeAsciiFormat, c, true);
  SaveFreeAsciiFormat(FreeAsciiFormat, FreeAsciiFormatFile());
  FreeAsciiFormat = TFreeAsciiFormat{};
  testsupport::WriteText(project.dir.file("ASCII/F.PCK"), "7\t12.5\n2\t30\n");
  Press(Window().SpeedPick);
  ChooseWithFilter({project.dir.file("ASCII/F.PCK")}, 4);
  Press(Window().LoadPick);
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{2, 7}));
  EXPECT_EQ(+PickAt(PickSets.ActualPicks, 2).Time, 12.5);
  EXPECT_EQ(FreeAsciiFormat.ColumnCount, 2);
  EXPECT_GT(PixelsOverWork(), 0);
}

} // namespace

namespace {

// Opens the named lines of ROHDATA at once through "File > several lines".
void OpenSeveral(window2dtest::TProject& project, const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names)
    files.push_back(window2dtest::WriteLine(project.dir.file("ROHDATA"), name));
  window2dtest::ChooseFiles(files);
  Windows.DataAnalysis->rohdata14->trigger();
}

TEST_F(DataAnalysisPicksTest, SeveralOpenedLinesKeepThePicksOfTheFirstLine) {
  Press(Window().SpeedPick);
  ChooseWithFilter({PickFile("OLD", {1})}, 1);
  Press(Window().LoadPick);
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  Tick(Window().PickAutoLoad);
  PickFile("LINE1", {4, 3});
  // The first line's picks are read, sorted, kept and drawn in box 1; the
  // picks of the line before are gone.
  OpenSeveral(project, {"LINE2.DAT", "LINE1.DAT"});
  ASSERT_EQ(Header.DataFileNames[1], project.dir.file("ROHDATA/LINE1.DAT"));
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(PickFiles.LastPickFileName, project.dir.file("LINEDATA/LINE1.PCK"));
  EXPECT_GT(PixelsOverWork(), 0);

  // Outside the pick mode the picks are read all the same, ready for it.
  Press(Window().SpeedPick);
  ASSERT_FALSE(PickPanelState.SpeedPickDown);
  ASSERT_EQ(PickSets.ActualPickCount, 0);
  OpenSeveral(project, {"LINE1.DAT", "LINE3.DAT"});
  EXPECT_EQ(PickSets.ActualPickCount, 2);
  // A first line without a pick file starts without picks.
  OpenSeveral(project, {"LINE3.DAT", "LINE4.DAT"});
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

// The pixels where two pictures differ.
int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST_F(DataAnalysisPicksTest, SecondaryLinesBringTheirOwnPickFilesWithSecFiles) {
  Settings.PlotPicksOnSecondLine = false;
  Press(Window().SpeedPick);
  Tick(Window().PickAutoLoad);
  Tick(Window().PickAutoLoadSecFiles);
  ASSERT_TRUE(PickPanelState.PickAutoLoadSecFiles);
  PickFile("LINE2", {7, 2, 5});
  OpenSeveral(project, {"LINE1.DAT", "LINE2.DAT"});
  ASSERT_EQ(Header.DataFileNames[2], project.dir.file("ROHDATA/LINE2.DAT"));
  // Read into the secondary set, sorted, and part of box 2's clean picture.
  EXPECT_EQ(Traces(PickSets.SecondaryPicks, PickSets.SecondaryPickCount),
            (std::vector<std::int32_t>{2, 5, 7}));
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  const QImage withPicks = DataAnalysisBox(2).Image->Picture().Picture();
  EXPECT_EQ(Differing(withPicks, DataAnalysisBox(2).Work->Picture().Picture()), 0);

  // "refresh" reads the file again and draws the same picture.
  Press(Window().RefreshPick);
  EXPECT_EQ(PickSets.SecondaryPickCount, 3);
  EXPECT_EQ(Differing(withPicks, DataAnalysisBox(2).Image->Picture().Picture()), 0);

  // Without its file the line shows no picks.
  std::filesystem::remove(project.dir.file("LINEDATA/LINE2.PCK"));
  Press(Window().RefreshPick);
  EXPECT_EQ(PickSets.SecondaryPickCount, 0);
  const QImage withoutPicks = DataAnalysisBox(2).Image->Picture().Picture();
  EXPECT_GT(Differing(withPicks, withoutPicks), 0);

  // Unchecked, the secondary lines come without picks.
  PickFile("LINE2", {7, 2, 5});
  Tick(Window().PickAutoLoadSecFiles);
  Press(Window().RefreshPick);
  EXPECT_EQ(PickSets.SecondaryPickCount, 0);
  EXPECT_EQ(Differing(withoutPicks, DataAnalysisBox(2).Image->Picture().Picture()), 0);
}

// The pick panel's code spin buttons, its colours and the commands of
// "add. options": "remove non double picks" and "change pick code".
TEST_F(DataAnalysisPicksTest, PickPanelCodesColoursAndFurtherCommands) {
  Press(Window().SpeedPick);
  // The second file is appended: traces 2 and 8 twice, 5 once.
  const std::string first = PickFile("A", {2, 5, 8});
  const std::string second = PickFile("B", {2, 8});
  ChooseWithFilter({first, second}, 1);
  Press(Window().LoadPick);
  ASSERT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{2, 2, 5, 8, 8}));

  EXPECT_TRUE(Window().PickGroupBox->isHidden());
  Press(Window().PickOptions);
  ASSERT_TRUE(Window().PickGroupBox->isVisible());
  Press(Window().PickCodeEditKSUp);
  Press(Window().PickCodeEditKSUp);
  EXPECT_EQ(PickSets.PickCode, 50);
  Press(Window().PickCodeEditKSDown);
  EXPECT_EQ(Window().PickCodeEdit->value(), 25);
  Window().PickCodeEdit->setValue(0);

  // Both code options off, whatever the pick mode left.
  auto* useCode = Window().PickPanel->findChild<QCheckBox*>("PickUseCodeBox");
  auto* useColours = Window().PickPanel->findChild<QCheckBox*>("PickUseLayerShowColorsBox");
  for (QCheckBox* box : {useCode, useColours})
    if (box->isChecked()) Tick(box);
  // The colour of the current picks goes to the settings without "use code".
  PickDrawing.PickColorPanel = clRed;
  Settings.PicksColor = 0xFF0000; // blue
  Dialogs::QueueModal("ColorDialog1", [] { return static_cast<int>(platform::mrOk); });
  Press(Window().PickColorPanel);
  EXPECT_EQ(Settings.PicksColor, static_cast<std::uint32_t>(clRed));
  // The secondary picks' button is released after its dialog.
  Dialogs::QueueModal("ColorDialog1", [] { return static_cast<int>(platform::mrCancel); });
  Press(Window().SecPicksColor);
  EXPECT_FALSE(Window().SecPicksColor->isChecked());

  Press(Window().PickRemoveNonDoublePicks);
  EXPECT_EQ(Traces(PickSets.ActualPicks, PickSets.ActualPickCount), (std::vector<std::int32_t>{2, 2, 8, 8}));

  // "change pick code" acts with "use code" only; the picks of code 0
  // (traces 2 and 8) take the new code.
  EXPECT_FALSE(Window().ChangePickCode->isEnabled());
  Tick(useCode);
  ASSERT_TRUE(Window().ChangePickCode->isEnabled());
  Dialogs::QueueInput(std::string("x"));
  Press(Window().ChangePickCode);
  EXPECT_EQ(Dialogs::LastText(), "'x' is not a valid integer value");
  Dialogs::QueueInput(std::string("7"));
  Press(Window().ChangePickCode);
  for (std::int32_t i = 1; i <= PickSets.ActualPickCount; ++i)
    EXPECT_EQ(PickAt(PickSets.ActualPicks, i).Code, 7) << i;
  // The other codes' colour goes with "use code" and "use layershow-col."
  // both on.
  EXPECT_TRUE(Window().NotActivePickColorPanel->isEnabled());
  Tick(useColours);
  EXPECT_FALSE(Window().NotActivePickColorPanel->isEnabled());
}

} // namespace
