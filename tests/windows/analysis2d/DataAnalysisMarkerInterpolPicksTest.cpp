// The hand-over of "markerinterpol" with "update picks" to the 2D window of
// the running program: before the run "sec.picks" is down, after it the
// mapped picks are the current ones and the pick-save dialog is open with
// them; its "save" writes a pick file that reads back the same.
#include "WindowTestFixture.h"

#include "analysis2d/PickCommands.h"
#include "interpretation/PickFiles.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "processing/TraceResamplingSteps.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/interpretation/PickSaveForm.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <filesystem>

namespace {

class DataAnalysisMarkerInterpolPicksTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "LINEDATA");
    Windows.DataAnalysis->show();
    window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE1.DAT")});
    Windows.DataAnalysis->rohdata1->trigger();
    QTest::mouseClick(Windows.DataAnalysis->SpeedPick, Qt::LeftButton);
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
};

TEST_F(DataAnalysisMarkerInterpolPicksTest, TheMappedPicksAreShownAsSecondaryAndSaved) {
  TDataAnalysis& window = *Windows.DataAnalysis;
  ASSERT_TRUE(TraceResamplingHooks.PressSecondaryPicks);
  ASSERT_TRUE(TraceResamplingHooks.SavePicks);
  TraceResamplingHooks.PressSecondaryPicks();
  EXPECT_TRUE(window.LoadSecPicks->isChecked());
  EXPECT_TRUE(PickPanelState.LoadSecPicksDown);

  // What the run leaves: the mapped picks as the current set.
  for (int t : {2, 5, 9}) {
    TPickRecord p{};
    p.TraceNo = t;
    p.Distance = t - 1;
    p.Time = 1.5 * t;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  }
  TraceResamplingHooks.SavePicks();
  TPickSave& dialog = *Windows.PickSave;
  ASSERT_TRUE(dialog.isVisible());
  dialog.FileNameEdit->clear();
  QTest::keyClicks(dialog.FileNameEdit, "MAPPED");
  QTest::mouseClick(dialog.SaveButton, Qt::LeftButton);
  TotalLineGraphRecord back;
  std::int32_t count = 0;
  bool error = false;
  ReadBinaryPickFile(count, back, error, project.dir.file("LINEDATA/MAPPED.PCK"), true, false);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  ASSERT_EQ(count, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(PickAt(back, i).TraceNo, PickAt(PickSets.ActualPicks, i).TraceNo);
    EXPECT_DOUBLE_EQ(PickAt(back, i).Time, PickAt(PickSets.ActualPicks, i).Time);
  }
}

} // namespace
