// The 2D window's 3-component analysis through its controls: "3-comp" and
// the Analysis item, sorting and views with their boxes, planes and
// colouring, the save button, and the hodogram window following real mouse
// moves over the boxes.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/ThreeComponentPanel.h"
#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/HodogramForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using platform::Dialogs;

// Stations of x, y, z: x and y move together, z on its own.
window2dtest::TLine ThreeComponentLine(int traces, bool numbered) {
  window2dtest::TLine line;
  line.FormatCode = 3;
  line.Traces = traces;
  line.Samples = 40;
  line.PlotMode = "Wigglemode";
  line.Trace = [numbered](int t, TTraceHeaderRecord& h) {
    h.FieldRecordNumber = numbered ? (t - 1) % 3 + 1 : 0;
  };
  line.Sample = [](int t, int i) {
    const float wave = 50 * std::sin(0.5f * static_cast<float>(i));
    return (t - 1) % 3 == 2 ? 30 * std::cos(1.1f * static_cast<float>(i)) : wave;
  };
  return line;
}

class DataAnalysisThreeComponentTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    PlotWindowState = TPlotWindowState{};
    ThreeComponentPanel = TThreeComponentPanelState{};
    Settings.PlotDelay = 1;
  }
  void TearDown() override {
    window.reset();
    PlotWindowState = TPlotWindowState{};
    ThreeComponentPanel = TThreeComponentPanelState{};
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() {
    if (!window) {
      window = std::make_unique<TDataAnalysis>();
      window->show();
      // A desktop's size: the pick panel's rows and three boxes fit.
      window->resize(1600, 1000);
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    return *window;
  }
  void Open(int traces = 12, bool numbered = true) {
    Window();
    file = Raw("LINE3C.DAT", ThreeComponentLine(traces, numbered));
    window2dtest::ChooseFiles({file});
    Window().rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], file);
  }
  // The pick panel is disabled as a whole outside the pick mode; its
  // controls' own state is what the analysis changes.
  QWidget* PickPanel() { return Window().PickPanel; }
  template <class T> T* Find(const char* name) { return Window().findChild<T*>(name); }
  void Choose(const char* combo, int index) {
    auto* box = Find<QComboBox>(combo);
    ASSERT_NE(box, nullptr) << combo;
    ASSERT_TRUE(box->isEnabled()) << combo;
    box->setCurrentIndex(index);
    emit box->activated(index);
    QCoreApplication::processEvents();
  }
  void Click(const char* name) {
    auto* b = Find<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  std::unique_ptr<TDataAnalysis> window;
  std::string file;
};

} // namespace

TEST_F(DataAnalysisThreeComponentTest, ButtonAndMenuSwitchTheAnalysis) {
  Open();
  Click("Speed3Comp");
  EXPECT_TRUE(PlotWindowState.ThreeComponentMode);
  EXPECT_TRUE(Find<QWidget>("ThreeCompPanel")->isVisible());
  EXPECT_EQ(Header.PlotMode, "Wigglemode");
  EXPECT_TRUE(Find<QRadioButton>("ManualPick")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("ContinuousPick")->isEnabledTo(PickPanel()));
  EXPECT_FALSE(Find<QToolButton>("LoadSecPicks")->isEnabledTo(PickPanel()));
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 2);
  EXPECT_TRUE(Settings.DataAnalysis.ShowAmplitudes);
  EXPECT_FALSE(PlotSettings.EnergyDecay);
  EXPECT_EQ(ThreeComponentPanel.HelpContext, 17700);
  EXPECT_FALSE(Find<QComboBox>("ThreeCompView")->isEnabled());
  Click("Speed3Comp");
  EXPECT_FALSE(PlotWindowState.ThreeComponentMode);
  EXPECT_FALSE(Find<QWidget>("ThreeCompPanel")->isVisible());
  EXPECT_TRUE(Find<QRadioButton>("ContinuousPick")->isEnabledTo(PickPanel()));
  EXPECT_TRUE(Find<QToolButton>("LoadSecPicks")->isEnabledTo(PickPanel()));
  EXPECT_EQ(ThreeComponentPanel.HelpContext, 10000);
  // The menu item flips the button the same way.
  Find<QAction>("N3componentanalysis1")->trigger();
  EXPECT_TRUE(PlotWindowState.ThreeComponentMode);
  EXPECT_TRUE(Find<QToolButton>("Speed3Comp")->isChecked());
  Find<QAction>("N3componentanalysis1")->trigger();
  EXPECT_FALSE(PlotWindowState.ThreeComponentMode);
}

TEST_F(DataAnalysisThreeComponentTest, OpeningAnotherLineEndsTheAnalysis) {
  Open();
  Click("Speed3Comp");
  ASSERT_TRUE(Find<QWidget>("ThreeCompPanel")->isVisible());
  window2dtest::ChooseFiles({Raw("OTHER.DAT")});
  Window().rohdata1->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(PlotWindowState.ThreeComponentMode);
  EXPECT_FALSE(Find<QToolButton>("Speed3Comp")->isChecked());
  EXPECT_FALSE(Find<QWidget>("ThreeCompPanel")->isVisible());
  EXPECT_TRUE(Find<QRadioButton>("ContinuousPick")->isEnabledTo(PickPanel()));
}

TEST_F(DataAnalysisThreeComponentTest, UnnumberedComponentsAreNumberedWhenSwitchedOn) {
  Open(6, false);
  Dialogs::Reset();
  Click("Speed3Comp");
  EXPECT_EQ(Dialogs::LastText(),
            "3component traceheader values (ensembleno and component) have been automatically set");
  const auto traces = testsupport::ReadSyntheticProfile(file, true);
  for (std::size_t t = 0; t < traces.size(); ++t)
    EXPECT_EQ(traces[t].Header.FieldRecordNumber, static_cast<std::int32_t>(t % 3 + 1));
}

TEST_F(DataAnalysisThreeComponentTest, SortingAndViewsChooseTheBoxes) {
  Open();
  Click("Speed3Comp");
  Choose("ThreeCompSortBox", 1); // components: a box per component
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 3);
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  EXPECT_EQ(Header.DataFileNames[2], file);
  EXPECT_EQ(Header.DataFileNames[3], file);
  EXPECT_TRUE(Find<QComboBox>("ThreeCompView")->isEnabled());
  EXPECT_TRUE(Window().Images[3]->isVisible());
  EXPECT_TRUE(Window().ImageInfos[3]->isVisible());
  EXPECT_NE(Window().ImageInfos[2]->text().toStdString().find("y-component"), std::string::npos);
  Choose("ThreeCompView", 2); // "xz": two boxes one above the other
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 2);
  EXPECT_TRUE(DisplayWindows.HorizontalSplit);
  EXPECT_FALSE(Window().ImageInfos[3]->isVisible());
  Choose("ThreeCompView", 6); // "z" alone
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 1);
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  Choose("ThreeCompView", 0);
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 3);
  EXPECT_FALSE(DisplayWindows.HorizontalSplit);
  Choose("ThreeCompSortBox", 0); // ensembles: one box of all traces
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 1);
  EXPECT_FALSE(Find<QComboBox>("ThreeCompView")->isEnabled());
  EXPECT_FALSE(Window().ImageInfos[3]->isVisible());
}

TEST_F(DataAnalysisThreeComponentTest, PlanesColouringAndTheRestoredFillMode) {
  Open();
  Click("Speed3Comp");
  Header.WiggleFillMode = 7;
  auto* colored = Find<QCheckBox>("ThreeCompColorAssignment");
  QTest::mouseClick(colored, Qt::LeftButton);
  EXPECT_TRUE(PlotWindowState.ThreeComponentColored);
  EXPECT_TRUE(Find<QCheckBox>("ThreeCompColorTransfer")->isEnabled());
  EXPECT_EQ(Header.WiggleFillMode, 0);
  EXPECT_FLOAT_EQ(Header.PlotScale, 22.75f);
  EXPECT_EQ(Header.AmplitudeZeroLevel, 0);
  EXPECT_EQ(Header.ValueDimension, "angle \xB0");
  Click("ThreeCompGPR"); // dipole/frame: the angles about 180
  EXPECT_FLOAT_EQ(Header.PlotScale, 11.375f);
  EXPECT_EQ(Header.AmplitudeZeroLevel, 180);
  QTest::mouseClick(colored, Qt::LeftButton);
  EXPECT_FALSE(PlotWindowState.ThreeComponentColored);
  EXPECT_EQ(Header.WiggleFillMode, 7);
  EXPECT_EQ(Header.ValueDimension, "amplitude");
  Choose("ThreeCompPlanes", 3); // "xyz": neither colouring nor save
  EXPECT_FALSE(colored->isEnabled());
  EXPECT_FALSE(Find<QToolButton>("ThreeCompSave")->isEnabled());
  EXPECT_FALSE(PlotWindowState.ThreeComponentColoredEnabled);
  Choose("ThreeCompPlanes", 2);
  EXPECT_TRUE(colored->isEnabled());
  EXPECT_TRUE(Find<QToolButton>("ThreeCompSave")->isEnabled());
  EXPECT_EQ(PlotWindowState.ThreeCompPlanes, 2);
  Choose("ThreeCompAnalysisStart", 1);
  EXPECT_EQ(PlotWindowState.ThreeCompAnalysisStart, 1);
  Click("ThreeCompYCoord");
  EXPECT_TRUE(PlotWindowState.ThreeCompYCoord);
  Click("ThreeCompColorTransfer");
  EXPECT_TRUE(PlotWindowState.ThreeCompColorTransfer);
}

TEST_F(DataAnalysisThreeComponentTest, SaveWritesAngleAndLinearityAndReleasesTheButton) {
  Open(12);
  Click("Speed3Comp");
  auto* length = Find<QLineEdit>("ThreeCompAnalysisLength");
  length->setText("4");
  Click("ThreeCompSave");
  EXPECT_FALSE(Find<QToolButton>("ThreeCompSave")->isChecked());
  EXPECT_FLOAT_EQ(PlotWindowState.ThreeCompAnalysisWindow, 4);
  const std::string folder = project.dir.file("ROHDATA/");
  EXPECT_EQ(testsupport::ReadSyntheticProfile(folder + "LINE3C_ang.dat", true).size(), 4u);
  EXPECT_EQ(Header.TraceCount, 4);
  EXPECT_EQ(testsupport::ReadSyntheticProfile(folder + "LINE3C_lin.dat", true).size(), 4u);
  // A text that is no number is reported and saves nothing.
  std::filesystem::remove(folder + "LINE3C_ang.dat");
  length->setText("abc");
  Dialogs::Reset();
  Click("ThreeCompSave");
  EXPECT_FALSE(Dialogs::Shown().empty());
  EXPECT_FALSE(std::filesystem::exists(folder + "LINE3C_ang.dat"));
}

TEST_F(DataAnalysisThreeComponentTest, TheHodogramFollowsTheMouse) {
  Open(12);
  Click("Speed3Comp");
  Find<QLineEdit>("ThreeCompAnalysisLength")->setText("8");
  Click("ThreeCompHodogram");
  auto* form = Window().findChild<THodogramForm*>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  QWidget* box = Window().Images[1];
  const QImage blank = form->Image1->Picture.copy();
  QTest::mouseMove(box, QPoint(box->width() / 3, box->height() / 2));
  QTest::mouseMove(box, QPoint(box->width() / 3 + 1, box->height() / 2 + 2));
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->Last.Drawn);
  EXPECT_EQ(form->Last.HorizontalLabel, "y (East)");
  EXPECT_EQ(form->Last.Horizontal.size(), 8u);
  // x and y move together: a straight line at 45 degrees.
  EXPECT_NEAR(form->Last.Linearity, 1, 1e-4);
  EXPECT_NEAR(std::fmod(form->Last.Angle, 180.0f), 45, 1e-3);
  EXPECT_NE(form->Image1->Picture, blank);
  EXPECT_EQ(Header.DataFileNames[1], file);
  EXPECT_EQ(Header.TraceCount, 12); // the primary header again
  // The window closes with the button and with its own "&close".
  Click("ThreeCompHodogram");
  EXPECT_FALSE(form->isVisible());
  Click("ThreeCompHodogram");
  EXPECT_TRUE(form->isVisible());
  form->exit1->trigger();
  EXPECT_FALSE(form->isVisible());
  // Plane "xyz" shows the cube view instead of the hodogram window.
  Choose("ThreeCompPlanes", 3);
  Click("ThreeCompHodogram");
  EXPECT_FALSE(form->isVisible());
}

// With a box per component, a pick pressed in the y or z box is drawn there
// and joins the primary line's pick set; the other boxes stay as they were.
TEST_F(DataAnalysisThreeComponentTest, APickPressedInAComponentBoxIsDrawnThere) {
  Open();
  Click("Speed3Comp");
  Choose("ThreeCompSortBox", 1);
  ASSERT_EQ(DisplayWindows.DisplayedLineCount, 3);
  QTest::mouseClick(Window().SpeedPick, Qt::LeftButton);
  ASSERT_TRUE(PickPanelState.SpeedPickDown);
  const auto press = [this](int box, double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, box, distance, time);
    QTest::mouseClick(Window().Images[static_cast<std::size_t>(box)], Qt::LeftButton, Qt::NoModifier,
                      QPoint(x, y));
    QCoreApplication::processEvents();
  };
  for (int box : {1, 2, 3})
    ASSERT_EQ(window2dtest::MarksOverWork(box), 0) << box;
  press(2, 4, 10);
  EXPECT_EQ(PickSets.ActualPickCount, 1);
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 1).Time, 10, 1.0);
  EXPECT_GT(window2dtest::MarksOverWork(2), 0);
  EXPECT_EQ(window2dtest::MarksOverWork(1), 0);
  EXPECT_EQ(window2dtest::MarksOverWork(3), 0);
  press(3, 7, 20);
  EXPECT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 2).Time, 20, 1.0);
  EXPECT_GT(window2dtest::MarksOverWork(3), 0);
  EXPECT_EQ(window2dtest::MarksOverWork(1), 0);
}

namespace {

// Whether pick i is drawn in box n around its distance and time (its
// symbol may cross a wiggle of the same colour at its centre).
bool PickShownIn(int box, std::int32_t i) {
  const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
  int x = 0, y = 0;
  DataToPixel(x, y, box, p.Distance, p.Time);
  const QImage& shown = DataAnalysisBox(box).Image->Picture().Picture();
  const QImage& clean = DataAnalysisBox(box).Work->Picture().Picture();
  for (int v = std::max(0, y - 3); v <= std::min(shown.height() - 1, y + 3); ++v)
    for (int u = std::max(0, x - 3); u <= std::min(shown.width() - 1, x + 3); ++u)
      if (shown.pixel(u, v) != clean.pixel(u, v)) return true;
  return false;
}

} // namespace

// Every replot gives each component box the picks of its own traces back;
// a press between two wiggles picks the nearest trace of the pressed box's
// component.
TEST_F(DataAnalysisThreeComponentTest, EachComponentKeepsItsPicksOverAReplot) {
  Open();
  Click("Speed3Comp");
  Choose("ThreeCompSortBox", 1);
  QTest::mouseClick(Window().SpeedPick, Qt::LeftButton);
  const auto press = [this](int box, double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, box, distance, time);
    QTest::mouseClick(Window().Images[static_cast<std::size_t>(box)], Qt::LeftButton, Qt::NoModifier,
                      QPoint(x, y));
    QCoreApplication::processEvents();
  };
  press(2, 4, 10); // on trace 5, a y trace
  press(3, 7, 20); // on trace 8, a y trace: the z box takes trace 9
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).TraceNo, 5);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 2).TraceNo, 9);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 2).Distance, 8);

  for (const char* replot : {"SpeedButton10", "SpeedButton6"}) {
    Click(replot);
    EXPECT_TRUE(PickShownIn(2, 1)) << replot;
    EXPECT_TRUE(PickShownIn(3, 2)) << replot;
    EXPECT_FALSE(PickShownIn(2, 2)) << replot;
    EXPECT_FALSE(PickShownIn(3, 1)) << replot;
    EXPECT_EQ(window2dtest::MarksOverWork(1), 0) << replot; // no x picks
  }

  // "xz": the second box shows z, with the z pick.
  Choose("ThreeCompView", 2);
  EXPECT_TRUE(PickShownIn(2, 2));
  EXPECT_FALSE(PickShownIn(2, 1));
  EXPECT_EQ(window2dtest::MarksOverWork(1), 0);

  // Removing in the y box takes the y pick, though a z pick (not shown
  // there) lies nearer the press; the z box keeps its picks.
  Choose("ThreeCompView", 0);
  press(3, 5, 10); // trace 6
  ASSERT_EQ(PickSets.ActualPickCount, 3);
  QTest::mouseClick(Window().RemoveButton, Qt::LeftButton);
  press(2, 4.7, 10);
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).TraceNo, 9);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 2).TraceNo, 6);
  EXPECT_EQ(window2dtest::MarksOverWork(2), 0);
  EXPECT_TRUE(PickShownIn(3, 1));
  EXPECT_TRUE(PickShownIn(3, 2));
  EXPECT_EQ(window2dtest::MarksOverWork(1), 0);
}
