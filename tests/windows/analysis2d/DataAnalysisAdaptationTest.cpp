// The velocity adaptation mode of the 2D window as a user works it: the
// tool button and menu item, the mode buttons, the parameter edits with
// "<", ">" and the track bar, curves set, moved and removed with the mouse
// on box 1, the intercept-time table, and the file buttons.
#include "WindowTestFixture.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PickGestures.h"
#include "datafile/FileHeader.h"
#include "interpretation/CoreTable.h"
#include "model/PlotWindowState.h"
#include "graphics/PlotOptionsState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace {

using window2dtest::ChooseFiles;

// Drives the velocity adaptation mode through the real window on a throwaway project. A test calls
// Open to load a line into box 1 and switch the mode on, then gives mouse positions as distance
// and time, which PixelOf turns into pixels, and reads the results from the item list, the edits
// and the global adaptation state. Those globals outlive the window, so TearDown has to put them
// back for the next test.
class DataAnalysisAdaptationTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    Settings.PlotDelay = 1;
    window = std::make_unique<TDataAnalysis>();
    window->show();
    // Mouse events and pixel positions need a window that is really on screen. A failure here ends
    // SetUp, and the test body does not run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The window goes first, so that none of its controls are still alive when the globals they
    // work on are reset.
    window.reset();
    window2dtest::ResetWindowGlobals();
    Adaptation = TAdaptationGlobals{};
    AdaptationMode = TAdaptationModeGlobals{};
    AdaptationModeHooks = TAdaptationModeHooks{};
    PlotWindowState = TPlotWindowState{};
    ClearCoreTable();
    CoreTables.CoreFileName.clear();
    ResetAdaptationItems();
  }
  // A radar line (ns) unless told otherwise.
  void Open(bool radar = true) {
    // The line has to be loaded before the tool button is clicked, since the mode works on the
    // picture in box 1. The ASSERT lines leave only this helper, not the test that called it.
    window2dtest::TLine line;
    if (radar) line.Parameters = [] { Header.TimeDimension = "ns"; };
    ChooseFiles({Raw("LINE1.DAT", line)});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    QTest::mouseClick(window->SpeedVelAdaptation, Qt::LeftButton);
    ASSERT_TRUE(Adaptation.AdaptationActive);
  }
  QWidget* Box() { return window->Images[1]; }
  // Works only once a line is open in box 1, because the conversion uses that box's scaling.
  // Positions are rounded to whole pixels, so tests compare the distances and times they get back
  // with a tolerance.
  QPoint PixelOf(double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, time);
    return {x, y};
  }
  void Click(double distance, double time) {
    QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(distance, time));
  }
  void MoveTo(double distance, double time) { QTest::mouseMove(Box(), PixelOf(distance, time)); }
  // The move between press and release is what makes this a drag; a press and release at one spot
  // sets no line.
  void Drag(double d1, double t1, double d2, double t2) {
    QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(d1, t1));
    MoveTo(d2, t2);
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(d2, t2));
  }
  // Goes key by key, so the edit's handlers see each intermediate text: "0.1x" passes through a
  // valid "0.1" before the last key spoils it. The focus is part of the job too, as it makes this
  // edit the one that the track bar steps.
  void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  void Key(QWidget* to, char c) { QTest::keyClick(to, c); }
  // Clicks near the left edge, on the button's circle. A radio button reacts only on its circle
  // and label, and the centre of a wide one can lie beyond both.
  void Choose(QRadioButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  static auto& Items() { return VelocityFunctions.AdaptationItems; }
  static int MarksOverWork() { return window2dtest::MarksOverWork(); }
  std::string Rohdata(const std::string& name) const { return project.Raw(name); }
  // Queues the answer for the next save dialog, so it must be called before the click that opens
  // it. The answer runs after this function has returned, hence the captures by value. An empty
  // file name stands for "cancel".
  void AnswerSave(const std::string& file, int filter) {
    platform::Dialogs::QueueModal("SaveDialog1", [file, filter] {
      AdaptationMode.SaveDialog1.FileName = file;
      AdaptationMode.SaveDialog1.FilterIndex = filter;
      return static_cast<int>(file.empty() ? platform::mrCancel : platform::mrOk);
    });
  }
  std::unique_ptr<TDataAnalysis> window;
};

TEST_F(DataAnalysisAdaptationTest, EnteringShowsThePanelInRadarUnitsAndStartsWithoutItems) {
  // A value that is plainly not the radar default, so that the 0.1 expected below can only come
  // from entering the mode.
  PlotOptionsGlobals.AdaptationVelocity = 5;
  Open();
  EXPECT_TRUE(window->HyperbelPanel->isVisible());
  EXPECT_TRUE(window->DiffractionAdaptation->isChecked());
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.1f);
  EXPECT_EQ(window->HypEdit1->text(), "0.1");
  EXPECT_TRUE(window->HypLabel1->text().startsWith("v ["));
  EXPECT_TRUE(window->UseSRDistance->isEnabled());
  EXPECT_FALSE(window->CoreAdaptationChangeAll->isEnabled());
  Click(4, 8);
  EXPECT_EQ(Items().size(), 1u);
  // Leaving by the menu item keeps the items; entering again discards them.
  window->Velocityadaptation1->trigger();
  EXPECT_FALSE(Adaptation.AdaptationActive);
  EXPECT_FALSE(window->HyperbelPanel->isVisible());
  EXPECT_EQ(Items().size(), 1u);
  window->Velocityadaptation1->trigger();
  EXPECT_TRUE(window->SpeedVelAdaptation->isChecked());
  EXPECT_TRUE(Items().empty());
}

TEST_F(DataAnalysisAdaptationTest, KeysAndTrackBarStepTheAquaParameter) {
  // Seismic units keep the velocity the panel had.
  PlotOptionsGlobals.AdaptationVelocity = 5;
  Open(false);
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 5);
  Type(window->HypEdit1, "0.1");
  // This edit sets the step in percent of the current value. With 5, a width of 20 goes to 21, 10
  // would reach 10.5 and becomes 11, and 1 stepped down gives 0.95 and stays 1, so the width does
  // not fall to 0.
  Type(window->HypEdit6, "5");
  const struct {
    const char* width;
    char key;
    int expected;
  } widths[] = {{"20", '>', 21}, {"10", '>', 11}, {"1", '<', 1}};
  for (const auto& w : widths) {
    Type(window->HypEdit2, w.width);
    Click(3, 5); // the press reads the edits
    EXPECT_NE(window->HypEdit2->styleSheet().indexOf("aqua"), -1);
    Key(window->HypEdit2, w.key);
    EXPECT_EQ(Adaptation.AdaptationWidth, w.expected) << w.width;
    EXPECT_EQ(window->HypEdit2->text().toStdString(), std::to_string(w.expected));
  }
  // The angle stops at 90.
  Type(window->HypEdit4, "88");
  // Five percent up from 88 would be 92.4, which is cut to the limit.
  Key(window->HypEdit4, '>');
  EXPECT_FLOAT_EQ(Adaptation.AdaptationAngle, 90);
  // A negative velocity survives a step only in line mode.
  QTest::mouseClick(window->LineAdaptation, Qt::LeftButton);
  Type(window->HypEdit1, "-0.2");
  // The step scales the amount and keeps the sign, so "up" from -0.2 leads to -0.21, further from
  // zero. The same keys in diffraction mode end at 0.
  Key(window->HypEdit1, '>');
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, -0.21, 1e-6);
  QTest::mouseClick(window->DiffractionAdaptation, Qt::LeftButton);
  Type(window->HypEdit1, "-0.2");
  Key(window->HypEdit1, '>');
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0);
  // The track bar: one step right is one step up, back left one down.
  Type(window->HypEdit1, "0.1");
  // The bar steps whichever parameter edit was entered last, so the velocity edit must have the
  // focus before the bar gets its keys.
  window->HypEdit1->setFocus();
  QTest::keyClick(window->VelocityAdaptationTrackBar, Qt::Key_Right);
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, 0.105, 1e-6);
  QTest::keyClick(window->VelocityAdaptationTrackBar, Qt::Key_Left);
  // Steps are relative, so one up and one down do not cancel out: 0.1 * 1.05 = 0.105, then 0.105 *
  // 0.95 = 0.09975.
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, 0.09975, 1e-6);
  // The mouse wheel over the bar steps the same way.
  const float before = PlotOptionsGlobals.AdaptationVelocity;
  QSlider* bar = window->VelocityAdaptationTrackBar;
  const QPoint centre = bar->rect().center();
  // An angle delta of 120 is one notch of an ordinary mouse wheel.
  QWheelEvent wheel(centre, bar->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar, &wheel);
  EXPECT_NE(PlotOptionsGlobals.AdaptationVelocity, before);
  // Entering a parameter edit centres the bar again.
  window->HypEdit3->setFocus();
  EXPECT_EQ(window->VelocityAdaptationTrackBar->value(), window->VelocityAdaptationTrackBar->maximum() / 2);
}

TEST_F(DataAnalysisAdaptationTest, EditTextsConvertTolerantly) {
  Open();
  // Widths are whole numbers, so 12.6 is rounded to 13. The text "wide" that follows is no number:
  // the old 13 stays and no message appears.
  Type(window->HypEdit2, "12.6");
  Click(3, 5);
  EXPECT_EQ(Adaptation.AdaptationWidth, 13);
  Type(window->HypEdit2, "wide");
  Click(3, 5);
  EXPECT_EQ(Adaptation.AdaptationWidth, 13);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // A lone minus sign is the start of a negative number, so it must pass without a message and
  // leave the velocity alone. "0.1x" cannot become a number any more and does bring one, while the
  // velocity keeps the last valid 0.1.
  Type(window->HypEdit1, "-");
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.1f);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  Type(window->HypEdit1, "0.1x");
  EXPECT_FALSE(platform::Dialogs::Shown().empty());
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.1f);
}

TEST_F(DataAnalysisAdaptationTest, TheCurveFollowsTheMouseAndClicksSetRemoveAndChangeItems) {
  Open();
  Type(window->HypEdit1, "1");
  // The fixed-array viewer shares the adaptation state; its window numbers
  // (10, 11) left behind are not boxes of this window to restore.
  AdaptationMode.LastAdaptationWindow = 10;
  MoveTo(5, 8);
  EXPECT_GT(MarksOverWork(), 0);
  // Clicks append, so the diffraction at (5, 8) is item 0 and the reflection at (2, 12) is item 1.
  // The checks below rely on that order.
  Click(5, 8);
  QTest::mouseClick(window->ReflectionAdaptation, Qt::LeftButton);
  Click(2, 12);
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(Items()[0].ItemType, kDiffractionItem);
  EXPECT_EQ(Items()[1].ItemType, kReflectionItem);
  EXPECT_NEAR(Items()[0].X, 5, 0.6);
  EXPECT_NEAR(Items()[0].T, 8, 1);
  Choose(window->HypChangeButton);
  Type(window->HypEdit1, "0.8");
  // Neither this click nor the removing one hits its item exactly. The item close to the click is
  // taken: (2.2, 12) finds the reflection at (2, 12), and (5, 9) the diffraction at (5, 8).
  Click(2.2, 12);
  EXPECT_FLOAT_EQ(Items()[1].Velocity, 0.8f);
  Choose(window->HypRemoveButton);
  Click(5, 9);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0].ItemType, kReflectionItem);
  QTest::mouseClick(window->ResetAdaptation, Qt::LeftButton);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(MarksOverWork(), 0);
}

TEST_F(DataAnalysisAdaptationTest, LinesFollowTheRubberLineAndInterceptLinesJoinAtTheShot) {
  Open();
  QTest::mouseClick(window->Line2PointsAdaptation, Qt::LeftButton);
  const QString before = window->HypEdit1->text();
  // Press, move and release are sent one by one instead of through Drag, because the state in the
  // middle of the drag is checked as well.
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(2, 4));
  MoveTo(6, 12);
  // While dragged the line lies over the picture and its velocity shows.
  EXPECT_GT(MarksOverWork(), 0);
  const QString dragged = window->HypEdit1->text();
  EXPECT_NE(dragged, before);
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(6, 12));
  ASSERT_EQ(Items().size(), 1u);
  // For a line item Mode1 holds the distance where it starts and X the distance where it ends,
  // here 2 and 6.
  EXPECT_NEAR(Items()[0].Mode1, 2, 0.6);
  EXPECT_NEAR(Items()[0].X, 6, 0.6);
  EXPECT_EQ(window->HypEdit1->text(), dragged);
  // A click without a drag sets no line.
  Click(8, 8);
  EXPECT_EQ(Items().size(), 1u);

  // The first intercept line starts at the shot at time 0 wherever it was
  // pressed, the next one where the last ended.
  QTest::mouseClick(window->InterceptAdaptation, Qt::LeftButton);
  // Drops the two-point line set above, so that the first intercept line becomes item 0 and has no
  // predecessor to join.
  ResetAdaptationItems();
  Drag(3, 5, 4, 8);
  // Pressed at distance 6, but the line has to start at 4, where the first one ended. Only the end
  // point follows the mouse.
  Drag(6, 2, 8, 12);
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_NEAR(Items()[0].Mode1, 0, 0.6);
  EXPECT_NEAR(Items()[1].Mode1, 4, 0.6);
  EXPECT_NEAR(Items()[1].X, 8, 0.6);
}

TEST_F(DataAnalysisAdaptationTest, InterceptLinesFillTheTableAndSaveTheirVelocityFile) {
  Open();
  QTest::mouseClick(window->InterceptAdaptation, Qt::LeftButton);
  EXPECT_FALSE(window->HypEdit3->isEnabled());
  EXPECT_TRUE(window->EditStringGrid1->isVisible());
  // The first line runs through the origin, so its intercept time in the table is "0". The second
  // starts exactly where the first ends and makes the second table row.
  Drag(0, 0, 4, 8);
  Drag(4, 8, 8, 12);
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(Items()[0].ItemType, kInterceptItem);
  EXPECT_NEAR(Items()[0].Mode1, 0, 0.6);
  QTableWidget* grid = window->EditStringGrid1;
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->columnCount(), 6);
  EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "intercepttime");
  EXPECT_EQ(grid->item(0, 3)->text(), "0");
  EXPECT_GT(Items()[0].T2, 0);

  // The extension given here is not kept: one save writes both REFR.ASC and REFR.VEL.
  AnswerSave(Rohdata("REFR.txt"), 2);
  QTest::mouseClick(window->SaveAdaptation, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(Rohdata("REFR.ASC")));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(Rohdata("REFR.VEL"), lines));
  EXPECT_EQ(lines.size(), 3u + 4u);
  EXPECT_EQ(lines[1], "METER");
}

TEST_F(DataAnalysisAdaptationTest, SavedAdaptationsLoadBackAndACancelledVspSaveWritesNothing) {
  Open();
  Type(window->HypEdit1, "1");
  Click(3, 6);
  Click(7, 10);
  AnswerSave(Rohdata("TWO.hyp"), 1);
  QTest::mouseClick(window->SaveAdaptation, Qt::LeftButton);
  // The exact size pins the file layout. Saving and loading back alone would not notice a layout
  // change made to both sides.
  ASSERT_EQ(std::filesystem::file_size(Rohdata("TWO.hyp")), 28040u);
  // Empties the list first, so the two items found after loading can only come from the file.
  QTest::mouseClick(window->ResetAdaptation, Qt::LeftButton);
  ChooseFiles({Rohdata("TWO.hyp")});
  QTest::mouseClick(window->LoadAdaptation, Qt::LeftButton);
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_GT(MarksOverWork(), 0);

  QTest::mouseClick(window->VSPAdaptation, Qt::LeftButton);
  // Counts the folder's entries before and after, which catches a stray file under any name.
  const auto before = std::distance(std::filesystem::directory_iterator(project.Raw("")),
                                    std::filesystem::directory_iterator());
  AnswerSave("", 1);
  QTest::mouseClick(window->SaveAdaptation, Qt::LeftButton);
  const auto after = std::distance(std::filesystem::directory_iterator(project.Raw("")),
                                   std::filesystem::directory_iterator());
  EXPECT_EQ(before, after);
}

TEST_F(DataAnalysisAdaptationTest, CoreModeWithoutSavedModelsRefusesTheTwoDModel) {
  Open();
  // The core mode waits for cores on the screen.
  EXPECT_FALSE(window->CoreAdaptation->isEnabled());
  const std::string cores = project.dir.file("ASCII/A.cor");
  std::filesystem::create_directories(project.dir.file("ASCII"));
  testsupport::WriteText(cores, "CORE A\n4\n1 0.5 0 0 0.1\n");
  ChooseFiles({cores});
  // Loading a core file is what makes the core mode's button available, so this click must come
  // before the next one.
  QTest::mouseClick(window->SpeedCoreData, Qt::LeftButton);
  QTest::mouseClick(window->CoreAdaptation, Qt::LeftButton);
  EXPECT_EQ(window->HypLabel4->text(), "thickness");
  EXPECT_EQ(window->HypEdit4->text(), "0");
  EXPECT_FALSE(window->HypEdit2->isEnabled());
  EXPECT_TRUE(window->CoreAdaptationChangeAll->isEnabled());
  // The cores are on screen, but their adaptation was never saved, so the button must answer with
  // the message and leave no model file behind.
  QTest::mouseClick(window->SpeedButton7, Qt::LeftButton);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "the core adaptation must be saved first before creating a 2D-file");
  EXPECT_FALSE(std::filesystem::exists(Rohdata("VELOC0001.DAT")));
}

TEST_F(DataAnalysisAdaptationTest, TwoDButtonBuildsTheVelocityModelFromTheItems) {
  Open();
  Click(3, 6);
  Click(7, 10);
  QTest::mouseClick(window->SpeedButton7, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(Rohdata("VELOC0001.DAT")));
  // Once the model is written the button must have sprung back and the window must take input
  // again.
  EXPECT_FALSE(window->SpeedButton7->isChecked());
  EXPECT_TRUE(window->isEnabled());
}

} // namespace
