// The core display of the 2D window and the core adaptation: files chosen
// by the "core" button and the View menu item, cores drawn over box 1, a
// press on a bar selecting a layer whose velocity the panel then edits.
#include "WindowTestFixture.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/InteractionModes.h"
#include "interpretation/CoreTable.h"
#include "model/HeaderGlobals.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace {

using window2dtest::ChooseFiles;

class DataAnalysisCoresTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    Settings.PlotDelay = 1;
    window = std::make_unique<TDataAnalysis>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window2dtest::TLine line;
    line.Parameters = [] { Header.TimeDimension = "ns"; };
    ChooseFiles({Raw("LINE1.DAT", line)});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    const std::string ascii = project.dir.file("ASCII");
    std::filesystem::create_directories(ascii);
    first = ascii + "/A.cor";
    second = ascii + "/B.cor";
    testsupport::WriteText(first, "CORE A\n4\n1 0.5 0 0 0.1\n2 0.25 0 0 0.1\n");
    testsupport::WriteText(second, "CORE B\n8\n3 0.5 0 0 0.1\n");
  }
  void TearDown() override {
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
  QPoint PixelOf(double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, time);
    return {x, y};
  }
  static int MarksOverWork() { return window2dtest::MarksOverWork(); }
  static const TCoreRecord& Core(int k) { return CoreTables.CoreTable[static_cast<std::size_t>(k - 1)]; }
  std::unique_ptr<TDataAnalysis> window;
  std::string first, second;
};

TEST_F(DataAnalysisCoresTest, TwoChosenFilesAreMergedAndBothDrawn) {
  EXPECT_FALSE(window->CoreAdaptation->isEnabledTo(window->HyperbelPanel));
  ChooseFiles({first, second});
  QTest::mouseClick(window->SpeedCoreData, Qt::LeftButton);
  EXPECT_TRUE(window->Coredata1->isChecked());
  EXPECT_EQ(Core(1).CoreName, "CORE A");
  EXPECT_EQ(Core(2).CoreName, "CORE B");
  EXPECT_NE(std::filesystem::path(CoreTables.CoreFileName).filename(), "dummy.cor");
  EXPECT_TRUE(std::filesystem::exists(CoreTables.CoreFileName));
  EXPECT_GT(MarksOverWork(), 0);
  EXPECT_TRUE(window->CoreAdaptation->isEnabledTo(window->HyperbelPanel));
  // Off keeps the file name; on asks again, and a cancel leaves it off.
  const std::string merged = CoreTables.CoreFileName;
  window->Coredata1->trigger();
  EXPECT_FALSE(window->SpeedCoreData->isChecked());
  EXPECT_EQ(CoreTables.CoreFileName, merged);
  EXPECT_FALSE(window->CoreAdaptation->isEnabledTo(window->HyperbelPanel));
  ChooseFiles({});
  window->Coredata1->trigger();
  EXPECT_FALSE(window->Coredata1->isChecked());
  EXPECT_FALSE(PlotWindowState.CoreData);
  // "auto" is the setting of the automatic load.
  QTest::mouseClick(window->CoreDataAuto, Qt::LeftButton, {}, QPoint(6, window->CoreDataAuto->height() / 2));
  EXPECT_TRUE(Settings.Dialog.CoreAutoLoad);
}

TEST_F(DataAnalysisCoresTest, AReplotDrawsTheCoresAgainFromTheirFile) {
  ChooseFiles({first});
  QTest::mouseClick(window->SpeedCoreData, Qt::LeftButton);
  ASSERT_GT(MarksOverWork(), 0);
  // The file changed on disk: the replot reads it again and draws it.
  testsupport::WriteText(first, "CORE A\n4\n1 0.5 0 0 0.3\n");
  QTest::mouseClick(window->SpeedButton6, Qt::LeftButton);
  EXPECT_GT(MarksOverWork(), 0);
  EXPECT_EQ(Core(1).CoreLayerCount, 1);
  EXPECT_FLOAT_EQ(Core(1).LayerVelocity[0], 0.3f);
  // While the velocity adaptation edits the table, a replot keeps its edits.
  QTest::mouseClick(window->SpeedVelAdaptation, Qt::LeftButton);
  CoreTables.CoreTable[0].LayerVelocity[0] = 0.2f;
  QTest::mouseClick(window->SpeedButton6, Qt::LeftButton);
  EXPECT_FLOAT_EQ(Core(1).LayerVelocity[0], 0.2f);
  // Switched off, a replot leaves the profile bare.
  QTest::mouseClick(window->SpeedVelAdaptation, Qt::LeftButton);
  window->Coredata1->trigger();
  QTest::mouseClick(window->SpeedButton6, Qt::LeftButton);
  EXPECT_EQ(MarksOverWork(), 0);
}

TEST_F(DataAnalysisCoresTest, WithAutoLoadAnOpenedLineShowsItsOwnCoreFile) {
  QTest::mouseClick(window->CoreDataAuto, Qt::LeftButton, {}, QPoint(6, window->CoreDataAuto->height() / 2));
  ASSERT_TRUE(Settings.Dialog.CoreAutoLoad);
  const std::string own = project.dir.file("ASCII") + "/LINE2.COR";
  testsupport::WriteText(own, "CORE L2\n4\n1 0.5 0 0 0.1\n");
  window2dtest::TLine line;
  line.Parameters = [] { Header.TimeDimension = "ns"; };
  ChooseFiles({Raw("LINE2.DAT", line)});
  window->rohdata1->trigger();
  EXPECT_TRUE(window->Coredata1->isChecked());
  EXPECT_TRUE(window->SpeedCoreData->isChecked());
  EXPECT_EQ(CoreTables.CoreFileName, own);
  EXPECT_EQ(Core(1).CoreName, "CORE L2");
  EXPECT_GT(MarksOverWork(), 0);
  // A line without a core file of its own switches the display off.
  ChooseFiles({Raw("LINE3.DAT", line)});
  window->rohdata1->trigger();
  EXPECT_FALSE(window->Coredata1->isChecked());
  EXPECT_EQ(MarksOverWork(), 0);
}

TEST_F(DataAnalysisCoresTest, APressOnABarLetsThePanelEditThatLayer) {
  ChooseFiles({first});
  QTest::mouseClick(window->SpeedCoreData, Qt::LeftButton);
  ASSERT_EQ(CoreTables.CoreFileName, first);
  QTest::mouseClick(window->SpeedVelAdaptation, Qt::LeftButton);
  QTest::mouseClick(window->CoreAdaptation, Qt::LeftButton);
  auto& items = VelocityFunctions.AdaptationItems;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].ItemType, 4);
  EXPECT_NEAR(items[0].T, 10, 1e-3);
  // The first layer reaches down to 10 ns (0.5 m at 0.1 m/ns).
  QTest::mouseClick(window->Images[1], Qt::LeftButton, Qt::NoModifier, PixelOf(4, 5));
  EXPECT_EQ(AdaptationMode.HitCoreIndex, 1);
  EXPECT_EQ(AdaptationMode.HitCoreLayer, 1);
  EXPECT_EQ(window->HypEdit1->text(), "0.1");
  EXPECT_EQ(window->HypEdit4->text(), "0.5");
  window->HypEdit1->setFocus();
  window->HypEdit1->selectAll();
  QTest::keyClicks(window->HypEdit1, "0.2");
  EXPECT_FLOAT_EQ(Core(1).LayerVelocity[0], 0.2f);
  EXPECT_FLOAT_EQ(Core(1).LayerVelocity[1], 0.1f);
  EXPECT_NEAR(items[0].T, 5, 1e-3);
  // "change all" gives every layer the typed velocity.
  QTest::mouseClick(window->CoreAdaptationChangeAll, Qt::LeftButton, {},
                    QPoint(6, window->CoreAdaptationChangeAll->height() / 2));
  window->HypEdit1->selectAll();
  QTest::keyClicks(window->HypEdit1, "0.25");
  EXPECT_FLOAT_EQ(Core(1).LayerVelocity[1], 0.25f);
}

} // namespace
