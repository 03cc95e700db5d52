// The pick velocities of the 2D window's pick mode on their real controls:
// "multioffset veloc.det." with its panel, the profiles chosen through the
// open dialog and "start" leaving the table in the project for the strip;
// "interpolate" with two clicks into the two-column strip; the velocity
// typed for new picks and the layer flag.
#include "WindowTestFixture.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/MultiOffsetPicking.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/TwoColumnData.h"
#include "interpretation/MultiOffsetVelocities.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/TwoColumnDataForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::Dialogs;

// The click lands 6 pixels from the left edge at half height, on the indicator. The default click
// point is the centre of the widget, which in a box stretched wider than its label can miss both
// and toggle nothing.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// Arrival time of a reflection at offset x when the zero-offset time is t0. With t0 = 40 and v =
// 0.1, an offset of 2 gives sqrt(1600 + 400) = 44.72 and an offset of 4 gives sqrt(1600 + 1600) =
// 56.57.
double TwoWayTime(double t0, double x, double v) { return std::sqrt(t0 * t0 + (x / v) * (x / v)); }

// Each test starts with a 31-trace line loaded in the window and the pick mode on. The state under
// test lives in globals that outlast a test, so they are reset on both sides of it.
class DataAnalysisMultiOffsetTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    TwoColumnData = {};
    PickVelocityInterpolation = {};
    MultiOffsetPanel = {};
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    // The multi offset panel takes both of its velocity limits from this value, which the first
    // test reads back as "0.1".
    Settings.PlotVelocity = 0.1f;
    Window().show();
    window2dtest::TLine line;
    line.Traces = 31;
    line.Samples = 120;
    line.Parameters = [] { Header.TimeDimension = "ns"; };
    // The file choice is prepared before the menu action is triggered, because the action asks for
    // it while it runs.
    window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE1.DAT", line)});
    Window().rohdata1->trigger();
    QCoreApplication::processEvents();
    // This press enters the pick mode. The button toggles, so a second press leaves the mode
    // again.
    Press(Window().SpeedPick);
  }
  void TearDown() override {
    // The shell environment is released by hand here, so that it is gone before the globals are
    // reset.
    env.reset();
    TwoColumnData = {};
    BoxLayout.TwoColumnDataDocked = false;
    BoxLayout.TwoColumnDataHeight = 0;
    window2dtest::ResetWindowGlobals();
  }
  // Valid only after CreateStartupWindows, since it dereferences the global window pointer.
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  QWidget* VelocityRow() { return Window().findChild<QWidget*>("PickVelocityPanel"); }

  // A profile of the line recorded with another offset: one spike per trace
  // at the arrival of a reflector at t0 = 40 ns under 0.1 m/ns.
  std::string OffsetProfile(const std::string& name, float offset) {
    window2dtest::TLine p;
    p.Traces = 31;
    p.Samples = 120;
    p.TimeIncrement = 0.5f;
    // The trace number is ignored, so the reflector is flat. With 0.5 ns per sample, offset 2 puts
    // the spike at index 89 + 1 = 90 and offset 4 at 113 + 1 = 114. Offsets above about 4.4 would
    // push it past the 120 samples and leave the profile empty.
    p.Sample = [offset](int, int i) {
      return i == static_cast<int>(std::trunc(TwoWayTime(40, offset, 0.1) / 0.5)) + 1 ? 100.0f : 0.0f;
    };
    p.Parameters = [offset] {
      Header.TimeDimension = "ns";
      Header.SRDistance = offset;
    };
    return window2dtest::WriteLine(project.dir.file("PROCDATA"), name, p);
  }
  // Replaces the current picks. Their time of 40 is the t0 of the reflector in OffsetProfile, so a
  // velocity search at a pick should find 0.1.
  void SetPicks(const std::vector<double>& distances, float velocity) {
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
    for (double d : distances) {
      TPickRecord r{};
      r.Distance = d;
      // Traces count from 1 and lie one distance unit apart, so distance 30 is trace 31, the last
      // of the line.
      r.TraceNo = static_cast<std::int32_t>(d) + 1;
      r.Time = 40;
      r.Amplitude = 1;
      r.Velocity = velocity;
      AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, r);
    }
  }
  // The strip shown with a manual range of 1000..2000 and 108 pixels (100
  // between its margins), answered on the settings window's controls.
  void ShowStripWithManualRange(const std::string& table) {
    // Both dialog answers are queued before the action is triggered: first the choice of the
    // table, then the settings of the strip.
    Dialogs::QueueModal("Add2ColumOpenDialog", [this, table] {
      Window().Add2ColumOpenDialogFileName = table;
      return int(platform::mrOk);
    });
    Dialogs::QueueModal("Additional2ColumDataForm", [this] {
      TAdditional2ColumDataForm& f = *Window().Additional2ColumDataForm;
      QTest::mouseClick(f.findChild<QCheckBox*>("Add2ColumManualScaling"), Qt::LeftButton);
      QLineEdit* lo = f.findChild<QLineEdit*>("Add2ColumMinValueEdit");
      QLineEdit* hi = f.findChild<QLineEdit*>("Add2ColumMaxValueEdit");
      // Typed keys are inserted into the text already there, so the field is emptied first.
      lo->clear();
      QTest::keyClicks(lo, "1000");
      hi->clear();
      QTest::keyClicks(hi, "2000");
      f.findChild<QSpinBox*>("Add2ColumVerticalSizeSpinEdit")->setValue(108);
      QTest::mouseClick(f.findChild<QPushButton*>("Add2ColumDataShowe"), Qt::LeftButton);
      return int(platform::mrOk);
    });
    Window().add2columdata1->trigger();
    QCoreApplication::processEvents();
  }
  // The strip pixel of a distance on box 1's axis, rounded down or up.
  int StripX(double distance, bool up) {
    // Pixels per unit of distance, taken over the image width without its two axis margins.
    const auto& d = DisplayWindows;
    const double s = (DataAnalysisBox(1).Image->Width() - d.AxisMarginLeft - d.AxisMarginRight) /
                     (d.WindowDistanceEnd[1] - d.WindowDistanceStart[1]);
    const double x = d.AxisMarginLeft + (distance - d.WindowDistanceStart[1]) * s;
    // Rounding down for a left point and up for a right one makes the clicked range enclose picks
    // lying exactly on its ends.
    return static_cast<int>(up ? std::ceil(x) : std::floor(x));
  }
  // The inverse of the scale in StripX: the distance one pixel covers, from which the tolerance of
  // the interpolation test is built.
  double PixelDistance() {
    const auto& d = DisplayWindows;
    return (d.WindowDistanceEnd[1] - d.WindowDistanceStart[1]) /
           (DataAnalysisBox(1).Image->Width() - d.AxisMarginLeft - d.AxisMarginRight);
  }
  void ClickStrip(int x, int y) {
    QTest::mouseClick(Window().Add2ColumData, Qt::LeftButton, {}, QPoint(x, y));
  }
  // Reads pairs until the first one that does not parse. A missing file gives an empty table, so
  // callers check the row count before indexing.
  std::vector<std::pair<double, double>> Table(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::pair<double, double>> rows;
    double d, v;
    while (in >> d >> v)
      rows.emplace_back(d, v);
    return rows;
  }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
};

TEST_F(DataAnalysisMultiOffsetTest, PanelOpensAtThePlotVelocityAndFollowsTheCheckBox) {
  // The pick velocities have a row of their own under the pick panel.
  EXPECT_FALSE(VelocityRow()->isHidden());
  // The hidden multi offset panel does not count towards the height yet.
  EXPECT_EQ(BoxLayout.ModePanelsHeight, Window().PickPanel->height() + VelocityRow()->height());
  EXPECT_TRUE(Window().PickPanel7->isHidden());
  Tick(Window().PickMultiOffset);
  EXPECT_FALSE(Window().PickPanel7->isHidden());
  EXPECT_EQ(Window().PickMultiOffsetMinVelocity->text(), "0.1");
  EXPECT_EQ(Window().PickMultiOffsetMaxVelocity->text(), "0.1");
  EXPECT_FALSE(Window().SemblanceHeterCorrFactor->isEnabled());
  Tick(Window().SemblanceHeterCorr);
  EXPECT_TRUE(Window().SemblanceHeterCorrFactor->isEnabled());
  EXPECT_EQ(Window().SemblanceHeterCorrFactor->value(), 2);
  Tick(Window().PickMultiOffset);
  EXPECT_TRUE(Window().PickPanel7->isHidden());
  // Leaving the pick mode takes the row with it.
  Tick(Window().PickMultiOffset);
  Press(Window().SpeedPick);
  EXPECT_TRUE(VelocityRow()->isHidden());
  // The multi offset panel was open again when the mode was left, so the zero covers it as well as
  // the velocity row.
  EXPECT_EQ(BoxLayout.ModePanelsHeight, 0);
}

TEST_F(DataAnalysisMultiOffsetTest, StartGivesEveryPickItsVelocityAndShowsTheTableInTheStrip) {
  const std::vector<std::string> files = {OffsetProfile("off2.05t", 2), OffsetProfile("off4.05t", 4)};
  // The picks start with velocity 0, so any value near 0.1 afterwards must come from the start
  // button.
  SetPicks({0, 5, 10, 15, 20, 25, 30}, 0);
  Tick(Window().PickMultiOffset);
  Dialogs::QueueModal("OpenFileDialog1", [files] {
    EXPECT_EQ(DataAnalysisState.OpenFileDialog1.Filter, "multi offset data files (*.??T)|*.??T");
    EXPECT_TRUE(DataAnalysisState.OpenFileDialog1.AllowMultiSelect);
    DataAnalysisState.OpenFileDialog1.Files = files;
    return int(platform::mrOk);
  });
  Press(Window().PickMultiOffsetFiles);
  ASSERT_EQ(Window().MultiOffsetFilesListBox->count(), 2);
  EXPECT_EQ(Window().MultiOffsetFilesListBox->item(0)->text(), "OFF2.05T");
  Window().PickMultiOffsetMinVelocity->clear();
  // The limits must enclose the expected 0.1; the preset range from 0.1 to 0.1 would leave nothing
  // to search.
  QTest::keyClicks(Window().PickMultiOffsetMinVelocity, "0.05");
  Window().PickMultiOffsetMaxVelocity->clear();
  QTest::keyClicks(Window().PickMultiOffsetMaxVelocity, "0.2");
  bool settingsShown = false;
  // The start button opens the strip's settings itself. The answer runs inside that press, so
  // capturing the local flag by reference is sound.
  Dialogs::QueueModal("Additional2ColumDataForm", [&] {
    settingsShown = true;
    return int(platform::mrOk);
  });
  Press(Window().PickMultiOffsetStart);

  EXPECT_TRUE(settingsShown);
  const std::string table = project.dir.file("MULTIOFFSETVEL.DAT");
  EXPECT_EQ(TwoColumnData.TwoColumnDataFileName, table);
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("DUMMY.DAT")));
  EXPECT_TRUE(Window().add2columdata1->isChecked());
  EXPECT_TRUE(Window().LoadSecPicks->isChecked());
  ASSERT_EQ(PickSets.ActualPickCount, 7);
  const auto rows = Table(table);
  ASSERT_EQ(rows.size(), 7u);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_NEAR(PickAt(PickSets.ActualPicks, i).Velocity, 0.1, 0.01) << i;
    // Picks count from 1 and table rows from 0. The table is read as double and narrowed to float
    // to compare with the stored velocity.
    EXPECT_FLOAT_EQ(static_cast<float>(rows[static_cast<std::size_t>(i - 1)].second),
                    PickAt(PickSets.ActualPicks, i).Velocity);
  }
}

TEST_F(DataAnalysisMultiOffsetTest, MissingProfileIsNamedAndTheOthersStillCount) {
  OffsetProfile("off2.05t", 2);
  SetPicks({5, 10}, 0);
  Tick(Window().PickMultiOffset);
  window2dtest::ChooseFiles({project.dir.file("PROCDATA/off2.05t"), project.dir.file("PROCDATA/GONE.05T")});
  Press(Window().PickMultiOffsetFiles);
  Window().PickMultiOffsetMinVelocity->setText("0.05");
  Window().PickMultiOffsetMaxVelocity->setText("0.2");
  Press(Window().PickMultiOffsetStart);
  // All messages shown are searched, so the test does not depend on their number or order.
  bool named = false;
  for (const auto& m : Dialogs::Shown())
    named = named || m.Text == "error during opening file " + project.dir.file("PROCDATA/GONE.05T");
  EXPECT_TRUE(named);
  // One profile is enough: offset 2 arrives at 44.72, and 2 / sqrt(44.72² - 40²) = 2 / 20 = 0.1.
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 1).Velocity, 0.1, 0.01);

  // A limit that is no number stops before anything is changed.
  PickAt(PickSets.ActualPicks, 1).Velocity = 7;
  Window().PickMultiOffsetTShift->setText("x1");
  Press(Window().PickMultiOffsetStart);
  // The marker 7 lies outside the limits of 0.05 to 0.2, so a search that ran anyway would have
  // replaced it.
  EXPECT_FLOAT_EQ(PickAt(PickSets.ActualPicks, 1).Velocity, 7);
}

TEST_F(DataAnalysisMultiOffsetTest, TwoClicksIntoTheStripInterpolateThePickVelocities) {
  SetPicks({5, 10, 15, 20, 25}, 1200);
  const std::string table = project.dir.file("MULTIOFFSETVEL.DAT");
  // The table has to exist before the strip is shown, because the strip is opened on this file.
  ASSERT_TRUE(WritePickVelocityTable(table, PickSets.ActualPicks, PickSets.ActualPickCount));
  Tick(Window().PickMultiOffset);
  // Without the strip the button does not stay down.
  Press(Window().InterpolatePickVelocities);
  EXPECT_FALSE(Window().InterpolatePickVelocities->isChecked());

  ShowStripWithManualRange(table);
  ASSERT_TRUE(Window().Add2ColumData->isVisible());
  // The click heights 104 and 4 are only right for this strip height.
  ASSERT_EQ(Window().Add2ColumData->height(), 108);
  Press(Window().InterpolatePickVelocities);
  ASSERT_TRUE(Window().InterpolatePickVelocities->isChecked());
  // Value 1000 at the strip's lower margin (y = 104), 2000 at its upper one
  // (y = 4): the larger values are higher.
  ClickStrip(StripX(10, false), 104);
  // The first click only sets the start point, so the button stays down until the second one.
  EXPECT_TRUE(Window().InterpolatePickVelocities->isChecked());
  ClickStrip(StripX(20, true), 4);
  EXPECT_FALSE(Window().InterpolatePickVelocities->isChecked());

  // One pixel of distance is 100 / 10 of velocity per unit of distance.
  const double tolerance = 2 * PixelDistance() * 100;
  // The picks at 5 and 25 lie outside the clicked range and keep 1200. Those at 10 and 20 take the
  // clicked values, and the one at 15, halfway, gets (1000 + 2000) / 2 = 1500.
  const double expected[] = {1200, 1000, 1500, 2000, 1200};
  const auto rows = Table(table);
  ASSERT_EQ(rows.size(), 5u);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(PickAt(PickSets.ActualPicks, i).Velocity, expected[i - 1], tolerance) << i;
    // The new velocities must reach the table file too, not only the picks in memory.
    EXPECT_NEAR(rows[static_cast<std::size_t>(i - 1)].second, expected[i - 1], tolerance) << i;
  }
  EXPECT_FLOAT_EQ(PickAt(PickSets.ActualPicks, 1).Velocity, 1200);

  // A second point left of the first changes nothing and ends the gesture.
  Press(Window().InterpolatePickVelocities);
  ClickStrip(StripX(20, true), 104);
  ClickStrip(StripX(10, false), 4);
  EXPECT_FALSE(Window().InterpolatePickVelocities->isChecked());
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 3).Velocity, 1500, tolerance);
  // Clicks without the button pressed do nothing.
  ClickStrip(StripX(10, false), 104);
  // Height 50 stands for 1000 + 54 / 100 * 1000 = 1540, so an interpolation here would move the
  // pick at 15 to about 1270.
  ClickStrip(StripX(20, true), 50);
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 3).Velocity, 1500, tolerance);
}

TEST_F(DataAnalysisMultiOffsetTest, VelocityForNewPicksAndTheLayerFlag) {
  QLineEdit* edit = Window().PickVelEdit;
  edit->clear();
  QTest::keyClicks(edit, "0.125");
  // The value follows the text as it is typed, with no Enter key or change of focus. 0.125 is
  // exact in binary.
  EXPECT_FLOAT_EQ(PickMode.PickVelocity, 0.125f);
  edit->clear();
  QTest::keyClicks(edit, "-"); // still typing: kept
  EXPECT_FLOAT_EQ(PickMode.PickVelocity, 0.125f);
  Tick(Window().PickVelocityLayer);
  // The flag is stored in the header of the pick set, not in the single picks, and unticking the
  // box sets it back to 0.
  EXPECT_EQ(PickSets.ActualPicks.LineGraphHeader.VelocityCode, 1);
  Tick(Window().PickVelocityLayer);
  EXPECT_EQ(PickSets.ActualPicks.LineGraphHeader.VelocityCode, 0);
}

} // namespace
